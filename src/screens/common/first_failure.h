#pragma once

// Runs several requests of one load together and fails the load with the
// failure that happened first in time, once every request has finished.
//
//   FirstFailure failures;
//   auto ndf = failures.capture(service.getNdf(day));   // both start at once
//   auto fuel = failures.capture(service.getFuelHh(now));
//   std::optional<QList<NdfRecord>> ndfRows = co_await ndf;
//   std::optional<QList<FuelHhRecord>> fuelRows = co_await fuel;
//   failures.rethrow();                                  // throws the first failure
//
// Awaiting every captured task before leaving keeps no request running on a
// frame that is gone. The object may be copied; copies share the record.

#include <QtGlobal>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>

namespace wattmere {

class FirstFailure
{
public:
    FirstFailure()
        : m_first(std::make_shared<std::exception_ptr>())
    {
    }

    // Awaits `task`; its value, or nothing when it failed (the failure is
    // recorded unless an earlier one was).
    template<typename T>
    QCoro::Task<std::optional<T>> capture(QCoro::Task<T> task) const
    {
        return captureInto(std::move(task), m_first);
    }

    bool failed() const { return *m_first != nullptr; }
    // Throws the first recorded failure; does nothing when there was none.
    void rethrow() const
    {
        if (*m_first)
            std::rethrow_exception(*m_first);
    }

private:
    template<typename T>
    static QCoro::Task<std::optional<T>> captureInto(QCoro::Task<T> task, std::shared_ptr<std::exception_ptr> first)
    {
        try {
            std::optional<T> value(co_await task);
            co_return value;
        } catch (...) {
            if (!*first)
                *first = std::current_exception();
        }
        co_return std::nullopt;
    }

    std::shared_ptr<std::exception_ptr> m_first;
};

} // namespace wattmere

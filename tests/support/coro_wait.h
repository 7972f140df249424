#pragma once

// Runs a QCoro task to completion inside a test, on the test's event loop, and
// captures its value or the exception it threw (QCoro::waitFor of QCoro 0.8 does
// not pass exceptions on).
//
//   auto outcome = awaitTask(service.getNdf("2025-03-30"));
//   QVERIFY(outcome.finished);
//   QCOMPARE(outcome.failureText(), "BmrsException: HTTP 404 for /datasets/NDF");

#include "services/service_errors.h"

#include <QEventLoop>
#include <QString>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

namespace wattmere::test {

template<typename T>
struct Outcome
{
    bool finished = false;    // false: still pending when the guard expired
    std::optional<T> value;   // when it completed
    std::exception_ptr error; // when it threw

    bool succeeded() const { return finished && value.has_value(); }

    // The exception as E, or nothing when it did not throw one.
    template<typename E>
    std::optional<E> errorAs() const
    {
        if (!error)
            return std::nullopt;
        try {
            std::rethrow_exception(error);
        } catch (const E &e) {
            return e;
        } catch (...) {
            return std::nullopt;
        }
    }

    // "BmrsException: ...", "DataFormatError: ...", the what() of anything else,
    // or "" when it did not throw.
    QString failureText() const { return wattmere::failureText(error); }
};

namespace detail {

template<typename T>
struct AwaitState
{
    Outcome<T> outcome;
    QEventLoop *loop = nullptr;
};

template<typename T>
QCoro::Task<> capture(QCoro::Task<T> task, std::shared_ptr<AwaitState<T>> state)
{
    try {
        state->outcome.value = co_await task;
    } catch (...) {
        state->outcome.error = std::current_exception();
    }
    state->outcome.finished = true;
    if (state->loop)
        state->loop->quit();
}

} // namespace detail

// guard: how long to wait at most before giving up (a safety net against a
// hanging test, not a timing assertion).
template<typename T>
Outcome<T> awaitTask(QCoro::Task<T> task, std::chrono::milliseconds guard = std::chrono::seconds(20))
{
    auto state = std::make_shared<detail::AwaitState<T>>();
    QEventLoop loop;
    state->loop = &loop;
    auto runner = detail::capture(std::move(task), state);
    if (!state->outcome.finished) {
        QTimer::singleShot(guard, &loop, &QEventLoop::quit);
        loop.exec();
    }
    state->loop = nullptr;
    return state->outcome;
}

} // namespace wattmere::test

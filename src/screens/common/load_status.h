#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "services/request_scope.h"

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <utility>

namespace wattmere {

// The loading / error / content status of one load of a screen. Only the
// newest load counts: `begin()` hands out a ticket, and `succeed`/`fail` with
// an older ticket change nothing (a replaced load runs on but is never shown).
//
// Every load goes through run():
//
//   void MyState::refresh()
//   {
//       LoadStatus::run(m_status, [service = m_service, day = m_day] { return fetch(service, day); },
//                       [this](MyData data) { show(std::move(data)); });
//   }
//
// `fetch` makes the task (a plain function returning it, so that nothing the
// task needs lives in the state); `show` runs only while the load is the
// newest and the status, so its owner, still exists.
//
// Each load's requests are one RequestScope: when a newer load begins, the
// replaced load's requests not yet sent are aborted, so a burst of refreshes
// asks the service no more than the connections already in use.
class LoadStatus : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A load's status belongs to a screen's state")
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)

public:
    explicit LoadStatus(QObject *parent = nullptr);

    bool loading() const { return m_state == State::Loading; }
    bool failed() const { return m_state == State::Failed; }
    bool ready() const { return m_state == State::Ready; }
    // What the error view shows: a BmrsException's message, otherwise
    // "Failed to load data".
    QString errorMessage() const { return m_errorMessage; }
    std::exception_ptr error() const { return m_error; }
    // When the last successful load completed (clock::nowUtc()); invalid
    // until one has. Kept while a later load runs or fails.
    QDateTime loadedAt() const { return m_loadedAt; }

    // Starts a new load, replacing any pending one (whose requests not yet
    // sent are aborted); returns its ticket.
    int begin();
    // The requests of the newest load.
    const std::shared_ptr<RequestScope> &requestScope() const { return m_scope; }
    bool isCurrent(int ticket) const { return ticket == m_ticket; }
    // Completes the load of `ticket`; ignored when a newer load has begun.
    void succeed(int ticket);
    void fail(int ticket, const std::exception_ptr &error);

    // Runs one load of `status`: begins it, awaits the task `fetch()` returns
    // and, when the load is still the newest, hands its value to `show` and
    // marks it ready. A failure of either marks it failed. Nothing happens
    // after the status (a child of the state it reports on) is gone.
    template<typename Fetch, typename Show>
    static QCoro::Task<> run(LoadStatus *status, Fetch fetch, Show show)
    {
        const int ticket = status->begin();
        QPointer<LoadStatus> alive(status);
        try {
            auto task = [&] {
                RequestScope::Use use(status->requestScope());
                return fetch();
            }();
            auto value = co_await std::move(task);
            if (!alive || !alive->isCurrent(ticket))
                co_return;
            show(std::move(value));
            alive->succeed(ticket);
        } catch (...) {
            if (alive)
                alive->fail(ticket, std::current_exception());
        }
    }

Q_SIGNALS:
    void changed();

private:
    enum class State { Idle, Loading, Ready, Failed };
    State m_state = State::Idle;
    int m_ticket = 0;
    QString m_errorMessage;
    std::exception_ptr m_error;
    QDateTime m_loadedAt;
    std::shared_ptr<RequestScope> m_scope = std::make_shared<RequestScope>();
};

} // namespace wattmere

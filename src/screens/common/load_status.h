#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <exception>

namespace wattmere {

// The loading / error / content status of one load of a screen. Only the
// newest load counts: `begin()` hands out a ticket, and `succeed`/`fail` with
// an older ticket change nothing (a replaced load runs on but is never shown).
//
//   QCoro::Task<> MyState::load() {
//       const int ticket = m_status->begin();
//       QPointer<MyState> self(this);
//       try {
//           auto data = co_await fetch();
//           if (!self || !m_status->isCurrent(ticket)) co_return;
//           m_data = std::move(data);
//           m_status->succeed(ticket);
//       } catch (...) {
//           if (self) m_status->fail(ticket, std::current_exception());
//       }
//   }
class LoadStatus : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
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

    // Starts a new load, replacing any pending one; returns its ticket.
    int begin();
    bool isCurrent(int ticket) const { return ticket == m_ticket; }
    // Completes the load of `ticket`; ignored when a newer load has begun.
    void succeed(int ticket);
    void fail(int ticket, std::exception_ptr error);

Q_SIGNALS:
    void changed();

private:
    enum class State { Idle, Loading, Ready, Failed };
    State m_state = State::Idle;
    int m_ticket = 0;
    QString m_errorMessage;
    std::exception_ptr m_error;
};

} // namespace wattmere

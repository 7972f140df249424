#pragma once

// An event dispatcher for the main thread whose timers run on a virtual clock:
// a timer fires only once the test has advanced the clock to its deadline, so
// a test can check that a 90-second limit is neither reached at 89.999 s nor
// missed at 90 s without waiting for either. Posted events and socket
// notifiers work as usual (poll on the real descriptors), so loopback servers
// on the test's thread keep answering. Other threads keep their own, real
// dispatchers.
//
//     WATTMERE_VIRTUAL_CLOCK_MAIN(TestServiceTimeouts, QCoreApplication)
//     ...
//     virtualClock()->advance(19'999ms);               // fires what is due by then
//
// QSignalSpy::wait and other waits driven by QTimer never end on their own
// under this dispatcher; QTRY_* (real time) still works.

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimerEvent>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <vector>

namespace wattmere::test {

class VirtualClockDispatcher final : public QAbstractEventDispatcher
{
public:
    VirtualClockDispatcher()
        : m_wakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
    {
    }
    ~VirtualClockDispatcher() override { ::close(m_wakeFd); }

    // Virtual milliseconds since the dispatcher was made.
    qint64 now() const { return m_now; }

    // Moves the clock on and delivers every timer event due by then, in order
    // of deadline (a repeating timer fires once per call).
    void advance(std::chrono::milliseconds by)
    {
        m_now += by.count();
        QCoreApplication::processEvents();
    }

    bool processEvents(QEventLoop::ProcessEventsFlags flags) override
    {
        m_interrupted.store(false);
        Q_EMIT awake();
        quint64 drained = 0;
        [[maybe_unused]] const auto n = ::read(m_wakeFd, &drained, sizeof drained);
        QCoreApplication::sendPostedEvents();
        bool handled = fireDueTimers();

        std::vector<pollfd> fds{{m_wakeFd, POLLIN, 0}};
        std::vector<QPointer<QSocketNotifier>> watched{nullptr};
        for (QSocketNotifier *notifier : m_notifiers) {
            short events = POLLPRI;
            if (notifier->type() == QSocketNotifier::Read)
                events = POLLIN;
            else if (notifier->type() == QSocketNotifier::Write)
                events = POLLOUT;
            fds.push_back({int(notifier->socket()), events, 0});
            watched.emplace_back(notifier);
        }
        const bool wait = (flags & QEventLoop::WaitForMoreEvents) && !handled && !m_interrupted.load()
            && !hasDueTimer();
        if (wait)
            Q_EMIT aboutToBlock();
        if (::poll(fds.data(), nfds_t(fds.size()), wait ? -1 : 0) > 0) {
            for (std::size_t i = 1; i < fds.size(); ++i) {
                QSocketNotifier *notifier = watched[i];
                if (!fds[i].revents || !notifier || !m_notifiers.contains(notifier) || !notifier->isEnabled())
                    continue;
                QEvent event(QEvent::SockAct);
                QCoreApplication::sendEvent(notifier, &event);
                handled = true;
            }
        }
        return fireDueTimers() || handled;
    }

    void registerSocketNotifier(QSocketNotifier *notifier) override { m_notifiers.append(notifier); }
    void unregisterSocketNotifier(QSocketNotifier *notifier) override { m_notifiers.removeAll(notifier); }

    void registerTimer(int timerId, qint64 interval, Qt::TimerType type, QObject *object) override
    {
        m_timers[timerId] = Timer{interval, type, object, m_now + interval};
    }
    bool unregisterTimer(int timerId) override { return m_timers.erase(timerId) > 0; }
    bool unregisterTimers(QObject *object) override
    {
        const auto removed = std::erase_if(m_timers,
                                           [object](const auto &entry) { return entry.second.object == object; });
        return removed > 0;
    }
    QList<TimerInfo> registeredTimers(QObject *object) const override
    {
        QList<TimerInfo> out;
        for (const auto &[id, timer] : m_timers)
            if (timer.object == object)
                out.append(TimerInfo(id, int(timer.interval), timer.type));
        return out;
    }
    int remainingTime(int timerId) override
    {
        const auto it = m_timers.find(timerId);
        return it == m_timers.end() ? -1 : int(std::max<qint64>(0, it->second.deadline - m_now));
    }

    void wakeUp() override
    {
        const quint64 one = 1;
        [[maybe_unused]] const auto n = ::write(m_wakeFd, &one, sizeof one);
    }
    void interrupt() override
    {
        m_interrupted.store(true);
        wakeUp();
    }

private:
    struct Timer
    {
        qint64 interval = 0;
        Qt::TimerType type = Qt::CoarseTimer;
        QObject *object = nullptr;
        qint64 deadline = 0;
    };

    bool hasDueTimer() const
    {
        return std::any_of(m_timers.begin(), m_timers.end(),
                           [this](const auto &e) { return e.second.deadline <= m_now; });
    }

    // Sends the events of the timers due now, earliest first, each once;
    // timers started meanwhile wait for the next pass.
    bool fireDueTimers()
    {
        std::vector<std::pair<qint64, int>> due;
        for (const auto &[id, timer] : m_timers)
            if (timer.deadline <= m_now)
                due.emplace_back(timer.deadline, id);
        std::sort(due.begin(), due.end());
        for (const auto &[deadline, id] : due) {
            const auto it = m_timers.find(id);
            if (it == m_timers.end())
                continue; // stopped by an earlier one
            it->second.deadline = m_now + it->second.interval;
            QTimerEvent event(id);
            QCoreApplication::sendEvent(it->second.object, &event);
        }
        return !due.empty();
    }

    const int m_wakeFd;
    std::atomic<bool> m_interrupted{false};
    qint64 m_now = 0;
    std::map<int, Timer> m_timers;
    QList<QSocketNotifier *> m_notifiers;
};

// The main thread's dispatcher, set by WATTMERE_VIRTUAL_CLOCK_MAIN.
inline VirtualClockDispatcher *virtualClock()
{
    return static_cast<VirtualClockDispatcher *>(QCoreApplication::eventDispatcher());
}

} // namespace wattmere::test

// A test's main() whose main thread runs on the virtual clock (the dispatcher
// must be set before the application object exists).
#define WATTMERE_VIRTUAL_CLOCK_MAIN(TestObject, Application)                              \
    int main(int argc, char **argv)                                                       \
    {                                                                                     \
        QCoreApplication::setEventDispatcher(new wattmere::test::VirtualClockDispatcher); \
        Application app(argc, argv);                                                      \
        TestObject test;                                                                  \
        QTEST_SET_MAIN_SOURCE_PATH                                                        \
        return QTest::qExec(&test, argc, argv);                                           \
    }

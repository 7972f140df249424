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

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <vector>

namespace wattmere::test {

// The sockets are watched with poll() (WSAPoll() on Windows). On Linux an
// eventfd wakes a blocked wait; Windows has none that WSAPoll can watch, so
// there a wait lasts at most kWindowsWaitSliceMs and wakeUp() only marks it.
class VirtualClockDispatcher final : public QAbstractEventDispatcher
{
public:
#ifdef Q_OS_WIN
    using PollFd = WSAPOLLFD;
    static constexpr int kWindowsWaitSliceMs = 2;
    VirtualClockDispatcher() = default;
#else
    using PollFd = pollfd;
    VirtualClockDispatcher()
        : m_wakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
    {
    }
    ~VirtualClockDispatcher() override
    {
        ::close(m_wakeFd);
    }
#endif

    // Virtual milliseconds since the dispatcher was made.
    qint64 now() const
    {
        return m_now;
    }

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
        drainWakeUps();
        QCoreApplication::sendPostedEvents();
        bool handled = fireDueTimers();

        std::vector<PollFd> fds;
        std::vector<QPointer<QSocketNotifier>> watched;
#ifndef Q_OS_WIN
        fds.push_back({m_wakeFd, POLLIN, 0});
        watched.emplace_back(nullptr);
#endif
        for (QSocketNotifier *notifier : m_notifiers) {
#ifdef Q_OS_WIN
            short events = 0; // WSAPoll refuses POLLPRI; errors are always reported
#else
            short events = POLLPRI;
#endif
            if (notifier->type() == QSocketNotifier::Read)
                events = POLLIN;
            else if (notifier->type() == QSocketNotifier::Write)
                events = POLLOUT;
            PollFd fd{};
            fd.fd = decltype(fd.fd)(notifier->socket());
            fd.events = events;
            fds.push_back(fd);
            watched.emplace_back(notifier);
        }
        const bool wait = (flags & QEventLoop::WaitForMoreEvents) && !handled && !m_interrupted.load()
            && !hasDueTimer();
        if (wait)
            Q_EMIT aboutToBlock();
        if (pollSockets(fds, wait) > 0) {
            for (std::size_t i = 0; i < fds.size(); ++i) {
                QSocketNotifier *notifier = watched[i];
                if (!notifier)
                    continue; // the wake-up descriptor
                if (!fds[i].revents || !m_notifiers.contains(notifier) || !notifier->isEnabled())
                    continue;
                QEvent event(QEvent::SockAct);
                QCoreApplication::sendEvent(notifier, &event);
                handled = true;
            }
        }
        return fireDueTimers() || handled;
    }

    void registerSocketNotifier(QSocketNotifier *notifier) override
    {
        m_notifiers.append(notifier);
    }
    void unregisterSocketNotifier(QSocketNotifier *notifier) override
    {
        m_notifiers.removeAll(notifier);
    }

    void registerTimer(int timerId, qint64 interval, Qt::TimerType type, QObject *object) override
    {
        m_timers[timerId] = Timer{interval, type, object, m_now + interval};
    }
    bool unregisterTimer(int timerId) override
    {
        return m_timers.erase(timerId) > 0;
    }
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
#ifdef Q_OS_WIN
        m_woken.store(true);
#else
        const quint64 one = 1;
        [[maybe_unused]] const auto n = ::write(m_wakeFd, &one, sizeof one);
#endif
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

    void drainWakeUps()
    {
#ifdef Q_OS_WIN
        m_woken.store(false);
#else
        quint64 drained = 0;
        [[maybe_unused]] const auto n = ::read(m_wakeFd, &drained, sizeof drained);
#endif
    }

    int pollSockets(std::vector<PollFd> &fds, bool wait)
    {
#ifdef Q_OS_WIN
        const int timeout = wait && !m_woken.load() ? kWindowsWaitSliceMs : 0;
        if (fds.empty()) {
            if (timeout > 0)
                ::Sleep(DWORD(timeout));
            return 0;
        }
        return ::WSAPoll(fds.data(), ULONG(fds.size()), timeout);
#else
        return ::poll(fds.data(), nfds_t(fds.size()), wait ? -1 : 0);
#endif
    }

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

#ifdef Q_OS_WIN
    std::atomic<bool> m_woken{false};
#else
    const int m_wakeFd;
#endif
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

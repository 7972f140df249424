// wattmere-startup-bench [--idle SECONDS] [--settle SECONDS]
//
// Builds the same scene as the application and prints one JSON object:
//   first_frame_ms   launch to the first frame on screen (launch: the
//                    WATTMERE_LAUNCH_NS environment variable, nanoseconds of the
//                    system clock taken by the caller just before starting this
//                    process; without it, the start of main)
//   main_ms          launch to the start of main (loading the program)
//   scene_start_ms, scene_built_ms   launch to the start and end of building
//                    the window's scene (QML)
//   dashboard_ms     launch to the first frame drawn once the screen shown at
//                    start (the Dashboard) has all its sections
//   loaded_ms        launch to the moment no screen is loading any more, after
//                    every screen's first loads and the building of its view;
//                    screens_ms: each screen's own
//   longest_block_ms the longest stretch the interface thread was busy (did
//                    not return to its event loop) between the Dashboard's
//                    complete frame and loaded_ms: the longest a frame would
//                    have waited while the other screens were built, not
//                    counting the drawing of frames; longest_frame_ms: the
//                    longest frame drawn in that stretch; longest_build_ms:
//                    the longest single step of building those screens' views
//                    (a slice of the incubation controller)
//   switch_ms        after loading, for each destination shown in turn: the
//                    time from choosing it to the frame that shows it; and
//                    switch_complete: whether each such frame showed it loaded
//   peak_rss_mb      the most resident memory so far, once everything loaded
//   settled_rss_mb   resident memory after --settle seconds of quiet (default 3)
//   idle_cpu_pct     processor time used over --idle seconds (default 60) after
//                    that, as a share of one core; idle_frames: frames drawn then
//   backend          the scene graph backend in use
// The screens talk to the service origins compiled in (the demo settings point
// at the simulator on 127.0.0.1:8765).

#include "alerts/alert_settings.h"
#include "alerts/alert_watcher.h"
#include "app/app.h"
#include "app/app_alerts.h"
#include "app/incubation.h"
#include "services/services.h"

#include <wattmere/qml_plugins.h>

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>

namespace {

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// VmHWM / VmRSS of /proc/self/status, in MB.
double statusMb(const QByteArray &key)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Follows the screens' `loading` properties through their change signals.
class LoadWatcher : public QObject
{
    Q_OBJECT
public:
    LoadWatcher(const QList<QQuickItem *> &screens, std::function<qint64()> clock)
        : m_screens(screens)
        , m_clock(std::move(clock))
        , m_loadedAt(screens.size())
    {
        for (QQuickItem *screen : m_screens)
            QQmlProperty(screen, QStringLiteral("loading")).connectNotifySignal(this, SLOT(check()));
        check();
    }

    bool allLoaded() const { return m_allLoadedAt.has_value(); }
    qint64 allLoadedAt() const { return m_allLoadedAt.value_or(-1); }
    QJsonArray screenTimes() const
    {
        QJsonArray times;
        for (qsizetype i = 0; i < m_screens.size(); ++i) {
            times.append(QJsonObject{{QStringLiteral("screen"), m_screens[i]->objectName()},
                                     {QStringLiteral("ms"), m_loadedAt[i] ? double(*m_loadedAt[i]) / 1e6 : -1.0}});
        }
        return times;
    }

Q_SIGNALS:
    void loaded();

public Q_SLOTS:
    void check()
    {
        bool all = true;
        for (qsizetype i = 0; i < m_screens.size(); ++i) {
            if (m_screens[i]->property("loading").toBool())
                all = false;
            else if (!m_loadedAt[i])
                m_loadedAt[i] = m_clock();
        }
        if (all && !m_allLoadedAt) {
            m_allLoadedAt = m_clock();
            Q_EMIT loaded();
        }
    }

private:
    QList<QQuickItem *> m_screens;
    std::function<qint64()> m_clock;
    QList<std::optional<qint64>> m_loadedAt;
    std::optional<qint64> m_allLoadedAt;
};

// How long the interface thread is kept from its events: the longest time
// between two ticks of a 1 ms timer while it runs, less the timer's own
// millisecond and less the time spent drawing frames in between (drawing is
// reported on its own: the longest frame).
class BlockWatch : public QObject
{
public:
    explicit BlockWatch(QQuickWindow *window)
    {
        QObject::connect(
            window, &QQuickWindow::beforeSynchronizing, this, [this] { m_frameStart = m_clock.nsecsElapsed(); },
            Qt::DirectConnection);
        QObject::connect(
            window, &QQuickWindow::frameSwapped, this,
            [this] {
                if (m_frameStart < 0 || !m_timer.isActive())
                    return;
                const qint64 drawn = m_clock.nsecsElapsed() - m_frameStart;
                m_drawingInGap += drawn;
                m_longestFrame = std::max(m_longestFrame, drawn);
                m_frameStart = -1;
            },
            Qt::DirectConnection);
        m_clock.start();
    }

    void start()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            if (m_last >= 0)
                m_longest = std::max(m_longest, now - m_last - 1000000 - m_drawingInGap);
            m_last = now;
            m_drawingInGap = 0;
        });
        m_timer.start();
    }
    void stop() { m_timer.stop(); }
    double longestMs() const { return double(std::max<qint64>(0, m_longest)) / 1e6; }
    double longestFrameMs() const { return double(m_longestFrame) / 1e6; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = -1;
    qint64 m_longest = 0;
    qint64 m_frameStart = -1;
    qint64 m_drawingInGap = 0;
    qint64 m_longestFrame = 0;
};

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    const qint64 mainNs = nowNs();
    const QByteArray launchEnv = qgetenv("WATTMERE_LAUNCH_NS");
    const qint64 launchNs = launchEnv.isEmpty() ? mainNs : launchEnv.toLongLong();
    const auto sinceLaunch = [launchNs] { return nowNs() - launchNs; };

    QGuiApplication app(argc, argv);
    int idleSeconds = 60;
    int settleSeconds = 3;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == u"--idle")
            idleSeconds = args[i + 1].toInt();
        else if (args[i] == u"--settle")
            settleSeconds = args[i + 1].toInt();
    }

    wattmere::initialiseApplication();
    // The application's alerts, every one off (kept in a file of the run's
    // own, so the user's choices neither count nor change): the Alerts
    // button, its panel and shortcut are there, nothing watches.
    const QTemporaryDir settingsDir;
    if (!settingsDir.isValid())
        return 1;
    const wattmere::Services services(wattmere::ServiceOrigins::builtIn());
    wattmere::AppAlerts alerts(std::make_unique<wattmere::alerts::AlertSettings>(
                                   settingsDir.filePath(QStringLiteral("alerts.ini"))),
                               false, std::make_unique<wattmere::alerts::AlertWatcher>(services),
                               wattmere::AppAlerts::systemDesktop());
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    const qint64 sceneStart = sinceLaunch();
    wattmere::loadRootView(engine, services, &alerts);
    const qint64 sceneBuilt = sinceLaunch();
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    QObject *shell = window ? window->property("shell").value<QObject *>() : nullptr;
    auto *stack = shell ? shell->findChild<QQuickItem *>(QStringLiteral("screenStack")) : nullptr;
    if (!stack) {
        QTextStream(stderr) << "wattmere-startup-bench: no screen stack in the scene\n";
        return 1;
    }

    const QList<QQuickItem *> screenSlots = stack->childItems();
    QQuickItem *shownSlot = screenSlots.value(0);
    std::optional<qint64> firstFrame;
    std::optional<qint64> dashboardFrame;
    int frames = 0;
    BlockWatch blocks(window);
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        ++frames;
        if (!firstFrame)
            firstFrame = sinceLaunch();
        if (!dashboardFrame && shownSlot && !shownSlot->property("loading").toBool()) {
            dashboardFrame = sinceLaunch();
            blocks.start();
        }
    });

    LoadWatcher watcher(screenSlots, sinceLaunch);
    {
        QEventLoop loop;
        QObject::connect(&watcher, &LoadWatcher::loaded, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        if (!watcher.allLoaded())
            loop.exec();
    }
    blocks.stop();
    if (!watcher.allLoaded()) {
        QTextStream(stderr) << "wattmere-startup-bench: screens still loading after 60 s\n";
        return 1;
    }
    // Let the frame showing the loaded screens be drawn before reading memory.
    wait(200);

    // Each destination in turn, then back to the first: the time from choosing
    // it to the next frame, and whether that frame showed it loaded.
    QJsonArray switchMs;
    QJsonArray switchComplete;
    for (int index : {1, 2, 3, 4, 5, 0}) {
        QElapsedTimer chosen;
        QEventLoop loop;
        bool complete = false;
        const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, &loop, [&] {
            QQuickItem *slot = screenSlots.value(index);
            complete = slot && slot->isVisible() && !slot->property("loading").toBool();
            loop.quit();
        });
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        chosen.start();
        shell->setProperty("selectedIndex", index);
        loop.exec();
        QObject::disconnect(connection);
        switchMs.append(double(chosen.nsecsElapsed()) / 1e6);
        switchComplete.append(complete);
        wait(300); // the shown screen's charts finish their entrance
    }
    const double peakMb = statusMb("VmHWM");
    wait(settleSeconds * 1000);
    const double settledMb = statusMb("VmRSS");

    const int framesBefore = frames;
    const double cpuBefore = cpuSeconds();
    QElapsedTimer idle;
    idle.start();
    wait(idleSeconds * 1000);
    const double idleCpu = cpuSeconds() - cpuBefore;
    const double idleWall = double(idle.nsecsElapsed()) / 1e9;

    const auto *incubation = dynamic_cast<const wattmere::SlicedIncubationController *>(engine.incubationController());
    const QJsonObject result{
        {QStringLiteral("backend"),
         QQuickWindow::sceneGraphBackend().isEmpty() ? QStringLiteral("opengl") : QQuickWindow::sceneGraphBackend()},
        {QStringLiteral("main_ms"), double(mainNs - launchNs) / 1e6},
        {QStringLiteral("scene_start_ms"), double(sceneStart) / 1e6},
        {QStringLiteral("scene_built_ms"), double(sceneBuilt) / 1e6},
        {QStringLiteral("first_frame_ms"), firstFrame ? double(*firstFrame) / 1e6 : -1.0},
        {QStringLiteral("dashboard_ms"), dashboardFrame ? double(*dashboardFrame) / 1e6 : -1.0},
        {QStringLiteral("loaded_ms"), double(watcher.allLoadedAt()) / 1e6},
        {QStringLiteral("longest_block_ms"), blocks.longestMs()},
        {QStringLiteral("longest_frame_ms"), blocks.longestFrameMs()},
        {QStringLiteral("longest_build_ms"), incubation ? incubation->longestSliceMs() : -1.0},
        {QStringLiteral("switch_ms"), switchMs},
        {QStringLiteral("switch_complete"), switchComplete},
        {QStringLiteral("screens_ms"), watcher.screenTimes()},
        {QStringLiteral("peak_rss_mb"), peakMb},
        {QStringLiteral("settled_rss_mb"), settledMb},
        {QStringLiteral("idle_s"), idleWall},
        {QStringLiteral("idle_cpu_pct"), idleWall > 0 ? 100.0 * idleCpu / idleWall : 0.0},
        {QStringLiteral("idle_frames"), frames - framesBefore},
    };
    QTextStream(stdout) << QJsonDocument(result).toJson(QJsonDocument::Compact) << "\n";
    return 0;
}

#include "startup_bench.moc"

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
//   loaded_ms        launch to the moment no screen is loading any more, after
//                    every screen's first loads; screens_ms: each screen's own
//   peak_rss_mb      the most resident memory so far, once everything loaded
//   settled_rss_mb   resident memory after --settle seconds of quiet (default 3)
//   idle_cpu_pct     processor time used over --idle seconds (default 60) after
//                    that, as a share of one core; idle_frames: frames drawn then
//   backend          the scene graph backend in use
// The screens talk to the service origins compiled in (the demo settings point
// at the simulator on 127.0.0.1:8765).

#include "app/app.h"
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
#include <QTextStream>
#include <QTimer>

#include <sys/resource.h>

#include <chrono>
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
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    const qint64 sceneStart = sinceLaunch();
    wattmere::loadRootView(engine, wattmere::Services(wattmere::ServiceOrigins::builtIn()));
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

    std::optional<qint64> firstFrame;
    int frames = 0;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        ++frames;
        if (!firstFrame)
            firstFrame = sinceLaunch();
    });

    LoadWatcher watcher(stack->childItems(), sinceLaunch);
    {
        QEventLoop loop;
        QObject::connect(&watcher, &LoadWatcher::loaded, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        if (!watcher.allLoaded())
            loop.exec();
    }
    if (!watcher.allLoaded()) {
        QTextStream(stderr) << "wattmere-startup-bench: screens still loading after 60 s\n";
        return 1;
    }
    // Let the frame showing the loaded screens be drawn before reading memory.
    wait(200);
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

    const QJsonObject result{
        {QStringLiteral("backend"),
         QQuickWindow::sceneGraphBackend().isEmpty() ? QStringLiteral("opengl") : QQuickWindow::sceneGraphBackend()},
        {QStringLiteral("main_ms"), double(mainNs - launchNs) / 1e6},
        {QStringLiteral("scene_start_ms"), double(sceneStart) / 1e6},
        {QStringLiteral("scene_built_ms"), double(sceneBuilt) / 1e6},
        {QStringLiteral("first_frame_ms"), firstFrame ? double(*firstFrame) / 1e6 : -1.0},
        {QStringLiteral("loaded_ms"), double(watcher.allLoadedAt()) / 1e6},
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

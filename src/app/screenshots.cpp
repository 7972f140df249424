// wattmere-screenshots OUTPUT_DIR [WIDTH HEIGHT] [--size WxH]... [--only LABEL,...] [--export-menu] [--live-mode] [--now DATETIME]
//
// Opens the root view, waits until no screen reports `loading` (at most 30 s),
// then shows each destination in turn and writes OUTPUT_DIR/NN-label.png. With
// --size (repeatable) it shoots every destination at each size, written
// OUTPUT_DIR/NN-label-WxH.png; --only names the destinations to shoot by their
// labels ("dashboard,hald"), in any case; --export-menu shoots each with its
// Export menu open; --live-mode turns live mode on once the screens have loaded
// (the header then shows the Live toggle on and "Updated HH:mm");
// --alerts-panel shoots the alerts panel open over the first destination
// instead (OUTPUT_DIR/alerts-WxH.png), with two alerts on, nothing kept and
// nothing told to the desktop; --now DATETIME runs the screens' clock from
// that instant (give the simulator the same --clock), for screenshots of a
// chosen moment such as a summer noon.
#include "alerts/alert_watcher.h"
#include "app/app.h"
#include "app/app_alerts.h"
#include "desktop/desktop_notifier.h"
#include "desktop/tray_icon.h"
#include "services/services.h"
#include "screens/screen_states.h"
#include "screens/common/clock.h"
#include "screens/destinations.h"

#include <wattmere/qml_plugins.h>

#include <QCommandLineParser>
#include <QCursor>
#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTextStream>
#include <QThread>

#include <memory>

#ifdef WATTMERE_DESKTOP_DBUS
#include <QDBusConnection>
#endif

namespace {

void settle(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

bool anyLoading(const QList<QQuickItem *> &screens)
{
    for (QQuickItem *screen : screens) {
        if (screen->property("loading").toBool())
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    QCommandLineParser parser;
    const QCommandLineOption sizeOption(QStringLiteral("size"),
                                        QStringLiteral("A window size WxH to shoot at (repeatable)."),
                                        QStringLiteral("WxH"));
    const QCommandLineOption onlyOption(QStringLiteral("only"), QStringLiteral("Destinations to shoot, by label."),
                                        QStringLiteral("labels"));
    parser.addOption(sizeOption);
    parser.addOption(onlyOption);
    const QCommandLineOption exportMenuOption(QStringLiteral("export-menu"),
                                              QStringLiteral("Shoot each destination with its Export menu open."));
    parser.addOption(exportMenuOption);
    const QCommandLineOption alertsOption(QStringLiteral("alerts-panel"),
                                          QStringLiteral("Shoot the alerts panel open."));
    parser.addOption(alertsOption);
    const QCommandLineOption liveOption(QStringLiteral("live-mode"),
                                        QStringLiteral("Turn live mode on once the screens have loaded."));
    parser.addOption(liveOption);
    const QCommandLineOption nowOption(QStringLiteral("now"),
                                       QStringLiteral("Run the screens' clock from this UTC date-time (ISO 8601), "
                                                      "e.g. with a simulator started with the same --clock."),
                                       QStringLiteral("datetime"));
    parser.addOption(nowOption);
    const auto usage = [&err] {
        err << "usage: wattmere-screenshots OUTPUT_DIR [WIDTH HEIGHT] [--size WxH]... [--only LABEL,...] "
               "[--export-menu] [--live-mode]\n";
        return 2;
    };
    if (!parser.parse(app.arguments()))
        return usage();
    if (parser.isSet(nowOption)) {
        // The screens' clock starts at the given instant and runs on.
        const QDateTime start = QDateTime::fromString(parser.value(nowOption), Qt::ISODate).toUTC();
        if (!start.isValid()) {
            err << "wattmere-screenshots: --now needs an ISO 8601 date-time, e.g. 2026-07-03T12:00:00Z\n";
            return 2;
        }
        const QDateTime began = QDateTime::currentDateTimeUtc();
        wattmere::clock::setNowForTesting(
            [start, began] { return start.addMSecs(began.msecsTo(QDateTime::currentDateTimeUtc())); });
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1 && positional.size() != 3)
        return usage();
    QList<QSize> sizes;
    if (positional.size() == 3)
        sizes.append(QSize(positional[1].toInt(), positional[2].toInt()));
    for (const QString &text : parser.values(sizeOption)) {
        const QStringList parts = text.toLower().split(u'x');
        const QSize size = parts.size() == 2 ? QSize(parts[0].toInt(), parts[1].toInt()) : QSize();
        if (size.isEmpty())
            return usage();
        sizes.append(size);
    }
    const bool sizeInName = !parser.values(sizeOption).isEmpty();
    if (sizes.isEmpty())
        sizes.append(QSize()); // the window's own size
    const QStringList only = parser.value(onlyOption).toLower().split(u',', Qt::SkipEmptyParts);
    const QString &outDir = positional[0];
    // The service origins as the application takes them from the environment.
    wattmere::ServiceOrigins origins;
    if (const std::optional<int> exitCode = wattmere::applyStartupOptions({app.arguments().value(0)}, origins))
        return *exitCode;
    if (!QDir().mkpath(outDir)) {
        err << "cannot create " << outDir << "\n";
        return 1;
    }
    wattmere::initialiseApplication();

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    const wattmere::Services services(origins);
    std::unique_ptr<wattmere::AppAlerts> alerts;
    // The window's alerts as the application has them (so the header shows
    // its Alerts button), all off and nothing kept; with --alerts-panel two
    // are on, told to a tray and notifier that reach no desktop.
    {
        wattmere::AppAlerts::Desktop desktop{
#ifdef WATTMERE_DESKTOP_DBUS
            [](QObject *parent) { return new wattmere::TrayIcon(QDBusConnection(QString()), parent); },
            [](wattmere::TrayIcon *, QObject *parent) {
                return new wattmere::DesktopNotifier(QDBusConnection(QString()), parent);
            }
#else
            [](QObject *parent) { return new wattmere::TrayIcon(parent); },
            [](wattmere::TrayIcon *tray, QObject *parent) { return new wattmere::DesktopNotifier(tray, parent); }
#endif
        };
        alerts = std::make_unique<wattmere::AppAlerts>(nullptr, false,
                                                       std::make_unique<wattmere::alerts::AlertWatcher>(services),
                                                       std::move(desktop));
    }
    if (parser.isSet(alertsOption)) {
        alerts->state()->setEnabled(QStringLiteral("market-index-above"), true);
        alerts->state()->setEnabled(QStringLiteral("frequency-outside"), true);
    }
    wattmere::loadRootView(engine, services, alerts.get());
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window)
        return 1;
    if (!sizes.first().isEmpty())
        window->resize(sizes.first());
    QObject *shell = window->property("shell").value<QObject *>();
    auto *stack = shell ? shell->findChild<QQuickItem *>(QStringLiteral("screenStack")) : nullptr;
    if (!stack)
        return 1;
    const QList<QQuickItem *> screens = stack->childItems();

    QDeadlineTimer loaded(30000);
    settle(300);
    while (anyLoading(screens) && !loaded.hasExpired())
        settle(100);
    if (parser.isSet(liveOption)) {
        auto *states = window->property("screens").value<wattmere::ScreenStates *>();
        if (!states)
            return 1;
        states->live()->setEnabled(true);
    }
    settle(500);
    // The pointer rests outside the window: no hover tooltips in the shots.
    if (QScreen *screen = window->screen())
        QCursor::setPos(screen, screen->geometry().bottomRight());

    const auto &destinations = wattmere::destinations();
    for (const QSize &size : sizes) {
        if (!size.isEmpty() && window->size() != size) {
            window->resize(size);
            if (QScreen *screen = window->screen())
                QCursor::setPos(screen, screen->geometry().bottomRight());
            settle(400);
        }
        if (parser.isSet(alertsOption)) {
            QObject *panel = window->findChild<QObject *>(QStringLiteral("alertsPanel"));
            if (!panel)
                return 1;
            shell->setProperty("selectedIndex", 0);
            QMetaObject::invokeMethod(panel, "open");
            settle(800);
            const QString path =
                QStringLiteral("%1/alerts-%2x%3.png").arg(outDir).arg(window->width()).arg(window->height());
            if (!window->grabWindow().save(path)) {
                err << "cannot write " << path << "\n";
                return 1;
            }
            QTextStream(stdout) << path << "\n";
            QMetaObject::invokeMethod(panel, "close");
            settle(400);
            continue;
        }
        for (int i = 0; i < destinations.size(); ++i) {
            const QString label = destinations.at(i).label.toLower();
            if (!only.isEmpty() && !only.contains(label))
                continue;
            shell->setProperty("selectedIndex", i);
            settle(600);
            QObject *exportMenu = nullptr;
            if (parser.isSet(exportMenuOption)) {
                auto *screen = shell->property("currentScreen").value<QQuickItem *>();
                QObject *button = screen ? screen->property("exportButton").value<QObject *>() : nullptr;
                exportMenu = button ? button->property("menu").value<QObject *>() : nullptr;
                if (screen)
                    QMetaObject::invokeMethod(screen, "openExportMenu");
                settle(600);
            }
            QString path = QStringLiteral("%1/%2-%3").arg(outDir).arg(i + 1, 2, 10, QLatin1Char('0')).arg(label);
            if (sizeInName)
                path += QStringLiteral("-%1x%2").arg(window->width()).arg(window->height());
            path += QStringLiteral(".png");
            if (!window->grabWindow().save(path)) {
                err << "cannot write " << path << "\n";
                return 1;
            }
            QTextStream(stdout) << path << "\n";
            if (exportMenu)
                QMetaObject::invokeMethod(exportMenu, "close");
        }
    }
    return 0;
}

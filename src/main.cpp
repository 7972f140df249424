#include "alerts/alert_settings.h"
#include "alerts/alert_watcher.h"
#include "app/app.h"
#include "app/app_alerts.h"
#include "app/single_instance.h"
#include "services/services.h"

#include <wattmere/qml_plugins.h>

#include <QGuiApplication>
#include <QQmlApplicationEngine>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#include <shellapi.h>
#endif

int main(int argc, char *argv[])
{
    // The options first: a wrong one is told (exit code 2) even where the
    // window system cannot start.
    QStringList arguments;
#ifdef Q_OS_WIN
    // The command line as typed (argv is in the ANSI code page there).
    int count = 0;
    if (LPWSTR *wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i)
            arguments.append(QString::fromWCharArray(wide[i]));
        LocalFree(wide);
    }
#else
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
#endif
    wattmere::ServiceOrigins origins;
    bool newWindow = false;
    bool noAlerts = false;
    if (const std::optional<int> exitCode = wattmere::applyStartupOptions(wattmere::withoutToolkitOptions(arguments),
                                                                          origins, &newWindow, &noAlerts))
        return *exitCode;
    wattmere::preferDesktopPortal();
    QGuiApplication app(argc, argv);
    // One per user session: a second launch shows the first one's window.
    wattmere::SingleInstance instance;
    if (!newWindow && instance.handOverOrListen() == wattmere::SingleInstance::HandedOver)
        return 0;
    wattmere::initialiseApplication();

    const wattmere::Services services(origins);
    // The alerts kept from the last run (all off with --no-alerts); the tray
    // and the notifications come with the first alert on.
    wattmere::AppAlerts alerts(std::make_unique<wattmere::alerts::AlertSettings>(), noAlerts,
                               std::make_unique<wattmere::alerts::AlertWatcher>(services),
                               wattmere::AppAlerts::systemDesktop());
    QObject::connect(&alerts, &wattmere::AppAlerts::quitRequested, &app, &QCoreApplication::quit);
    // Made after the alerts, so that its window goes first.
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
        Qt::QueuedConnection);
    wattmere::loadRootView(engine, services, &alerts);
    QObject::connect(&instance, &wattmere::SingleInstance::activationRequested, &app,
                     [&engine] { wattmere::raiseRootWindow(engine); });
    return app.exec();
}

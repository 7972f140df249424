#include "app/app.h"
#include "app/single_instance.h"
#include "services/services.h"

#include <wattmere/qml_plugins.h>

#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char *argv[])
{
    if (const std::optional<int> exitCode = wattmere::answerInformationOptions(argc, argv))
        return *exitCode;
    QGuiApplication app(argc, argv);
    wattmere::ServiceOrigins origins;
    if (const std::optional<int> exitCode = wattmere::applyStartupOptions(app.arguments(), origins))
        return *exitCode;
    // One per user session: a second launch shows the first one's window.
    wattmere::SingleInstance instance;
    if (!wattmere::wantsNewWindow(app.arguments())
        && instance.handOverOrListen() == wattmere::SingleInstance::HandedOver)
        return 0;
    wattmere::initialiseApplication();

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
        Qt::QueuedConnection);
    wattmere::loadRootView(engine, wattmere::Services(origins));
    QObject::connect(&instance, &wattmere::SingleInstance::activationRequested, &app,
                     [&engine] { wattmere::raiseRootWindow(engine); });
    return app.exec();
}

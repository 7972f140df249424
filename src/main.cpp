/*
 * Runs the start-up steps in order, where either option check can end the program with its own
 * exit code, then loads the root view and enters the event loop.
 */
#include "app/app.h"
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
    wattmere::initialiseApplication();

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Connected before loading and queued, because exit() has no effect until exec() is running; a
    // direct call during loading would be lost.
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
        Qt::QueuedConnection);
    wattmere::loadRootView(engine, wattmere::Services(origins));
    return app.exec();
}

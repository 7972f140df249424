// wattmere-screenshots OUTPUT_DIR [WIDTH HEIGHT]
//
// Opens the root view, waits until no screen reports `loading` (at most 30 s),
// then shows each destination in turn and writes OUTPUT_DIR/NN-label.png.
#include "app/app.h"
#include "screens/shell_scaffold.h"

#include <wattmere/qml_plugins.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTextStream>
#include <QThread>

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
    if (argc != 2 && argc != 4) {
        err << "usage: wattmere-screenshots OUTPUT_DIR [WIDTH HEIGHT]\n";
        return 2;
    }
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    // The service origins as the application takes them from the environment.
    if (const std::optional<int> exitCode = wattmere::applyStartupOptions({app.arguments().value(0)}))
        return *exitCode;
    if (!QDir().mkpath(outDir)) {
        err << "cannot create " << outDir << "\n";
        return 1;
    }
    wattmere::initialiseApplication();

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.load(wattmere::rootViewUrl());
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window)
        return 1;
    if (argc == 4)
        window->resize(QString::fromLocal8Bit(argv[2]).toInt(), QString::fromLocal8Bit(argv[3]).toInt());
    QObject *shell = window->property("shell").value<QObject *>();
    auto *stack = shell ? shell->findChild<QQuickItem *>(QStringLiteral("screenStack")) : nullptr;
    if (!stack)
        return 1;
    const QList<QQuickItem *> screens = stack->childItems();

    QDeadlineTimer loaded(30000);
    settle(300);
    while (anyLoading(screens) && !loaded.hasExpired())
        settle(100);
    settle(500);

    const auto &destinations = wattmere::ShellScaffoldState::destinationList();
    for (int i = 0; i < destinations.size(); ++i) {
        shell->setProperty("selectedIndex", i);
        settle(600);
        const QString path = QStringLiteral("%1/%2-%3.png")
                                 .arg(outDir)
                                 .arg(i + 1, 2, 10, QLatin1Char('0'))
                                 .arg(destinations.at(i).label.toLower());
        if (!window->grabWindow().save(path)) {
            err << "cannot write " << path << "\n";
            return 1;
        }
        QTextStream(stdout) << path << "\n";
    }
    return 0;
}

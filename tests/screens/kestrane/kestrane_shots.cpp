// kestrane-shots ORIGIN OUTPUT_DIR [--no-wait] [WIDTH HEIGHT]
//
// Shows the Kestrane screen reading every service from ORIGIN and writes
// OUTPUT_DIR/kestrane-{sip,fleet,bsuos}.png, one per view, once the loads
// have finished (or after a short pause with --no-wait, for the loading state).
#include <wattmere/qml_plugins.h>

#include "screens/kestrane/kestrane_state.h"
#include "services/services.h"
#include "services/services.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTextStream>
#include <QThread>

namespace {

// Keeps the event loop turning for about ms milliseconds, so that replies, bindings and repaints
// are handled while main waits; a plain sleep would block them. The short sleep in each round
// stops the loop from spinning.
void settle(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // removeAll returns how many entries it removed, so wait is true when the flag was absent. The
    // flag is also gone from the list, wherever it stood, before the positions are counted.
    const bool wait = !args.removeAll(QStringLiteral("--no-wait"));
    if (args.size() != 2 && args.size() != 4) {
        QTextStream(stderr) << "usage: kestrane-shots ORIGIN OUTPUT_DIR [--no-wait] [WIDTH HEIGHT]\n";
        return 2;
    }
    const QString outDir = args.at(1);
    QDir().mkpath(outDir);

    // Declared before the view so that it is destroyed after it; the QML scene holds a plain
    // pointer to it.
    wattmere::KestraneState state(wattmere::Services::allAt(args.at(0)));
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Has to come before setSource, which creates the root object with these values.
    view.setInitialProperties({{QStringLiteral("screenState"), QVariant::fromValue(&state)}});
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setColor(QColor(0xff0d1117));
    view.resize(args.size() == 4 ? args.at(2).toInt() : 1100, args.size() == 4 ? args.at(3).toInt() : 820);
    view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Wattmere/Screens/Kestrane/KestraneScreen.qml")));
    if (!view.rootObject())
        return 1;
    view.show();

    // The 30 seconds include the first settle. When they run out the images are still written,
    // whatever has loaded by then.
    QDeadlineTimer loaded(30000);
    settle(300);
    while (wait && state.loading() && !loaded.hasExpired())
        settle(100);
    settle(wait ? 400 : 1200);

    // The order has to match the segment indexes passed to selectSegment.
    const char *names[] = {"sip", "fleet", "bsuos"};
    for (int i = 0; i < 3; ++i) {
        state.selectSegment(i);
        settle(500);
        const QString file = QDir(outDir).filePath(QStringLiteral("kestrane-%1.png").arg(QLatin1String(names[i])));
        if (!view.grabWindow().save(file))
            return 1;
        QTextStream(stdout) << file << "\n";
    }
    return 0;
}

// The update on Windows, end to end, with nothing faked: the simulator
// publishes a newer build whose installer is a real, signed 64-bit NSIS
// program. The test runs itself a second time as the application (its real
// start-up, root view and update service, offered or forced), which presses
// the banner's or the dialog's "Update": the installer is downloaded,
// verified, handed to the shell (ShellExecuteW) and leaves its marker, and the
// application exits with code 0.
#include "app/app.h"
#include "quick_finders.h"
#include "services/services.h"
#include "simulator_process.h"
#include "update_service.h"

#include <wattmere/qml_plugins.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>

namespace {

constexpr char kChildFlag[] = "--as-application";
constexpr int kChildGaveUp = 3;
constexpr int kChildNoOffer = 4;
constexpr char kMarkerVariable[] = "WATTMERE_TEST_INSTALLER_MARKER";

// The application side: the start-up of main.cpp with every origin at the
// simulator, then one press of "Update" where the build is offered.
int runAsApplication(int argc, char **argv, const QString &mode, const QString &origin)
{
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    wattmere::ServiceOrigins origins;
    const QStringList arguments{app.arguments().first(),
                                QStringLiteral("--bmrs-origin"),
                                origin,
                                QStringLiteral("--neso-origin"),
                                origin,
                                QStringLiteral("--kestrane-origin"),
                                origin,
                                QStringLiteral("--storage-origin"),
                                origin};
    if (const std::optional<int> code = wattmere::applyStartupOptions(arguments, origins))
        return *code;
    wattmere::initialiseApplication();
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    wattmere::loadRootView(engine, wattmere::Services(origins));
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window) {
        err << "no root window\n";
        return 1;
    }

    const bool forced = mode == QStringLiteral("forced");
    QTimer press;
    press.setInterval(100);
    bool pressed = false;
    QObject::connect(&press, &QTimer::timeout, &app, [&] {
        using namespace wattmere::test;
        QQuickItem *button = forced ? findNamed(*window, QStringLiteral("forcedUpdateDialogAction"))
                                    : findNamed(*window, QStringLiteral("updateStripAction"));
        if (!shown(button) || pressed)
            return;
        QQuickItem *offer = forced ? findNamed(*window, QStringLiteral("forcedUpdateDialogText"))
                                   : findNamed(*window, QStringLiteral("updateStripMessage"));
        const QString expected = forced
            ? QStringLiteral("This version is no longer supported. Please update to continue.")
            : QStringLiteral("A new version is available to install.");
        if (!offer || offer->property("text").toString() != expected || button->property("text") != "Update") {
            err << "the offer reads '" << (offer ? offer->property("text").toString() : QString()) << "'\n";
            QCoreApplication::exit(kChildNoOffer);
            return;
        }
        if (!click(*window, button))
            return;
        pressed = true;
        press.stop();
    });
    press.start();
    QTimer::singleShot(90000, &app, [&] {
        err << "gave up; the update service says: "
            << corvane::UpdateService::instance()->error().value_or(QStringLiteral("no error")) << "\n";
        QCoreApplication::exit(kChildGaveUp);
    });
    return app.exec();
}

} // namespace

class TestUpdateWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void installerRunsThroughTheShellAndTheAppExits_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("manifest");
        // The running build is 1 (the build's WATTMERE_BUILD_NUMBER).
        QTest::newRow("offered in the banner")
            << "offered" << QStringList{"--manifest-build", "42", "--manifest-min", "1"};
        QTest::newRow("forced by the dialog")
            << "forced" << QStringList{"--manifest-build", "42", "--manifest-min", "42"};
    }

    void installerRunsThroughTheShellAndTheAppExits()
    {
        QFETCH(QString, mode);
        QFETCH(QStringList, manifest);
        const QString installer = QStringLiteral(WATTMERE_TEST_INSTALLER);
        QVERIFY2(QFileInfo(installer).size() > 0, qPrintable(installer));
        wattmere::SimulatorProcess sim(QStringList{QStringLiteral("--installer"), installer} + manifest);
        QVERIFY2(sim.isRunning(), qPrintable(sim.errorString()));

        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        const QString marker = temp.filePath(QStringLiteral("installed.txt"));
        const QString userTemp = temp.filePath(QStringLiteral("user-temp"));
        QVERIFY(QDir().mkpath(userTemp));

        QProcess app;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kMarkerVariable), QDir::toNativeSeparators(marker));
        // The user's temporary directory, where the download's private folder is made.
        environment.insert(QStringLiteral("TEMP"), QDir::toNativeSeparators(userTemp));
        environment.insert(QStringLiteral("TMP"), QDir::toNativeSeparators(userTemp));
        app.setProcessEnvironment(environment);
        app.setProcessChannelMode(QProcess::ForwardedChannels);
        app.start(QCoreApplication::applicationFilePath(),
                  {QString::fromLatin1(kChildFlag), mode, sim.origin(), QStringLiteral("-platform"),
                   QStringLiteral("offscreen")});
        QVERIFY2(app.waitForStarted(30000), qPrintable(app.errorString()));
        QVERIFY2(app.waitForFinished(120000), "the application did not exit");
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);

        // The installer ran (the shell started it; it may finish after the app).
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(marker).size() > 0, 30000);
        QFile file(marker);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll()).trimmed();
        QVERIFY2(text.startsWith(QStringLiteral("installed by ")), qPrintable(text));
        // From a folder of its own in the user's temporary directory, under the release's name.
        const QFileInfo ran(QDir::fromNativeSeparators(text.mid(13)));
        QCOMPARE(ran.fileName(), QStringLiteral("wattmere-setup.exe"));
        QCOMPARE(QFileInfo(ran.absolutePath()).absolutePath(), QFileInfo(userTemp).absoluteFilePath());
        QVERIFY(ran.absolutePath() != QFileInfo(userTemp).absoluteFilePath());
        QCOMPARE(sim.requestCount(wattmere::SimulatorProcess::manifestPath()), 1);
    }
};

int main(int argc, char **argv)
{
    for (int i = 1; i + 2 < argc; ++i) {
        if (qstrcmp(argv[i], kChildFlag) == 0)
            return runAsApplication(argc, argv, QString::fromLocal8Bit(argv[i + 1]),
                                    QString::fromLocal8Bit(argv[i + 2]));
    }
    QCoreApplication app(argc, argv);
    TestUpdateWindows test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_update_windows.moc"

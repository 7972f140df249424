// Start-up options as the application reads them: before the window system
// (the real binary with a window system that cannot start still answers a
// wrong option with its usage and exit code 2), without the toolkit's own
// options, and the warning about plain HTTP, once on standard error and in
// the about footer.

#include "app/app.h"
#include "components/corvane_about_footer.h"
#include "services/service_origins.h"

#include <QFileInfo>
#include <QProcess>
#include <QTest>

using namespace wattmere;

// Checks start-up options from two sides. The table-driven readBeforeTheWindowSystem launches the
// built binary as a child process and judges it by exit status and standard error. The other tests
// call withoutToolkitOptions and applyStartupOptions directly in this process. The footer test
// passes no origins to AboutFooterState, so it relies on state that applyStartupOptions leaves
// behind for the whole process.
class TestAppOptions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readBeforeTheWindowSystem_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode"); // -1: any but 0 and 2 (the window system failed)
        QTest::addColumn<QString>("stderrPart");
        QTest::addColumn<int>("times"); // how often stderrPart appears
        const QString usage = QStringLiteral("Usage: %1 [options]").arg(QFileInfo(WATTMERE_APP_PATH).fileName());
        // The error line and the usage are joined into one string, so the usage must follow the
        // error directly.
        QTest::newRow("unknown option") << QStringList{"--no-such-option"} << 2
                                        << "Unknown option 'no-such-option'.\n" + usage << 1;
        // -reverse takes no value, so --bogus must not be swallowed as one.
        QTest::newRow("toolkit option, then an unknown one")
            << QStringList{"-platform", "offscreen", "-reverse", "--bogus"} << 2 << QStringLiteral("'bogus'") << 1;
        QTest::newRow("refused origin") << QStringList{"--bmrs-origin", "http://127.0.0.1:0"} << 2
                                        << QStringLiteral("is not an origin") << 1;
        QTest::newRow("version among toolkit options")
            << QStringList{"--platform", "offscreen", "--version"} << 0 << QString() << 0;
        // Two plain HTTP origins must still give one warning. The expected text stops before the
        // origins are named, so it counts warnings, not origins. The options are accepted, hence
        // -1: the run goes on until the window system fails.
        QTest::newRow("plain http: warned once")
            << QStringList{"--bmrs-origin", "http://bmrs.example.net", "--neso-origin", "http://neso.example.net"} << -1
            << QStringLiteral("Warning: Plain HTTP to another machine: ") << 1;
    }

    void readBeforeTheWindowSystem()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, stderrPart);
        QFETCH(int, times);
        QProcess app;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Origins inherited from the developer's or build machine's environment could add warnings
        // or change the result.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "WATTMERE_BMRS_ORIGIN", "WATTMERE_NESO_ORIGIN",
                                 "WATTMERE_KESTRANE_ORIGIN", "WATTMERE_STORAGE_ORIGIN"})
            environment.remove(QString::fromLatin1(name));
        // A window system that never starts, on every platform.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wattmere-no-such-platform"));
        app.setProcessEnvironment(environment);
        app.start(QStringLiteral(WATTMERE_APP_PATH), arguments);
        QVERIFY(app.waitForStarted(30000));
        QVERIFY(app.waitForFinished(60000));
        // Line ends as written on every platform (the Windows C runtime writes CR LF).
        const QString err =
            QString::fromLocal8Bit(app.readAllStandardError()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // An exit code means something only after a normal exit, so the status is compared first.
        if (exitCode >= 0) {
            QCOMPARE(app.exitStatus(), QProcess::NormalExit);
            QVERIFY2(app.exitCode() == exitCode, qPrintable(QString::number(app.exitCode()) + u' ' + err));
        } else {
            // A failed window system may abort the process or end it with an error code, so both
            // pass; 2 would mean that the options were refused.
            QVERIFY2(app.exitStatus() == QProcess::CrashExit || (app.exitCode() != 0 && app.exitCode() != 2),
                     qPrintable(err));
        }
        // An empty string would match at every position, so rows without an expected text skip the
        // count.
        if (!stderrPart.isEmpty())
            QVERIFY2(err.count(stderrPart) == times, qPrintable(err));
    }

    void toolkitOptionsTakenOut_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("none") << QStringList{"wattmere", "--bmrs-origin", "https://x.example"}
                              << QStringList{"wattmere", "--bmrs-origin", "https://x.example"};
        // Each toolkit option here takes the argument after it along: eight arguments shrink to
        // two.
        QTest::newRow("with values, one or two dashes")
            << QStringList{"wattmere",          "-platform", "offscreen", "--neso-origin=https://n.example",
                           "--qwindowgeometry", "800x500",   "-display",  ":1"}
            << QStringList{"wattmere", "--neso-origin=https://n.example"};
        // -reverse goes alone and -qmljsdebugger carries its value after the equals sign, so
        // --version must survive.
        QTest::newRow("flags and the debugger")
            << QStringList{"wattmere", "-reverse", "-qmljsdebugger=port:1234", "--version"}
            << QStringList{"wattmere", "--version"};
        // Read as an option, the first argument would also take --help away as its value.
        QTest::newRow("the program's name is kept whatever it is")
            << QStringList{"-platform", "--help"} << QStringList{"-platform", "--help"};
        // -platformx only begins like -platform; names must match whole.
        QTest::newRow("unknown options stay, to be refused")
            << QStringList{"wattmere", "-platformx", "--bogus"} << QStringList{"wattmere", "-platformx", "--bogus"};
    }

    void toolkitOptionsTakenOut()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, kept);
        QCOMPARE(withoutToolkitOptions(arguments), kept);
    }

    // The warning is also in every about footer; none when all is safe.
    void warningInTheAboutFooter()
    {
        ServiceOrigins origins;
        QCOMPARE(applyStartupOptions({"wattmere", "--kestrane-origin", "http://kestrane.example.net"}, origins),
                 std::nullopt);
        QCOMPARE(origins.kestrane, QStringLiteral("http://kestrane.example.net"));
        const QString notice = corvane::AboutFooterState().notice();
        QVERIFY2(notice.startsWith(QStringLiteral("Plain HTTP to another machine: the Kestrane proxy "
                                                  "(http://kestrane.example.net).")),
                 qPrintable(notice));

        // The same origins object is used again: an https origin must clear the earlier notice,
        // not leave it standing.
        QCOMPARE(applyStartupOptions({"wattmere", "--kestrane-origin", "https://kestrane.example.net"}, origins),
                 std::nullopt);
        QCOMPARE(corvane::AboutFooterState().notice(), QString());
    }
};

QTEST_GUILESS_MAIN(TestAppOptions)
#include "tst_app_options.moc"

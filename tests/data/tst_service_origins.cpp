// Service origins at run time: what the command line and the environment may
// set, which wins, what is refused, and that the clients made afterwards use it.

#include "services/bmrs_service.h"
#include "services/kestrane_service.h"
#include "services/neso_service.h"
#include "services/service_origins.h"
#include "services/services.h"

#include "coro_wait.h"
#include "test_http_server.h"

#include <QtTest>

using namespace wattmere;
using namespace wattmere::test;

namespace {

const ServiceOrigins kBase{QStringLiteral("https://bmrs.example"), QStringLiteral("https://neso.example"),
                           QStringLiteral("https://kestrane.example"), QStringLiteral("https://storage.example")};

QProcessEnvironment environmentOf(const QList<std::pair<QString, QString>> &variables)
{
    QProcessEnvironment environment;
    for (const auto &[name, value] : variables)
        environment.insert(name, value);
    return environment;
}

} // namespace

class TestServiceOrigins : public QObject
{
    Q_OBJECT

private slots:
    void precedence_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QProcessEnvironment>("environment");
        QTest::addColumn<QStringList>("origins"); // bmrs, neso, kestrane, storage

        const QStringList base{kBase.bmrs, kBase.neso, kBase.kestrane, kBase.storage};
        QTest::newRow("nothing given: built in") << QStringList{} << QProcessEnvironment() << base;
        QTest::newRow("environment") << QStringList{}
                                     << environmentOf(
                                            {{u"WATTMERE_KESTRANE_ORIGIN"_qs, u"https://proxy.corp.example:8443"_qs},
                                             {u"WATTMERE_STORAGE_ORIGIN"_qs, u"http://127.0.0.1:9000/"_qs}})
                                     << QStringList{kBase.bmrs, kBase.neso, u"https://proxy.corp.example:8443"_qs,
                                                    u"http://127.0.0.1:9000/"_qs};
        QTest::newRow("option over environment, both spellings")
            << QStringList{u"--bmrs-origin"_qs, u"http://127.0.0.1:8765"_qs, u"--neso-origin=https://portal.example"_qs}
            << environmentOf({{u"WATTMERE_BMRS_ORIGIN"_qs, u"https://elsewhere.example"_qs}})
            << QStringList{u"http://127.0.0.1:8765"_qs, u"https://portal.example"_qs, kBase.kestrane, kBase.storage};
        QTest::newRow("an empty variable is not set")
            << QStringList{} << environmentOf({{u"WATTMERE_NESO_ORIGIN"_qs, QString()}}) << base;
    }
    void precedence()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QProcessEnvironment, environment);
        QFETCH(QStringList, origins);
        const StartupOptions options = readStartupOptions(QStringList{u"wattmere"_qs} + arguments, environment, kBase);
        QVERIFY2(!options.exitCode, qPrintable(options.error));
        QCOMPARE((QStringList{options.origins.bmrs, options.origins.neso, options.origins.kestrane,
                              options.origins.storage}),
                 origins);
    }

    void refused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QProcessEnvironment>("environment");
        QTest::addColumn<QString>("error"); // a part of the message

        QTest::newRow("unknown option") << QStringList{u"--bmrs-orgin=https://x.example"_qs} << QProcessEnvironment()
                                        << "Unknown option 'bmrs-orgin'";
        QTest::newRow("option without its value")
            << QStringList{u"--neso-origin"_qs} << QProcessEnvironment() << "Missing value after '--neso-origin'";
        QTest::newRow("stray argument") << QStringList{u"data.elexon.co.uk"_qs} << QProcessEnvironment()
                                        << "Unexpected argument 'data.elexon.co.uk'";
        QTest::newRow("no scheme") << QStringList{u"--bmrs-origin=data.elexon.co.uk"_qs} << QProcessEnvironment()
                                   << "--bmrs-origin: \"data.elexon.co.uk\" is not an origin";
        QTest::newRow("another scheme") << QStringList{u"--kestrane-origin"_qs, u"file:///etc/passwd"_qs}
                                        << QProcessEnvironment() << "is not an origin";
        QTest::newRow("a path after the host")
            << QStringList{} << environmentOf({{u"WATTMERE_BMRS_ORIGIN"_qs, u"https://x.example/bmrs/api/v1"_qs}})
            << "WATTMERE_BMRS_ORIGIN: \"https://x.example/bmrs/api/v1\" is not an origin";
        QTest::newRow("a query") << QStringList{u"--storage-origin=https://x.example?a=b"_qs} << QProcessEnvironment()
                                 << "is not an origin";
        QTest::newRow("credentials") << QStringList{u"--neso-origin=https://user:secret@x.example"_qs}
                                     << QProcessEnvironment() << "is not an origin";
        QTest::newRow("empty user information")
            << QStringList{u"--neso-origin=https://@x.example"_qs} << QProcessEnvironment() << "is not an origin";
        QTest::newRow("empty user and password")
            << QStringList{u"--bmrs-origin=http://:@127.0.0.1:8765"_qs} << QProcessEnvironment() << "is not an origin";
        QTest::newRow("port 0") << QStringList{}
                                << environmentOf({{u"WATTMERE_KESTRANE_ORIGIN"_qs, u"http://127.0.0.1:0"_qs}})
                                << "WATTMERE_KESTRANE_ORIGIN: \"http://127.0.0.1:0\" is not an origin";
        QTest::newRow("unknown option: the usage") << QStringList{u"--no-such-option"_qs} << QProcessEnvironment()
                                                   << "Unknown option 'no-such-option'.\nUsage: wattmere [options]\n";
    }

    // A refused value is echoed escaped (no raw control character reaches the
    // terminal) and shortened, wherever it came from.
    void refusedValueShownSafely_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QProcessEnvironment>("environment");
        QTest::addColumn<QString>("shown"); // what the message shows of the value

        const QString escape = u"https://x.example/\x1b[2J\x07\r\nmore"_qs;
        QTest::newRow("control characters in an option")
            << QStringList{u"--bmrs-origin"_qs, escape} << QProcessEnvironment()
            << u"\"https://x.example/\\x1b[2J\\x07\\x0d\\x0amore\""_qs;
        QTest::newRow("10,000 characters in a variable")
            << QStringList{} << environmentOf({{u"WATTMERE_NESO_ORIGIN"_qs, u"https://"_qs + QString(9992, u'a')}})
            << u"\"https://"_qs + QString(52, u'a') + u"\u2026 (10000 characters)\""_qs;
        QTest::newRow("unknown option with an escape")
            << QStringList{u"--bad\x1b]0;pwned\x07"_qs} << QProcessEnvironment() << u"'bad\\x1b]0;pwned\\x07'"_qs;
        QTest::newRow("stray argument, C1 control and separator")
            << QStringList{u"a\u009bb\u2028c"_qs} << QProcessEnvironment() << u"'a\\x9bb\\u2028c'"_qs;
    }
    void refusedValueShownSafely()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QProcessEnvironment, environment);
        QFETCH(QString, shown);
        const StartupOptions options = readStartupOptions(QStringList{u"wattmere"_qs} + arguments, environment, kBase);
        QCOMPARE(options.exitCode, std::optional<int>(2));
        QVERIFY2(options.error.contains(shown), qPrintable(options.error));
        QVERIFY2(options.error.size() < 400, qPrintable(QString::number(options.error.size())));
        for (const QChar c : options.error) // line ends of the message itself only
            QVERIFY2(c == u'\n'
                         || (c.unicode() >= 0x20 && c.unicode() != 0x7F && !(c.unicode() >= 0x80 && c.unicode() <= 0x9F)
                             && c.unicode() != 0x2028),
                     qPrintable(QString::number(c.unicode(), 16)));
    }

    // Plain HTTP to another machine is accepted with one warning naming each
    // such service; https, and http on this machine, pass silently.
    void plainHttpOffTheMachineIsWarnedOf_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("named"); // the services the warning names; none: no warning
        QTest::newRow("https everywhere") << QStringList{} << QStringList{};
        QTest::newRow("http on loopback addresses")
            << QStringList{u"--bmrs-origin=http://127.0.0.1:8765"_qs, u"--neso-origin=http://localhost:1"_qs,
                           u"--kestrane-origin=http://[::1]:2"_qs, u"--storage-origin=http://127.9.9.9"_qs}
            << QStringList{};
        QTest::newRow("one service over http") << QStringList{u"--kestrane-origin=http://kestrane.example.net"_qs}
                                               << QStringList{u"the Kestrane proxy (http://kestrane.example.net)"_qs};
        QTest::newRow("two, one in capitals, and a private address")
            << QStringList{u"--bmrs-origin=HTTP://Bmrs.Example.Net:8080"_qs, u"--storage-origin=http://10.0.0.7"_qs}
            << QStringList{u"the BMRS Insights API (HTTP://Bmrs.Example.Net:8080)"_qs,
                           u"the update manifest's storage (http://10.0.0.7)"_qs};
        QTest::newRow("a name that only starts like loopback")
            << QStringList{u"--neso-origin=http://127.0.0.1.example.net"_qs}
            << QStringList{u"the NESO data portal (http://127.0.0.1.example.net)"_qs};
    }
    void plainHttpOffTheMachineIsWarnedOf()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, named);
        const StartupOptions options = readStartupOptions(QStringList{u"wattmere"_qs} + arguments, {}, kBase);
        QVERIFY2(!options.exitCode, qPrintable(options.error));
        QCOMPARE(options.warning.isEmpty(), named.isEmpty());
        for (const QString &service : named)
            QVERIFY2(options.warning.count(service) == 1, qPrintable(options.warning));
        if (!named.isEmpty())
            QVERIFY2(options.warning.startsWith(u"Plain HTTP to another machine: "_qs), qPrintable(options.warning));
    }
    void refused()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QProcessEnvironment, environment);
        QFETCH(QString, error);
        const StartupOptions options = readStartupOptions(QStringList{u"wattmere"_qs} + arguments, environment, kBase);
        QCOMPARE(options.exitCode, std::optional<int>(2));
        QVERIFY2(options.error.contains(error), qPrintable(options.error));
        QVERIFY(options.output.isEmpty());
    }

    void flags_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("newWindow");
        QTest::addColumn<bool>("noAlerts");

        QTest::newRow("neither") << QStringList{} << false << false;
        QTest::newRow("a new window") << QStringList{u"--new-window"_qs} << true << false;
        QTest::newRow("alerts off") << QStringList{u"--no-alerts"_qs} << false << true;
        QTest::newRow("both, with an origin")
            << QStringList{u"--no-alerts"_qs, u"--bmrs-origin=http://127.0.0.1:8765"_qs, u"--new-window"_qs} << true
            << true;
    }
    void flags()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, newWindow);
        QFETCH(bool, noAlerts);
        const StartupOptions options = readStartupOptions(QStringList{u"wattmere"_qs} + arguments, {}, kBase);
        QVERIFY2(!options.exitCode, qPrintable(options.error));
        QCOMPARE(options.newWindow, newWindow);
        QCOMPARE(options.noAlerts, noAlerts);
    }

    void helpAndVersion()
    {
        const StartupOptions help = readStartupOptions({u"wattmere"_qs, u"--help"_qs}, {}, kBase);
        QCOMPARE(help.exitCode, std::optional<int>(0));
        QVERIFY2(help.output.startsWith(u"Usage: wattmere [options]"_qs), qPrintable(help.output));
        for (const char *text :
             {"--bmrs-origin", "--neso-origin", "--kestrane-origin", "--storage-origin", "--no-alerts",
              "WATTMERE_BMRS_ORIGIN", "WATTMERE_KESTRANE_ORIGIN", "https://bmrs.example"})
            QVERIFY2(help.output.contains(QLatin1String(text)), text);
        const StartupOptions version = readStartupOptions({u"wattmere"_qs, u"-v"_qs}, {}, kBase);
        QCOMPARE(version.exitCode, std::optional<int>(0));
        QVERIFY2(version.output.startsWith(u"Wattmere "_qs), qPrintable(version.output));
    }

    // Each client the bundle makes asks its own service's server, and only it.
    void bundleClientsReachTheirOwnOrigins()
    {
        TestHttpServer bmrs;
        TestHttpServer neso;
        TestHttpServer kestrane;
        bmrs.on(u"/bmrs/api/v1/forecast/demand/day-ahead/latest"_qs, ScriptedReply::json("[]"));
        neso.on(u"/api/3/action/datastore_search"_qs,
                ScriptedReply::json(R"({"success":true,"result":{"records":[]}})"));
        kestrane.on(u"/bmu-status"_qs, ScriptedReply::withType("<ROWSET/>", "text/xml"));
        const Services services(
            ServiceOrigins{bmrs.origin(), neso.origin(), kestrane.origin(), u"http://127.0.0.1:1"_qs});

        QVERIFY(awaitTask(services.bmrs()->getNdf(u"2025-03-30"_qs)).succeeded());
        const QDateTime day(QDate(2025, 3, 30), QTime(0, 0), QTimeZone::utc());
        awaitTask(services.neso()->getBsuos(day, day));
        QVERIFY(awaitTask(services.kestrane()->getBmuStatus()).succeeded());
        QCOMPARE(bmrs.requestCount(), 1);
        QVERIFY(neso.requestCount() >= 1);
        QCOMPARE(kestrane.requestCount(), 1);
    }
};

QTEST_GUILESS_MAIN(TestServiceOrigins)
#include "tst_service_origins.moc"

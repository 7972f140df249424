/*
 * Drives UpdateService and its manifest parser against HTTP servers on the loopback interface.
 * Most tests script a server's reply, build an Environment that points at it, and run
 * initialise(), which has finished one check by the time it returns. They then read status, forced
 * and the stored manifest, or count signals and requests. Methods ending in _data fill the table
 * for the test of the same name, which runs once per row. The periodic tests shorten checkPeriod
 * and let the event loop run until a later check has reported.
 */
#include "update_test_support.h"

#include "test_http_server.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace corvane;
using namespace corvane::test;
using wattmere::test::ScriptedReply;
using wattmere::test::TestHttpServer;

// Table columns carry their values through Qt's meta type system, so a type has to be declared to
// it before addColumn and QFETCH can use it. The macro must stand outside any namespace.
Q_DECLARE_METATYPE(wattmere::test::ScriptedReply)
Q_DECLARE_METATYPE(corvane::UpdatePlatform)

namespace {

// This is the decoded path, with plain slashes and no query. The test server matches routes on it,
// although the request line itself carries %2F and ?alt=media.
const QString kManifestPath = QStringLiteral("/v0/b/bucket-b/o/releases/key-k/version.json");

// The platform is fixed to Windows so that results do not depend on the machine running the tests.
// The origin is read from the live server, so the server has to be created first and stay alive
// while the service may still ask it. The running build is text, which lets rows pass values that
// are not numbers.
UpdateService::Environment environmentFor(const TestHttpServer &server, const QString &runningBuild)
{
    UpdateService::Environment environment;
    environment.config = UpdateConfig{server.origin(), QStringLiteral("bucket-b"), QStringLiteral("key-k")};
    environment.runningBuild = runningBuild;
    environment.updater.platform = UpdatePlatform::Windows;
    return environment;
}

// Takes bare members without the outer braces, for example "windowsBuildNumber":1, and appends
// them after three fixed keys. An empty argument would leave a trailing comma before the closing
// brace, which is not valid JSON.
QByteArray manifest(const QByteArray &members)
{
    return "{\"webBuildNumber\":7,\"androidVersion\":\"1.2.3\",\"releaseNotes\":\"notes\"," + members + "}";
}

} // namespace

// The manifest check: reading version.json, comparing builds, the schedule and
// the failures that a check swallows.
class TestUpdateService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void versionJsonUrl_data()
    {
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("bucket");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "https://storage.example"
                               << "B"
                               << "K"
                               << "https://storage.example/v0/b/B/o/releases%2FK%2Fversion.json?alt=media";
        // The slash that ends the origin must not be doubled: the expected address has a single
        // slash before v0. Dots in the bucket stay as they are.
        QTest::newRow("dotted bucket, trailing slash")
            << "https://storage.example/"
            << "releases.corvane.app"
            << "wattmere"
            << "https://storage.example/v0/b/releases.corvane.app/o/releases%2Fwattmere%2Fversion.json?alt=media";
        // Every reserved character of the key is escaped: the space becomes %20, the slash %2F and
        // the question mark %3F. A bare question mark would start the query early and cut
        // version.json off the path.
        QTest::newRow("key needing escapes")
            << "http://127.0.0.1:9"
            << "b"
            << "a b/c?"
            << "http://127.0.0.1:9/v0/b/b/o/releases%2Fa%20b%2Fc%3F%2Fversion.json?alt=media";
    }

    void versionJsonUrl()
    {
        QFETCH(QString, origin);
        QFETCH(QString, bucket);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const UpdateConfig config{origin, bucket, key};
        QCOMPARE(config.versionJsonUrl(), expected);
    }

    // The request on the wire keeps the object name as one encoded segment.
    void requestTargetKeepsEncodedSlashes()
    {
        TestHttpServer server;
        server.on(kManifestPath, ScriptedReply::json(manifest("\"windowsBuildNumber\":1")));
        UpdateService service(environmentFor(server, "1"));
        QVERIFY(run(service.initialise()));
        QCOMPARE(server.requestCount(), 1);
        QCOMPARE(server.requests().at(0).target,
                 QByteArray("/v0/b/bucket-b/o/releases%2Fkey-k%2Fversion.json?alt=media"));
        // The manifest is asked for without credentials.
        QVERIFY(!server.requests().at(0).hasHeader("Authorization"));
    }

    // Rows with readable set to false expect an UpdateError. Their remaining columns are fillers
    // that are never compared, because the exception leaves the test before the comparisons.
    void fromJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<qint64>("build");
        QTest::addColumn<qint64>("minimum");
        QTest::addColumn<QString>("installer");
        QTest::addColumn<QString>("signature");
        QTest::newRow("all keys") << manifest(
            "\"windowsBuildNumber\":42,\"minWindowsBuild\":40,\"windowsInstallerUrl\":\"https://x/i.exe\","
            "\"windowsInstallerSignature\":\"c2ln\"")
                                  << true << qint64(42) << qint64(40) << "https://x/i.exe"
                                  << "c2ln";
        QTest::newRow("empty object") << QByteArray("{}") << true << qint64(0) << qint64(0) << ""
                                      << "";
        // A null counts as a missing key, so it gives the default of 0 or an empty string and is
        // no error.
        QTest::newRow("nulls") << QByteArray(
            R"({"windowsBuildNumber":null,"minWindowsBuild":null,"windowsInstallerUrl":null,"windowsInstallerSignature":null})")
                               << true << qint64(0) << qint64(0) << ""
                               << "";
        // Fractions are cut toward zero and not rounded down: 42.9 gives 42, and -3.7 gives -3
        // rather than -4.
        QTest::newRow("real truncated") << QByteArray(R"({"windowsBuildNumber":42.9,"minWindowsBuild":-3.7})") << true
                                        << qint64(42) << qint64(-3) << ""
                                        << "";
        QTest::newRow("exponent") << QByteArray(R"({"windowsBuildNumber":4.2e1})") << true << qint64(42) << qint64(0)
                                  << ""
                                  << "";
        QTest::newRow("repeated key: last wins")
            << QByteArray(R"({"windowsBuildNumber":1,"windowsBuildNumber":9})") << true << qint64(9) << qint64(0) << ""
            << "";
        // Keys the update check does not use are not type-checked, so an odd value in one of them
        // cannot make the whole manifest unreadable.
        QTest::newRow("unused keys of any type") << QByteArray(R"({"apkUrl":5,"minWebBuild":"x","iosAppStoreId":[1]})")
                                                 << true << qint64(0) << qint64(0) << ""
                                                 << "";
        // Unlike a missing or null key, a used key of the wrong type rejects the whole manifest.
        // The text "42" is not converted to a number.
        QTest::newRow("build as string") << QByteArray(R"({"windowsBuildNumber":"42"})") << false << qint64(0)
                                         << qint64(0) << ""
                                         << "";
        QTest::newRow("minimum as bool") << QByteArray(R"({"minWindowsBuild":true})") << false << qint64(0) << qint64(0)
                                         << ""
                                         << "";
        QTest::newRow("installer as number")
            << QByteArray(R"({"windowsInstallerUrl":3})") << false << qint64(0) << qint64(0) << ""
            << "";
        QTest::newRow("signature as object")
            << QByteArray(R"({"windowsInstallerSignature":{}})") << false << qint64(0) << qint64(0) << ""
            << "";
        QTest::newRow("build out of range")
            << QByteArray(R"({"windowsBuildNumber":1e300})") << false << qint64(0) << qint64(0) << ""
            << "";
        // The value is 2^64 - 1, while qint64 ends at 2^63 - 1. It has to be refused, not wrapped
        // to -1 or clamped.
        QTest::newRow("build above 64 bits")
            << QByteArray(R"({"windowsBuildNumber":18446744073709551615})") << false << qint64(0) << qint64(0) << ""
            << "";
        // The top level must be an object; a usable object inside an array is not searched for.
        QTest::newRow("array at top") << QByteArray(R"([{"windowsBuildNumber":42}])") << false << qint64(0) << qint64(0)
                                      << ""
                                      << "";
        QTest::newRow("not JSON") << QByteArray("<html>error</html>") << false << qint64(0) << qint64(0) << ""
                                  << "";
        QTest::newRow("empty body") << QByteArray() << false << qint64(0) << qint64(0) << ""
                                    << "";
    }

    void fromJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, readable);
        // Both ways out are checked: returning normally fails an unreadable row, and throwing
        // fails a readable one with the error's own text. An exception of another type is not
        // caught here and so fails the test too.
        try {
            const RemoteVersionInfo info = RemoteVersionInfo::fromJson(json);
            QVERIFY2(readable, "an unreadable manifest was accepted");
            QTEST(info.windowsBuildNumber, "build");
            QTEST(info.minWindowsBuild, "minimum");
            QTEST(info.windowsInstallerUrl, "installer");
            QTEST(info.windowsInstallerSignature, "signature");
        } catch (const UpdateError &e) {
            QVERIFY2(!readable, qPrintable(e.toString()));
        }
    }

    // A full check against a loopback storage server, per running build.
    void checkOutcome_data()
    {
        // An update is offered when the manifest's build is greater than the running one. It is
        // forced when, in addition, the running build is below the minimum. With 41 running and 42
        // offered, a minimum of 40 leaves it optional and a minimum of 42 forces it.
        QTest::addColumn<QString>("running");
        QTest::addColumn<QByteArray>("members");
        QTest::addColumn<UpdateStatus>("status");
        QTest::addColumn<bool>("forced");
        QTest::newRow("41 vs 42, min 40") << "41" << QByteArray(R"("windowsBuildNumber":42,"minWindowsBuild":40)")
                                          << UpdateStatus::windowsUpdate << false;
        QTest::newRow("41 vs 42, min 42") << "41" << QByteArray(R"("windowsBuildNumber":42,"minWindowsBuild":42)")
                                          << UpdateStatus::windowsUpdate << true;
        // 41 is below the minimum of 50, yet nothing is forced, because the manifest has no build
        // above 41 to move to.
        QTest::newRow("41 vs 41, min 50: no forced without newer")
            << "41" << QByteArray(R"("windowsBuildNumber":41,"minWindowsBuild":50)") << UpdateStatus::upToDate << false;
        QTest::newRow("41 vs 40: older manifest")
            << "41" << QByteArray(R"("windowsBuildNumber":40,"minWindowsBuild":40)") << UpdateStatus::upToDate << false;
        // The missing build reads as 0, which is not greater than the running 0, so the minimum of
        // 50 has no effect.
        QTest::newRow("no windowsBuildNumber")
            << "0" << QByteArray(R"("minWindowsBuild":50)") << UpdateStatus::upToDate << false;
        QTest::newRow("running build empty: 0")
            << "" << QByteArray(R"("windowsBuildNumber":1)") << UpdateStatus::windowsUpdate << false;
        // The text is not read up to its first bad character: "41a" counts as 0, not 41. Build 1
        // is therefore newer, and 0 is below the minimum of 1, so the update is forced.
        QTest::newRow("running build not a number: 0")
            << "41a" << QByteArray(R"("windowsBuildNumber":1,"minWindowsBuild":1)") << UpdateStatus::windowsUpdate
            << true;
        // The cut to a whole number comes before the comparison. Compared as a real number, 42.9
        // would wrongly look newer than 42.
        QTest::newRow("42.9 is 42") << "42" << QByteArray(R"("windowsBuildNumber":42.9)") << UpdateStatus::upToDate
                                    << false;
        QTest::newRow("42.9 is 42 for 41")
            << "41" << QByteArray(R"("windowsBuildNumber":42.9)") << UpdateStatus::windowsUpdate << false;
    }

    void checkOutcome()
    {
        QFETCH(QString, running);
        QFETCH(QByteArray, members);
        TestHttpServer server;
        server.on(kManifestPath, ScriptedReply::json(manifest(members)));
        UpdateService service(environmentFor(server, running));
        // The spies are attached before initialise() so that they catch the signals of the first
        // check.
        QSignalSpy statusSpy(&service, &UpdateService::statusChanged);
        QSignalSpy forcedSpy(&service, &UpdateService::forcedChanged);
        QVERIFY(run(service.initialise()));
        QTEST(service.status(), "status");
        QTEST(service.forced(), "forced");
        // The service starts as upToDate and not forced, and it signals changes only. An outcome
        // equal to the start must therefore give no signal, and a different one exactly one.
        QCOMPARE(statusSpy.size(), service.status() == UpdateStatus::windowsUpdate ? 1 : 0);
        QCOMPARE(forcedSpy.size(), service.forced() ? 1 : 0);
        // The manifest is kept even when it offers nothing newer.
        QVERIFY(service.remote().has_value());
    }

    // Each platform reads its own keys only; without them it is offered
    // nothing and never forced.
    void platformKeys_data()
    {
        QTest::addColumn<UpdatePlatform>("platform");
        QTest::addColumn<QByteArray>("members");
        QTest::addColumn<UpdateStatus>("status");
        QTest::addColumn<bool>("forced");
        // Each row runs as build 41, so the 50 in either set would be both newer and forced if it
        // were read for the wrong platform.
        const QByteArray windowsOnly =
            R"("windowsBuildNumber":50,"minWindowsBuild":50,"windowsInstallerUrl":"https://x/s.exe")";
        const QByteArray linuxOnly = R"("linuxBuildNumber":50,"minLinuxBuild":50,"linuxPackageUrl":"https://x/p.deb")";
        // The Windows build of 99 is a decoy. The Linux pair alone decides: 42 is newer than 41,
        // and 41 is not below 40.
        QTest::newRow("linux: newer") << UpdatePlatform::Linux
                                      << QByteArray(
                                             R"("linuxBuildNumber":42,"minLinuxBuild":40,"windowsBuildNumber":99)")
                                      << UpdateStatus::linuxUpdate << false;
        QTest::newRow("linux: forced") << UpdatePlatform::Linux
                                       << QByteArray(R"("linuxBuildNumber":42,"minLinuxBuild":42)")
                                       << UpdateStatus::linuxUpdate << true;
        QTest::newRow("linux: windows keys only")
            << UpdatePlatform::Linux << windowsOnly << UpdateStatus::upToDate << false;
        QTest::newRow("linux: minimum without newer")
            << UpdatePlatform::Linux << QByteArray(R"("linuxBuildNumber":41,"minLinuxBuild":50)")
            << UpdateStatus::upToDate << false;
        QTest::newRow("windows: linux keys only")
            << UpdatePlatform::Windows << linuxOnly << UpdateStatus::upToDate << false;
        QTest::newRow("windows: both") << UpdatePlatform::Windows << windowsOnly + "," + linuxOnly
                                       << UpdateStatus::windowsUpdate << true;
        QTest::newRow("other platform: both")
            << UpdatePlatform::Other << windowsOnly + "," + linuxOnly << UpdateStatus::upToDate << false;
    }

    void platformKeys()
    {
        QFETCH(UpdatePlatform, platform);
        QFETCH(QByteArray, members);
        TestHttpServer server;
        server.on(kManifestPath, ScriptedReply::json(manifest(members)));
        auto environment = environmentFor(server, "41");
        // The platform has to be replaced before the service is constructed from this environment.
        environment.updater.platform = platform;
        UpdateService service(environment);
        QVERIFY(run(service.initialise()));
        QVERIFY(service.remote().has_value());
        QTEST(service.status(), "status");
        QTEST(service.forced(), "forced");
    }

    void fromJsonLinuxKeysAndSizes()
    {
        // The two adjacent raw strings join into one JSON object. It holds the Linux keys and a
        // single Windows key, which shows that release() picks out the fields of the platform it
        // is asked for.
        const RemoteVersionInfo info = RemoteVersionInfo::fromJson(
            R"({"linuxBuildNumber":43.5,"minLinuxBuild":40,"linuxPackageUrl":"https://x/p.deb",)"
            R"("linuxPackageSignature":"c2ln","linuxPackageSize":1234,"windowsInstallerSize":-5})");
        const PlatformRelease linux = info.release(UpdatePlatform::Linux);
        QCOMPARE(linux.buildNumber, qint64(43));
        QCOMPARE(linux.minBuild, qint64(40));
        QCOMPARE(linux.url, QStringLiteral("https://x/p.deb"));
        QCOMPARE(linux.signature, QStringLiteral("c2ln"));
        QCOMPARE(linux.size, qint64(1234));
        QCOMPARE(info.release(UpdatePlatform::Windows).size, qint64(0)); // negative: not announced
        QCOMPARE(info.release(UpdatePlatform::Windows).buildNumber, qint64(0));
        // A size given as text is an error, whereas the negative number above is accepted and read
        // as 0.
        for (const QByteArray &bad :
             {QByteArray(R"({"linuxBuildNumber":"43"})"), QByteArray(R"({"linuxPackageUrl":1})"),
              QByteArray(R"({"linuxPackageSize":"big"})")})
            QVERIFY_THROWS_EXCEPTION(UpdateError, RemoteVersionInfo::fromJson(bad));
    }

    // The manifest is read up to a cap: a longer one fails the check (and is
    // not held in memory), whether or not its length is announced.
    void oversizedManifestIsRefused_data()
    {
        // The cap itself is not named here. The rows place it above 1,000,000 bytes of padding
        // plus the small surrounding object, and below 2,097,152 bytes. The chunked column selects
        // a reply that ends with the connection, not the chunked transfer coding.
        QTest::addColumn<int>("padding");
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("small") << 1000 << false << true;
        QTest::newRow("just under the cap") << 1000 * 1000 << false << true;
        QTest::newRow("2 MB with a length") << 2 * 1024 * 1024 << false << false;
        QTest::newRow("2 MB without a length") << 2 * 1024 * 1024 << true << false;
    }

    void oversizedManifestIsRefused()
    {
        QFETCH(int, padding);
        QFETCH(bool, chunked);
        // The padding sits in a key of its own, so the manifest is valid JSON at every length and
        // size alone can cause a refusal. Build 42 makes acceptance visible in the status.
        const QByteArray body = manifest("\"windowsBuildNumber\":42,\"releaseNotes2\":\"" + QByteArray(padding, 'n')
                                         + "\"");
        QTcpServer raw;
        TestHttpServer server;
        QString origin = server.origin();
        if (chunked) {
            // Close-delimited: no Content-Length, the end of the body is the end of the connection.
            QVERIFY(raw.listen(QHostAddress::LocalHost, 0));
            QObject::connect(&raw, &QTcpServer::newConnection, &raw, [&raw, body] {
                QTcpSocket *socket = raw.nextPendingConnection();
                // The answer goes out as soon as request bytes arrive, without looking at them,
                // since this server has a single thing to serve.
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, body] {
                    socket->readAll();
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n");
                    socket->write(body);
                    // disconnectFromHost() lets the queued bytes go out before it closes the
                    // connection. An abort() here would discard them and cut the body short.
                    socket->disconnectFromHost();
                });
            });
            origin = QStringLiteral("http://127.0.0.1:%1").arg(raw.serverPort());
        } else {
            server.on(kManifestPath, ScriptedReply::json(body));
        }
        // Filled in by hand because environmentFor() takes its origin from a TestHttpServer, and
        // the close-delimited rows use the raw socket server.
        UpdateService::Environment environment;
        environment.config = UpdateConfig{origin, QStringLiteral("bucket-b"), QStringLiteral("key-k")};
        environment.runningBuild = "41";
        environment.updater.platform = UpdatePlatform::Windows;
        UpdateService service(environment);
        QSignalSpy checks(&service, &UpdateService::checkFinished);
        QVERIFY(run(service.initialise()));
        QCOMPARE(checks.size(), 1);
        QTEST(checks.at(0).at(0).toBool(), "accepted");
        // The same column serves both comparisons: an accepted manifest offers 42 to build 41, and
        // a refused one leaves the initial upToDate.
        QTEST(service.status() == UpdateStatus::windowsUpdate, "accepted");
    }

    // The manifest decides what is forced, so only the storage origin may
    // answer for it: a redirect within it is followed, one anywhere else
    // fails the check before anything is asked there.
    void manifestRedirects_data()
    {
        QTest::addColumn<QString>("target"); // "{same}" / "{other}": the storage's / another server's port
        QTest::addColumn<bool>("followed");
        QTest::newRow("another path of the storage origin") << "http://127.0.0.1:{same}/moved/version.json" << true;
        QTest::newRow("relative, same origin") << "/moved/version.json" << true;
        QTest::newRow("another port") << "http://127.0.0.1:{other}/moved/version.json" << false;
        QTest::newRow("another host name") << "http://localhost:{other}/moved/version.json" << false;
        // The port is the storage's own, so the scheme is the sole difference. It is part of the
        // origin and is enough to refuse the redirect.
        QTest::newRow("another scheme") << "https://127.0.0.1:{same}/moved/version.json" << false;
    }

    void manifestRedirects()
    {
        QFETCH(QString, target);
        QFETCH(bool, followed);
        // Both servers hand out this manifest, so a redirect followed by mistake would show up as
        // a forced update.
        const QByteArray forcedManifest = R"({"windowsBuildNumber":42,"minWindowsBuild":42})";
        TestHttpServer storage;
        TestHttpServer elsewhere;
        // The ports are known only once both servers are listening, so the placeholders are filled
        // in at run time. The relative row contains none and passes through unchanged.
        const QString location = QString(target)
                                     .replace(QStringLiteral("{same}"), QString::number(QUrl(storage.origin()).port()))
                                     .replace(QStringLiteral("{other}"),
                                              QString::number(QUrl(elsewhere.origin()).port()));
        ScriptedReply redirect = ScriptedReply::statusOnly(302);
        redirect.headers = {{"Location", location.toUtf8()}};
        storage.on(kManifestPath, redirect);
        storage.on(QStringLiteral("/moved/version.json"), ScriptedReply::json(forcedManifest));
        elsewhere.setHandler(
            [&](const wattmere::test::RecordedRequest &) { return ScriptedReply::json(forcedManifest); });

        UpdateService service(environmentFor(storage, "41"));
        QSignalSpy checks(&service, &UpdateService::checkFinished);
        QVERIFY(run(service.initialise()));
        QCOMPARE(checks.size(), 1);
        QCOMPARE(checks.at(0).at(0).toBool(), followed);
        QCOMPARE(service.forced(), followed);
        QCOMPARE(service.status(), followed ? UpdateStatus::windowsUpdate : UpdateStatus::upToDate);
        // A refused redirect must not even cause a request to the other server; ignoring its
        // answer afterwards would not be enough.
        QCOMPARE(elsewhere.requestCount(), 0);
        // A followed redirect costs two requests to the storage, the original and the moved path.
        // A refused one stops after the first.
        QCOMPARE(storage.requestCount(), followed ? 2 : 1);
    }

    // After a successful check, every kind of failed check leaves status,
    // forced and the stored manifest as they were.
    void failedCheckKeepsEarlierOutcome_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        // The minimum of 0 is readable by itself. If the manifest were applied field by field, it
        // would lift the forced state before the bad build was noticed.
        QTest::newRow("build as string") << ScriptedReply::json(R"({"windowsBuildNumber":"50","minWindowsBuild":0})");
        // The body is a valid JSON object without any build, so a check that ignored the HTTP
        // status would read it as build 0 and report upToDate.
        QTest::newRow("status 404") << ScriptedReply::json(R"({"error":{"code":404}})", 404);
        QTest::newRow("status 500") << ScriptedReply::statusOnly(500);
        QTest::newRow("not an object") << ScriptedReply::json("[]");
        QTest::newRow("not JSON") << ScriptedReply::withType("<html></html>", "text/html");
        // The server stays silent, so this row depends on the short fetchTimeout set in the test.
        QTest::newRow("time-out") << ScriptedReply::never();
    }

    void failedCheckKeepsEarlierOutcome()
    {
        QFETCH(ScriptedReply, reply);
        TestHttpServer server;
        bool first = true;
        server.setHandler([&](const wattmere::test::RecordedRequest &) {
            // std::exchange returns the old value and stores false, so the first request gets the
            // good manifest and each later one gets the row's reply.
            if (std::exchange(first, false))
                return ScriptedReply::json("{\"windowsBuildNumber\":42,\"minWindowsBuild\":42,"
                                           "\"windowsInstallerUrl\":\"https://a/b.exe\"}");
            return reply;
        });
        auto environment = environmentFor(server, "41");
        // 300 ms lets the silent reply fail well within the ten-second wait below, and the 50 ms
        // period brings the second check on quickly.
        environment.fetchTimeout = std::chrono::milliseconds(300);
        environment.checkPeriod = std::chrono::milliseconds(50);
        UpdateService service(environment);
        QSignalSpy checks(&service, &UpdateService::checkFinished);
        QVERIFY(run(service.initialise()));
        QCOMPARE(checks.size(), 1);
        QCOMPARE(checks.at(0).at(0).toBool(), true);

        // Further ticks may finish between two polls, so the wait accepts two or more. The entry
        // at index 1 is the second check in any case.
        QTRY_VERIFY_WITH_TIMEOUT(checks.size() >= 2, 10000); // the next tick's check
        QCOMPARE(checks.at(1).at(0).toBool(), false);
        QCOMPARE(service.status(), UpdateStatus::windowsUpdate);
        QCOMPARE(service.forced(), true);
        QVERIFY(service.remote().has_value());
        // The installer address comes from the first manifest, which proves that the failed check
        // neither replaced nor cleared it.
        QCOMPARE(service.remote()->windowsInstallerUrl, QStringLiteral("https://a/b.exe"));
    }

    // A later manifest that names no newer build takes the strip away again.
    void laterCheckCanReturnToUpToDate()
    {
        TestHttpServer server;
        int served = 0;
        server.setHandler([&](const wattmere::test::RecordedRequest &) {
            // The second manifest keeps the minimum at 42, still above the running 41. Forced has
            // to fall because 41 is no longer older than the build on offer, not because the
            // minimum was lowered.
            return ++served == 1 ? ScriptedReply::json(R"({"windowsBuildNumber":42,"minWindowsBuild":42})")
                                 : ScriptedReply::json(R"({"windowsBuildNumber":41,"minWindowsBuild":42})");
        });
        auto environment = environmentFor(server, "41");
        environment.checkPeriod = std::chrono::milliseconds(50);
        UpdateService service(environment);
        QVERIFY(run(service.initialise()));
        QCOMPARE(service.status(), UpdateStatus::windowsUpdate);
        QCOMPARE(service.forced(), true);
        QTRY_COMPARE_WITH_TIMEOUT(service.status(), UpdateStatus::upToDate, 10000);
        // Read without a further wait, so forced must already be down when the new status can be
        // seen.
        QCOMPARE(service.forced(), false);
    }

    // init checks once and then keeps checking on its period; a second init
    // adds nothing, and unreachable storage leaves the service quiet.
    void initIsIdempotentAndPeriodic()
    {
        TestHttpServer server;
        server.on(kManifestPath, ScriptedReply::json(R"({"windowsBuildNumber":1})"));
        auto environment = environmentFor(server, "1");
        // With a period this long no tick can fall inside the test, so a second request could come
        // only from a repeated initialise().
        environment.checkPeriod = std::chrono::hours(4);
        UpdateService service(environment);
        QVERIFY(!service.isInitialised());
        QVERIFY(run(service.initialise()));
        QVERIFY(run(service.initialise()));
        QVERIFY(run(service.initialise()));
        QCOMPARE(server.requestCount(), 1);
        QVERIFY(service.isInitialised());

        auto quick = environmentFor(server, "1");
        quick.checkPeriod = std::chrono::milliseconds(30);
        UpdateService ticking(quick);
        QVERIFY(run(ticking.initialise()));
        // The counter is shared with the first service: one request came from it and one from the
        // first check of ticking. Reaching four therefore takes at least two periodic checks.
        QTRY_VERIFY_WITH_TIMEOUT(server.requestCount() >= 4, 10000);
    }

    void unreachableStorageIsSilent()
    {
        // The probe's destructor runs at the end of the inner block and frees the port, so the
        // service should find nothing listening there.
        quint16 closedPort = 0;
        {
            TestHttpServer probe; // learn a free port, then close it
            closedPort = quint16(QUrl(probe.origin()).port());
        }
        UpdateService::Environment environment;
        environment.config = UpdateConfig{QStringLiteral("http://127.0.0.1:%1").arg(closedPort), "b", "k"};
        environment.runningBuild = "1";
        UpdateService service(environment);
        QSignalSpy checks(&service, &UpdateService::checkFinished);
        // initialise() still completes normally when the check fails. The failure is reported
        // through checkFinished(false) alone, while error() stays empty.
        QVERIFY(run(service.initialise()));
        QCOMPARE(checks.size(), 1);
        QCOMPARE(checks.at(0).at(0).toBool(), false);
        QCOMPARE(service.status(), UpdateStatus::upToDate);
        QVERIFY(!service.remote().has_value());
        QVERIFY(!service.error().has_value());
    }
};

// Runs the tests under a QCoreApplication, which supplies the event loop for sockets and timers
// without needing a display. The moc include that follows is required because the Q_OBJECT class
// is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestUpdateService)
#include "tst_update_service.moc"

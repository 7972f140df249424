// The installer download's time bounds on a virtual clock: a server that
// trickles bytes (each one resetting a stall timer) is stopped once a window
// of the download brings less than the minimum rate, and the user can stop a
// download at any time, then try again.

#include "update_test_support.h"

#include "update_banner.h"

#include "test_http_server.h"
#include "virtual_clock_dispatcher.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QTest>

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;
using wattmere::test::RecordedRequest;
using wattmere::test::ScriptedReply;
using wattmere::test::TestHttpServer;
using wattmere::test::virtualClock;

namespace {

const QString kManifestPath = QStringLiteral("/v0/b/bucket/o/releases/key-k/version.json");
const QString kInstallerPath = QStringLiteral("/downloads/key-k-setup-42.exe");

// A service whose release (a forced update) comes from `server`, the
// installer sent as `installer` says.
struct Rig
{
    TestHttpServer server;
    QTemporaryDir temp;
    SigningKey key = SigningKey::generate();
    Launches launches;
    std::unique_ptr<UpdateService> service;

    bool start(const QByteArray &bytes, ScriptedReply installer)
    {
        const QString manifest = QStringLiteral(
                                     R"({"windowsBuildNumber":42,"minWindowsBuild":42,"windowsInstallerUrl":"%1",)"
                                     R"("windowsInstallerSignature":"%2"})")
                                     .arg(server.origin() + kInstallerPath, key.sign(bytes));
        server.on(kManifestPath, ScriptedReply::json(manifest.toUtf8()));
        server.on(kInstallerPath, std::move(installer));
        UpdateService::Environment environment;
        environment.config = UpdateConfig{server.origin(), "bucket", "key-k"};
        environment.runningBuild = QStringLiteral("41");
        environment.updater.publicKey = key.publicBase64();
        environment.updater.temporaryDirectory = temp.path();
        environment.updater.platform = UpdatePlatform::Windows;
        launches.wire(environment.updater);
        service = std::make_unique<UpdateService>(environment);
        return run(service->initialise()) && service->forced();
    }
    int installerRequests() const
    {
        int n = 0;
        for (const RecordedRequest &request : server.requests())
            n += request.path == kInstallerPath;
        return n;
    }
    qint64 downloaded() const
    {
        const QString path = service->installerPath();
        return path.isEmpty() ? -1 : QFileInfo(path).size();
    }
    QStringList leftovers() const { return filesUnder(temp.path()); }
};

ScriptedReply trickling(const QByteArray &bytes, std::chrono::milliseconds interval)
{
    ScriptedReply reply = ScriptedReply::withType(bytes, "application/octet-stream");
    reply.trickle = interval;
    return reply;
}

} // namespace

class TestUpdateDeadlines : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The first window (30 s) must bring bytes, and at least 8 KB/s's worth:
    // the download goes on a millisecond before its end and stops at it.
    void slowDownloadStoppedAtTheEndOfItsWindow_data()
    {
        QTest::addColumn<int>("byteEveryMs"); // 0: nothing after the reply's head
        QTest::addColumn<QString>("error");
        QTest::newRow("a byte every 20 s") << 20'000
                                           << "Update failed: The download is too slow: 2 bytes arrived in the last 30 "
                                              "seconds, less than the 240.0 KB needed, so it was stopped.";
        QTest::newRow("a byte a second") << 1'000
                                         << "Update failed: The download is too slow: 30 bytes arrived in the last 30 "
                                            "seconds, less than the 240.0 KB needed, so it was stopped.";
    }

    void slowDownloadStoppedAtTheEndOfItsWindow()
    {
        QFETCH(int, byteEveryMs);
        QFETCH(QString, error);
        Rig rig;
        const QByteArray installer(4000, 'i');
        QVERIFY(rig.start(installer, trickling(installer, std::chrono::milliseconds(byteEveryMs))));
        rig.service->startUpdate();
        QTRY_COMPARE(rig.downloaded(), qint64(1)); // the first byte comes with the head

        // A second at a time, each byte that is due taken in before going on.
        for (int ms = 1000; ms < 30'000; ms += 1000) {
            virtualClock()->advance(1000ms);
            QTRY_COMPARE(rig.downloaded(), qint64(1 + ms / byteEveryMs));
        }
        virtualClock()->advance(999ms);
        QTest::qWait(50); // anything due would arrive now
        QVERIFY2(!rig.service->error().has_value(), qPrintable(rig.service->error().value_or(QString())));
        QVERIFY(rig.service->progress().has_value());

        virtualClock()->advance(1ms);
        QTRY_VERIFY(rig.service->error().has_value());
        QVERIFY2(rig.service->error()->startsWith(error), qPrintable(*rig.service->error()));
        QVERIFY(!rig.service->progress().has_value());
        QTRY_VERIFY(rig.leftovers().isEmpty());
        QVERIFY(rig.launches.opens.isEmpty());
    }

    // Cancelled from the forced dialog: the download stops at once and leaves
    // nothing, the dialog says so and offers Retry, which downloads anew.
    void forcedDownloadCancelledThenRetried()
    {
        Rig rig;
        const QByteArray installer(4000, 'i');
        QVERIFY(rig.start(installer, trickling(installer, 20s)));
        UpdateBannerState banner;
        banner.setService(rig.service.get());
        QVERIFY(banner.beginForcedDialog());
        banner.update();
        QTRY_COMPARE(rig.downloaded(), qint64(1));
        QVERIFY(banner.downloading());

        banner.cancel();
        QTRY_VERIFY(!banner.downloading());
        QCOMPARE(banner.dialogOutcome(), UpdateService::cancelledNotice());
        QCOMPARE(banner.dialogActionLabel(), QStringLiteral("Retry"));
        QTRY_VERIFY(rig.leftovers().isEmpty());
        QCOMPARE(rig.installerRequests(), 1);

        banner.update();
        QTRY_COMPARE(rig.installerRequests(), 2);
        QTRY_VERIFY(banner.downloading());
        QCOMPARE(banner.dialogOutcome(), QString());
        banner.cancel();
        QTRY_VERIFY(!banner.downloading());
        QTRY_VERIFY(rig.leftovers().isEmpty());
    }
};

WATTMERE_VIRTUAL_CLOCK_MAIN(TestUpdateDeadlines, QCoreApplication)

#include "tst_update_deadlines.moc"

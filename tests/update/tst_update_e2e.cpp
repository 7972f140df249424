#include "update_test_support.h"

#include "simulator_process.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

using namespace corvane;
using namespace corvane::test;

namespace {

// The simulator's published test key (tools/simulator/README.md); it protects nothing.
const QString kSimulatorPublicKey = QStringLiteral("dbdDuEa7pIkW0J8ZQztYJyTfaPa8mXQiXD3J1a9EOO8=");
const QString kNotVerified = QStringLiteral("Update failed: The downloaded installer could not be verified, so it was not opened.");

} // namespace

// The whole road against the service simulator: manifest, comparison,
// download, signature check and launch.
class TestUpdateE2e : public QObject
{
    Q_OBJECT

    struct Rig
    {
        wattmere::SimulatorProcess &sim;
        QTemporaryDir temp;
        Launches launches;
        std::unique_ptr<UpdateService> service;

        explicit Rig(wattmere::SimulatorProcess &simulator, const QString &runningBuild = "41",
                     std::chrono::milliseconds checkPeriod = std::chrono::hours(4))
            : sim(simulator)
        {
            UpdateService::Environment environment;
            environment.config = UpdateConfig{sim.origin(), QStringLiteral("wattmere-demo"), QStringLiteral("wattmere")};
            environment.runningBuild = runningBuild;
            environment.checkPeriod = checkPeriod;
            environment.updater.publicKey = kSimulatorPublicKey;
            environment.updater.temporaryDirectory = temp.path();
            launches.wire(environment.updater);
            service = std::make_unique<UpdateService>(environment);
        }
        QString localPath() const { return QDir::toNativeSeparators(temp.path() + "/wattmere-setup.exe"); }
    };

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_sim.isRunning(), qPrintable(m_sim.errorString())); }
    void init() { QVERIFY(m_sim.reset()); }

    void newerBuildDownloadsVerifiesAndLaunches()
    {
        QVERIFY(m_sim.setManifest(42, 40));
        Rig rig(m_sim);
        QVERIFY(run(rig.service->initialise()));
        QCOMPARE(rig.service->status(), UpdateStatus::windowsUpdate);
        QCOMPARE(rig.service->forced(), false);
        QCOMPARE(m_sim.requestCount(wattmere::SimulatorProcess::manifestPath()), 1);

        QVERIFY(run(rig.service->performUpdate()));
        QVERIFY(!rig.service->error().has_value());
        QCOMPARE(rig.launches.opens.size(), 1);
        QCOMPARE(rig.launches.opens.at(0).path, rig.localPath());
        QCOMPARE(rig.launches.exitCodes, QList<int>{0});

        // What was opened is exactly what the simulator serves.
        QNetworkAccessManager manager;
        QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(rig.service->remote()->windowsInstallerUrl)));
        QTRY_VERIFY(reply->isFinished());
        QVERIFY(rig.launches.opens.at(0).bytes == reply->readAll());
        reply->deleteLater();
    }

    void forcedManifest()
    {
        QVERIFY(m_sim.setManifest(42, 42));
        Rig rig(m_sim);
        QVERIFY(run(rig.service->initialise()));
        QCOMPARE(rig.service->status(), UpdateStatus::windowsUpdate);
        QCOMPARE(rig.service->forced(), true);
    }

    void tamperedInstallerIsNeverLaunched_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("one byte flipped") << "wrongtype";
        QTest::newRow("other bytes") << "garbage";
        QTest::newRow("empty file") << "empty";
    }

    void tamperedInstallerIsNeverLaunched()
    {
        QFETCH(QString, mode);
        QVERIFY(m_sim.setManifest(42, 40));
        QVERIFY(m_sim.setFaultMode(QStringLiteral("/downloads"), mode));
        Rig rig(m_sim);
        QVERIFY(run(rig.service->initialise()));
        QVERIFY(run(rig.service->performUpdate()));
        QVERIFY(rig.launches.opens.isEmpty());
        QVERIFY(rig.launches.exitCodes.isEmpty());
        QCOMPARE(rig.service->error().value_or(QString()), kNotVerified);
        QVERIFY(!QFileInfo::exists(rig.localPath()));
    }

    void brokenDownloadFails()
    {
        QVERIFY(m_sim.setManifest(42, 40));
        QVERIFY(m_sim.setFaultMode(QStringLiteral("/downloads"), QStringLiteral("truncate")));
        Rig rig(m_sim);
        QVERIFY(run(rig.service->initialise()));
        QVERIFY(run(rig.service->performUpdate()));
        QVERIFY(rig.launches.opens.isEmpty());
        QVERIFY2(rig.service->error().value_or(QString()).startsWith("Update failed: Exception: "),
                 qPrintable(rig.service->error().value_or(QString())));
        QVERIFY(!rig.service->progress().has_value());
        QVERIFY(!QFileInfo::exists(rig.localPath()));
    }

    void noInstallerAddress()
    {
        QVERIFY(m_sim.setManifest(42, 40, false));
        Rig rig(m_sim);
        QVERIFY(run(rig.service->initialise()));
        QVERIFY(run(rig.service->performUpdate()));
        QCOMPARE(rig.service->error().value_or(QString()), UpdateService::noInstallerUrlMessage());
        QCOMPARE(m_sim.requestCount(QStringLiteral("/downloads")), 0);
    }

    // Wrong-typed manifests and storage errors on later ticks keep the outcome
    // of the last good check.
    void failedChecksKeepOutcome()
    {
        QVERIFY(m_sim.setManifest(42, 42));
        Rig rig(m_sim, "41", std::chrono::milliseconds(100));
        QSignalSpy checks(rig.service.get(), &UpdateService::checkFinished);
        QVERIFY(run(rig.service->initialise()));
        QCOMPARE(rig.service->forced(), true);

        QVERIFY(m_sim.setManifest(41, 0)); // would mean "up to date" if it were readable
        QVERIFY(m_sim.setFaultMode(wattmere::SimulatorProcess::manifestPath(), QStringLiteral("wrongtype")));
        QTRY_VERIFY_WITH_TIMEOUT(checks.size() >= 2, 10000);
        QVERIFY(m_sim.setFault(wattmere::SimulatorProcess::manifestPath(), 503));
        const auto before = checks.size();
        QTRY_VERIFY_WITH_TIMEOUT(checks.size() >= before + 1, 10000);
        for (qsizetype i = 1; i < checks.size(); ++i)
            QCOMPARE(checks.at(i).at(0).toBool(), false);
        QCOMPARE(rig.service->status(), UpdateStatus::windowsUpdate);
        QCOMPARE(rig.service->forced(), true);

        QVERIFY(m_sim.clearFault(wattmere::SimulatorProcess::manifestPath()));
        QTRY_COMPARE_WITH_TIMEOUT(rig.service->status(), UpdateStatus::upToDate, 10000);
        QCOMPARE(rig.service->forced(), false);
    }

private:
    wattmere::SimulatorProcess m_sim;
};

QTEST_GUILESS_MAIN(TestUpdateE2e)
#include "tst_update_e2e.moc"

/*
 * Runs the update service from manifest to launch against a local simulator, with recorded
 * launches standing in for real ones. A test first sets the manifest, and often a fault, on the
 * shared simulator, then builds a Rig, which wires a service to that simulator, a temporary
 * directory and the launch recorder. It calls initialise() to fetch and judge the manifest and,
 * where a download matters, performUpdate(). The outcome is then read from the service's state,
 * the recorded launches, the simulator's request counts and what is left on disk.
 */
#include "update_test_support.h"

#include "simulator_test_case.h"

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
// Matched with startsWith, so text may follow this sentence, but a change to its wording breaks
// the tampering tests.
const QString kNotVerified = QStringLiteral(
    "Update failed: The downloaded installer could not be verified, so it was not opened.");

} // namespace

// The whole road against the service simulator: manifest, comparison,
// download, signature check and launch.
class TestUpdateE2e : public wattmere::test::SimulatorTestCase
{
    Q_OBJECT

    struct Rig
    {
        // Only a reference: the simulator belongs to the test case and must outlive the rig.
        wattmere::SimulatorProcess &sim;
        // Members are destroyed in reverse order, so the service goes first, while the recorder
        // and the directory it was set up with still exist.
        QTemporaryDir temp;
        Launches launches;
        std::unique_ptr<UpdateService> service;

        // The default running build 41 sits between the usual manifest numbers. With
        // setManifest(42, 40), 42 is newer than 41, so an update is offered, and 41 is not below
        // 40, so it is not forced. With setManifest(42, 42), 41 is below 42 and the update is
        // forced. The four-hour period keeps periodic checks from firing during a short test.
        explicit Rig(wattmere::SimulatorProcess &simulator, const QString &runningBuild = "41",
                     std::chrono::milliseconds checkPeriod = std::chrono::hours(4),
                     UpdatePlatform platform = UpdatePlatform::Windows)
            : sim(simulator)
        {
            UpdateService::Environment environment;
            environment.config = UpdateConfig{sim.origin(), QStringLiteral("wattmere-demo"),
                                              QStringLiteral("wattmere")};
            environment.runningBuild = runningBuild;
            environment.checkPeriod = checkPeriod;
            environment.updater.publicKey = kSimulatorPublicKey;
            environment.updater.temporaryDirectory = temp.path();
            // Set explicitly instead of being taken from the host, so the Windows and Linux paths
            // can both be tested on one machine.
            environment.updater.platform = platform;
            // The recorder has to be wired in before the environment is handed to the service
            // below.
            launches.wire(environment.updater);
            service = std::make_unique<UpdateService>(environment);
        }
        bool nothingLeft() const
        {
            // Hidden entries count as leftovers too. Without NoDotAndDotDot the list would hold
            // "." and ".." and never be empty.
            return QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty();
        }
    };

private Q_SLOTS:
    void newerBuildDownloadsVerifiesAndLaunches()
    {
        QVERIFY(m_sim->setManifest(42, 40));
        Rig rig(*m_sim);
        QVERIFY(run(rig.service->initialise()));
        QCOMPARE(rig.service->status(), UpdateStatus::windowsUpdate);
        QCOMPARE(rig.service->forced(), false);
        // One request shows that initialise() did a single check and that no timer tick added
        // another.
        QCOMPARE(m_sim->requestCount(wattmere::SimulatorProcess::manifestPath()), 1);

        QVERIFY(run(rig.service->performUpdate()));
        QVERIFY(!rig.service->error().has_value());
        // Checked before at(0) is used below, since QCOMPARE leaves the test on a mismatch and
        // at(0) needs an entry.
        QCOMPARE(rig.launches.opens.size(), 1);
        QCOMPARE(rig.launches.opens.at(0).path, rig.service->installerPath());
        QCOMPARE(QFileInfo(rig.launches.opens.at(0).path).fileName(), QStringLiteral("wattmere-setup.exe"));
        QCOMPARE(rig.launches.exitCodes, QList<int>{0});

        // What was opened is exactly what the simulator serves.
        QNetworkAccessManager manager;
        // A second, independent download gives the bytes to compare with. The manager is the
        // reply's parent, so the reply is freed even if a check below returns early.
        QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(rig.service->remote()->windowsInstallerUrl)));
        QTRY_VERIFY(reply->isFinished());
        QVERIFY(rig.launches.opens.at(0).bytes == reply->readAll());
        reply->deleteLater();
    }

    void forcedManifest()
    {
        QVERIFY(m_sim->setManifest(42, 42));
        Rig rig(*m_sim);
        QVERIFY(run(rig.service->initialise()));
        QCOMPARE(rig.service->status(), UpdateStatus::windowsUpdate);
        QCOMPARE(rig.service->forced(), true);
    }

    // Qt Test pairs this with the test of the same name and runs that test once per row. The
    // column name and type must match the QFETCH there.
    void tamperedInstallerIsNeverLaunched_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("one byte flipped") << "wrongtype";
        QTest::newRow("other bytes") << "garbage";
    }

    void tamperedInstallerIsNeverLaunched()
    {
        QFETCH(QString, mode);
        QVERIFY(m_sim->setManifest(42, 40));
        // Only the download path is faulty, so the manifest check still succeeds and the failure
        // falls in performUpdate().
        QVERIFY(m_sim->setFaultMode(QStringLiteral("/downloads"), mode));
        Rig rig(*m_sim);
        QVERIFY(run(rig.service->initialise()));
        // run() is true although the update fails, so it does not report success; the result has
        // to be read from error().
        QVERIFY(run(rig.service->performUpdate()));
        QVERIFY(rig.launches.opens.isEmpty());
        QVERIFY(rig.launches.exitCodes.isEmpty());
        QVERIFY2(rig.service->error().value_or(QString()).startsWith(kNotVerified),
                 qPrintable(rig.service->error().value_or("")));
        QVERIFY(rig.nothingLeft());
    }

    void emptyInstallerIsRefused()
    {
        QVERIFY(m_sim->setManifest(42, 40));
        QVERIFY(m_sim->setFaultMode(QStringLiteral("/downloads"), QStringLiteral("empty")));
        Rig rig(*m_sim);
        QVERIFY(run(rig.service->initialise()));
        QVERIFY(run(rig.service->performUpdate()));
        QVERIFY(rig.launches.opens.isEmpty());
        QVERIFY2(rig.service->error().value_or(QString()).startsWith(
                     "Update failed: The download server sent an empty file, so nothing was opened."),
                 qPrintable(rig.service->error().value_or("")));
        QVERIFY(rig.nothingLeft());
    }

    // Linux: the simulator's linux* keys offer the update; its package is
    // really downloaded and verified against the test key, then handed over.
    void linuxPackageDownloadsVerifiesAndHandsOver()
    {
        QVERIFY(m_sim->setManifest(42, 40));
        Rig rig(*m_sim, "41", std::chrono::hours(4), UpdatePlatform::Linux);
        QVERIFY(run(rig.service->initialise()));
        QCOMPARE(rig.service->status(), UpdateStatus::linuxUpdate);
        QCOMPARE(rig.service->forced(), false);
        QVERIFY(!rig.service->manualDownload());
        const QString url = rig.service->remote()->linuxPackageUrl;
        QVERIFY2(url.startsWith(m_sim->origin()) && url.contains(QStringLiteral("wattmere_42_amd64.deb")),
                 qPrintable(url));

        QVERIFY(run(rig.service->performUpdate()));
        QVERIFY2(!rig.service->error().has_value(), qPrintable(rig.service->error().value_or("")));
        QCOMPARE(rig.launches.opens.size(), 1);
        // The local name differs from the last part of the URL, wattmere_42_amd64.deb, so it is
        // not simply copied from there.
        QCOMPARE(QFileInfo(rig.launches.opens.at(0).path).fileName(), QStringLiteral("wattmere_42.deb"));
        // A Debian package is an ar archive: eight magic bytes, then the name of its first member,
        // debian-binary.
        QVERIFY(rig.launches.opens.at(0).bytes.startsWith("!<arch>\ndebian-binary"));
        QCOMPARE(qint64(rig.launches.opens.at(0).bytes.size()), rig.service->remote()->linuxPackageSize);
        QCOMPARE(rig.launches.exitCodes, QList<int>{0});
        QCOMPARE(m_sim->requestCount(QStringLiteral("/downloads")), 0); // never the Windows installer
    }

    void linuxTamperedPackageIsNeverHandedOver()
    {
        QVERIFY(m_sim->setManifest(42, 42));
        Rig rig(*m_sim, "41", std::chrono::hours(4), UpdatePlatform::Linux);
        QVERIFY(run(rig.service->initialise()));
        QCOMPARE(rig.service->forced(), true);
        const QUrl url(rig.service->remote()->linuxPackageUrl);
        // The path comes from the fetched manifest, so this fault can only be set after
        // initialise(). FullyEncoded keeps the percent-encoding that the request itself carries.
        QVERIFY(m_sim->setFaultMode(url.path(QUrl::FullyEncoded), QStringLiteral("wrongtype")));
        QVERIFY(run(rig.service->performUpdate()));
        QVERIFY(rig.launches.opens.isEmpty());
        QVERIFY(rig.launches.exitCodes.isEmpty());
        QVERIFY2(rig.service->error().value_or(QString()).startsWith(kNotVerified),
                 qPrintable(rig.service->error().value_or("")));
        QVERIFY(rig.nothingLeft());
    }

    void brokenDownloadFails()
    {
        QVERIFY(m_sim->setManifest(42, 40));
        QVERIFY(m_sim->setFaultMode(QStringLiteral("/downloads"), QStringLiteral("truncate")));
        Rig rig(*m_sim);
        QVERIFY(run(rig.service->initialise()));
        QVERIFY(run(rig.service->performUpdate()));
        QVERIFY(rig.launches.opens.isEmpty());
        // The prefix stops before the part of the message that varies, so that part is not
        // checked.
        QVERIFY2(rig.service->error().value_or(QString()).startsWith("Update failed: The download broke off after "),
                 qPrintable(rig.service->error().value_or(QString())));
        QVERIFY(!rig.service->progress().has_value());
        QVERIFY(rig.nothingLeft());
    }

    void noInstallerAddress()
    {
        // With false as third argument the update is still offered but has no installer address,
        // and performUpdate() must stop before requesting anything.
        QVERIFY(m_sim->setManifest(42, 40, false));
        Rig rig(*m_sim);
        QVERIFY(run(rig.service->initialise()));
        QVERIFY(run(rig.service->performUpdate()));
        QCOMPARE(rig.service->error().value_or(QString()), UpdateService::noInstallerUrlMessage());
        QCOMPARE(m_sim->requestCount(QStringLiteral("/downloads")), 0);
    }

    // Wrong-typed manifests and storage errors on later ticks keep the outcome
    // of the last good check.
    void failedChecksKeepOutcome()
    {
        QVERIFY(m_sim->setManifest(42, 42));
        Rig rig(*m_sim, "41", std::chrono::milliseconds(100));
        // Created before initialise(), so that entry 0 is the first, good check.
        QSignalSpy checks(rig.service.get(), &UpdateService::checkFinished);
        QVERIFY(run(rig.service->initialise()));
        QCOMPARE(rig.service->forced(), true);

        QVERIFY(m_sim->setManifest(41, 0)); // would mean "up to date" if it were readable
        QVERIFY(m_sim->setFaultMode(wattmere::SimulatorProcess::manifestPath(), QStringLiteral("wrongtype")));
        QTRY_VERIFY_WITH_TIMEOUT(checks.size() >= 2, 10000);
        QVERIFY(m_sim->setFault(wattmere::SimulatorProcess::manifestPath(), 503));
        // Counted after the switch to 503, so the wait below needs a further check to finish.
        const auto before = checks.size();
        QTRY_VERIFY_WITH_TIMEOUT(checks.size() >= before + 1, 10000);
        // Starts at 1 to skip the good first check; the later ones must all report false.
        for (qsizetype i = 1; i < checks.size(); ++i)
            QCOMPARE(checks.at(i).at(0).toBool(), false);
        QCOMPARE(rig.service->status(), UpdateStatus::windowsUpdate);
        QCOMPARE(rig.service->forced(), true);

        // The manifest set earlier, (41, 0), now becomes readable. Build 41 is not newer than the
        // running 41, so the next tick gives upToDate, which also shows that failed checks do not
        // stop the timer.
        QVERIFY(m_sim->clearFault(wattmere::SimulatorProcess::manifestPath()));
        QTRY_COMPARE_WITH_TIMEOUT(rig.service->status(), UpdateStatus::upToDate, 10000);
        QCOMPARE(rig.service->forced(), false);
    }
};

// Uses QCoreApplication, which needs no display but still provides the event loop for network and
// timers. The moc file is included below because the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(TestUpdateE2e)
#include "tst_update_e2e.moc"

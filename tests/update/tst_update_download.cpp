#include "update_test_support.h"

#include "test_http_server.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace corvane;
using namespace corvane::test;
using wattmere::test::ScriptedReply;
using wattmere::test::TestHttpServer;

namespace {

const QString kManifestPath = QStringLiteral("/v0/b/bucket/o/releases/key-k/version.json");
const QString kInstallerPath = QStringLiteral("/downloads/key-k-setup-42.exe");
const QString kNotVerified = QStringLiteral("Update failed: The downloaded installer could not be verified, so it was not opened.");

QByteArray randomBytes(int size, quint32 seed)
{
    QByteArray bytes(size, '\0');
    QRandomGenerator generator(seed);
    for (char &c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

// A server whose one reply the test writes piece by piece.
class ManualHttpServer
{
public:
    ManualHttpServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            m_socket = m_server.nextPendingConnection();
            QObject::connect(m_socket, &QTcpSocket::readyRead, m_socket, [this] {
                m_request += m_socket->readAll();
            });
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/setup.exe").arg(m_server.serverPort()); }
    bool requestRead() const { return m_socket && m_request.contains("\r\n\r\n"); }
    void send(const QByteArray &bytes) { m_socket->write(bytes); m_socket->flush(); }
    void close() { m_socket->disconnectFromHost(); }

private:
    QTcpServer m_server;
    QTcpSocket *m_socket = nullptr;
    QByteArray m_request;
};

} // namespace

// performUpdate: the download into the temporary directory, its progress, the
// signature check, the hand-over to the operating system and the exit.
class TestUpdateDownload : public QObject
{
    Q_OBJECT

    // One service against one loopback storage server, with fake opener and exit.
    struct Rig
    {
        TestHttpServer server;
        QTemporaryDir temp;
        SigningKey key = SigningKey::generate();
        Launches launches;
        std::unique_ptr<UpdateService> service;
        QList<QVariant> progressSeen;

        // Builds the service (with the fakes) and runs its first check.
        bool start(std::optional<QString> publicKey = std::nullopt, const QString &runningBuild = "41")
        {
            UpdateService::Environment environment;
            environment.config = UpdateConfig{server.origin(), "bucket", "key-k"};
            environment.runningBuild = runningBuild;
            environment.updater.publicKey = publicKey.value_or(key.publicBase64());
            environment.updater.temporaryDirectory = temp.path();
            launches.wire(environment.updater);
            service = std::make_unique<UpdateService>(environment);
            QObject::connect(service.get(), &UpdateService::progressChanged, service.get(),
                             [this] { progressSeen.append(service->progressValue()); });
            return run(service->initialise());
        }

        // Publishes a manifest (and, unless installer is empty, the installer),
        // then starts a service.
        bool publish(const QString &installerUrl, const QByteArray &installer, const QString &signature,
                     std::optional<QString> publicKey = std::nullopt, const QString &runningBuild = "41")
        {
            QJsonLikeManifest m{installerUrl, signature};
            server.on(kManifestPath, ScriptedReply::json(m.text()));
            if (!installer.isEmpty())
                server.on(kInstallerPath, ScriptedReply::withType(installer, "application/octet-stream"));
            return start(publicKey, runningBuild);
        }

        QString installerUrl() const { return server.origin() + kInstallerPath; }
        QString localPath() const { return QDir::toNativeSeparators(temp.path() + "/key-k-setup.exe"); }
        int installerRequests() const
        {
            int n = 0;
            for (const auto &request : server.requests())
                n += request.path == kInstallerPath;
            return n;
        }

        struct QJsonLikeManifest
        {
            QString url;
            QString signature;
            QByteArray text() const
            {
                return QStringLiteral(R"({"windowsBuildNumber":42,"minWindowsBuild":1,"windowsInstallerUrl":"%1",)"
                                      R"("windowsInstallerSignature":"%2","apkUrl":"x"})")
                    .arg(url, signature)
                    .toUtf8();
            }
        };
    };

private Q_SLOTS:
    void validSignatureLaunchesThenExits()
    {
        Rig rig;
        const QByteArray installer = randomBytes(200'000, 1);
        QVERIFY(rig.publish(rig.installerUrl(), installer, rig.key.sign(installer)));
        QCOMPARE(rig.service->status(), UpdateStatus::windowsUpdate);

        QVERIFY(run(rig.service->performUpdate()));
        QCOMPARE(rig.launches.opens.size(), 1);
        QCOMPARE(rig.launches.opens.at(0).path, rig.localPath());
        QCOMPARE(rig.service->installerPath(), rig.localPath());
        QVERIFY(rig.launches.opens.at(0).bytes == installer);
        QCOMPARE(rig.launches.exitCodes, QList<int>{0});
        QVERIFY2(rig.launches.exitAtMs.at(0) - rig.launches.opens.at(0).atMs >= 995,
                 "the process must end one second after the installer was opened, not sooner");
        QVERIFY(!rig.service->error().has_value());
        QVERIFY(!rig.service->progress().has_value());
        // 0 first, then fractions up to 1, then absent.
        QVERIFY(rig.progressSeen.size() >= 3);
        QCOMPARE(rig.progressSeen.first(), QVariant(0.0));
        QCOMPARE(rig.progressSeen.at(rig.progressSeen.size() - 2), QVariant(1.0));
        QVERIFY(!rig.progressSeen.last().isValid());
    }

    void unverifiedInstallerIsNeverLaunched_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::newRow("one flipped byte") << "flipped";
        QTest::newRow("signature of another file") << "otherFile";
        QTest::newRow("signature from another key") << "otherKey";
        QTest::newRow("empty signature") << "emptySignature";
        QTest::newRow("malformed signature") << "malformedSignature";
        QTest::newRow("truncated signature") << "shortSignature";
        QTest::newRow("no public key built in") << "noPublicKey";
        QTest::newRow("malformed public key") << "badPublicKey";
        QTest::newRow("http address on another host") << "httpRemote";
        QTest::newRow("ftp address") << "ftp";
    }

    void unverifiedInstallerIsNeverLaunched()
    {
        QFETCH(QString, variant);
        Rig rig;
        const QByteArray installer = randomBytes(60'000, 2);
        QByteArray served = installer;
        QString signature = rig.key.sign(installer);
        std::optional<QString> publicKey;
        QString url = rig.installerUrl();
        if (variant == "flipped")
            served[31'337] = char(served[31'337] ^ 0x01);
        else if (variant == "otherFile")
            signature = rig.key.sign(randomBytes(60'000, 3));
        else if (variant == "otherKey")
            signature = SigningKey::generate().sign(installer);
        else if (variant == "emptySignature")
            signature.clear();
        else if (variant == "malformedSignature")
            signature = "@@not*base64@@";
        else if (variant == "shortSignature")
            signature = QString::fromLatin1(QByteArray::fromBase64(signature.toLatin1()).left(32).toBase64());
        else if (variant == "noPublicKey")
            publicKey = QString();
        else if (variant == "badPublicKey")
            publicKey = QStringLiteral("c2hvcnQ=");
        else if (variant == "httpRemote")
            url = QStringLiteral("http://updates.corvane.invalid") + kInstallerPath;
        else if (variant == "ftp")
            url = QStringLiteral("ftp://127.0.0.1") + kInstallerPath;
        QVERIFY(rig.publish(url, served, signature, publicKey));

        QVERIFY(run(rig.service->performUpdate()));
        QVERIFY(rig.launches.opens.isEmpty());
        QVERIFY(rig.launches.exitCodes.isEmpty());
        QCOMPARE(rig.service->error().value_or(QString()), kNotVerified);
        QVERIFY(!rig.service->progress().has_value());
        QVERIFY2(!QFileInfo::exists(rig.localPath()), "an unverified installer must not stay on disk");
        if (variant == "httpRemote" || variant == "ftp")
            QCOMPARE(rig.installerRequests(), 0);
    }

    void installerAddressRule_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("acceptable");
        QTest::newRow("https") << "https://downloads.example/setup.exe" << true;
        QTest::newRow("HTTPS upper case") << "HTTPS://downloads.example/setup.exe" << true;
        QTest::newRow("http loopback v4") << "http://127.0.0.1:8765/setup.exe" << true;
        QTest::newRow("http loopback range") << "http://127.1.2.3/setup.exe" << true;
        QTest::newRow("http localhost") << "http://localhost:8765/setup.exe" << true;
        QTest::newRow("http loopback v6") << "http://[::1]:8765/setup.exe" << true;
        QTest::newRow("http remote") << "http://downloads.example/setup.exe" << false;
        QTest::newRow("http private network") << "http://10.0.0.1/setup.exe" << false;
        QTest::newRow("http name starting like loopback") << "http://127.0.0.1.nip.io/setup.exe" << false;
        QTest::newRow("http localhost lookalike") << "http://localhost.evil.example/setup.exe" << false;
        QTest::newRow("file") << "file:///tmp/setup.exe" << false;
        QTest::newRow("empty") << "" << false;
    }

    void installerAddressRule()
    {
        QFETCH(QString, url);
        QTEST(isAcceptableInstallerUrl(QUrl(url)), "acceptable");
    }

    void refusedBeforeDownloading_data()
    {
        QTest::addColumn<bool>("published");
        QTest::addColumn<QString>("installerUrl");
        QTest::addColumn<QString>("runningBuild");
        QTest::addColumn<QString>("error");
        QTest::newRow("no manifest yet") << false << "x" << "41" << UpdateService::noReleaseMessage();
        QTest::newRow("no installer address") << true << "" << "41" << UpdateService::noInstallerUrlMessage();
        QTest::newRow("up to date: nothing") << true << "x" << "42" << QString();
    }

    void refusedBeforeDownloading()
    {
        QFETCH(bool, published);
        QFETCH(QString, installerUrl);
        QFETCH(QString, runningBuild);
        QFETCH(QString, error);
        Rig rig;
        const QByteArray installer = randomBytes(1000, 4);
        const QString url = installerUrl == "x" ? rig.installerUrl() : installerUrl;
        if (published) {
            QVERIFY(rig.publish(url, installer, rig.key.sign(installer), std::nullopt, runningBuild));
        } else {
            rig.server.on(kManifestPath, ScriptedReply::statusOnly(503));
            QVERIFY(rig.start(std::nullopt, runningBuild));
            QVERIFY(!rig.service->remote().has_value());
        }
        rig.service->setError(QStringLiteral("an earlier failure")); // cleared by every attempt
        QVERIFY(run(rig.service->performUpdate()));
        QCOMPARE(rig.service->error().value_or(QString()), error);
        QCOMPARE(rig.installerRequests(), 0);
        QVERIFY(rig.launches.opens.isEmpty());
        QVERIFY(!rig.service->progress().has_value());
    }

    void httpErrorStatusFails()
    {
        Rig rig;
        const QByteArray installer = randomBytes(1000, 5);
        QVERIFY(rig.publish(rig.installerUrl(), installer, rig.key.sign(installer)));
        rig.server.on(kInstallerPath, ScriptedReply::withType("<html>Not Found</html>", "text/html", 404));
        QVERIFY(run(rig.service->performUpdate()));
        QCOMPARE(rig.service->error().value_or(QString()),
                 QStringLiteral("Update failed: Exception: Installer download returned 404"));
        QVERIFY(!rig.service->progress().has_value());
        QCOMPARE(rig.progressSeen.first(), QVariant(0.0));
        QVERIFY(rig.launches.opens.isEmpty());
        QVERIFY(!QFileInfo::exists(rig.localPath()));
    }

    void openerRefusalIsReported()
    {
        Rig rig;
        const QByteArray installer = randomBytes(5000, 6);
        QVERIFY(rig.publish(rig.installerUrl(), installer, rig.key.sign(installer)));
        rig.launches.answer = OpenResult{false, QStringLiteral("noAppToOpen"), QStringLiteral("No APP found to open this file")};
        QVERIFY(run(rig.service->performUpdate()));
        QCOMPARE(rig.launches.opens.size(), 1);
        QVERIFY(rig.launches.exitCodes.isEmpty());
        QCOMPARE(rig.service->error().value_or(QString()),
                 QStringLiteral("Update failed: Exception: Could not open the installer (noAppToOpen): No APP found to "
                                "open this file. On Android, allow \"Install unknown apps\" for this app and retry."));
        QVERIFY(!rig.service->progress().has_value());
    }

    // Two attempts with the same release key write the same path; the second
    // file replaces the first entirely (it is shorter, so no tail remains).
    void samePathReusedAndOverwritten()
    {
        Rig rig;
        const QByteArray first = randomBytes(120'000, 7);
        QVERIFY(rig.publish(rig.installerUrl(), first, rig.key.sign(first)));
        QVERIFY(run(rig.service->performUpdate()));

        const QByteArray second = randomBytes(3'000, 8);
        QVERIFY(rig.publish(rig.installerUrl(), second, rig.key.sign(second)));
        QVERIFY(run(rig.service->performUpdate()));

        QCOMPARE(rig.launches.opens.size(), 2);
        QCOMPARE(rig.launches.opens.at(0).path, rig.launches.opens.at(1).path);
        QVERIFY(rig.launches.opens.at(0).bytes == first);
        QVERIFY(rig.launches.opens.at(1).bytes == second);
        QFile file(rig.localPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() == second);
    }

    // 50,000 of an announced 200,000 bytes is a quarter; a connection lost
    // mid-way fails the attempt and removes the partial file.
    void progressIsFractionOfAnnouncedLength()
    {
        Rig rig;
        ManualHttpServer installerServer;
        const QByteArray installer = randomBytes(200'000, 9);
        QVERIFY(rig.publish(installerServer.url(), {}, rig.key.sign(installer)));

        rig.service->startUpdate();
        QTRY_VERIFY(installerServer.requestRead());
        installerServer.send("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: 200000\r\n\r\n");
        installerServer.send(installer.left(50'000));
        QTRY_VERIFY2(rig.service->progress() == std::optional<double>(0.25),
                     qPrintable(QStringLiteral("progress %1").arg(rig.service->progress().value_or(-1))));
        QVERIFY(QFileInfo::exists(rig.localPath()));

        installerServer.close();
        QTRY_VERIFY(rig.service->error().has_value());
        QVERIFY2(rig.service->error()->startsWith("Update failed: Exception: Installer download failed: "),
                 qPrintable(*rig.service->error()));
        QVERIFY(!rig.service->progress().has_value());
        QVERIFY(!QFileInfo::exists(rig.localPath()));
        QVERIFY(rig.launches.opens.isEmpty());
    }

    // Without a Content-Length nothing is reported: 0 % until the end.
    void progressStaysZeroWithoutLength()
    {
        Rig rig;
        ManualHttpServer installerServer;
        const QByteArray installer = randomBytes(200'000, 10);
        QVERIFY(rig.publish(installerServer.url(), {}, rig.key.sign(installer)));

        rig.service->startUpdate();
        QTRY_VERIFY(installerServer.requestRead());
        installerServer.send("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n");
        installerServer.send(installer.left(50'000));
        QTRY_COMPARE(QFileInfo(rig.localPath()).size(), qint64(50'000));
        QCOMPARE(rig.service->progress(), std::optional<double>(0.0));

        installerServer.send(installer.mid(50'000));
        installerServer.close();
        QTRY_COMPARE(rig.launches.opens.size(), 1);
        QVERIFY(rig.launches.opens.at(0).bytes == installer);
        QTRY_VERIFY(!rig.service->progress().has_value());
        for (qsizetype i = 0; i + 1 < rig.progressSeen.size(); ++i)
            QCOMPARE(rig.progressSeen.at(i), QVariant(0.0));
        QVERIFY(!rig.service->error().has_value());
        QTRY_COMPARE(rig.launches.exitCodes, QList<int>{0});
    }
};

QTEST_GUILESS_MAIN(TestUpdateDownload)
#include "tst_update_download.moc"

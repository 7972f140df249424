/*
 * Drives UpdateService through its first check and the installer download against loopback
 * servers, then checks what was opened, which error or notice was left and which files remain.
 * Tests of the service build a Rig, publish a signed manifest and then either run performUpdate to
 * its end or call startUpdate and feed the reply by hand while the download is under way. The
 * Launches fakes stand in for the opener, the browser and the exit, so their recorded calls are
 * the main evidence. The Rig's settings are copied into the service when it is created, so a test
 * changes them before publishing. The address rule, the Linux launcher and the signing tool are
 * tested directly, without a service.
 */
#include "update_test_support.h"

#include "update_banner.h"

#include "test_http_server.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

#include <atomic>

using namespace corvane;
using namespace corvane::test;
using wattmere::test::ScriptedReply;
using wattmere::test::TestHttpServer;

namespace {

// The bucket and key names in this path match the UpdateConfig that Rig::start builds. If the two
// drift apart, the service asks for an address that has no scripted manifest.
const QString kManifestPath = QStringLiteral("/v0/b/bucket/o/releases/key-k/version.json");
// The redirect tests and installerRequests also refer to this path, so a reply scripted elsewhere
// is not counted as an installer request.
const QString kInstallerPath = QStringLiteral("/downloads/key-k-setup-42.exe");
// Compared with startsWith, because the full error goes on to say how to update by hand.
const QString kNotVerified = QStringLiteral(
    "Update failed: The downloaded installer could not be verified, so it was not opened.");

// The download's folder is one of its own, made for it under the temporary
// directory `root`. On Linux only its owner may enter it (mode 0700); Windows
// has no such mode, and there the folder's privacy is that of the user's own
// temporary directory (%TEMP% is under the user's profile), which is the root
// unless a test names another.
bool privateDirectory(const QString &filePath, const QString &root)
{
    // The inner QFileInfo strips the file name, so this describes the folder that holds the file.
    // Its absolutePath is then the folder's parent.
    const QFileInfo directory(QFileInfo(filePath).absolutePath());
    const QString parent = QFileInfo(directory.absolutePath()).canonicalFilePath();
    // Canonical paths are compared so that a temporary root reached through a link still matches.
    // With the root /tmp/a, /tmp/a/b/setup.exe passes, /tmp/a/setup.exe fails for lying in the
    // root itself, and /tmp/a/b/c/setup.exe fails for being one level too deep.
    if (directory.canonicalFilePath() == QFileInfo(root).canonicalFilePath()
        || parent != QFileInfo(root).canonicalFilePath())
        return false;
#ifdef Q_OS_WIN
    return directory.isDir();
#else
    // An exact match, not a mask: a single extra bit for the group or for others makes it fail. Qt
    // reports the owner's rights and the current user's rights as separate flags, so both sets are
    // listed.
    return directory.permissions()
        == (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser
            | QFile::ExeUser);
#endif
}

// The same size and seed give the same bytes on each run, so a failure can be repeated. Tests that
// need two different files pass different seeds.
QByteArray randomBytes(int size, quint32 seed)
{
    QByteArray bytes(size, '\0');
    QRandomGenerator generator(seed);
    // The bound is exclusive, so the values run from 0 to 255.
    for (char &c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

// A server whose one reply the test writes piece by piece.
class ManualHttpServer
{
public:
    // Port 0 lets the system pick a free port, which url() reads back. The server keeps one
    // socket: a second connection would replace m_socket while m_request went on growing, so an
    // instance serves one download.
    ManualHttpServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            m_socket = m_server.nextPendingConnection();
            QObject::connect(m_socket, &QTcpSocket::readyRead, m_socket, [this] { m_request += m_socket->readAll(); });
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/setup.exe").arg(m_server.serverPort()); }
    // The blank line marks the end of the request's head, which may arrive in several pieces. The
    // null check comes first because there is no socket until a client connects.
    bool requestRead() const { return m_socket && m_request.contains("\r\n\r\n"); }
    // Needs a connected client, since m_socket is used unchecked: wait for requestRead() first.
    // The flush hands the bytes to the system now instead of at the next turn of the event loop.
    void send(const QByteArray &bytes)
    {
        m_socket->write(bytes);
        m_socket->flush();
    }
    // Closes after the bytes already queued have been written, so a body sent just before still
    // arrives whole. For a reply without a length this is what marks its end.
    void close() { m_socket->disconnectFromHost(); }

private:
    QTcpServer m_server;
    // Owned by m_server, as its child, and so not deleted here.
    QTcpSocket *m_socket = nullptr;
    QByteArray m_request;
};

// A server on its own thread that answers one request with an endless body
// (no Content-Length), written as fast as the client's connection takes it.
// `accepted` counts the bytes the connection took: what the client read plus
// what the sockets' buffers hold.
class FloodServer
{
public:
    // The server listens, and its port is read, while it still belongs to the constructing thread.
    // It is then moved, so the handlers below run on m_thread, and the thread starts last, once
    // the connection handler is in place.
    FloodServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        // Kept in a field so that url() need not touch the server object from another thread.
        m_port = m_server.serverPort();
        m_server.moveToThread(&m_thread);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            QTcpSocket *socket = m_server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                m_request += socket->readAll();
                // The request can arrive in pieces, so the answer waits for its blank line.
                // m_answering stops later data from writing the head a second time, and since it
                // is not reset, one instance answers one request.
                if (m_answering || !m_request.contains("\r\n\r\n"))
                    return;
                m_answering = true;
                // With no Content-Length the client cannot learn the size beforehand and has to
                // enforce its limits on the bytes as they come.
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n");
                refill(socket);
            });
            // Each report of written bytes is counted and then triggers the next refill, so the
            // sending sustains itself for as long as the connection takes data. The count includes
            // the reply's head.
            QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket](qint64 n) {
                accepted += n;
                refill(socket);
            });
        });
        m_thread.start();
    }
    ~FloodServer()
    {
        // The server and its sockets belong to m_thread, so they have to be shut down there. The
        // blocking call waits until that is done, and it would deadlock if the destructor ran on
        // m_thread itself.
        QMetaObject::invokeMethod(
            &m_server,
            [this] {
                // abort() drops the connection together with its unsent bytes, whereas a normal
                // close would wait for a client that may no longer be reading.
                for (QTcpSocket *socket : m_server.findChildren<QTcpSocket *>())
                    socket->abort();
                m_server.close();
                // An object can only be moved away by the thread it lives in, hence from inside
                // this call. Its child sockets move along, and the destructor can then run after
                // m_thread has ended.
                m_server.moveToThread(QCoreApplication::instance()->thread());
            },
            Qt::BlockingQueuedConnection);
        // Quit and wait in this order, since destroying a QThread that is still running ends the
        // process.
        m_thread.quit();
        m_thread.wait();
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/setup.exe").arg(m_port); }

    // Atomic because the server's thread adds to it while the test's thread reads it.
    std::atomic<qint64> accepted{0};
    // 256 MiB, a stop for the case where the client takes everything: the waiting loop of the test
    // then ends and its size check fails, instead of the flood going on without end.
    static constexpr qint64 kMostSent = qint64(256) * 1024 * 1024;

private:
    // Tops up the socket when less than one chunk is waiting, so under 2 MiB sit unsent in this
    // process: just below 1 MiB left over plus a new chunk of 1 MiB. This matters because write()
    // itself would queue any amount, whatever the client reads.
    void refill(QTcpSocket *socket)
    {
        static const QByteArray chunk(1024 * 1024, 'x');
        if (socket->bytesToWrite() < chunk.size() && accepted.load() < kMostSent)
            socket->write(chunk);
    }

    QThread m_thread;
    QTcpServer m_server;
    quint16 m_port = 0;
    // Once the thread runs, this and m_answering are touched only by handlers on m_thread, so they
    // need no lock.
    QByteArray m_request;
    bool m_answering = false;
};

} // namespace

// performUpdate: the download into the temporary directory, its progress, the
// signature check, the hand-over to the operating system and the exit.
class TestUpdateDownload : public QObject
{
    Q_OBJECT

    // One service against one loopback storage server, with fake opener and
    // exit, and a second server whose installer reply the test writes by hand.
    struct Rig
    {
        TestHttpServer server;
        ManualHttpServer streamer;
        QTemporaryDir temp;
        SigningKey key = SigningKey::generate();
        Launches launches;
        // Declared after the servers, the folder and the fakes, so it is destroyed before the
        // things it works with.
        std::unique_ptr<UpdateService> service;
        // One entry for each progressChanged, in order. An invalid QVariant stands for no
        // progress, which is how the end of an attempt shows. It is not cleared when a second
        // service is started in the same Rig.
        QList<QVariant> progressSeen;
        // Chooses both the manifest's keys and the platform the service believes it runs on, so it
        // has to be set before publish().
        UpdatePlatform platform = UpdatePlatform::Windows;
        qint64 announcedSize = 0; // published as the release's size when above 0
        // Applies together with an announced size: the smaller of the two is the limit, as
        // sizeLimits shows.
        qint64 maxDownloadBytes = NativeUpdater::kDefaultMaxDownloadBytes;
        std::chrono::milliseconds stallTimeout{std::chrono::seconds(30)};

        // Builds the service (with the fakes) and runs its first check.
        bool start(std::optional<QString> publicKey = std::nullopt, const QString &runningBuild = "41")
        {
            // The running build 41 is one below the 42 that the manifests offer, so by default an
            // update is available. Passing "42" makes the service up to date.
            UpdateService::Environment environment;
            environment.config = UpdateConfig{server.origin(), "bucket", "key-k"};
            environment.runningBuild = runningBuild;
            // Without an argument the Rig's own key is used. An empty string is a value too, so it
            // gets through value_or and gives a build with no key, which is a different case from
            // std::nullopt.
            environment.updater.publicKey = publicKey.value_or(key.publicBase64());
            environment.updater.temporaryDirectory = temp.path();
            environment.updater.platform = platform;
            environment.updater.maxDownloadBytes = maxDownloadBytes;
            environment.updater.stallTimeout = stallTimeout;
            launches.wire(environment.updater);
            // Replaces the service of an earlier publish, so one Rig can go through several
            // attempts while its launches and folder carry over.
            service = std::make_unique<UpdateService>(environment);
            // Connected before initialise, so no change is missed. The service is also the context
            // object, which ends the connection along with it.
            QObject::connect(service.get(), &UpdateService::progressChanged, service.get(),
                             [this] { progressSeen.append(service->progressValue()); });
            // Success here does not mean that a release was found: refusedBeforeDownloading gets
            // true with a manifest that answers 503, and checks remote() itself.
            return run(service->initialise());
        }

        // Publishes a manifest (and, unless installer is empty, the installer),
        // then starts a service.
        bool publish(const QString &installerUrl, const QByteArray &installer, const QString &signature,
                     std::optional<QString> publicKey = std::nullopt, const QString &runningBuild = "41")
        {
            QJsonLikeManifest m{installerUrl, signature, platform, announcedSize};
            // Scripting a path again replaces its reply. Tests that publish twice, or that swap
            // the installer's reply after publishing, depend on that.
            server.on(kManifestPath, ScriptedReply::json(m.text()));
            if (!installer.isEmpty())
                server.on(kInstallerPath, ScriptedReply::withType(installer, "application/octet-stream"));
            return start(publicKey, runningBuild);
        }

        // Publishes `installer`, signed for build 42 on Windows, at the storage
        // server and starts a service.
        bool publishSigned(const QByteArray &installer)
        {
            return publish(installerUrl(), installer, key.sign(installer));
        }

        // Publishes a release, signed over `installer`, whose download comes from
        // the streamer; starts the update and, once its request is read, sends
        // the reply's head: with Content-Length `length`, or with none (the
        // body then ends when the connection closes). The test sends the body.
        bool startStreamedUpdate(const QByteArray &installer, std::optional<qint64> length)
        {
            // The installer's bytes are left out so that the storage server does not serve them.
            // The signature still covers the whole installer, although a test may send just a part
            // of it.
            if (!publish(streamer.url(), {}, key.sign(installer)))
                return false;
            // startUpdate returns while the download is still running. Waiting for performUpdate
            // here would hang, since the reply it needs is sent further down.
            service->startUpdate();
            // Runs the event loop, so the client and the streamer can both proceed. It must
            // succeed before send(), which needs the connected socket.
            if (!QTest::qWaitFor([this] { return streamer.requestRead(); }))
                return false;
            // Both forms end the head with a blank line. For a length of 200,000 the last header
            // reads "Content-Length: 200000"; without a length, "Connection: close" takes its
            // place.
            streamer.send(
                "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                + (length ? "Content-Length: " + QByteArray::number(*length) : QByteArray("Connection: close"))
                + "\r\n\r\n");
            return true;
        }

        QString installerUrl() const { return server.origin() + kInstallerPath; }
        // Every file left under the temporary directory.
        QStringList leftovers() const { return filesUnder(temp.path()); }
        // Each comparison adds 0 or 1. Only requests to the storage server's installer path count,
        // so neither the streamer's downloads nor a redirect's target show up here.
        int installerRequests() const
        {
            int n = 0;
            for (const auto &request : server.requests())
                n += request.path == kInstallerPath;
            return n;
        }

        // Builds the JSON by plain substitution without escaping, so an address or signature
        // containing a quote or backslash would break it. A size of 0 leaves the size key out
        // altogether rather than publishing a zero.
        struct QJsonLikeManifest
        {
            QString url;
            QString signature;
            UpdatePlatform platform = UpdatePlatform::Windows;
            qint64 size = 0;
            QByteArray text() const
            {
                // The Windows keys carry another build, 99, and another address, so a service that
                // reads the wrong platform's keys on Linux does not pass by chance.
                if (platform == UpdatePlatform::Linux)
                    return QStringLiteral(R"({"windowsBuildNumber":99,"windowsInstallerUrl":"https://x/s.exe",)"
                                          R"("linuxBuildNumber":42,"minLinuxBuild":1,"linuxPackageUrl":"%1",)"
                                          R"("linuxPackageSignature":"%2"%3})")
                        .arg(url, signature,
                             size > 0 ? QStringLiteral(",\"linuxPackageSize\":%1").arg(size) : QString())
                        .toUtf8();
                // The three values go in through a single arg() call, which does not look for
                // place markers inside what it inserted. Chained calls would alter an address that
                // contains something like %2.
                return QStringLiteral(R"({"windowsBuildNumber":42,"minWindowsBuild":1,"windowsInstallerUrl":"%1",)"
                                      R"("windowsInstallerSignature":"%2","apkUrl":"x"%3})")
                    .arg(url, signature,
                         size > 0 ? QStringLiteral(",\"windowsInstallerSize\":%1").arg(size) : QString())
                    .toUtf8();
            }
        };
    };

private Q_SLOTS:
    // The full good path: download, check, open, exit. run() returns after the exit was requested,
    // so the recorded calls can be compared without further waiting.
    void validSignatureLaunchesThenExits()
    {
        Rig rig;
        const QByteArray installer = randomBytes(200'000, 1);
        QVERIFY(rig.publishSigned(installer));
        QCOMPARE(rig.service->status(), UpdateStatus::windowsUpdate);

        QVERIFY(run(rig.service->performUpdate()));
        QCOMPARE(rig.launches.opens.size(), 1);
        const QString path = rig.launches.opens.at(0).path;
        QCOMPARE(rig.service->installerPath(), path);
        // The manifest's address ends in key-k-setup-42.exe, so this shows that the local name is
        // not taken from the address.
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("key-k-setup.exe"));
        // In a directory of its own under the temporary directory, which only this user may enter.
        QVERIFY2(QFileInfo(path).absolutePath() != QFileInfo(rig.temp.path()).absoluteFilePath(), qPrintable(path));
        QVERIFY(QFileInfo(path).absolutePath().startsWith(QFileInfo(rig.temp.path()).absoluteFilePath()));
        QVERIFY(privateDirectory(path, rig.temp.path()));
        QVERIFY(rig.launches.opens.at(0).bytes == installer);
        QVERIFY2(QFileInfo::exists(path), "the installer handed over stays for the installer to read");
        QCOMPARE(rig.launches.exitCodes, QList<int>{0});
        // The limit is 5 ms under the full second, so a timer that fires slightly early still
        // passes.
        QVERIFY2(rig.launches.exitAtMs.at(0) - rig.launches.opens.at(0).atMs >= 995,
                 "the process must end one second after the installer was opened, not sooner");
        QVERIFY(!rig.service->error().has_value());
        QVERIFY(!rig.service->progress().has_value());
        QVERIFY(rig.launches.browsed.isEmpty());
        // 0 first, then fractions up to 1, then absent.
        QVERIFY(rig.progressSeen.size() >= 3);
        // For a recording of 0, 0.4, 1 and absent, the first entry is 0, the last but one is 1 and
        // the last is invalid. The size check above keeps these positions in range.
        QCOMPARE(rig.progressSeen.first(), QVariant(0.0));
        QCOMPARE(rig.progressSeen.at(rig.progressSeen.size() - 2), QVariant(1.0));
        QVERIFY(!rig.progressSeen.last().isValid());
    }

    // Downloaded, then refused: nothing opened, nothing left behind.
    void unverifiedInstallerIsNeverLaunched_data()
    {
        // The names select the branches in the test. A name that no branch knows would publish a
        // good release, and the test would then fail because the installer is opened.
        QTest::addColumn<QString>("variant");
        QTest::newRow("one flipped byte") << "flipped";
        QTest::newRow("signature of another file") << "otherFile";
        QTest::newRow("signature from another key") << "otherKey";
        // This row and the two after it sign exactly the bytes that are served, with the right
        // key. They must fail all the same, because a signature also has to match the build and
        // the platform.
        QTest::newRow("older build's signed installer offered as 42") << "rollback";
        QTest::newRow("Linux signature on the Windows installer") << "otherPlatform";
        QTest::newRow("signature of the bytes alone") << "rawBytes";
    }

    // Starts from a matching pair of bytes and signature and spoils one side per variant. The
    // signatures stay well formed, so the refusal has to come from the check after the download
    // and not from the one before it.
    void unverifiedInstallerIsNeverLaunched()
    {
        QFETCH(QString, variant);
        Rig rig;
        const QByteArray installer = randomBytes(60'000, 2);
        QByteArray served = installer;
        QString signature = rig.key.sign(installer);
        // Flips the lowest bit of one byte in the middle. The length stays at 60,000, so a size
        // check cannot catch it.
        if (variant == "flipped")
            served[31'337] = char(served[31'337] ^ 0x01);
        else if (variant == "otherFile")
            signature = rig.key.sign(randomBytes(60'000, 3));
        else if (variant == "otherKey")
            signature = SigningKey::generate().sign(installer);
        else if (variant == "rollback")
            signature = rig.key.sign(installer, 41);
        else if (variant == "otherPlatform")
            signature = rig.key.sign(installer, 42, "linux");
        else if (variant == "rawBytes")
            signature = rig.key.signRaw(installer);
        QVERIFY(rig.publish(rig.installerUrl(), served, signature));

        QVERIFY(run(rig.service->performUpdate()));
        // Exactly one request shows that the file was really fetched and then rejected, in
        // contrast to refusedWithoutDownloading.
        QCOMPARE(rig.installerRequests(), 1);
        QVERIFY(rig.launches.opens.isEmpty());
        QVERIFY(rig.launches.exitCodes.isEmpty());
        QVERIFY2(rig.service->error().value_or(QString()).startsWith(kNotVerified),
                 qPrintable(rig.service->error().value_or("")));
        QVERIFY(rig.service->error()->contains(rig.installerUrl())); // how to update by hand
        QVERIFY(!rig.service->progress().has_value());
        QVERIFY2(rig.leftovers().isEmpty(), qPrintable(rig.leftovers().join(", ")));
    }

    // Refused before anything is downloaded, saying so.
    void refusedWithoutDownloading_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("errorStart");
        QTest::newRow("malformed signature")
            << "malformedSignature"
            << "Update failed: This release's signature is malformed, so nothing was downloaded.";
        QTest::newRow("truncated signature")
            << "shortSignature"
            << "Update failed: This release's signature is malformed, so nothing was downloaded.";
        QTest::newRow("http address on another host")
            << "httpRemote"
            << "Update failed: The installer's address http://updates.corvane.invalid";
        QTest::newRow("ftp address") << "ftp"
                                     << "Update failed: The installer's address ftp://127.0.0.1";
    }

    // Begins with a good signature and address and replaces one of them, so the expected message
    // can have a single cause.
    void refusedWithoutDownloading()
    {
        QFETCH(QString, variant);
        QFETCH(QString, errorStart);
        Rig rig;
        const QByteArray installer = randomBytes(6'000, 2);
        QString signature = rig.key.sign(installer);
        QString url = rig.installerUrl();
        // The shortened signature is decoded, cut to 32 bytes and encoded again: it is still
        // proper base64, so its length is what gets refused. Names under .invalid do not resolve,
        // so a failure of the address rule would not reach a real host, and the ftp row keeps a
        // loopback host so that only its scheme is at fault.
        if (variant == "malformedSignature")
            signature = "@@not*base64@@";
        else if (variant == "shortSignature")
            signature = QString::fromLatin1(QByteArray::fromBase64(signature.toLatin1()).left(32).toBase64());
        else if (variant == "httpRemote")
            url = QStringLiteral("http://updates.corvane.invalid") + kInstallerPath;
        else if (variant == "ftp")
            url = QStringLiteral("ftp://127.0.0.1") + kInstallerPath;
        QVERIFY(rig.publish(url, installer, signature));
        QVERIFY(run(rig.service->performUpdate()));
        QVERIFY2(rig.service->error().value_or(QString()).startsWith(errorStart),
                 qPrintable(rig.service->error().value_or("")));
        // The wording for a failed check after the download must not appear, since nothing was
        // downloaded.
        QVERIFY(!rig.service->error()->contains(QStringLiteral("downloaded installer")));
        QCOMPARE(rig.installerRequests(), 0);
        QVERIFY(rig.launches.opens.isEmpty());
        // A malformed signature is a hard refusal. An empty one leads to the browser instead, as
        // the next test shows.
        QVERIFY(rig.launches.browsed.isEmpty());
        QVERIFY(rig.leftovers().isEmpty());
    }

    // A release without a signature, or a build without a key, is never
    // downloaded and run: its address goes to the browser, and the strip says so.
    void unverifiableReleaseOpensTheBrowser_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<bool>("browserOpens");
        QTest::newRow("no signature in the manifest") << "emptySignature" << true;
        QTest::newRow("no public key built in") << "noPublicKey" << true;
        QTest::newRow("malformed public key built in") << "badPublicKey" << true;
        // The same release as in the first row, but the fake browser refuses, which turns the
        // notice into an error.
        QTest::newRow("no browser") << "emptySignature" << false;
    }

    // The service knows right after its first check that the user has to download by hand, so the
    // banner's texts are checked before performUpdate runs.
    void unverifiableReleaseOpensTheBrowser()
    {
        QFETCH(QString, variant);
        QFETCH(bool, browserOpens);
        Rig rig;
        rig.launches.browserOpens = browserOpens;
        const QByteArray installer = randomBytes(6'000, 2);
        QString signature = rig.key.sign(installer);
        // Left unset for the rows that vary the signature or the browser, so those use the Rig's
        // own key. The other two rows set it to an empty or an unusable key.
        std::optional<QString> publicKey;
        if (variant == "emptySignature")
            signature.clear();
        else if (variant == "noPublicKey")
            publicKey = QString();
        else if (variant == "badPublicKey")
            publicKey = QStringLiteral("c2hvcnQ=");
        QVERIFY(rig.publish(rig.installerUrl(), installer, signature, publicKey));
        QVERIFY(rig.service->manualDownload());
        UpdateBannerState banner;
        banner.setService(rig.service.get());
        QCOMPARE(banner.message(), UpdateBannerState::manualMessage());
        QCOMPARE(banner.actionLabel(), QStringLiteral("Download"));
        QVERIFY(banner.dialogText().contains(QStringLiteral("opens it in your browser")));

        QVERIFY(run(rig.service->performUpdate()));
        // The browser is asked once in each row, the refusing one included, because the fake
        // records the attempt whatever its answer.
        QCOMPARE(rig.launches.browsed, QList<QUrl>{QUrl(rig.installerUrl())});
        QCOMPARE(rig.installerRequests(), 0);
        QVERIFY(rig.launches.opens.isEmpty());
        QVERIFY(rig.launches.exitCodes.isEmpty());
        QVERIFY(!rig.service->progress().has_value());
        // A successful hand-over to the browser is a notice and not an error. Both outcomes name
        // the address, so the user can still go on by hand.
        if (browserOpens) {
            QVERIFY(!rig.service->error().has_value());
            QVERIFY2(rig.service->notice().value_or(QString()).startsWith("The download was opened in your browser: "
                                                                          + rig.installerUrl()),
                     qPrintable(rig.service->notice().value_or("")));
        } else {
            QCOMPARE(rig.service->error().value_or(QString()),
                     "Update failed: No browser could be opened. Download the new version by hand from "
                         + rig.installerUrl() + ".");
        }
    }

    // https is accepted for the hosts listed, while plain http is accepted for this computer
    // alone. Addresses in a private network count as remote.
    void installerAddressRule_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("acceptable");
        QTest::newRow("https") << "https://downloads.example/setup.exe" << true;
        QTest::newRow("HTTPS upper case") << "HTTPS://downloads.example/setup.exe" << true;
        QTest::newRow("http loopback v4") << "http://127.0.0.1:8765/setup.exe" << true;
        // The whole 127.x.x.x range is loopback, not just 127.0.0.1.
        QTest::newRow("http loopback range") << "http://127.1.2.3/setup.exe" << true;
        QTest::newRow("http localhost") << "http://localhost:8765/setup.exe" << true;
        QTest::newRow("http loopback v6") << "http://[::1]:8765/setup.exe" << true;
        QTest::newRow("http remote") << "http://downloads.example/setup.exe" << false;
        QTest::newRow("http private network") << "http://10.0.0.1/setup.exe" << false;
        // This row and the next fail if the host is compared by its beginning: both names start
        // like a loopback host but belong to some other domain.
        QTest::newRow("http name starting like loopback") << "http://127.0.0.1.nip.io/setup.exe" << false;
        QTest::newRow("http localhost lookalike") << "http://localhost.evil.example/setup.exe" << false;
        QTest::newRow("file") << "file:///tmp/setup.exe" << false;
        QTest::newRow("empty") << "" << false;
    }

    void installerAddressRule()
    {
        QFETCH(QString, url);
        // QTEST compares the result with the named column, so "acceptable" needs no QFETCH.
        QTEST(isAcceptableInstallerUrl(QUrl(url)), "acceptable");
    }

    // Every redirect is held to the same rule; a refused one says where it led.
    void redirectsAreChecked_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("followed");
        QTest::addColumn<QString>("errorStart");
        // The template's %1 receives the redirect's target, since the message has to name where
        // the redirect led and not where it began.
        const QString refused = QStringLiteral(
            "Update failed: The installer's address redirected to %1, which is neither "
            "https nor on this computer, so nothing was downloaded.");
        // A relative target is resolved against the installer's own address, so it stays on the
        // loopback server. The empty error text is not read in this row.
        QTest::newRow("to another loopback path") << "/mirror/setup.exe" << true << "";
        QTest::newRow("to http elsewhere") << "http://downloads.corvane.invalid/setup.exe" << false
                                           << refused.arg("http://downloads.corvane.invalid/setup.exe");
        // Refused by the network layer itself: the answer and its target are named.
        QTest::newRow("to a file") << "file:///etc/passwd" << false
                                   << "Update failed: The download server answered 302 Found, a redirect to "
                                      "file:///etc/passwd that could not be followed, so nothing was downloaded.";
    }

    void redirectsAreChecked()
    {
        QFETCH(QString, location);
        QFETCH(bool, followed);
        Rig rig;
        const QByteArray installer = randomBytes(20'000, 11);
        // Published without the installer's bytes, because the redirect below takes over its path.
        QVERIFY(rig.publish(rig.installerUrl(), {}, rig.key.sign(installer)));
        ScriptedReply redirect = ScriptedReply::statusOnly(302);
        redirect.headers.append({"Location", location.toUtf8()});
        rig.server.on(kInstallerPath, redirect);
        // Scripted for each row, though only the first one leads here. The file served is the
        // signed one, so following the redirect ends in a normal hand-over.
        rig.server.on(QStringLiteral("/mirror/setup.exe"),
                      ScriptedReply::withType(installer, "application/octet-stream"));
        QVERIFY(run(rig.service->performUpdate()));
        QCOMPARE(rig.launches.opens.size(), followed ? 1 : 0);
        if (followed) {
            QVERIFY(rig.launches.opens.at(0).bytes == installer);
            return;
        }
        QFETCH(QString, errorStart);
        const QString error = rig.service->error().value_or(QString());
        QVERIFY2(error.startsWith(errorStart), qPrintable(error));
        QVERIFY(rig.leftovers().isEmpty());
    }

    // The "x" stands for the Rig's own installer address, whose port is not known until the server
    // runs, after this table is built. An empty error means that no error is expected.
    void refusedBeforeDownloading_data()
    {
        QTest::addColumn<bool>("published");
        QTest::addColumn<QString>("installerUrl");
        QTest::addColumn<QString>("runningBuild");
        QTest::addColumn<QString>("error");
        QTest::newRow("no manifest yet") << false << "x"
                                         << "41" << UpdateService::noReleaseMessage();
        QTest::newRow("no installer address") << true << ""
                                              << "41" << UpdateService::noInstallerUrlMessage();
        QTest::newRow("up to date: nothing") << true << "x"
                                             << "42" << QString();
    }

    // Covers the ways in which performUpdate ends without a request: no release known, a release
    // without an address, and a build that is already current.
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
            // The manifest request fails, yet the first check still completes. The line after next
            // makes sure that the service really has no release before the attempt is made.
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
        QVERIFY(rig.publishSigned(installer));
        // Replaces the good reply after the first check, so the service still believes in the
        // release. The error page has a body, which must not end up as an installer on disk.
        rig.server.on(kInstallerPath, ScriptedReply::withType("<html>Not Found</html>", "text/html", 404));
        QVERIFY(run(rig.service->performUpdate()));
        const QString error = rig.service->error().value_or(QString());
        QVERIFY2(error.startsWith(QStringLiteral("Update failed: The download server answered 404 Not Found for %1, so "
                                                 "nothing was downloaded.")
                                      .arg(rig.installerUrl())),
                 qPrintable(error));
        QVERIFY(!rig.service->progress().has_value());
        // Progress is set to 0 before the reply is known, so even an attempt that fails at once
        // reports it first and clears it afterwards.
        QCOMPARE(rig.progressSeen.first(), QVariant(0.0));
        QVERIFY(rig.launches.opens.isEmpty());
        QVERIFY(rig.leftovers().isEmpty());
    }

    void openerRefusalIsReported()
    {
        Rig rig;
        const QByteArray installer = randomBytes(5000, 6);
        QVERIFY(rig.publishSigned(installer));
        // The fake's code and text both come back in the error: the code in brackets, the text
        // after the colon.
        rig.launches.answer = OpenResult{false, QStringLiteral("noAppToOpen"),
                                         QStringLiteral("No APP found to open this file")};
        QVERIFY(run(rig.service->performUpdate()));
        QCOMPARE(rig.launches.opens.size(), 1);
        QVERIFY(rig.launches.exitCodes.isEmpty());
        QCOMPARE(rig.service->error().value_or(QString()),
                 QStringLiteral("Update failed: Could not open the installer (noAppToOpen): No APP found to open this "
                                "file. To update by hand, download and run %1.")
                     .arg(rig.installerUrl()));
        QVERIFY(!rig.service->progress().has_value());
        // After a refused opening nobody will read the file, so it is removed. After a successful
        // one it has to stay, as validSignatureLaunchesThenExits checks.
        QVERIFY(rig.leftovers().isEmpty());
    }

    // Linux reads the linux* keys, verifies the package as a Linux build and
    // hands it to the package installer; the process ends only when that
    // hand-over succeeded.
    void linuxPackageHandOver_data()
    {
        QTest::addColumn<bool>("handedOver");
        QTest::newRow("installer opened") << true;
        QTest::newRow("no installer for .deb") << false;
    }

    // Both rows go through the download and the check alike and part ways at the opener's answer,
    // so a difference in the result comes from the hand-over alone.
    void linuxPackageHandOver()
    {
        QFETCH(bool, handedOver);
        Rig rig;
        rig.platform = UpdatePlatform::Linux;
        // A .deb is an ar archive, and this is the line such archives begin with.
        const QByteArray package = "!<arch>\n" + randomBytes(30'000, 12);
        QVERIFY(rig.publish(rig.installerUrl(), package, rig.key.sign(package, 42, "linux")));
        QCOMPARE(rig.service->status(), UpdateStatus::linuxUpdate);
        if (!handedOver)
            rig.launches.answer = OpenResult{false, QStringLiteral("noAppToOpen"),
                                             QStringLiteral("xdg-open exited with code 3")};
        QVERIFY(run(rig.service->performUpdate()));
        QCOMPARE(rig.launches.opens.size(), 1);
        // Unlike the Windows file, the local name of the package carries the build number.
        QCOMPARE(QFileInfo(rig.launches.opens.at(0).path).fileName(), QStringLiteral("key-k_42.deb"));
        QVERIFY(rig.launches.opens.at(0).bytes == package);
        if (handedOver) {
            QCOMPARE(rig.launches.exitCodes, QList<int>{0});
            QVERIFY(!rig.service->error().has_value());
            return;
        }
        QVERIFY(rig.launches.exitCodes.isEmpty());
        QCOMPARE(rig.service->error().value_or(QString()),
                 QStringLiteral("Update failed: The system's package installer could not be opened (noAppToOpen): "
                                "xdg-open exited with code 3. To update by hand, download %1 and open it with your "
                                "package installer.")
                     .arg(rig.installerUrl()));
        QVERIFY(rig.leftovers().isEmpty());
    }

    // A Windows-signed installer is not a Linux package.
    void linuxRefusesWindowsSignature()
    {
        // The key, the build and the bytes are all right, so the platform is the only reason for
        // the refusal. This is the mirror image of the "otherPlatform" row above.
        Rig rig;
        rig.platform = UpdatePlatform::Linux;
        const QByteArray package = randomBytes(8'000, 13);
        QVERIFY(rig.publish(rig.installerUrl(), package, rig.key.sign(package, 42, "windows")));
        QVERIFY(run(rig.service->performUpdate()));
        QVERIFY(rig.launches.opens.isEmpty());
        QVERIFY(rig.service->error().value_or(QString()).startsWith(kNotVerified));
    }

    // Each attempt makes a new private directory and creates its file there:
    // a file or link planted in the shared temporary directory under the old
    // fixed name is neither written, followed nor opened.
    void eachAttemptWritesAFreshPrivateFile()
    {
        Rig rig;
        // Stands for a file of the user's that a write through the planted link would destroy.
        const QString victim = rig.temp.filePath(QStringLiteral("victim.txt"));
        {
            QFile file(victim);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("keep me");
        }
        // The link has the very name the download uses for its file, but lies directly in the
        // shared root. A download written there would go through it into the victim file.
        QVERIFY(QFile::link(victim, rig.temp.filePath(QStringLiteral("key-k-setup.exe"))));
        const QByteArray first = randomBytes(120'000, 7);
        QVERIFY(rig.publishSigned(first));
        QVERIFY(run(rig.service->performUpdate()));
        // Much shorter than the first file, 3,000 against 120,000 bytes, so reusing the old file
        // without emptying it would leave a tail and spoil the comparison.
        const QByteArray second = randomBytes(3'000, 8);
        // Makes a new service in the same folder and with the same fakes, so the two attempts can
        // be compared side by side in launches.opens.
        QVERIFY(rig.publishSigned(second));
        QVERIFY(run(rig.service->performUpdate()));

        QCOMPARE(rig.launches.opens.size(), 2);
        QVERIFY(rig.launches.opens.at(0).path != rig.launches.opens.at(1).path);
        QVERIFY(rig.launches.opens.at(0).bytes == first);
        QVERIFY(rig.launches.opens.at(1).bytes == second);
        for (const auto &open : rig.launches.opens) {
            QVERIFY(privateDirectory(open.path, rig.temp.path()));
            QVERIFY(!QFileInfo(open.path).isSymLink());
        }
        QFile file(victim);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("keep me"));
    }

    // The size is capped: by the announced size when the release gives one,
    // else by the updater's bound; the announced size must also be met.
    void sizeLimits_data()
    {
        // The served file has 20,000 bytes, and 20,000 / 1024 is shown as 19.5 KB. The limits of
        // 10,000 and 15,000 bytes appear as 9.8 KB and 14.6 KB in the same way.
        QTest::addColumn<qint64>("announced");
        QTest::addColumn<qint64>("bound");
        QTest::addColumn<QString>("errorStart");
        QTest::newRow("more than announced") << qint64(10'000) << NativeUpdater::kDefaultMaxDownloadBytes
                                             << "Update failed: The download server offers 19.5 KB, more than the 9.8 "
                                                "KB allowed, so nothing was downloaded.";
        // Here the offer of 20,000 bytes is within the 30,000 allowed, so the download runs to its
        // end and fails there for being 10,000 bytes short.
        QTest::newRow("less than announced") << qint64(30'000) << NativeUpdater::kDefaultMaxDownloadBytes
                                             << "Update failed: The download ended after 20000 bytes, but the release "
                                                "announces 30000 bytes, so nothing was opened.";
        QTest::newRow("above the bound, none announced") << qint64(0) << qint64(15'000)
                                                         << "Update failed: The download server offers 19.5 KB, more "
                                                            "than the 14.6 KB allowed, so nothing was downloaded.";
        // An announced size above the bound does not lift it.
        QTest::newRow("above the bound, more announced")
            << qint64(100) * 1024 * 1024 * 1024 << qint64(15'000)
            << "Update failed: The download server offers 19.5 KB, more than the 14.6 KB allowed, so nothing was "
               "downloaded.";
    }

    void sizeLimits()
    {
        QFETCH(qint64, announced);
        QFETCH(qint64, bound);
        QFETCH(QString, errorStart);
        Rig rig;
        // Both values are set before publishing: the announced size goes into the manifest and the
        // bound into the service's environment.
        rig.announcedSize = announced;
        rig.maxDownloadBytes = bound;
        const QByteArray installer = randomBytes(20'000, 14);
        QVERIFY(rig.publishSigned(installer));
        QVERIFY(run(rig.service->performUpdate()));
        QVERIFY(rig.launches.opens.isEmpty());
        QVERIFY2(rig.service->error().value_or(QString()).startsWith(errorStart),
                 qPrintable(rig.service->error().value_or("")));
        QVERIFY(rig.leftovers().isEmpty());
    }

    // Without a Content-Length the bound is enforced while streaming, and an
    // announced size above the bound does not lift it.
    void boundEnforcedWhileStreaming_data()
    {
        QTest::addColumn<qint64>("announced");
        QTest::newRow("none announced") << qint64(0);
        // The cast on the first factor makes the whole product 64 bits wide; as plain int it would
        // overflow.
        QTest::newRow("100 GB announced") << qint64(100) * 1024 * 1024 * 1024;
    }
    void boundEnforcedWhileStreaming()
    {
        QFETCH(qint64, announced);
        Rig rig;
        // 60,000 / 1024 is shown as 58.6 KB in the message. The 200,000 bytes sent are well above
        // it, and with no length in the reply only the running count can reveal that.
        rig.maxDownloadBytes = 60'000;
        rig.announcedSize = announced;
        const QByteArray installer = randomBytes(200'000, 15);
        QVERIFY(rig.startStreamedUpdate(installer, std::nullopt));
        // The connection is left open on purpose: the error has to come from the limit being
        // passed, not from the end of the reply.
        rig.streamer.send(installer);
        QTRY_VERIFY(rig.service->error().has_value());
        QVERIFY2(rig.service->error()->startsWith(
                     "Update failed: The download grew beyond the 58.6 KB allowed, so it was stopped."),
                 qPrintable(*rig.service->error()));
        QVERIFY(rig.launches.opens.isEmpty());
        QVERIFY(rig.leftovers().isEmpty());
    }

    // A server that sends faster than the download is taken in is held back
    // by the connection: while the application does not read, the reply buffers
    // a bounded amount (its read buffer and the sockets' own buffers), not
    // whatever the server sends. Measured by the bytes the server got rid of.
    void endlessReplyIsHeldBackWhileUnread()
    {
        // Declared before the Rig, so the client is destroyed first and the server still exists
        // while the download shuts down.
        FloodServer flood;
        Rig rig;
        rig.maxDownloadBytes = qint64(4) * 1024 * 1024 * 1024; // the size bound is not what stops it here
        // Only a well-formed signature is needed for the download to begin. What it covers does
        // not matter, since the transfer is cancelled before any check.
        QVERIFY(rig.publish(flood.url(), {}, rig.key.sign("x")));
        rig.service->startUpdate();
        QTRY_VERIFY(flood.accepted.load() > 0);

        // The interface thread stops reading: only the network thread and the
        // sockets take bytes now. Wait until the server can send no more (or
        // has sent all it would).
        qint64 last = -1;
        // Counts equal readings in a row. 50 of them at 10 ms make half a second without growth,
        // and a single change starts the count again.
        int still = 0;
        while (still < 50 && flood.accepted.load() < FloodServer::kMostSent) {
            // msleep blocks this thread without running its event loop, which is what stops the
            // reading. QTest::qWait would process events and let the download go on.
            QThread::msleep(10);
            const qint64 now = flood.accepted.load();
            still = now == last ? still + 1 : 0;
            last = now;
        }
        const qint64 heldBack = flood.accepted.load();
        // A quarter of the 256 MiB the server would send. Normal buffering stays below it, while a
        // reply that stores whatever arrives goes past it.
        QVERIFY2(heldBack < qint64(64) * 1024 * 1024, qPrintable(QStringLiteral("%1 bytes taken").arg(heldBack)));

        // Reading again, the download goes on; cancelled, it leaves nothing.
        QTRY_VERIFY(flood.accepted.load() > heldBack);
        // Before this, the wait above ran the event loop again and saw the count rise. That shows
        // the server was being held back and the connection had not simply died.
        rig.service->cancelUpdate();
        QTRY_VERIFY(!rig.service->progress().has_value());
        QTRY_VERIFY(rig.leftovers().isEmpty());
        QVERIFY(rig.launches.opens.isEmpty());
    }

    // A transfer that stops sending fails after the stall time-out, and one the
    // user cancels or the application quits during leaves nothing behind.
    void interruptedDownloadLeavesNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("stalled") << "stall";
        QTest::newRow("cancelled") << "cancel";
        QTest::newRow("application quits") << "quit";
    }

    void interruptedDownloadLeavesNothing()
    {
        QFETCH(QString, how);
        Rig rig;
        // Shortened for the stalled row only. The other rows keep the 30 seconds, so a slow
        // machine does not turn them into stalls.
        if (how == "stall")
            rig.stallTimeout = std::chrono::milliseconds(300);
        const QByteArray installer = randomBytes(200'000, 16);
        QVERIFY(rig.startStreamedUpdate(installer, installer.size()));
        rig.streamer.send(installer.left(50'000));
        // Waits until the 50,000 of 200,000 bytes have been taken in, so the interruption falls in
        // the middle of the transfer.
        QTRY_COMPARE(rig.service->progress(), std::optional<double>(0.25));
        // The partial file must exist at this point, otherwise finding the folder empty later
        // would prove nothing.
        QCOMPARE(rig.leftovers().size(), 1);
        // In the stalled row nothing is done: the streamer just sends no more, and the time-out
        // has to act by itself.
        if (how == "cancel")
            rig.service->cancelUpdate();
        else if (how == "quit")
            QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
        // The attempt ends first, then the folder must become empty. Both are waited for, since
        // the clean-up may need further turns of the event loop.
        QTRY_VERIFY(!rig.service->progress().has_value());
        QTRY_VERIFY(rig.leftovers().isEmpty());
        QVERIFY(rig.launches.opens.isEmpty());
        // A stall is a failure and leaves an error. Cancelling and quitting both end with a notice
        // and no error.
        if (how == "stall") {
            QVERIFY2(rig.service->error().value_or(QString()).startsWith(
                         "Update failed: The download stalled after 48.8 KB: nothing arrived for 0.3 seconds, so it "
                         "was stopped."),
                     qPrintable(rig.service->error().value_or("")));
        } else {
            QVERIFY2(!rig.service->error().has_value(), qPrintable(rig.service->error().value_or("")));
            QCOMPARE(rig.service->notice().value_or(QString()), QStringLiteral("The download was cancelled."));
        }
    }

    // 50,000 of an announced 200,000 bytes is a quarter; a connection lost
    // mid-way fails the attempt and removes the partial file.
    void progressIsFractionOfAnnouncedLength()
    {
        Rig rig;
        const QByteArray installer = randomBytes(200'000, 9);
        QVERIFY(rig.startStreamedUpdate(installer, installer.size()));
        rig.streamer.send(installer.left(50'000));
        // 0.25 has an exact binary form, so comparing the doubles for equality works here.
        QTRY_VERIFY2(rig.service->progress() == std::optional<double>(0.25),
                     qPrintable(QStringLiteral("progress %1").arg(rig.service->progress().value_or(-1))));
        // installerPath already names the partial file while the download is running.
        QVERIFY(QFileInfo::exists(rig.service->installerPath()));

        // 150,000 of the promised bytes are still to come, so the client can tell this end from a
        // complete reply.
        rig.streamer.close();
        QTRY_VERIFY(rig.service->error().has_value());
        QVERIFY2(rig.service->error()->startsWith("Update failed: The download broke off after 48.8 KB: "),
                 qPrintable(*rig.service->error()));
        QVERIFY(!rig.service->progress().has_value());
        QVERIFY(rig.leftovers().isEmpty());
        QVERIFY(rig.launches.opens.isEmpty());
    }

    // Without a Content-Length nothing is reported: 0 % until the end.
    void progressStaysZeroWithoutLength()
    {
        Rig rig;
        const QByteArray installer = randomBytes(200'000, 10);
        QVERIFY(rig.startStreamedUpdate(installer, std::nullopt));
        rig.streamer.send(installer.left(50'000));
        // Progress cannot show that the first part has arrived, as it stays at 0, so the size of
        // the file on disk is watched instead.
        QTRY_COMPARE(QFileInfo(rig.service->installerPath()).size(), qint64(50'000));
        QCOMPARE(rig.service->progress(), std::optional<double>(0.0));

        // Sends the remaining 150,000 bytes. The close that follows marks the end of the body, and
        // the two parts together must equal the signed installer.
        rig.streamer.send(installer.mid(50'000));
        rig.streamer.close();
        QTRY_COMPARE(rig.launches.opens.size(), 1);
        QVERIFY(rig.launches.opens.at(0).bytes == installer);
        QTRY_VERIFY(!rig.service->progress().has_value());
        // Leaves out the last entry, which is the absent value. A reply without a length does not
        // report 1 even when it completes, unlike one that gives its length.
        for (qsizetype i = 0; i + 1 < rig.progressSeen.size(); ++i)
            QCOMPARE(rig.progressSeen.at(i), QVariant(0.0));
        QVERIFY(!rig.service->error().has_value());
        // Waited for, because the exit follows a second after the opening that was seen above.
        QTRY_COMPARE(rig.launches.exitCodes, QList<int>{0});
    }

#ifdef Q_OS_LINUX
    // The Linux hand-over succeeds only when the launcher reports success.
    // (Linux only: Windows hands the installer to the shell instead, which
    // tst_update_windows runs for real.)
    void packageHandOverFollowsTheLauncher_data()
    {
        // "true" and "false" are the standard commands that exit with 0 and 1 whatever their
        // arguments, so they serve as a launcher that works and one that fails.
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QString>("messageStart");
        QTest::newRow("launcher succeeds") << "true" << true << "done";
        QTest::newRow("launcher fails") << "false" << false << "false exited with code 1";
        QTest::newRow("no launcher") << "wattmere-no-such-launcher" << false
                                     << "wattmere-no-such-launcher could not be started";
    }

    void packageHandOverFollowsTheLauncher()
    {
        QFETCH(QString, program);
        QTemporaryDir temp;
        const QString path = temp.filePath(QStringLiteral("p.deb"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // An empty file is enough, since none of these programs reads it.
        file.close();
        std::optional<OpenResult> result;
        // The coroutine uses the lambda's captures after it is suspended, so the lambda is kept in
        // a named variable that outlives the run. The result comes out through the captured
        // optional, as the task itself returns nothing.
        auto task = [&]() -> QCoro::Task<> {
            result = co_await handOverPackage(path, std::chrono::seconds(20), program);
        };
        QVERIFY(run(task()));
        QVERIFY(result.has_value());
        QTEST(result->opened, "opened");
        QFETCH(QString, messageStart);
        QVERIFY2(result->message.startsWith(messageStart), qPrintable(result->message));
    }
#endif

#ifdef WATTMERE_SIGN_PATH
    // The release makers' tool signs what the checker accepts, for that
    // platform and build only.
    void signingToolAgreesWithTheChecker()
    {
        // Runs the real tool as a separate process and feeds its output to the same parser and
        // signature check the application uses, so a difference in format between the two shows up
        // here.
        QTemporaryDir temp;
        const QString tool = QStringLiteral(WATTMERE_SIGN_PATH);
        const QString secret = temp.filePath(QStringLiteral("release.key"));
        // Returns the trimmed standard output, or a text starting with "FAILED: " and the tool's
        // error output when it hangs or exits with another code than expected. Comparing the
        // result therefore checks the exit code as well.
        auto runTool = [&](const QStringList &arguments, int expectedCode = 0) {
            QProcess process;
            process.start(tool, arguments);
            if (!process.waitForFinished(30000) || process.exitCode() != expectedCode)
                return QString("FAILED: " + process.readAllStandardError());
            return QString::fromLatin1(process.readAllStandardOutput()).trimmed();
        };
        const QString publicKey = runTool({"keygen", secret});
        QVERIFY2(isUsablePublicKey(publicKey), qPrintable(publicKey));
        // Masks out the read rights of the group and of others. The result must be empty, as this
        // file holds the secret key.
        QCOMPARE(QFileInfo(secret).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        QCOMPARE(runTool({"public-key", secret}), publicKey);
        // Expects exit code 1 and nothing on standard output. With any other code the "FAILED: "
        // text would make the result non-empty.
        QVERIFY(runTool({"keygen", secret}, 1).isEmpty()); // never overwrites a key

        const QByteArray package = randomBytes(70'000, 17);
        const QString file = temp.filePath(QStringLiteral("p.deb"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(package);
        out.close();
        // Prints manifest entries without the surrounding braces, ready to be pasted into a
        // manifest. The next line adds the braces to make it a complete document.
        const QString keys = runTool({"sign", "--key", secret, "--platform", "linux", "--build", "42", file});
        const RemoteVersionInfo info = RemoteVersionInfo::fromJson(("{" + keys + "}").toUtf8());
        QCOMPARE(info.linuxPackageSize, qint64(package.size()));
        // The checker takes the SHA-512 digest of the file and not its contents, so the digest is
        // computed here independently of the tool.
        QByteArray digest(crypto_hash_sha512_BYTES, '\0');
        crypto_hash_sha512(reinterpret_cast<unsigned char *>(digest.data()),
                           reinterpret_cast<const unsigned char *>(package.constData()), package.size());
        QVERIFY(verifyInstallerSignature(digest, UpdatePlatform::Linux, 42, info.linuxPackageSignature, publicKey));
        // The same digest, signature and key with one thing changed: first the build, then the
        // platform. Either change alone must make the check fail.
        QVERIFY(!verifyInstallerSignature(digest, UpdatePlatform::Linux, 43, info.linuxPackageSignature, publicKey));
        QVERIFY(!verifyInstallerSignature(digest, UpdatePlatform::Windows, 42, info.linuxPackageSignature, publicKey));
        // With --signature-only the tool prints the bare signature, which can go straight to the
        // checker without being parsed.
        const QString windows = runTool(
            {"sign", "--key", secret, "--platform", "windows", "--build", "7", "--signature-only", file});
        QVERIFY(verifyInstallerSignature(digest, UpdatePlatform::Windows, 7, windows, publicKey));
        QCOMPARE(runTool({"verify", "--public-key", publicKey, "--platform", "windows", "--build", "7", "--signature",
                          windows, file}),
                 QStringLiteral("good signature"));
        // A signature that does not match gives exit code 1 and still prints its verdict on
        // standard output, which is why the expected code is passed.
        QCOMPARE(runTool({"verify", "--public-key", publicKey, "--platform", "windows", "--build", "8", "--signature",
                          windows, file},
                         1),
                 QStringLiteral("BAD signature"));
    }
#endif
};

// Creates a QCoreApplication without a display. The tests need its event loop for their waits, and
// FloodServer and the quitting row use the instance itself.
QTEST_GUILESS_MAIN(TestUpdateDownload)
#include "tst_update_download.moc"

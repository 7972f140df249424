#include "native_updater.h"

#include "installer_signature.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotimer.h>

#include <sodium.h>

#include <algorithm>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#include <shellapi.h>
#endif

namespace corvane {

InstallerNotVerified::InstallerNotVerified()
    : UpdateFailure(QStringLiteral("The downloaded installer could not be verified, so it was not opened."))
{
}

UpdateCancelled::UpdateCancelled()
    : UpdateFailure(QStringLiteral("The download was cancelled."))
{
}

namespace {

QString sizeText(qint64 bytes)
{
    if (bytes >= qint64{1024} * 1024)
        return QStringLiteral("%1 MB").arg(double(bytes) / (1024.0 * 1024.0), 0, 'f', 1);
    if (bytes >= 1024)
        return QStringLiteral("%1 KB").arg(double(bytes) / 1024.0, 0, 'f', 1);
    return QStringLiteral("%1 bytes").arg(bytes);
}

} // namespace

QCoro::Task<OpenResult> handOverPackage(QString path, std::chrono::milliseconds settle, QString program)
{
    if (!QFileInfo::exists(path))
        co_return OpenResult{false, QStringLiteral("fileNotFound"),
                             QStringLiteral("the file does not exist %1").arg(path)};
    // On the heap: if the launcher is still running when this returns, it is
    // left to finish on its own (a QProcess on the stack would kill it).
    auto *process = new QProcess;
    process->setProgram(program);
    process->setArguments({path});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->start();
    if (!process->waitForStarted(10000)) { // a fork and exec: brief
        const QString reason = process->errorString();
        delete process;
        co_return OpenResult{false, QStringLiteral("noAppToOpen"),
                             QStringLiteral("%1 could not be started (%2)").arg(program, reason)};
    }
    QElapsedTimer waited;
    waited.start();
    while (process->state() != QProcess::NotRunning && waited.elapsed() < settle.count())
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
    if (process->state() != QProcess::NotRunning) {
        // Still in the foreground with the installer open: handed over.
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        co_return OpenResult::done();
    }
    std::unique_ptr<QProcess> guard(process);
    if (guard->exitStatus() == QProcess::NormalExit && guard->exitCode() == 0)
        co_return OpenResult::done();
    const QString said = QString::fromLocal8Bit(guard->readAllStandardError()).trimmed();
    const QString how = guard->exitStatus() == QProcess::NormalExit
        ? QStringLiteral("%1 exited with code %2").arg(program).arg(guard->exitCode())
        : QStringLiteral("%1 crashed").arg(program);
    // xdg-open: 3 means no handler for the file's type, 4 that the handler failed.
    const QString kind = guard->exitCode() == 3 ? QStringLiteral("noAppToOpen") : QStringLiteral("error");
    co_return OpenResult{false, kind, said.isEmpty() ? how : how + QStringLiteral(": ") + said.left(300)};
}

QCoro::Task<OpenResult> openWithDefaultHandler(QString path)
{
    if (!QFileInfo::exists(path))
        co_return OpenResult{false, QStringLiteral("fileNotFound"),
                             QStringLiteral("the file does not exist %1").arg(path)};
#if defined(Q_OS_WIN)
    // The shell's "open" verb, as a double-click would; no command interpreter.
    const std::wstring file = QDir::toNativeSeparators(path).toStdWString();
    const auto code = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (code > 32)
        co_return OpenResult::done();
    switch (code) {
    case SE_ERR_FNF:
    case SE_ERR_PNF:
        co_return OpenResult{false, QStringLiteral("fileNotFound"),
                             QStringLiteral("the file does not exist %1").arg(path)};
    case SE_ERR_ACCESSDENIED:
        co_return OpenResult{false, QStringLiteral("permissionDenied"), QStringLiteral("permission denied")};
    case SE_ERR_NOASSOC:
        co_return OpenResult{false, QStringLiteral("noAppToOpen"),
                             QStringLiteral("no application is associated with this file")};
    default:
        co_return OpenResult{false, QStringLiteral("error"),
                             QStringLiteral("the shell could not open the file (code %1)").arg(code)};
    }
#elif defined(Q_OS_LINUX)
    co_return co_await handOverPackage(path);
#else
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        co_return OpenResult::done();
    co_return OpenResult{false, QStringLiteral("noAppToOpen"), QStringLiteral("no application could open this file")};
#endif
}

bool openInBrowser(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

bool isAcceptableInstallerUrl(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost"))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

namespace {

std::optional<QByteArray> decodeBase64(const QString &text, qsizetype size)
{
    const auto decoded = QByteArray::fromBase64Encoding(text.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || (*decoded).size() != size)
        return std::nullopt;
    return *decoded;
}

} // namespace

bool isUsablePublicKey(const QString &publicKeyBase64)
{
    return decodeBase64(publicKeyBase64, crypto_sign_PUBLICKEYBYTES).has_value();
}

bool isWellFormedSignature(const QString &signatureBase64)
{
    return decodeBase64(signatureBase64, crypto_sign_BYTES).has_value();
}

QByteArray installerSigningMessage(UpdatePlatform platform, qint64 build, QByteArrayView sha512Digest)
{
    const std::string text = signing::message(platformName(platform).toStdString(), build,
                                              std::string_view(sha512Digest.data(), size_t(sha512Digest.size())));
    return QByteArray(text.data(), qsizetype(text.size()));
}

bool verifyInstallerSignature(QByteArrayView sha512Digest, UpdatePlatform platform, qint64 build,
                              const QString &signatureBase64, const QString &publicKeyBase64)
{
    if (sodium_init() < 0 || sha512Digest.size() != qsizetype(signing::kDigestBytes) || build <= 0
        || platform == UpdatePlatform::Other)
        return false;
    const auto key = decodeBase64(publicKeyBase64, crypto_sign_PUBLICKEYBYTES);
    const auto signature = decodeBase64(signatureBase64, crypto_sign_BYTES);
    if (!key || !signature)
        return false;
    const QByteArray message = installerSigningMessage(platform, build, sha512Digest);
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature->constData()),
                                       reinterpret_cast<const unsigned char *>(message.constData()),
                                       static_cast<unsigned long long>(message.size()),
                                       reinterpret_cast<const unsigned char *>(key->constData()))
        == 0;
}

NativeUpdater::NativeUpdater(Options options)
    : m_options(std::move(options))
    , m_manager(std::make_unique<QNetworkAccessManager>())
{
    if (!m_options.exitProcess)
        m_options.exitProcess = [](int code) { QCoreApplication::exit(code); };
    if (!m_options.opener)
        m_options.opener = openWithDefaultHandler;
    if (!m_options.browser)
        m_options.browser = openInBrowser;
    // A download cut short by quitting leaves nothing behind.
    if (QCoreApplication *app = QCoreApplication::instance()) {
        QObject::connect(app, &QCoreApplication::aboutToQuit, m_manager.get(), [this] {
            cancel();
            discardUnlaunched();
        });
    }
}

NativeUpdater::~NativeUpdater()
{
    m_life.reset(); // a download resumed by the abort below touches nothing of this
    discardUnlaunched();
    if (QNetworkReply *reply = m_reply) {
        m_reply = nullptr;
        reply->abort();
    }
}

void NativeUpdater::cancel()
{
    if (!m_reply)
        return;
    m_cancelled = true;
    m_reply->abort();
}

void NativeUpdater::discardUnlaunched()
{
    // The download's file first: Windows removes no open file, and so no
    // folder that holds one.
    if (const std::shared_ptr<QFile> file = m_file.lock())
        file->close();
    m_directory.reset(); // autoRemove: the directory and everything in it
}

namespace {

// What the reply's handlers share with the coroutine; on the heap, so that
// late signals never reach a finished frame.
struct Transfer
{
    std::shared_ptr<QFile> file;
    crypto_hash_sha512_state hash{};
    qint64 written = 0;
    qint64 writtenAtWindowStart = 0; // `written` when the rate's current window began
    qint64 limit = 0;
    QString failure; // set by a handler that aborted the reply
};

QString reasonOf(QNetworkReply *reply)
{
    const QString reason =
        QString::fromUtf8(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray()).trimmed();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return reason.isEmpty() ? QString::number(status) : QStringLiteral("%1 %2").arg(status).arg(reason);
}

} // namespace

QCoro::Task<QString> NativeUpdater::downloadVerified(Request request, ProgressCallback onProgress)
{
    if (m_reply)
        throw UpdateFailure(QStringLiteral("An update is already being downloaded."));
    const QString shownUrl = request.url.toDisplayString();
    if (!isAcceptableInstallerUrl(request.url))
        throw UpdateFailure(
            QStringLiteral("The installer's address %1 is neither https nor on this computer, so nothing "
                           "was downloaded.")
                .arg(shownUrl));
    if (sodium_init() < 0)
        throw UpdateFailure(QStringLiteral("The signature checker could not start, so nothing was downloaded."));

    discardUnlaunched();
    m_cancelled = false;
    m_lastPath.clear();

    // A fresh directory that only this user can enter (mkdtemp: mode 0700).
    const QString root = m_options.temporaryDirectory.isEmpty() ? QDir::tempPath() : m_options.temporaryDirectory;
    const QString stem = QFileInfo(request.fileName).completeBaseName();
    auto directory = std::make_unique<QTemporaryDir>(QDir(root).filePath(stem + QStringLiteral("-XXXXXX")));
    if (!directory->isValid())
        throw UpdateFailure(QStringLiteral("Could not make a private folder for the download in %1: %2")
                                .arg(QDir::toNativeSeparators(root), directory->errorString()));
    QFile::setPermissions(directory->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString path = QDir::toNativeSeparators(directory->filePath(request.fileName));
    m_directory = std::move(directory);
    m_lastPath = path;

    auto transfer = std::make_shared<Transfer>();
    transfer->limit = request.size > 0 ? std::min(request.size, m_options.maxDownloadBytes)
                                       : m_options.maxDownloadBytes;
    crypto_hash_sha512_init(&transfer->hash);
    // Created here and nowhere else: NewOnly fails on any existing name,
    // a link included (O_CREAT | O_EXCL never follows one).
    transfer->file = std::make_shared<QFile>(path);
    m_file = transfer->file;
    if (!transfer->file->open(QIODevice::ReadWrite | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        const QString reason = transfer->file->errorString();
        m_directory.reset();
        throw UpdateFailure(QStringLiteral("Could not create %1 for the download: %2").arg(path, reason));
    }
    transfer->file->setPermissions(QFile::ReadOwner | QFile::WriteOwner);

    QNetworkRequest httpRequest(request.url);
    // Every redirect is checked against the address rule before it is followed.
    httpRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    // The bytes as sent, so that they match the announced length (and the signature).
    httpRequest.setRawHeader("Accept-Encoding", "identity");
    QNetworkReply *reply = m_manager->get(httpRequest);
    // Qt holds at most this much unread and then stops reading the
    // connection: a server sending faster than the disk takes it costs no memory.
    reply->setReadBufferSize(kReadBufferBytes);
    m_reply = reply;
    QPointer<QNetworkReply> guard(reply);
    std::weak_ptr<Transfer> weak = transfer;

    // Each window must bring bytes, and at least the minimum rate's worth: a
    // server trickling a byte now and then cannot hold the download open.
    auto *stall = new QTimer(reply);
    stall->setSingleShot(false);
    stall->setInterval(m_options.stallTimeout);
    const QString stallSeconds = QString::number(double(m_options.stallTimeout.count()) / 1000.0);
    const qint64 windowMinimum = std::max<qint64>(1,
                                                  m_options.minimumBytesPerSecond * m_options.stallTimeout.count()
                                                      / 1000);
    QObject::connect(stall, &QTimer::timeout, reply, [reply, weak, stallSeconds, windowMinimum] {
        auto t = weak.lock();
        if (!t)
            return;
        const qint64 inWindow = t->written - t->writtenAtWindowStart;
        t->writtenAtWindowStart = t->written;
        if (inWindow >= windowMinimum)
            return;
        if (t->failure.isEmpty()) {
            if (t->written == 0)
                t->failure = QStringLiteral(
                                 "The download server sent nothing for %1 seconds, so the download was stopped.")
                                 .arg(stallSeconds);
            else if (inWindow == 0)
                t->failure = QStringLiteral(
                                 "The download stalled after %1: nothing arrived for %2 seconds, so it was stopped.")
                                 .arg(sizeText(t->written))
                                 .arg(stallSeconds);
            else
                t->failure = QStringLiteral("The download is too slow: %1 arrived in the last %2 seconds, less than "
                                            "the %3 needed, so it was stopped.")
                                 .arg(sizeText(inWindow), stallSeconds, sizeText(windowMinimum));
        }
        reply->abort();
    });
    stall->start();

    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, weak](const QUrl &target) {
        if (isAcceptableInstallerUrl(target)) {
            Q_EMIT reply->redirectAllowed();
            return;
        }
        if (auto t = weak.lock(); t && t->failure.isEmpty())
            t->failure = QStringLiteral("The installer's address redirected to %1, which is neither https nor on this "
                                        "computer, so nothing was downloaded.")
                             .arg(target.toDisplayString());
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, weak] {
        auto t = weak.lock();
        if (!t || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
            return;
        bool known = false;
        const qint64 total = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && total > t->limit && t->failure.isEmpty()) {
            t->failure = QStringLiteral(
                             "The download server offers %1, more than the %2 allowed, so nothing was downloaded.")
                             .arg(sizeText(total), sizeText(t->limit));
            reply->abort();
        }
    });
    // Progress is the bytes written so far over the length the server
    // announced; without a Content-Length nothing is reported.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, weak, onProgress] {
        const QByteArray chunk = reply->readAll();
        auto t = weak.lock();
        if (!t || !t->failure.isEmpty())
            return;
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
            return; // an error page is not the installer
        if (t->written + chunk.size() > t->limit) {
            t->failure =
                QStringLiteral("The download grew beyond the %1 allowed, so it was stopped.").arg(sizeText(t->limit));
            reply->abort();
            return;
        }
        if (t->file->write(chunk) != chunk.size()) {
            t->failure = QStringLiteral("Could not write the download to %1: %2")
                             .arg(t->file->fileName(), t->file->errorString());
            reply->abort();
            return;
        }
        crypto_hash_sha512_update(&t->hash, reinterpret_cast<const unsigned char *>(chunk.constData()),
                                  static_cast<unsigned long long>(chunk.size()));
        t->written += chunk.size();
        bool known = false;
        const qint64 total = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && total > 0 && onProgress)
            onProgress(double(t->written) / double(total));
    });

    std::weak_ptr<int> life = m_life;
    if (!reply->isFinished())
        co_await qCoro(reply).waitForFinished();
    if (life.expired())
        throw UpdateCancelled(); // the updater is gone; its directory with it

    QString failure;
    bool cancelled = false;
    if (!guard) {
        cancelled = true;
    } else {
        stall->stop();
        if (guard->bytesAvailable() > 0)
            Q_EMIT guard->readyRead(); // anything still buffered goes through the same checks
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!transfer->failure.isEmpty()) {
            failure = transfer->failure;
        } else if (m_cancelled) {
            cancelled = true;
        } else if (status.isValid() && status.toInt() != 200) {
            const QString location = reply->header(QNetworkRequest::LocationHeader).toUrl().toDisplayString();
            failure = status.toInt() >= 300 && status.toInt() < 400 && !location.isEmpty()
                ? QStringLiteral("The download server answered %1, a redirect to %2 that could not be followed, so "
                                 "nothing was downloaded.")
                      .arg(reasonOf(reply), location)
                : QStringLiteral("The download server answered %1 for %2, so nothing was downloaded.")
                      .arg(reasonOf(reply), reply->url().toDisplayString());
        } else if (reply->error() != QNetworkReply::NoError) {
            failure = transfer->written == 0
                ? QStringLiteral("The download failed before any data arrived: %1.").arg(reply->errorString())
                : QStringLiteral("The download broke off after %1: %2.")
                      .arg(sizeText(transfer->written), reply->errorString());
        } else if (!status.isValid()) {
            failure = QStringLiteral("The download server gave no HTTP answer, so nothing was downloaded.");
        } else if (transfer->written == 0) {
            failure = QStringLiteral("The download server sent an empty file, so nothing was opened.");
        } else if (request.size > 0 && transfer->written != request.size) {
            failure = QStringLiteral(
                          "The download ended after %1 bytes, but the release announces %2 bytes, so nothing "
                          "was opened.")
                          .arg(transfer->written)
                          .arg(request.size);
        }
        reply->deleteLater();
    }
    if (m_reply == reply)
        m_reply = nullptr;

    auto cleanUp = [&] {
        transfer->file->close();
        if (m_directory && m_lastPath == path)
            m_directory.reset();
    };
    if (cancelled) {
        cleanUp();
        throw UpdateCancelled();
    }
    if (!failure.isEmpty()) {
        cleanUp();
        throw UpdateFailure(failure);
    }

    // Verify what is on disk, through the handle that wrote it: it must hash
    // as the stream did, and the signature must cover that hash.
    QByteArray streamed(qsizetype(signing::kDigestBytes), '\0');
    crypto_hash_sha512_final(&transfer->hash, reinterpret_cast<unsigned char *>(streamed.data()));
    QByteArray reread(qsizetype(signing::kDigestBytes), '\0');
    {
        crypto_hash_sha512_state again;
        crypto_hash_sha512_init(&again);
        QFile &file = *transfer->file;
        bool readable = file.flush() && file.seek(0);
        qint64 total = 0;
        QByteArray buffer(1 << 20, '\0');
        while (readable) {
            const qint64 n = file.read(buffer.data(), buffer.size());
            if (n < 0)
                readable = false;
            if (n <= 0)
                break;
            total += n;
            crypto_hash_sha512_update(&again, reinterpret_cast<const unsigned char *>(buffer.constData()),
                                      static_cast<unsigned long long>(n));
        }
        crypto_hash_sha512_final(&again, reinterpret_cast<unsigned char *>(reread.data()));
        if (!readable || total != transfer->written)
            reread.fill('\0');
    }
    if (reread != streamed) {
        cleanUp();
        throw UpdateFailure(QStringLiteral("The downloaded file changed on disk before it could be verified, so it was "
                                           "not opened."));
    }
    if (!verifyInstallerSignature(streamed, m_options.platform, request.build, request.signature,
                                  m_options.publicKey)) {
        cleanUp();
        throw InstallerNotVerified();
    }
    transfer->file->close();
    QFile::setPermissions(path, QFile::ReadOwner);
    co_return path;
}

QCoro::Task<> NativeUpdater::nativeDownloadAndOpen(Request request, ProgressCallback onProgress)
{
    const QString path = co_await downloadVerified(std::move(request), std::move(onProgress));
    const FileOpener opener = m_options.opener;
    const UpdatePlatform platform = m_options.platform;
    std::weak_ptr<int> life = m_life;
    const OpenResult result = co_await opener(path);
    if (life.expired())
        throw UpdateCancelled();
    if (!result.opened) {
        if (m_lastPath == path)
            discardUnlaunched();
        if (platform == UpdatePlatform::Linux)
            throw UpdateFailure(QStringLiteral("The system's package installer could not be opened (%1): %2.")
                                    .arg(result.kind, result.message));
        throw UpdateFailure(QStringLiteral("Could not open the installer (%1): %2.").arg(result.kind, result.message));
    }
    // Handed over: the installer reads the file after this process has gone.
    if (m_directory && m_lastPath == path) {
        m_directory->setAutoRemove(false);
        m_directory.reset();
    }
}

QCoro::Task<> NativeUpdater::nativeLaunchInstallerAndExit(Request request, ProgressCallback onProgress)
{
    co_await nativeDownloadAndOpen(std::move(request), std::move(onProgress));
    // Copies: the updater may be gone when the delay ends.
    const ProcessExit exitProcess = m_options.exitProcess;
    QTimer delay;
    delay.setSingleShot(true);
    delay.setTimerType(Qt::PreciseTimer);
    delay.start(m_options.exitDelay);
    co_await delay;
    exitProcess(0);
}

} // namespace corvane

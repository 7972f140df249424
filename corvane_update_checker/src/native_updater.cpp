#include "native_updater.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotimer.h>

#include <sodium.h>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#include <shellapi.h>
#endif

namespace corvane {

InstallerNotVerified::InstallerNotVerified()
    : UpdateError(QStringLiteral("The downloaded installer could not be verified, so it was not opened."))
{
}

OpenResult openWithDefaultHandler(const QString &path)
{
    if (!QFileInfo::exists(path))
        return {false, QStringLiteral("fileNotFound"), QStringLiteral("the file does not exist %1").arg(path)};
#ifdef Q_OS_WIN
    // The shell's "open" verb, as a double-click would; no command interpreter.
    const std::wstring file = QDir::toNativeSeparators(path).toStdWString();
    const auto code = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (code > 32)
        return OpenResult::done();
    switch (code) {
    case SE_ERR_FNF:
    case SE_ERR_PNF:
        return {false, QStringLiteral("fileNotFound"), QStringLiteral("the file does not exist %1").arg(path)};
    case SE_ERR_ACCESSDENIED:
        return {false, QStringLiteral("permissionDenied"), QStringLiteral("permission denied")};
    case SE_ERR_NOASSOC:
        return {false, QStringLiteral("noAppToOpen"), QStringLiteral("no application is associated with this file")};
    default:
        return {false, QStringLiteral("error"), QStringLiteral("the shell could not open the file (code %1)").arg(code)};
    }
#else
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        return OpenResult::done();
    return {false, QStringLiteral("noAppToOpen"), QStringLiteral("no application could open this file")};
#endif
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

std::optional<QByteArray> decodeBase64(const QString &text)
{
    const auto decoded = QByteArray::fromBase64Encoding(text.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

} // namespace

bool verifyInstallerSignature(QByteArrayView data, const QString &signatureBase64, const QString &publicKeyBase64)
{
    if (sodium_init() < 0)
        return false;
    const auto key = decodeBase64(publicKeyBase64);
    const auto signature = decodeBase64(signatureBase64);
    if (!key || key->size() != crypto_sign_PUBLICKEYBYTES || !signature || signature->size() != crypto_sign_BYTES)
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature->constData()),
                                       reinterpret_cast<const unsigned char *>(data.data()),
                                       static_cast<unsigned long long>(data.size()),
                                       reinterpret_cast<const unsigned char *>(key->constData()))
        == 0;
}

NativeUpdater::NativeUpdater(Options options)
    : m_options(std::move(options))
    , m_manager(std::make_unique<QNetworkAccessManager>())
{
    // Qt 6's default, stated here because it matters: a redirect may never
    // move to a less safe scheme (https -> http).
    m_manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    if (!m_options.exitProcess)
        m_options.exitProcess = [](int code) { QCoreApplication::exit(code); };
    if (!m_options.opener)
        m_options.opener = openWithDefaultHandler;
}

NativeUpdater::~NativeUpdater() = default;

QString NativeUpdater::targetPath(const QString &fileName) const
{
    const QString directory = m_options.temporaryDirectory.isEmpty() ? QDir::tempPath() : m_options.temporaryDirectory;
    return QDir::toNativeSeparators(QDir(directory).filePath(fileName));
}

QCoro::Task<> NativeUpdater::download(QUrl url, QString path, ProgressCallback onProgress)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw UpdateError(QStringLiteral("Could not write the installer to %1: %2").arg(path, file.errorString()));

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // The bytes as sent, so that they match the announced length (and the signature).
    request.setRawHeader("Accept-Encoding", "identity");
    QPointer<QNetworkReply> reply = m_manager->get(request);
    QString writeError;
    qint64 written = 0;
    // Progress is reported as the bytes written so far over the length the
    // server announced; without a Content-Length nothing is reported.
    QObject::connect(reply.data(), &QNetworkReply::readyRead, reply.data(),
                     [&file, &writeError, &written, onProgress, r = reply.data()] {
                         const QByteArray chunk = r->readAll();
                         if (!writeError.isEmpty())
                             return;
                         if (file.write(chunk) != chunk.size()) {
                             writeError = file.errorString();
                             r->abort();
                             return;
                         }
                         written += chunk.size();
                         bool known = false;
                         const qint64 total = r->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
                         const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                         if (known && total > 0 && status == 200 && onProgress)
                             onProgress(double(written) / double(total));
                     });

    if (!reply->isFinished())
        co_await qCoro(reply.data()).waitForFinished();

    QString failure;
    if (!reply) {
        failure = QStringLiteral("Installer download was cancelled");
    } else {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!writeError.isEmpty()) {
            failure = QStringLiteral("Could not write the installer to %1: %2").arg(path, writeError);
        } else if (status.isValid() && status.toInt() != 200) {
            failure = QStringLiteral("Installer download returned %1").arg(status.toInt());
        } else if (reply->error() != QNetworkReply::NoError) {
            failure = QStringLiteral("Installer download failed: %1").arg(reply->errorString());
        } else if (!status.isValid()) {
            failure = QStringLiteral("Installer download failed: no HTTP reply");
        } else {
            const QByteArray rest = reply->readAll();
            if (file.write(rest) != rest.size() || !file.flush())
                failure = QStringLiteral("Could not write the installer to %1: %2").arg(path, file.errorString());
        }
        reply->deleteLater();
    }
    file.close();
    if (failure.isEmpty() && file.error() != QFileDevice::NoError)
        failure = QStringLiteral("Could not write the installer to %1: %2").arg(path, file.errorString());
    if (!failure.isEmpty()) {
        QFile::remove(path);
        throw UpdateError(failure);
    }
}

QCoro::Task<> NativeUpdater::nativeDownloadAndOpen(QUrl url, QString fileName, QString signature,
                                                   ProgressCallback onProgress)
{
    if (!isAcceptableInstallerUrl(url))
        throw InstallerNotVerified();

    const QString path = targetPath(fileName);
    co_await download(url, path, std::move(onProgress));

    bool verified = false;
    {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const qint64 size = file.size();
            if (size == 0) {
                verified = verifyInstallerSignature(QByteArrayView(), signature, m_options.publicKey);
            } else if (uchar *bytes = file.map(0, size)) {
                verified = verifyInstallerSignature(QByteArrayView(bytes, size), signature, m_options.publicKey);
                file.unmap(bytes);
            } else {
                verified = verifyInstallerSignature(file.readAll(), signature, m_options.publicKey);
            }
        }
    }
    if (!verified) {
        QFile::remove(path);
        throw InstallerNotVerified();
    }

    const OpenResult result = m_options.opener(path);
    if (!result.opened)
        throw UpdateError(QStringLiteral("Could not open the installer (%1): %2. On Android, allow \"Install unknown "
                                         "apps\" for this app and retry.")
                              .arg(result.kind, result.message));
}

QCoro::Task<> NativeUpdater::nativeLaunchInstallerAndExit(QUrl url, QString fileName, QString signature,
                                                          ProgressCallback onProgress)
{
    co_await nativeDownloadAndOpen(std::move(url), std::move(fileName), std::move(signature), std::move(onProgress));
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

#pragma once

// The platform side of an update: downloading the installer into the
// temporary directory, checking its signature, handing it to the operating
// system and ending the process.

#include "update_config.h"

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace corvane {

// The installer could not be shown to come from the publisher: it had no valid
// signature, or the application has no key to check one against, or its
// address was not secure. Its text form is one plain sentence.
class InstallerNotVerified : public UpdateError
{
public:
    InstallerNotVerified();
    QString toString() const override { return message(); }
};

// What the operating system said when asked to open a file.
struct OpenResult
{
    bool opened = false;
    QString kind;    // the result kind: "done", "fileNotFound", "noAppToOpen", "permissionDenied", "error"
    QString message; // the opener's own message

    static OpenResult done() { return {true, QStringLiteral("done"), QStringLiteral("done")}; }
};

// Opens a local file with the operating system's default handler.
using FileOpener = std::function<OpenResult(const QString &path)>;
// Ends the process with an exit code.
using ProcessExit = std::function<void(int code)>;
using ProgressCallback = std::function<void(double fraction)>;

// The default opener: the file's default handler, never through a command
// shell (ShellExecuteW "open" on Windows, QDesktopServices elsewhere).
OpenResult openWithDefaultHandler(const QString &path);

// True when url may carry an installer: https, or http to a loopback host
// (the local service simulator).
bool isAcceptableInstallerUrl(const QUrl &url);

// True when signatureBase64 is a valid Ed25519 detached signature of data
// under publicKeyBase64. Anything malformed or empty is false.
bool verifyInstallerSignature(QByteArrayView data, const QString &signatureBase64, const QString &publicKeyBase64);

class NativeUpdater
{
public:
    struct Options
    {
        QString publicKey;                              // base64 Ed25519 public key; "" verifies nothing
        QString temporaryDirectory;                     // "" for the platform's
        FileOpener opener = openWithDefaultHandler;
        ProcessExit exitProcess;                        // default: QCoreApplication::exit
        std::chrono::milliseconds exitDelay{1000};
    };

    explicit NativeUpdater(Options options);
    ~NativeUpdater();
    NativeUpdater(const NativeUpdater &) = delete;
    NativeUpdater &operator=(const NativeUpdater &) = delete;

    // {temporary directory}{native separator}{fileName}.
    QString targetPath(const QString &fileName) const;

    // Downloads url into targetPath(fileName), overwriting any earlier file,
    // without a time-out, reporting received ÷ announced length (nothing when
    // no length is announced); checks the signature and hands the file to the
    // opener. Throws UpdateError for a failed download or a failed open, and
    // InstallerNotVerified for an unsafe address or a bad signature. Nothing is
    // left on disk after a failure, and nothing is opened unless verified.
    QCoro::Task<> nativeDownloadAndOpen(QUrl url, QString fileName, QString signature, ProgressCallback onProgress);

    // nativeDownloadAndOpen, then after the exit delay ends the process with
    // exit code 0.
    QCoro::Task<> nativeLaunchInstallerAndExit(QUrl url, QString fileName, QString signature,
                                               ProgressCallback onProgress);

private:
    QCoro::Task<> download(QUrl url, QString path, ProgressCallback onProgress);

    Options m_options;
    std::unique_ptr<QNetworkAccessManager> m_manager;
};

} // namespace corvane

#pragma once

// The platform side of an update: downloading the installer (Windows) or the
// Debian package (Linux) into a private directory, checking its signature,
// handing it to the operating system and ending the process.

#include "update_config.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;
class QTemporaryDir;

namespace corvane {

// A failure whose text form is one plain sentence (no "Exception: " before it).
class UpdateFailure : public UpdateError
{
public:
    explicit UpdateFailure(const QString &message)
        : UpdateError(message)
    {
    }
    QString toString() const override { return message(); }
};

// Downloaded bytes that could not be shown to come from the publisher for the
// offered build: their signature did not match. They are deleted unopened.
class InstallerNotVerified : public UpdateFailure
{
public:
    InstallerNotVerified();
};

// The user cancelled the download.
class UpdateCancelled : public UpdateFailure
{
public:
    UpdateCancelled();
};

// What the operating system said when asked to open a file.
struct OpenResult
{
    bool opened = false;
    QString kind;    // the result kind: "done", "fileNotFound", "noAppToOpen", "permissionDenied", "error"
    QString message; // the opener's own message

    static OpenResult done() { return {true, QStringLiteral("done"), QStringLiteral("done")}; }
};

// Hands a verified local file to the operating system; the result says whether
// the hand-over really succeeded.
using FileOpener = std::function<QCoro::Task<OpenResult>(QString path)>;
// Opens an address in the user's browser; false when nothing could open it.
using UrlOpener = std::function<bool(const QUrl &url)>;
// Ends the process with an exit code.
using ProcessExit = std::function<void(int code)>;
using ProgressCallback = std::function<void(double fraction)>;

// The default opener. Windows: the shell's "open" verb (ShellExecuteW), as a
// double-click would; success when the shell started the installer. Linux:
// handOverPackage(path). Elsewhere: QDesktopServices.
QCoro::Task<OpenResult> openWithDefaultHandler(QString path);

// Linux: runs `xdg-open path` (no shell), which gives a .deb to the desktop's
// package installer (GNOME Software, KDE Discover, gdebi…). Success when
// xdg-open exits with 0, or is still running after `settle` (some desktops keep
// it in the foreground while the installer is open); failure when it cannot
// be started or exits with another code (for example 3: no handler).
QCoro::Task<OpenResult> handOverPackage(QString path, std::chrono::milliseconds settle = std::chrono::seconds(20),
                                        QString program = QStringLiteral("xdg-open"));

// The default browser opener: QDesktopServices::openUrl.
bool openInBrowser(const QUrl &url);

// True when url may carry an installer: https, or http to a loopback host
// (the local service simulator). Every redirect is checked by the same rule.
bool isAcceptableInstallerUrl(const QUrl &url);

// The signed message of installer_signature.h for a file's SHA-512 digest.
QByteArray installerSigningMessage(UpdatePlatform platform, qint64 build, QByteArrayView sha512Digest);

// True when signatureBase64 is a valid Ed25519 signature, under
// publicKeyBase64, of installerSigningMessage(platform, build, sha512Digest).
// Anything malformed or empty is false.
bool verifyInstallerSignature(QByteArrayView sha512Digest, UpdatePlatform platform, qint64 build,
                              const QString &signatureBase64, const QString &publicKeyBase64);

// True when text is base64 of an Ed25519 public key (32 bytes).
bool isUsablePublicKey(const QString &publicKeyBase64);
// True when text is base64 of an Ed25519 signature (64 bytes).
bool isWellFormedSignature(const QString &signatureBase64);

class NativeUpdater
{
public:
    static constexpr qint64 kDefaultMaxDownloadBytes = qint64(512) * 1024 * 1024;
    static constexpr qint64 kDefaultMinimumBytesPerSecond = qint64{8} * 1024;
    // The most reply data Qt holds unread for the download before it stops
    // reading the connection; what arrives is written out as it comes.
    static constexpr qint64 kReadBufferBytes = qint64{256} * 1024;

    struct Options
    {
        QString publicKey;                           // base64 Ed25519 public key; "" verifies nothing
        QString temporaryDirectory;                  // where private directories are made; "" for the platform's
        UpdatePlatform platform = currentPlatform(); // which release is read and which name is signed
        FileOpener opener;                           // default: openWithDefaultHandler
        UrlOpener browser;                           // default: openInBrowser
        ProcessExit exitProcess;                     // default: QCoreApplication::exit
        std::chrono::milliseconds exitDelay{1000};
        // The download is measured in windows of this length: one that brings
        // no bytes, or fewer than minimumBytesPerSecond over the window, fails it.
        std::chrono::milliseconds stallTimeout{std::chrono::seconds(30)};
        qint64 minimumBytesPerSecond = kDefaultMinimumBytesPerSecond;
        // The most bytes accepted; a release's announced size lowers it, never raises it.
        qint64 maxDownloadBytes = kDefaultMaxDownloadBytes;
    };

    // One file to fetch: the release's address, build, signature and size.
    struct Request
    {
        QUrl url;
        QString fileName;  // the local file's name inside the private directory
        qint64 build = 0;  // the build the signature must name
        QString signature; // base64
        qint64 size = 0;   // announced bytes; 0 when not announced
    };

    explicit NativeUpdater(Options options);
    ~NativeUpdater();
    NativeUpdater(const NativeUpdater &) = delete;
    NativeUpdater &operator=(const NativeUpdater &) = delete;

    const Options &options() const { return m_options; }

    // Makes a new private directory (mode 0700) under the temporary directory,
    // creates the file in it exclusively (never through an existing name or
    // link), streams the download into it while hashing, within the size limit
    // (the smaller of the announced size and maxDownloadBytes), reading at
    // most kReadBufferBytes ahead of the file, and within the minimum rate,
    // checking every redirect by isAcceptableInstallerUrl; then reads the file
    // back through the same handle, checks that it hashes the same, and checks
    // the signature. Returns the verified file's path; the file is left
    // read-only. Throws UpdateFailure (InstallerNotVerified, UpdateCancelled)
    // and removes the directory on any failure.
    QCoro::Task<QString> downloadVerified(Request request, ProgressCallback onProgress);

    // downloadVerified, then hands the file to the opener. Throws UpdateError
    // when the opener reports failure. A file handed over is kept.
    QCoro::Task<> nativeDownloadAndOpen(Request request, ProgressCallback onProgress);

    // nativeDownloadAndOpen, then after the exit delay ends the process with
    // exit code 0.
    QCoro::Task<> nativeLaunchInstallerAndExit(Request request, ProgressCallback onProgress);

    // Aborts a running download; it fails with UpdateCancelled.
    void cancel();
    bool downloading() const { return m_reply != nullptr; }
    // Removes the private directory unless its file was handed over. Runs on
    // failure, before every new attempt, when the application quits and when
    // the updater is destroyed.
    void discardUnlaunched();
    // The path of the last file downloaded (verified or not); "" before any.
    QString lastPath() const { return m_lastPath; }

private:
    Options m_options;
    std::unique_ptr<QNetworkAccessManager> m_manager;
    std::unique_ptr<QTemporaryDir> m_directory;
    std::weak_ptr<QFile> m_file; // the download's file while it is open
    QNetworkReply *m_reply = nullptr;
    bool m_cancelled = false;
    QString m_lastPath;
    std::shared_ptr<int> m_life = std::make_shared<int>(0); // expires when the updater is destroyed
};

} // namespace corvane

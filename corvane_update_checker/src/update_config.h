#pragma once

#include <QByteArrayView>
#include <QString>
#include <QUrl>

#include <stdexcept>

namespace corvane {

// A plain failure of the update checker. Its text form is
// "Exception: {message}", the way a failure without a type of its own is
// reported to users ("Update failed: Exception: …").
class UpdateError : public std::runtime_error
{
public:
    explicit UpdateError(const QString &message);
    QString message() const { return m_message; }
    virtual QString toString() const { return QStringLiteral("Exception: ") + m_message; }

private:
    QString m_message;
};

// Where the release manifest lives. The application uses `builtIn()`.
struct UpdateConfig
{
    QString storageOrigin; // scheme and host of the storage REST endpoint, e.g. "https://storage.example"
    QString storageBucket; // the bucket holding the manifest
    QString releaseKey;    // the releases' folder, and the stem of the installer's file name

    // {storageOrigin}/v0/b/{bucket}/o/releases%2F{releaseKey}%2Fversion.json?alt=media:
    // the object name is encoded as one URI component, so its slashes are %2F.
    QString versionJsonUrl() const;

    // From <wattmere/settings.h>: kStorageOrigin (or the origin given to
    // setStorageOrigin), kUpdateBucket, kReleaseKey.
    static UpdateConfig builtIn();
    // Replaces the storage origin of builtIn() for the rest of the process (the
    // application's run-time setting); an empty text restores the built-in one.
    static void setStorageOrigin(const QString &origin);
};

// The parts of the published manifest "version.json" that this program reads.
struct RemoteVersionInfo
{
    qint64 windowsBuildNumber = 0;     // the newest published Windows build
    QString windowsInstallerUrl;       // that build's installer; "" when not set
    qint64 minWindowsBuild = 0;        // the oldest Windows build still supported
    QString windowsInstallerSignature; // base64 Ed25519 detached signature of the installer; "" when not set

    // From the manifest's JSON text, whose top level must be an object. Each
    // key may be missing or null (0 or ""); build numbers are JSON numbers,
    // truncated toward zero (42.9 -> 42); the addresses are strings. A key with
    // another JSON type, a number outside the 64-bit range, undecodable text or
    // a top level that is not an object throw UpdateError.
    static RemoteVersionInfo fromJson(QByteArrayView text);
};

} // namespace corvane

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

    // The application's own configuration, as handed in with setBuiltIn (all
    // empty before), its storage origin replaced by the one given to
    // setStorageOrigin, if any.
    static UpdateConfig builtIn();
    // The application's storage origin, bucket and release key, handed in at
    // start-up (see UpdateService::setApplication).
    static void setBuiltIn(const UpdateConfig &config);
    // Replaces the storage origin of builtIn() for the rest of the process (the
    // application's run-time setting); an empty text restores the built-in one.
    static void setStorageOrigin(const QString &origin);
};

// The platforms that read a release of their own from the manifest. The
// running one is chosen when building (currentPlatform()); tests pass another.
enum class UpdatePlatform { Windows, Linux, Other };

// Windows on Windows builds, Linux on Linux builds, Other elsewhere (offered nothing).
UpdatePlatform currentPlatform();
// "windows", "linux" or "other": the platform's name in a signed message.
QString platformName(UpdatePlatform platform);

// One platform's release in the manifest.
struct PlatformRelease
{
    qint64 buildNumber = 0; // the newest published build; 0 when not published
    QString url;            // its installer or package; "" when not set
    qint64 minBuild = 0;    // the oldest build still supported
    QString signature;      // base64 Ed25519 signature (see installer_signature.h); "" when not signed
    qint64 size = 0;        // the file's size in bytes; 0 when not announced
};

// The parts of the published manifest "version.json" that this program reads.
struct RemoteVersionInfo
{
    qint64 windowsBuildNumber = 0;     // the newest published Windows build
    QString windowsInstallerUrl;       // that build's installer; "" when not set
    qint64 minWindowsBuild = 0;        // the oldest Windows build still supported
    QString windowsInstallerSignature; // base64 Ed25519 signature of the installer; "" when not set
    qint64 windowsInstallerSize = 0;   // the installer's size in bytes; 0 when not announced

    qint64 linuxBuildNumber = 0;   // the newest published Linux build
    QString linuxPackageUrl;       // that build's Debian package; "" when not set
    qint64 minLinuxBuild = 0;      // the oldest Linux build still supported
    QString linuxPackageSignature; // base64 Ed25519 signature of the package; "" when not set
    qint64 linuxPackageSize = 0;   // the package's size in bytes; 0 when not announced

    // The release for a platform; nothing (all zero) for Other.
    PlatformRelease release(UpdatePlatform platform) const;

    // From the manifest's JSON text, whose top level must be an object. Each
    // key may be missing or null (0 or ""); build numbers are JSON numbers,
    // truncated toward zero (42.9 -> 42), as are the sizes (a negative size
    // counts as not announced); the addresses are strings. A key with
    // another JSON type, a number outside the 64-bit range, undecodable text or
    // a top level that is not an object throw UpdateError.
    static RemoteVersionInfo fromJson(QByteArrayView text);
};

} // namespace corvane

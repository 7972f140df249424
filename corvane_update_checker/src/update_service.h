#pragma once

#include "native_updater.h"
#include "update_config.h"
#include "update_status.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

class QJSEngine;
class QNetworkAccessManager;
class QQmlEngine;

namespace corvane {

// Tells the running application whether a newer build for its platform is
// published (and whether updating is mandatory), and carries out the update.
// Windows reads the manifest's windows* keys, Linux its linux* keys; a
// platform without keys is offered nothing and never forced.
//
// One instance serves the whole process (`instance()`, also the QML singleton
// `UpdateService`); it lives until the process ends. The application starts it
// with `UpdateService::init()` and does not wait for it: one check at once,
// then one every 4 hours. Everything runs on the UI thread.
//
// Observable values (Qt properties with change signals):
//   status    UpdateStatus, upToDate until a check reports a newer build
//   forced    a newer build exists and the running one is below the minimum
//   progress  fraction of the installer downloaded, absent (undefined in QML)
//             when no download runs
//   error     text of the last failed update attempt, absent when none
//   notice    what the last attempt did when it did not fail and the process
//             goes on (the download page was opened in the browser)
//   manualDownload  the offered release cannot be verified here (it carries
//             no signature, or this build has no key): the update action
//             opens its address in the browser instead of downloading it
class UpdateService : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(corvane::UpdateStatus status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool forced READ forced NOTIFY forcedChanged)
    Q_PROPERTY(QVariant progress READ progressValue NOTIFY progressChanged)
    Q_PROPERTY(QVariant error READ errorValue NOTIFY errorChanged)
    Q_PROPERTY(QVariant notice READ noticeValue NOTIFY noticeChanged)
    Q_PROPERTY(bool manualDownload READ manualDownload NOTIFY releaseChanged)

public:
    // What a service works with. The process-wide instance uses builtIn();
    // tests build their own.
    struct Environment
    {
        UpdateConfig config;  // used by init
        QString runningBuild; // the running build number, as text
        std::chrono::milliseconds checkPeriod{std::chrono::hours(4)};
        std::chrono::milliseconds fetchTimeout{std::chrono::seconds(10)};
        qint64 maxManifestBytes = qint64{1024} * 1024; // a longer manifest is refused unread
        NativeUpdater::Options updater;                // platform, signing key, openers, exit, limits

        // What the application handed in with setApplication (the storage
        // origin as UpdateConfig::builtIn() gives it); the running platform,
        // its opener, temporary directory and exit.
        static Environment builtIn();
    };

    // What the application tells the update checker about itself.
    struct Application
    {
        UpdateConfig config;      // where its release manifest lives
        QString runningBuild;     // its build number, as text
        QString signingPublicKey; // base64 Ed25519 key that signs its installers; "" verifies nothing
    };
    // Hands the application's values in; called once at start-up, before init().
    static void setApplication(const Application &application);

    explicit UpdateService(Environment environment, QObject *parent = nullptr);
    ~UpdateService() override;

    // The process-wide instance, created on first use from Environment::builtIn().
    static UpdateService *instance();
    // QML singleton factory: the process-wide instance (owned by C++).
    static UpdateService *create(QQmlEngine *, QJSEngine *);

    // Starts the process-wide instance with the values handed in by then
    // (Environment::builtIn()): see initialise().
    static QCoro::Task<> init();
    // The first call sets the configuration, runs one check and then starts the
    // periodic check (never stopped); later calls do nothing.
    QCoro::Task<> initialise();

    // Downloads the platform's published installer or package, checks it,
    // hands it to the operating system and, when that succeeded, ends the
    // process one second later. A release that cannot be verified here is not
    // downloaded: its address is opened in the browser (`notice`). Never
    // throws: failures set `error`. Does nothing while up to date or while an
    // attempt runs.
    QCoro::Task<> performUpdate();
    // performUpdate() without waiting, for the views.
    Q_INVOKABLE void startUpdate();
    // Stops a running download; the attempt ends without an error.
    Q_INVOKABLE void cancelUpdate();

    UpdateStatus status() const { return m_status; }
    bool forced() const { return m_forced; }
    std::optional<double> progress() const { return m_progress; }
    std::optional<QString> error() const { return m_error; }
    QVariant progressValue() const { return m_progress ? QVariant(*m_progress) : QVariant(); }
    QVariant errorValue() const { return m_error ? QVariant(*m_error) : QVariant(); }
    std::optional<QString> notice() const { return m_notice; }
    QVariant noticeValue() const { return m_notice ? QVariant(*m_notice) : QVariant(); }
    bool manualDownload() const;
    UpdatePlatform platform() const { return m_environment.updater.platform; }

    // The manifest of the last successful read, if any.
    const std::optional<RemoteVersionInfo> &remote() const { return m_remote; }
    bool isInitialised() const { return m_config.has_value(); }
    // The local path of the last installer or package downloaded; "" before any.
    QString installerPath() const;
    // The local file name for a build: "{releaseKey}-setup.exe" on Windows,
    // "{releaseKey}_{build}.deb" on Linux.
    QString installerFileName(qint64 build) const;

    // The observable values are written by the service's own steps; views'
    // tests set them directly.
    void setStatus(UpdateStatus status);
    void setForced(bool forced);
    void setProgress(std::optional<double> progress);
    void setError(std::optional<QString> error);
    void setNotice(std::optional<QString> notice);

    // "No release information is loaded yet — please try again in a moment."
    static QString noReleaseMessage();
    // "The download was cancelled.": the notice of an attempt the user stopped.
    static QString cancelledNotice();
    // "This release has no Windows installer URL set."
    static QString noInstallerUrlMessage();
    // The same for a platform ("This release has no Linux package URL set.").
    static QString noInstallerUrlMessage(UpdatePlatform platform);

    // The running build number: the text as a decimal integer, 0 when it does
    // not parse.
    static qint64 parseBuildNumber(const QString &text);
    // (status, forced) of a manifest for a running Windows build.
    static std::pair<UpdateStatus, bool> compareBuilds(qint64 runningBuild, const RemoteVersionInfo &info);
    // (status, forced) of a manifest for a running build of a platform: only
    // that platform's keys count; none published means up to date.
    static std::pair<UpdateStatus, bool> compareBuilds(qint64 runningBuild, const RemoteVersionInfo &info,
                                                       UpdatePlatform platform);

Q_SIGNALS:
    void statusChanged();
    void forcedChanged();
    void progressChanged();
    void errorChanged();
    void noticeChanged();
    // The manifest read (and so manualDownload) changed.
    void releaseChanged();
    // Emitted after every check, successful or not (for tests and tools).
    void checkFinished(bool succeeded);

private:
    // Before the first initialise(): replaces the environment and the updater made from it.
    void useEnvironment(Environment environment);
    QCoro::Task<> check();
    QCoro::Task<RemoteVersionInfo> fetchRemote(QString url);
    QCoro::Task<std::pair<UpdateStatus, bool>> compare(RemoteVersionInfo info);
    QCoro::Task<> download(NativeUpdater::Request request, bool launchAndExit);

    Environment m_environment;
    std::unique_ptr<QNetworkAccessManager> m_manager;
    std::unique_ptr<NativeUpdater> m_updater;
    QTimer m_timer;

    UpdateStatus m_status = UpdateStatus::upToDate;
    bool m_forced = false;
    std::optional<double> m_progress;
    std::optional<QString> m_error;
    std::optional<QString> m_notice;
    bool m_attemptRunning = false;
    std::optional<UpdateConfig> m_config;
    std::optional<RemoteVersionInfo> m_remote;
};

} // namespace corvane

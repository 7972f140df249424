/*
 * Polls a release manifest over HTTP, decides whether the running build is outdated or no longer
 * supported, and drives the download and hand-over of a newer one. A check flows from fetchRemote
 * through compare into the status and forced setters, while performUpdate acts on the manifest
 * that the last successful check stored. setApplication has to come before init, which fills in
 * the environment, runs the first check and then starts the timer. The work is written as
 * coroutines on one thread, so after a co_await the service may be gone, and guarded pointers are
 * tested before members are touched again.
 */
#include "update_service.h"

#include <QJSEngine>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <qcoro/qcoronetworkreply.h>

#include <exception>

namespace corvane {

namespace {

// The same scheme, host and port (the default port of the scheme when none is given).
bool isSameOrigin(const QUrl &a, const QUrl &b)
{
    const auto port = [](const QUrl &url) {
        const QString scheme = url.scheme().toLower();
        return url.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1);
    };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && port(a) == port(b) && !b.host().isEmpty();
}

UpdateService::Application &application()
{
    // Built on the first call, so the values can be set or read without depending on the
    // initialisation order of globals.
    static UpdateService::Application values;
    return values;
}
} // namespace

void UpdateService::setApplication(const Application &values)
{
    application() = values;
    // The configuration is also stored with UpdateConfig, because Environment::builtIn() reads it
    // back from there and not from application().
    UpdateConfig::setBuiltIn(values.config);
}

UpdateService::Environment UpdateService::Environment::builtIn()
{
    Environment environment;
    // Taken from UpdateConfig, not from application().config, so that an origin given to
    // setStorageOrigin takes effect.
    environment.config = UpdateConfig::builtIn();
    environment.runningBuild = application().runningBuild;
    environment.updater.publicKey = application().signingPublicKey;
    return environment;
}

// The updater is made from m_environment, not from the parameter, which has already been moved
// from. This relies on m_environment being declared before m_updater. The timer is only configured
// here; initialise() starts it.
UpdateService::UpdateService(Environment environment, QObject *parent)
    : QObject(parent)
    , m_environment(std::move(environment))
    , m_manager(std::make_unique<QNetworkAccessManager>())
    , m_updater(std::make_unique<NativeUpdater>(m_environment.updater))
{
    m_timer.setSingleShot(false);
    m_timer.setInterval(m_environment.checkPeriod);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        check(); // not awaited: a tick may overlap a slow earlier check
    });
}

UpdateService::~UpdateService()
{
    // Stopped first, so that no tick can begin another check while the pending ones are being
    // aborted.
    m_timer.stop();
    // Checks still waiting end now (as failed checks), while this is whole.
    for (QNetworkReply *reply : m_manager->findChildren<QNetworkReply *>())
        reply->abort();
    m_updater.reset(); // first, while everything it reports to still exists
}

UpdateService *UpdateService::instance()
{
    // Lives until the process ends; never deleted.
    static UpdateService *const service = new UpdateService(Environment::builtIn());
    return service;
}

UpdateService *UpdateService::create(QQmlEngine *, QJSEngine *)
{
    UpdateService *service = instance();
    // Without this the QML engine would take ownership of the object its factory returns and
    // delete the process-wide instance along with the engine.
    QJSEngine::setObjectOwnership(service, QJSEngine::CppOwnership);
    return service;
}

QCoro::Task<> UpdateService::init()
{
    UpdateService *service = instance();
    // The instance may have been made before the application handed its
    // values in; nothing has used them yet, so it starts with the current ones.
    if (!service->isInitialised())
        service->useEnvironment(Environment::builtIn());
    co_await service->initialise();
}

// The updater and the timer's interval were derived from the old environment, so both are renewed
// with it. Replacing the updater destroys the previous one, which is why this belongs before
// initialise(), when no download can have started.
void UpdateService::useEnvironment(Environment environment)
{
    m_environment = std::move(environment);
    m_updater = std::make_unique<NativeUpdater>(m_environment.updater);
    m_timer.setInterval(m_environment.checkPeriod);
}

QCoro::Task<> UpdateService::initialise()
{
    if (m_config)
        co_return;
    // Set before the first suspension, so a second call made while the first check is still
    // waiting returns at once and the timer is started by one caller only. It also opens the gate
    // in check(), which does nothing without a configuration.
    m_config = m_environment.config;
    QPointer<UpdateService> self(this);
    co_await check();
    if (self)
        self->m_timer.start(); // first tick one period after the first check finished
}

QString UpdateService::installerPath() const
{
    return m_updater->lastPath();
}

QString UpdateService::installerFileName(qint64 build) const
{
    // Before initialise() has run, the key comes from the environment that it would adopt. With
    // the key "app" and build 42 the result is "app_42.deb" on Linux and "app-setup.exe"
    // otherwise, where the build plays no part.
    const QString key = m_config ? m_config->releaseKey : m_environment.config.releaseKey;
    if (platform() == UpdatePlatform::Linux)
        return QStringLiteral("%1_%2.deb").arg(key).arg(build);
    return key + QStringLiteral("-setup.exe");
}

bool UpdateService::manualDownload() const
{
    // Without a manifest there is no release to judge, so the answer is false; performUpdate
    // reports that case itself. Once a manifest is loaded, a blank signature or an unusable key is
    // each enough to choose the browser.
    if (!m_remote)
        return false;
    const PlatformRelease release = m_remote->release(platform());
    return release.signature.trimmed().isEmpty() || !isUsablePublicKey(m_environment.updater.publicKey);
}

void UpdateService::setStatus(UpdateStatus status)
{
    // Like the other setters, this signals only a real change, so a periodic check with an
    // unchanged result does not make the views recompute.
    if (m_status == status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

void UpdateService::setForced(bool forced)
{
    if (m_forced == forced)
        return;
    m_forced = forced;
    Q_EMIT forcedChanged();
}

void UpdateService::setProgress(std::optional<double> progress)
{
    if (m_progress == progress)
        return;
    m_progress = progress;
    Q_EMIT progressChanged();
}

void UpdateService::setError(std::optional<QString> error)
{
    if (m_error == error)
        return;
    m_error = std::move(error);
    Q_EMIT errorChanged();
}

void UpdateService::setNotice(std::optional<QString> notice)
{
    if (m_notice == notice)
        return;
    m_notice = std::move(notice);
    Q_EMIT noticeChanged();
}

QString UpdateService::noReleaseMessage()
{
    return QStringLiteral("No release information is loaded yet \u2014 please try again in a moment.");
}

QString UpdateService::cancelledNotice()
{
    return QStringLiteral("The download was cancelled.");
}

QString UpdateService::noInstallerUrlMessage()
{
    return noInstallerUrlMessage(UpdatePlatform::Windows);
}

QString UpdateService::noInstallerUrlMessage(UpdatePlatform platform)
{
    if (platform == UpdatePlatform::Linux)
        return QStringLiteral("This release has no Linux package URL set.");
    return QStringLiteral("This release has no Windows installer URL set.");
}

qint64 UpdateService::parseBuildNumber(const QString &text)
{
    bool ok = false;
    // The whole text must be a number: "42" gives 42, while "42-beta" or an empty text gives 0. A
    // running build of 0 is older than any positive published build.
    const qint64 number = text.toLongLong(&ok, 10);
    return ok ? number : 0;
}

std::pair<UpdateStatus, bool> UpdateService::compareBuilds(qint64 runningBuild, const RemoteVersionInfo &info)
{
    return compareBuilds(runningBuild, info, UpdatePlatform::Windows);
}

std::pair<UpdateStatus, bool> UpdateService::compareBuilds(qint64 runningBuild, const RemoteVersionInfo &info,
                                                           UpdatePlatform platform)
{
    if (platform == UpdatePlatform::Other)
        return {UpdateStatus::upToDate, false};
    const PlatformRelease release = info.release(platform);
    // Running 40 with 42 published is newer, and a minimum of 41 makes it forced as well. Running
    // 42 with 42 published is not forced even if the minimum says 50, because there is nothing
    // newer to install. An unpublished release has build 0 and is never newer than a running build
    // of 0 or more.
    const bool newer = runningBuild < release.buildNumber;
    const bool forced = newer && runningBuild < release.minBuild;
    const UpdateStatus status = platform == UpdatePlatform::Linux ? UpdateStatus::linuxUpdate
                                                                  : UpdateStatus::windowsUpdate;
    return {newer ? status : UpdateStatus::upToDate, forced};
}

QCoro::Task<> UpdateService::check()
{
    if (!m_config)
        co_return;
    // Locals live in the coroutine's frame and outlast the service if it is destroyed during a
    // wait. Each resumption tests this pointer before using a member.
    QPointer<UpdateService> self(this);
    bool succeeded = false;
    try {
        RemoteVersionInfo info = co_await fetchRemote(m_config->versionJsonUrl());
        if (!self)
            co_return;
        // Copied, because info is moved into compare() below. The manifest is stored before the
        // status changes, so a slot reacting to statusChanged already sees the release it refers
        // to.
        m_remote = info;
        Q_EMIT releaseChanged();
        const auto [status, forced] = co_await compare(std::move(info));
        if (!self)
            co_return;
        setStatus(status);
        setForced(forced);
        succeeded = true;
    } catch (...) {
        // A failed check changes nothing; the next tick tries again.
    }
    if (self)
        Q_EMIT self->checkFinished(succeeded);
}

// The address is taken by value so that the coroutine's frame owns it across the wait.
QCoro::Task<RemoteVersionInfo> UpdateService::fetchRemote(QString url)
{
    const QUrl address = QUrl::fromEncoded(url.toUtf8(), QUrl::StrictMode);
    QNetworkRequest request(address);
    // A redirect is followed only within the storage origin: the manifest
    // decides what is offered and forced, so no other host may answer for it.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    QPointer<QNetworkReply> reply = m_manager->get(request);
    auto redirectRefused = std::make_shared<QString>();
    // Under this policy the reply holds at a redirect until redirectAllowed is emitted. A refusal
    // records the target before aborting, so the code after the wait can tell it from an ordinary
    // network failure.
    QObject::connect(reply.data(), &QNetworkReply::redirected, reply.data(),
                     [address, redirectRefused, r = reply.data()](const QUrl &target) {
                         if (isSameOrigin(address, target)) {
                             Q_EMIT r->redirectAllowed();
                             return;
                         }
                         *redirectRefused = target.toDisplayString();
                         r->abort();
                     });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, reply.data(), [r = reply.data()] { r->abort(); });
    // Limits the whole request, not the gap between packets: arriving data does not restart the
    // timer.
    limit.start(m_environment.fetchTimeout);
    // Read as it arrives, and never more than the cap.
    auto body = std::make_shared<QByteArray>();
    auto tooLong = std::make_shared<bool>(false);
    // Copied into a local because it is needed after the wait, when the service may no longer
    // exist.
    const qint64 cap = m_environment.maxManifestBytes;
    // The flag is set before abort(), so signals raised by the abort return at once. With a cap of
    // 1048576, 1000000 bytes held and 60000 waiting, the sum is 1060000 and the request stops
    // without reading the rest; exactly 1048576 bytes would pass. The shared pointers keep the
    // buffers alive for as long as the connections to the reply do.
    auto take = [body, tooLong, cap, r = reply.data()] {
        if (*tooLong)
            return;
        bool known = false;
        const qint64 announced = r->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if ((known && announced > cap) || body->size() + r->bytesAvailable() > cap) {
            *tooLong = true;
            r->abort();
            return;
        }
        body->append(r->readAll());
    };
    // Headers arrive before the body, so an announced length above the cap ends the request early.
    QObject::connect(reply.data(), &QNetworkReply::metaDataChanged, reply.data(), take);
    QObject::connect(reply.data(), &QNetworkReply::readyRead, reply.data(), take);
    if (!reply->isFinished())
        co_await qCoro(reply.data()).waitForFinished();
    limit.stop();
    // The reply is a child of the network manager and disappears with it, which leaves the guarded
    // pointer null.
    if (!reply)
        throw UpdateError(QStringLiteral("version.json request was cancelled"));
    reply->deleteLater();
    // The refusals made here come first; the abort behind them would otherwise be reported as a
    // generic failed request.
    if (!redirectRefused->isEmpty())
        throw UpdateError(
            QStringLiteral("version.json redirected to %1, outside the storage origin").arg(*redirectRefused));
    if (*tooLong)
        throw UpdateError(QStringLiteral("version.json is longer than %1 bytes").arg(cap));
    // Collects bytes still buffered when the reply finished. This call can also hit the cap, hence
    // the second test of the flag before parsing.
    take();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status means that no HTTP response arrived, for example when the connection failed. The
    // code is tested before error(), since Qt reports a 404 as an error too and the message should
    // name the code. The error() test after it catches a transfer that began with 200 and then
    // broke off.
    if (!status.isValid())
        throw UpdateError(QStringLiteral("version.json request failed: %1").arg(reply->errorString()));
    if (status.toInt() != 200)
        throw UpdateError(QStringLiteral("version.json returned %1").arg(status.toInt()));
    if (reply->error() != QNetworkReply::NoError)
        throw UpdateError(QStringLiteral("version.json request failed: %1").arg(reply->errorString()));
    if (*tooLong)
        throw UpdateError(QStringLiteral("version.json is longer than %1 bytes").arg(cap));
    co_return RemoteVersionInfo::fromJson(*body);
}

QCoro::Task<std::pair<UpdateStatus, bool>> UpdateService::compare(RemoteVersionInfo info)
{
    co_return compareBuilds(parseBuildNumber(m_environment.runningBuild), info, platform());
}

QCoro::Task<> UpdateService::performUpdate()
{
    if (m_attemptRunning)
        co_return; // one attempt at a time
    // Copied before the setters below emit signals, so a slot that changes the service does not
    // alter the values held for this attempt.
    const UpdateStatus status = m_status;
    const std::optional<UpdateConfig> config = m_config;
    const std::optional<RemoteVersionInfo> remote = m_remote;
    setError(std::nullopt);
    setNotice(std::nullopt);
    // Tested before the status, which is also upToDate until a check succeeds: the user gets a
    // message instead of silence.
    if (!config || !remote) {
        setError(noReleaseMessage());
        co_return;
    }
    if (status == UpdateStatus::upToDate)
        co_return;
    const PlatformRelease release = remote->release(platform());
    if (release.url.trimmed().isEmpty()) {
        setError(noInstallerUrlMessage(platform()));
        co_return;
    }
    const QUrl address(release.url.trimmed(), QUrl::StrictMode);
    const QString shown = address.toDisplayString();
    if (!isAcceptableInstallerUrl(address)) {
        setError(QStringLiteral("Update failed: The installer's address %1 is neither https nor on this computer, so "
                                "nothing was downloaded.")
                     .arg(shown));
        co_return;
    }
    if (manualDownload()) {
        // Nothing unverified is run: the user downloads it in the browser.
        if (m_environment.updater.browser ? m_environment.updater.browser(address) : openInBrowser(address))
            setNotice(QStringLiteral("The download was opened in your browser: %1. Install it, then start the "
                                     "application again.")
                          .arg(shown));
        else
            setError(QStringLiteral("Update failed: No browser could be opened. Download the new version by hand "
                                    "from %1.")
                         .arg(shown));
        co_return;
    }
    // A blank signature has already taken the browser path, so this concerns text that is present
    // but does not have the form of a signature.
    if (!isWellFormedSignature(release.signature)) {
        setError(QStringLiteral("Update failed: This release's signature is malformed, so nothing was downloaded. "
                                "Download the new version by hand from %1.")
                     .arg(shown));
        co_return;
    }

    QPointer<UpdateService> self(this);
    NativeUpdater::Request request;
    request.url = address;
    request.fileName = installerFileName(release.buildNumber);
    request.build = release.buildNumber;
    request.signature = release.signature;
    request.size = release.size;
    // Set just before the first suspension; the earlier exits run without a pause and need no
    // lock. It is cleared once, after every kind of failure has been caught, so a failed attempt
    // can be repeated.
    m_attemptRunning = true;
    QString failure;
    bool cancelled = false;
    try {
        co_await download(std::move(request), true);
    } catch (const UpdateCancelled &) {
        cancelled = true;
    } catch (const UpdateError &e) {
        // toString() already begins with "Exception: ", whereas the handlers below add that prefix
        // themselves. UpdateError derives from std::runtime_error and so has to be caught before
        // std::exception.
        failure = e.toString();
    } catch (const std::exception &e) {
        failure = QStringLiteral("Exception: ") + QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("Exception: unknown error");
    }
    if (!self)
        co_return;
    self->m_attemptRunning = false;
    if (cancelled) {
        self->setNotice(cancelledNotice());
    } else if (!failure.isEmpty()) {
        const QString byHand = self->platform() == UpdatePlatform::Linux
            ? QStringLiteral(" To update by hand, download %1 and open it with your package installer.")
            : QStringLiteral(" To update by hand, download and run %1.");
        // Only the closing hint passes through arg(), so a "%1" that happens to occur in the
        // failure text stays as it is.
        self->setError(QStringLiteral("Update failed: ") + failure + byHand.arg(shown));
    }
}

void UpdateService::startUpdate()
{
    // The task is dropped on purpose: a QCoro task starts at once and carries on without its
    // handle, and performUpdate reports its outcome through error and notice.
    performUpdate();
}

void UpdateService::cancelUpdate()
{
    // Ends the attempt from outside: an UpdateCancelled thrown out of the download reaches
    // performUpdate, which turns it into the notice.
    m_updater->cancel();
}

QCoro::Task<> UpdateService::download(NativeUpdater::Request request, bool launchAndExit)
{
    if (request.url.isEmpty())
        co_return;
    // Zero, not absent, marks a download as running before the first bytes are reported. Both ways
    // out below make it absent again.
    setProgress(0.0);
    QPointer<UpdateService> self(this);
    // The callback outlives nothing it points at: it holds a guarded pointer.
    ProgressCallback onProgress = [guard = QPointer<UpdateService>(this)](double fraction) {
        if (guard)
            guard->setProgress(fraction);
    };
    try {
        if (launchAndExit)
            co_await m_updater->nativeLaunchInstallerAndExit(std::move(request), std::move(onProgress));
        else
            co_await m_updater->nativeDownloadAndOpen(std::move(request), std::move(onProgress));
    } catch (...) {
        if (self)
            self->setProgress(std::nullopt);
        // Passed on so that performUpdate can tell a cancellation from a failure; only the
        // progress is tidied up here.
        throw;
    }
    if (self)
        self->setProgress(std::nullopt);
}

} // namespace corvane

#include "update_service.h"

#include <wattmere/settings.h>

#include <QJSEngine>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <qcoro/qcoronetworkreply.h>

#include <exception>

namespace corvane {

UpdateService::Environment UpdateService::Environment::builtIn()
{
    Environment environment;
    environment.config = UpdateConfig::builtIn();
    environment.runningBuild = QString::fromUtf8(wattmere::settings::kBuildNumber);
    environment.updater.publicKey = QString::fromUtf8(wattmere::settings::kSigningPublicKey);
    return environment;
}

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

UpdateService::~UpdateService() = default;

UpdateService *UpdateService::instance()
{
    // Lives until the process ends; never deleted.
    static UpdateService *const service = new UpdateService(Environment::builtIn());
    return service;
}

UpdateService *UpdateService::create(QQmlEngine *, QJSEngine *)
{
    UpdateService *service = instance();
    QJSEngine::setObjectOwnership(service, QJSEngine::CppOwnership);
    return service;
}

QCoro::Task<> UpdateService::init()
{
    co_await instance()->initialise();
}

QCoro::Task<> UpdateService::initialise()
{
    if (m_config)
        co_return;
    m_config = m_environment.config;
    QPointer<UpdateService> self(this);
    co_await check();
    if (self)
        self->m_timer.start(); // first tick one period after the first check finished
}

QString UpdateService::installerPath() const
{
    return m_updater->targetPath(m_environment.config.releaseKey + QStringLiteral("-setup.exe"));
}

void UpdateService::setStatus(UpdateStatus status)
{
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

QString UpdateService::noReleaseMessage()
{
    return QStringLiteral("No release information is loaded yet \u2014 please try again in a moment.");
}

QString UpdateService::noInstallerUrlMessage()
{
    return QStringLiteral("This release has no Windows installer URL set.");
}

qint64 UpdateService::parseBuildNumber(const QString &text)
{
    bool ok = false;
    const qint64 number = text.toLongLong(&ok, 10);
    return ok ? number : 0;
}

std::pair<UpdateStatus, bool> UpdateService::compareBuilds(qint64 runningBuild, const RemoteVersionInfo &info)
{
    const bool newer = runningBuild < info.windowsBuildNumber;
    const bool forced = newer && runningBuild < info.minWindowsBuild;
    return {newer ? UpdateStatus::windowsUpdate : UpdateStatus::upToDate, forced};
}

QCoro::Task<> UpdateService::check()
{
    if (!m_config)
        co_return;
    QPointer<UpdateService> self(this);
    bool succeeded = false;
    try {
        RemoteVersionInfo info = co_await fetchRemote(m_config->versionJsonUrl());
        if (!self)
            co_return;
        m_remote = info;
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

QCoro::Task<RemoteVersionInfo> UpdateService::fetchRemote(QString url)
{
    QNetworkRequest request(QUrl::fromEncoded(url.toUtf8(), QUrl::StrictMode));
    QPointer<QNetworkReply> reply = m_manager->get(request);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, reply.data(), [r = reply.data()] { r->abort(); });
    limit.start(m_environment.fetchTimeout);
    if (!reply->isFinished())
        co_await qCoro(reply.data()).waitForFinished();
    limit.stop();
    if (!reply)
        throw UpdateError(QStringLiteral("version.json request was cancelled"));
    reply->deleteLater();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw UpdateError(QStringLiteral("version.json request failed: %1").arg(reply->errorString()));
    if (status.toInt() != 200)
        throw UpdateError(QStringLiteral("version.json returned %1").arg(status.toInt()));
    if (reply->error() != QNetworkReply::NoError)
        throw UpdateError(QStringLiteral("version.json request failed: %1").arg(reply->errorString()));
    co_return RemoteVersionInfo::fromJson(reply->readAll());
}

QCoro::Task<std::pair<UpdateStatus, bool>> UpdateService::compare(RemoteVersionInfo info)
{
    co_return compareBuilds(parseBuildNumber(m_environment.runningBuild), info);
}

QCoro::Task<> UpdateService::performUpdate()
{
    const UpdateStatus status = m_status;
    const std::optional<UpdateConfig> config = m_config;
    const std::optional<RemoteVersionInfo> remote = m_remote;
    setError(std::nullopt);
    if (!config || !remote) {
        setError(noReleaseMessage());
        co_return;
    }
    if (status == UpdateStatus::upToDate)
        co_return;
    if (remote->windowsInstallerUrl.isEmpty()) {
        setError(noInstallerUrlMessage());
        co_return;
    }

    QPointer<UpdateService> self(this);
    QString failure;
    try {
        co_await download(remote->windowsInstallerUrl, config->releaseKey + QStringLiteral("-setup.exe"),
                          remote->windowsInstallerSignature, true);
    } catch (const UpdateError &e) {
        failure = e.toString();
    } catch (const std::exception &e) {
        failure = QStringLiteral("Exception: ") + QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("Exception: unknown error");
    }
    if (!failure.isEmpty() && self)
        self->setError(QStringLiteral("Update failed: ") + failure);
}

void UpdateService::startUpdate()
{
    performUpdate();
}

QCoro::Task<> UpdateService::download(QString url, QString fileName, QString signature, bool launchAndExit)
{
    if (url.isEmpty())
        co_return;
    setProgress(0.0);
    QPointer<UpdateService> self(this);
    // The callback outlives nothing it points at: it holds a guarded pointer.
    ProgressCallback onProgress = [guard = QPointer<UpdateService>(this)](double fraction) {
        if (guard)
            guard->setProgress(fraction);
    };
    const QUrl address(url, QUrl::StrictMode);
    try {
        if (launchAndExit)
            co_await m_updater->nativeLaunchInstallerAndExit(address, fileName, signature, std::move(onProgress));
        else
            co_await m_updater->nativeDownloadAndOpen(address, fileName, signature, std::move(onProgress));
    } catch (...) {
        if (self)
            self->setProgress(std::nullopt);
        throw;
    }
    if (self)
        self->setProgress(std::nullopt);
}

} // namespace corvane

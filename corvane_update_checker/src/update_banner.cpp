#include "update_banner.h"

#include <cmath>

namespace corvane {

QString percentText(double fraction)
{
    // Rounds to the nearest whole number, so 0.426 gives "43%" and 0.996 already reads "100%".
    return QStringLiteral("%1%").arg(std::lround(fraction * 100.0));
}

QString downloadingText(double fraction)
{
    return QStringLiteral("Downloading\u2026 ") + percentText(fraction);
}

UpdateBannerState::UpdateBannerState(QObject *parent)
    : QObject(parent)
{
    setService(UpdateService::instance());
}

void UpdateBannerState::setService(UpdateService *service)
{
    if (m_service == service)
        return;
    // Without this the previous service would go on triggering changed here.
    if (m_service)
        disconnect(m_service, nullptr, this, nullptr);
    m_service = service;
    if (m_service) {
        // The list deduces one pointer type, so a signal with a different signature cannot join
        // it.
        for (auto signal :
             {&UpdateService::statusChanged, &UpdateService::forcedChanged, &UpdateService::progressChanged,
              &UpdateService::errorChanged, &UpdateService::noticeChanged, &UpdateService::releaseChanged})
            connect(m_service, signal, this, &UpdateBannerState::changed);
    }
    Q_EMIT serviceChanged();
    Q_EMIT changed();
}

bool UpdateBannerState::errorMode() const
{
    return m_service && m_service->error().has_value();
}

QString UpdateBannerState::message() const
{
    if (!m_service)
        return {};
    // An error outranks a notice, and both outrank the texts derived from the status.
    if (const auto error = m_service->error())
        return *error;
    if (const auto notice = m_service->notice())
        return *notice;
    if (m_service->status() != UpdateStatus::upToDate && m_service->manualDownload())
        return manualMessage();
    return stripMessage(m_service->status());
}

bool UpdateBannerState::stripVisible() const
{
    return m_service && m_service->status() != UpdateStatus::upToDate && !m_service->forced() && !message().isEmpty();
}

QString UpdateBannerState::actionLabel() const
{
    if (!m_service)
        return {};
    if (errorMode())
        return QStringLiteral("Retry");
    if (m_service->status() != UpdateStatus::upToDate && m_service->manualDownload())
        return manualActionLabel();
    // Qualified because the member function of the same name hides the free one.
    return corvane::actionLabel(m_service->status());
}

QString UpdateBannerState::dialogText() const
{
    if (m_service && m_service->manualDownload())
        return forcedText()
            + QStringLiteral(" This build cannot verify the new version, so Download opens it in your browser.");
    return forcedText();
}

QString UpdateBannerState::dialogOutcome() const
{
    if (!m_service)
        return {};
    if (const auto error = m_service->error())
        return *error;
    return m_service->notice().value_or(QString());
}

QString UpdateBannerState::dialogActionLabel() const
{
    if (errorMode() || (m_service && m_service->notice() == UpdateService::cancelledNotice()))
        return QStringLiteral("Retry");
    if (m_service && m_service->manualDownload())
        return manualActionLabel();
    return corvane::actionLabel(m_dialogStatus);
}

bool UpdateBannerState::downloading() const
{
    return m_service && m_service->progress().has_value();
}

QString UpdateBannerState::percent() const
{
    return downloading() ? percentText(*m_service->progress()) : QString();
}

QString UpdateBannerState::dialogProgressText() const
{
    return downloading() ? downloadingText(*m_service->progress()) : QString();
}

bool UpdateBannerState::dialogWanted() const
{
    return m_service && m_service->status() != UpdateStatus::upToDate && m_service->forced();
}

bool UpdateBannerState::beginForcedDialog()
{
    // dialogWanted also proves m_service non-null for the status read below.
    if (m_dialogShowing || !dialogWanted())
        return false;
    // Set before the signals, so a handler that calls back in gets false.
    m_dialogShowing = true;
    m_dialogStatus = m_service->status();
    Q_EMIT dialogShowingChanged();
    Q_EMIT changed();
    return true;
}

void UpdateBannerState::forcedDialogClosed()
{
    if (!m_dialogShowing)
        return;
    m_dialogShowing = false;
    Q_EMIT dialogShowingChanged();
}

void UpdateBannerState::update()
{
    if (m_service)
        m_service->startUpdate();
}

void UpdateBannerState::cancel()
{
    if (m_service)
        m_service->cancelUpdate();
}

} // namespace corvane

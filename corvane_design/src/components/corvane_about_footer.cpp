#include "corvane_about_footer.h"

#include <QCoreApplication>
#include <QDate>
#include <QDesktopServices>

namespace corvane {

namespace {

std::function<VersionInfo()> &versionSource()
{
    static std::function<VersionInfo()> source;
    return source;
}

QString &startupNotice()
{
    static QString notice;
    return notice;
}

std::function<bool(const QUrl &)> &urlOpener()
{
    static std::function<bool(const QUrl &)> opener = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return opener;
}

// application/x-www-form-urlencoded: unreserved characters stay, spaces
// become "+", everything else is percent-encoded from UTF-8.
QByteArray formEncode(const QString &text)
{
    QByteArray encoded = text.toUtf8().toPercentEncoding(QByteArrayLiteral(" "));
    encoded.replace(' ', '+');
    return encoded;
}

} // namespace

AboutFooterState::AboutFooterState(QObject *parent)
    : QObject(parent)
    , m_rightsLine()
{
    loadVersion();
}

void AboutFooterState::setAppName(const QString &name)
{
    if (name == m_appName)
        return;
    m_appName = name;
    Q_EMIT textsChanged();
}

void AboutFooterState::setSupportEmail(const QString &email)
{
    if (email == m_supportEmail)
        return;
    m_supportEmail = email;
    Q_EMIT textsChanged();
}

void AboutFooterState::setCompanyName(const QString &name)
{
    if (name == m_companyName)
        return;
    m_companyName = name;
    // The year is read when the footer is built, so a new year shows without a rebuild.
    m_rightsLine = rightsLine(QDate::currentDate().year(), m_companyName);
    Q_EMIT textsChanged();
}

QString AboutFooterState::versionLine() const
{
    return versionLine(m_version, m_build);
}

bool AboutFooterState::emailSupport() const
{
    return urlOpener()(supportMailto(m_supportEmail, m_appName));
}

QString AboutFooterState::versionLine(const QString &version, const QString &build)
{
    if (version.isEmpty())
        return {};
    if (build.isEmpty())
        return QStringLiteral("Version %1").arg(version);
    return QStringLiteral("Version %1  \u2022  Build %2").arg(version, build);
}

QString AboutFooterState::rightsLine(int year, const QString &companyName)
{
    return QStringLiteral("\u00A9 %1 %2. All rights reserved.").arg(year).arg(companyName);
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the address then the subject's application name, in the order of a mail's To and Subject
QUrl AboutFooterState::supportMailto(const QString &email, const QString &appName)
{
    const QString subject = appName + QStringLiteral(" \u2014 Support");
    const QByteArray uri = QByteArrayLiteral("mailto:") + email.toUtf8().toPercentEncoding(QByteArrayLiteral("@+"))
        + QByteArrayLiteral("?subject=") + formEncode(subject);
    return QUrl::fromEncoded(uri, QUrl::StrictMode);
}

void AboutFooterState::setVersionSource(std::function<VersionInfo()> source)
{
    versionSource() = std::move(source);
}

QString AboutFooterState::notice() const
{
    return startupNotice();
}

void AboutFooterState::setNotice(const QString &notice)
{
    startupNotice() = notice;
}

void AboutFooterState::setUrlOpener(std::function<bool(const QUrl &)> opener)
{
    urlOpener() = std::move(opener);
}

void AboutFooterState::loadVersion()
{
    const VersionInfo info = versionSource() ? versionSource()()
                                             : VersionInfo{QCoreApplication::applicationVersion(), QString()};
    m_version = info.version;
    m_build = info.buildNumber;
}

} // namespace corvane

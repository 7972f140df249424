#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace corvane {

struct VersionInfo
{
    QString version;     // e.g. "1.4.2"; empty when unknown
    QString buildNumber; // e.g. "17"; empty when unknown
};

// State of one about footer: the texts it shows and the e-mail action.
class AboutFooterState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString appName READ appName WRITE setAppName NOTIFY textsChanged)
    Q_PROPERTY(QString supportEmail READ supportEmail WRITE setSupportEmail NOTIFY textsChanged)
    Q_PROPERTY(QString companyName READ companyName WRITE setCompanyName NOTIFY textsChanged)
    Q_PROPERTY(QString versionLine READ versionLine NOTIFY textsChanged)
    Q_PROPERTY(QString rightsLine READ rightsLine CONSTANT)
    // A warning the application set at start-up (see setNotice); "" for none.
    Q_PROPERTY(QString notice READ notice CONSTANT)

public:
    explicit AboutFooterState(QObject *parent = nullptr);

    QString appName() const { return m_appName; }
    void setAppName(const QString &name);
    QString supportEmail() const { return m_supportEmail; }
    void setSupportEmail(const QString &email);
    QString companyName() const { return m_companyName; }
    void setCompanyName(const QString &name);

    // "Version {version}  •  Build {build}", "Version {version}", or empty
    // when the version is unknown.
    QString versionLine() const;
    QString rightsLine() const { return m_rightsLine; }
    QString notice() const;

    // Opens the support e-mail in the system's mail program. Returns false
    // when no handler accepted it (the view then shows a transient message).
    Q_INVOKABLE bool emailSupport() const;

    static QString versionLine(const QString &version, const QString &build);
    static QString rightsLine(int year, const QString &companyName);
    // mailto:{email}?subject={appName} — Support, the subject form-encoded.
    static QUrl supportMailto(const QString &email, const QString &appName);

    // Where the footer reads the application's version information; set once
    // at start-up. Without one, the application's version text is used.
    static void setVersionSource(std::function<VersionInfo()> source);
    // A warning every footer shows under the version line (for example that a
    // service is reached insecurely); set once at start-up, "" for none.
    static void setNotice(const QString &notice);
    // How a URI is opened; replaced in tests.
    static void setUrlOpener(std::function<bool(const QUrl &)> opener);

Q_SIGNALS:
    void textsChanged();

private:
    void loadVersion();

    QString m_appName;
    QString m_supportEmail;
    QString m_companyName;
    QString m_version;
    QString m_build;
    QString m_rightsLine;
};

} // namespace corvane

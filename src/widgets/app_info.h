#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace wattmere {

// The application's fixed texts and assets, for the views.
class AppInfo : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString appName READ appName CONSTANT)
    Q_PROPERTY(QString companyName READ companyName CONSTANT)
    Q_PROPERTY(QString supportEmail READ supportEmail CONSTANT)
    Q_PROPERTY(QUrl logo READ logo CONSTANT)

public:
    explicit AppInfo(QObject *parent = nullptr);

    static QString appName();
    static QString companyName();
    static QString supportEmail();
    static QUrl logo();
};

} // namespace wattmere

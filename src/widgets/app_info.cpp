/*
 * Exposes the application's fixed identity to Qt code, converting the UTF-8 constants from the
 * settings header on each call.
 */
#include "app_info.h"

#include <wattmere/settings.h>

namespace wattmere {

AppInfo::AppInfo(QObject *parent)
    : QObject(parent)
{
}

QString AppInfo::appName()
{
    return QString::fromUtf8(settings::kAppName);
}

QString AppInfo::companyName()
{
    return QString::fromUtf8(settings::kCompanyName);
}

QString AppInfo::supportEmail()
{
    return QString::fromUtf8(settings::kSupportEmail);
}

QUrl AppInfo::logo()
{
    // A "qrc:" address reads from resources built into the program.
    return QUrl(QStringLiteral("qrc:/wattmere/assets/images/hald_Logo.png"));
}

} // namespace wattmere

#include "update_status.h"

namespace corvane {

QString stripMessage(UpdateStatus status)
{
    switch (status) {
    case UpdateStatus::windowsUpdate:
    case UpdateStatus::linuxUpdate:
        return QStringLiteral("A new version is available to install.");
    case UpdateStatus::upToDate:
        break;
    }
    return {};
}

QString actionLabel(UpdateStatus status)
{
    switch (status) {
    case UpdateStatus::windowsUpdate:
    case UpdateStatus::linuxUpdate:
        return QStringLiteral("Update");
    case UpdateStatus::upToDate:
        break;
    }
    return {};
}

} // namespace corvane

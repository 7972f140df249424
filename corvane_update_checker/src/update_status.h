#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace corvane {

Q_NAMESPACE

// Outcome of an update check.
enum class UpdateStatus {
    upToDate,      // no newer build for this platform is published (also before any check)
    windowsUpdate, // a newer Windows build is published
    linuxUpdate,   // a newer Linux build is published
};
Q_ENUM_NS(UpdateStatus)

// The banner's one-line message for a status; empty for upToDate.
QString stripMessage(UpdateStatus status);
// The label of the action that starts the update; empty for upToDate.
QString actionLabel(UpdateStatus status);

} // namespace corvane

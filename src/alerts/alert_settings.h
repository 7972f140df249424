#pragma once

// The alert choices are the one thing Wattmere keeps between runs. They live
// in the platform's own store for the application (QSettings: the registry on
// Windows, ~/.config/<organisation>/<application>.conf on Linux), under the
// organisation and application names that initialiseApplication() sets:
//
//   alerts/<kind id>/enabled     true or false
//   alerts/<kind id>/<key>       a threshold ("threshold", or "low" / "high")
//
// They are read once at start and written only when the user changes one,
// one value at a time, never at start or at quit. A value that is missing,
// of the wrong kind or out of its editor's range reads as the default (off,
// or the kind's default threshold).

#include "alerts/alert_kinds.h"

#include <QString>

#include <memory>

class QSettings;

namespace wattmere::alerts {

class AlertSettings
{
public:
    // The platform's store; made after the application's names are set.
    AlertSettings();
    // An INI file of its own (tests, which must never touch the user's store).
    explicit AlertSettings(const QString &iniFile);
    ~AlertSettings();
    AlertSettings(const AlertSettings &) = delete;
    AlertSettings &operator=(const AlertSettings &) = delete;

    AlertChoices read() const;
    // Writes one alert's on/off choice, or one of its thresholds (at once).
    void writeEnabled(AlertKind kind, bool enabled);
    void writeThreshold(AlertKind kind, int index, double value);

private:
    std::unique_ptr<QSettings> m_settings;
};

} // namespace wattmere::alerts

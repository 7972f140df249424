#pragma once

#include "alerts/alert_kinds.h"
#include "alerts/alert_rules.h"
#include "alerts/alert_settings.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <memory>
#include <optional>

namespace wattmere::alerts {

class AlertWatcher;

// The alerts panel's state: every alert, its choice and when it last fired.
// The choices are read from `settings` at start and written to it only when
// the user changes one (a setter given the value already set writes
// nothing).
class AlertsState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The alerts are made by the application")
    // One map per alert, in the panel's order:
    //   id, title, enabled, summary ("Market index price below £0.00/MWh"),
    //   unit ("£/MWh"; "" for the warning), lastRaised ("" before it fires),
    //   thresholds: list of {label, value, text, minimum, maximum, step,
    //   decimals} (none for the warning, low and high for the band).
    Q_PROPERTY(QVariantList alerts READ alerts NOTIFY alertsChanged)
    Q_PROPERTY(bool anyEnabled READ anyEnabled NOTIFY alertsChanged)

public:
    // `settings` keeps the choices (none: nothing kept). With `startAllOff`
    // (--no-alerts) every alert starts off whatever was kept, and nothing is
    // written for it.
    explicit AlertsState(std::unique_ptr<AlertSettings> settings, bool startAllOff = false, QObject *parent = nullptr);
    ~AlertsState() override;

    const AlertChoices &choices() const { return m_choices; }
    bool anyEnabled() const;
    QVariantList alerts() const;

    // Each returns false, changing nothing, for an unknown id, a threshold
    // the kind does not have, or a value that is not a number or lies outside
    // the editor's range.
    Q_INVOKABLE bool setEnabled(const QString &id, bool enabled);
    Q_INVOKABLE bool setThreshold(const QString &id, int index, double value);

    // Notes that an alert fired (the watcher's alertRaised), at the clock's now.
    void noteRaised(const AlertEvent &event);
    // "Last raised 13:35: £-12.40/MWh" (local time; "14 Dec 2026 13:35" on
    // another day than `now`'s); "" when it has not fired.
    QString lastRaisedText(AlertKind kind, const QDateTime &now) const;

Q_SIGNALS:
    void alertsChanged();
    // The choices changed (AlertWatcher::setChoices takes them).
    void choicesChanged();

private:
    struct Raised
    {
        QDateTime at;
        QString valueText;
    };

    std::unique_ptr<AlertSettings> m_settings;
    AlertChoices m_choices;
    std::array<std::optional<Raised>, kKindCount> m_raised;
};

// Feeds `state`'s choices to `watcher` (now and at each change) and notes in
// `state` each alert the watcher raises.
void connectAlerts(AlertsState &state, AlertWatcher &watcher);

} // namespace wattmere::alerts

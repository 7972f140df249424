#pragma once

#include "alerts/alert_kinds.h"
#include "alerts/alert_rules.h"
#include "alerts/alert_settings.h"
#include "widgets/row_list.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <memory>
#include <optional>

namespace wattmere::alerts {

class AlertWatcher;

// One threshold editor of an alert; its properties are the roles of an
// AlertRow's `thresholds`. The editor (a spin box) counts in steps of the
// value's last shown decimal: `scale` of them make one unit, so that
// value = scaledValue / scale.
struct ThresholdRow
{
    Q_GADGET
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QString accessibleName MEMBER accessibleName)
    Q_PROPERTY(double value MEMBER value)
    Q_PROPERTY(int scale MEMBER scale)
    Q_PROPERTY(int scaledValue MEMBER scaledValue)
    Q_PROPERTY(int scaledMinimum MEMBER scaledMinimum)
    Q_PROPERTY(int scaledMaximum MEMBER scaledMaximum)
    Q_PROPERTY(int scaledStep MEMBER scaledStep)

public:
    QString label;          // "Below", "Low", "High"
    QString text;           // "£0.00/MWh"
    QString accessibleName; // "Market index price below: Below, £/MWh"
    double value = 0.0;
    int scale = 1; // 10 to the decimals shown
    int scaledValue = 0;
    int scaledMinimum = 0;
    int scaledMaximum = 0;
    int scaledStep = 1;

    friend bool operator==(const ThresholdRow &, const ThresholdRow &) = default;
};

// One alert of the panel; its properties are the roles of AlertsState::alerts.
struct AlertRow
{
    Q_GADGET
    Q_PROPERTY(QString alertId MEMBER alertId)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(bool enabled MEMBER enabled)
    Q_PROPERTY(QString summary MEMBER summary)
    Q_PROPERTY(QString unit MEMBER unit)
    Q_PROPERTY(QString lastRaised MEMBER lastRaised)
    Q_PROPERTY(wattmere::RowModel *thresholds MEMBER thresholds)

public:
    QString alertId; // "market-index-below"
    QString title;   // "Market index price below"
    bool enabled = false;
    QString summary;    // "Market index price below £0.00/MWh"
    QString unit;       // "£/MWh"; "" for the warning
    QString lastRaised; // "" before it fires
    // Its ThresholdRow editors: none (the warning), one, or low and high.
    RowModel *thresholds = nullptr;

    friend bool operator==(const AlertRow &, const AlertRow &) = default;
};

// The alerts panel's state: every alert, its choice and when it last fired.
// The choices are read from `settings` at start and written to it only when
// the user changes one (a setter given the value already set writes
// nothing).
class AlertsState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The alerts are made by the application")
    // One AlertRow per alert, in the panel's order; its rows change in
    // place (the panel's controls keep their focus).
    Q_PROPERTY(wattmere::RowModel *alerts READ alerts CONSTANT)
    Q_PROPERTY(bool anyEnabled READ anyEnabled NOTIFY anyEnabledChanged)
    // The panel's texts.
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString intro READ intro CONSTANT)

public:
    // `settings` keeps the choices (none: nothing kept). With `startAllOff`
    // (--no-alerts) every alert starts off whatever was kept, and nothing is
    // written for it.
    explicit AlertsState(std::unique_ptr<AlertSettings> settings, bool startAllOff = false, QObject *parent = nullptr);
    ~AlertsState() override;

    const AlertChoices &choices() const { return m_choices; }
    bool anyEnabled() const;
    RowList<AlertRow> *alerts() const { return m_rows; }
    static QString title();
    static QString intro();

    // Each returns false, changing nothing, for an unknown id, a threshold
    // the kind does not have, or a value that is not a number or lies outside
    // the editor's range.
    Q_INVOKABLE bool setEnabled(const QString &id, bool enabled);
    Q_INVOKABLE bool setThreshold(const QString &id, int index, double value);
    // The same with the editor's count: scaled / the row's scale.
    Q_INVOKABLE bool setScaledThreshold(const QString &id, int index, int scaled);
    // The editor's text of a count ("49.80", "-12.40", "500"), and the count
    // a text typed into it stands for (the nearest step; "£", the unit and
    // spaces are allowed; `fallback` for a text that is no number).
    Q_INVOKABLE QString editText(const QString &id, int index, int scaled) const;
    Q_INVOKABLE int scaledFromText(const QString &id, int index, const QString &text, int fallback) const;

    // Notes that an alert fired (the watcher's alertRaised), at the clock's now.
    void noteRaised(const AlertEvent &event);
    // "Last raised 13:35: £-12.40/MWh" (local time; "14 Dec 2026 13:35" on
    // another day than `now`'s); "" when it has not fired.
    QString lastRaisedText(AlertKind kind, const QDateTime &now) const;
    // Reads the clock again for the "Last raised" texts (the panel opens:
    // a time of yesterday now names its day).
    Q_INVOKABLE void refreshTimes();

Q_SIGNALS:
    void anyEnabledChanged();
    // The choices changed (AlertWatcher::setChoices takes them).
    void choicesChanged();

private:
    struct Raised
    {
        QDateTime at;
        QString valueText;
    };

    // Puts the rows (and the threshold editors' rows) in step with the
    // choices and the times raised.
    void updateRows();

    std::unique_ptr<AlertSettings> m_settings;
    AlertChoices m_choices;
    std::array<std::optional<Raised>, kKindCount> m_raised;
    std::array<RowList<ThresholdRow> *, kKindCount> m_thresholdRows{};
    RowList<AlertRow> *m_rows = nullptr;
};

// Feeds `state`'s choices to `watcher` (now and at each change) and notes in
// `state` each alert the watcher raises.
void connectAlerts(AlertsState &state, AlertWatcher &watcher);

} // namespace wattmere::alerts

#pragma once

// When an alert fires. Each alert fires once per crossing of its threshold
// and not again until the value has come back across by its kind's margin
// (alert_kinds.cpp); the system warning alert fires once per new warning.
//
// The first reading after an alert is switched on (or its thresholds are
// changed, or the application starts with it on) that is already beyond the
// threshold counts as a crossing: the user asked to know when the condition
// holds, and staying silent because it held before would hide exactly that
// until it had cleared and come back, which may take hours. Nothing of past
// crossings is kept between runs.

#include "alerts/alert_kinds.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QSet>
#include <QString>

#include <array>
#include <limits>
#include <optional>

namespace wattmere::alerts {

// One value of a figure and the time it stands for (UTC): a settlement
// period's start, a FUELINST reading's publish time, a frequency's check.
struct Reading
{
    double value = std::numeric_limits<double>::quiet_NaN(); // NaN: no value
    QDateTime at;

    bool hasValue() const;
};

// One warning of the system operator (the BMRS SYSWARN dataset).
struct SystemWarning
{
    QDateTime publishTime;
    QString warningType;
    QString warningText;

    friend bool operator==(const SystemWarning &, const SystemWarning &) = default;
};

// What one firing tells: the texts of a notification and where to show more.
struct AlertEvent
{
    AlertKind kind = AlertKind::MarketIndexBelow;
    QString title;       // the alert: "Market index price below £0.00/MWh"
    QString text;        // what happened: "Market index price £-12.40/MWh at 13:30"
    QString valueText;   // "£-12.40/MWh"; a warning's type
    QDateTime at;        // the reading's time, or the warning's publish time (UTC)
    QString destination; // the screen concerned (a destination's name)
};

// The crossing state of one threshold rule. A value lies low (below the
// lower threshold), high (above the upper one) or within; the alert fires
// when the value lies on a side other than that of its last firing, and is
// armed again once the value lies within by at least the margin:
//
//   below t:    fires at v < t,               armed again at v >= t + margin
//   above t:    fires at v > t,               armed again at v <= t - margin
//   outside a band [low, high]: fires at v < low or v > high, armed again at
//               low + margin <= v <= high - margin; a jump from one side to
//               the other fires again.
//
// A value equal to a threshold is within; a missing value changes nothing.
class Crossing
{
public:
    struct Limits
    {
        std::optional<double> low;
        std::optional<double> high;
        double margin = 0.0;
    };
    // Takes one value; true when the alert fires on it.
    bool step(const Limits &limits, double value);
    // Armed again, as when switched on.
    void reset() { m_fired = Side::Within; }

private:
    enum class Side { Within, Low, High };
    Side m_fired = Side::Within; // the side of the last firing; Within while armed
};

// The limits an alert's choice sets for its figure (the short alert's size
// negated).
Crossing::Limits limitsOf(AlertKind kind, const AlertChoice &choice);

// The text of a time in an event: "13:30" in local time.
QString eventTime(const QDateTime &at);
// The event of `kind` firing on `reading` under `choice`.
AlertEvent thresholdEvent(AlertKind kind, const AlertChoice &choice, const Reading &reading);
// The event of a new warning; its text is the warning's, on one line and cut
// to kWarningTextLength characters.
inline constexpr qsizetype kWarningTextLength = 200;
AlertEvent warningEvent(const SystemWarning &warning);

// The alerts' choices and crossing states: takes readings and warnings and
// says which alerts fire.
class AlertRules
{
public:
    AlertRules();

    const AlertChoices &choices() const { return m_choices; }
    // Takes the choices made at `now`. An alert switched on, or whose
    // thresholds changed, starts armed; the warning alert counts warnings
    // published from the time it was switched on.
    void setChoices(const AlertChoices &choices, const QDateTime &now);
    // Whether any alert that is on needs `source`.
    bool needs(Source source) const;
    // When the warning alert was switched on; invalid while it is off.
    QDateTime warningsSince() const { return m_warningsSince; }

    // The events of the alerts on `figure` that fire on `reading`.
    QList<AlertEvent> takeReading(Figure figure, const Reading &reading);
    // The events of the warnings not seen before and published at or after
    // warningsSince(), oldest first; none while the alert is off. A warning
    // is known by its publish time, type and text; one without a valid
    // publish time is passed over.
    QList<AlertEvent> takeWarnings(const QList<SystemWarning> &warnings);

private:
    AlertChoices m_choices;
    std::array<Crossing, kKindCount> m_crossings;
    QDateTime m_warningsSince;
    QSet<QString> m_seenWarnings;
};

} // namespace wattmere::alerts

Q_DECLARE_METATYPE(wattmere::alerts::AlertEvent)

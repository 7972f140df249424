/*
 * Decides which alerts fire on new readings and warnings, and words the event for each firing. A
 * reading passes a plausibility test, goes through asShown() and is stepped through the Crossing
 * of each enabled kind on its figure; limitsOf() supplies the limits and thresholdEvent() the
 * texts. Warnings go another way: they are filtered by publish time, matched against the keys
 * already seen, sorted and worded by warningEvent(). Choices and crossings are both indexed by
 * AlertKind. setChoices() has to switch the warning alert on before takeWarnings() returns
 * anything, because it sets the start time.
 */
#include "alerts/alert_rules.h"

#include "screens/common/format.h"

#include <algorithm>
#include <cmath>

namespace wattmere::alerts {

bool Reading::hasValue() const
{
    return std::isfinite(value);
}

// Compares the value's side with the side last fired on, so staying beyond a limit is silent. With
// low 50 and margin 2, 49 fires, 51 is within but too close to re-arm, 49 again is silent, 52
// re-arms, and the next 49 fires.
bool Crossing::step(const Limits &limits, double value)
{
    // An infinity would otherwise fall beyond a limit and fire.
    if (!std::isfinite(value))
        return false;
    const Side side = limits.low && value < *limits.low ? Side::Low
        : limits.high && value > *limits.high           ? Side::High
                                                        : Side::Within;
    if (side != Side::Within && side != m_fired) {
        m_fired = side;
        return true;
    }
    if (m_fired != Side::Within && side == Side::Within) {
        // A value exactly the margin inside counts as inside, whatever the
        // rounding of the sum.
        constexpr double kTolerance = 1e-9;
        // A missing limit counts as clear, so a one-sided rule re-arms on its own side alone.
        const bool clearOfLow = !limits.low || value >= *limits.low + limits.margin - kTolerance;
        const bool clearOfHigh = !limits.high || value <= *limits.high - limits.margin + kTolerance;
        if (clearOfLow && clearOfHigh)
            m_fired = Side::Within;
    }
    return false;
}

Crossing::Limits limitsOf(AlertKind kind, const AlertChoice &choice)
{
    const KindInfo &info = kindInfo(kind);
    // A size of 300 with a sign of -1 becomes a limit of -300. Only the one-sided rules use this;
    // a band takes its two thresholds as they stand.
    const double threshold = info.sign * choice.thresholds[0];
    switch (info.rule) {
    case Rule::Below:
        return {threshold, std::nullopt, info.margin};
    case Rule::Above:
        return {std::nullopt, threshold, info.margin};
    case Rule::Outside:
        return {choice.thresholds[0], choice.thresholds[1], info.margin};
    case Rule::NewItem:
        break;
    }
    // Without limits a finite value is within, so step() cannot fire for this rule.
    return {std::nullopt, std::nullopt, info.margin};
}

QString eventTime(const QDateTime &at)
{
    return format::date(at.toLocalTime(), QStringLiteral("HH:mm"));
}

AlertEvent thresholdEvent(AlertKind kind, const AlertChoice &choice, const Reading &reading)
{
    const KindInfo &info = kindInfo(kind);
    AlertEvent event;
    event.kind = kind;
    event.title = summary(kind, choice);
    event.valueText = info.figure ? figureText(*info.figure, reading.value) : QString();
    event.at = reading.at.toUTC();
    event.destination = info.destination;
    QString what;
    switch (kind) {
    case AlertKind::MarketIndexBelow:
    case AlertKind::MarketIndexAbove:
        what = QStringLiteral("Market index price");
        break;
    case AlertKind::ImbalancePriceBelow:
    case AlertKind::ImbalancePriceAbove:
        what = QStringLiteral("Imbalance price");
        break;
    case AlertKind::SystemShort:
        what = QStringLiteral("System short: NIV");
        break;
    case AlertKind::SystemLong:
        what = QStringLiteral("System long: NIV");
        break;
    case AlertKind::FrequencyOutside:
        what = QStringLiteral("Frequency");
        break;
    case AlertKind::CarbonIntensityBelow:
        what = QStringLiteral("Carbon intensity");
        break;
    case AlertKind::SystemWarning:
        what = info.title;
        break;
    }
    // One arg() call with all three texts, so a percent sequence inside one is not taken for a
    // placeholder.
    event.text = QStringLiteral("%1 %2 at %3").arg(what, event.valueText, eventTime(reading.at));
    return event;
}

AlertEvent warningEvent(const SystemWarning &warning)
{
    const KindInfo &info = kindInfo(AlertKind::SystemWarning);
    QString text = warning.warningText.simplified();
    // The ellipsis counts towards the limit: 201 characters become 199 plus one.
    if (text.size() > kWarningTextLength)
        text = text.left(kWarningTextLength - 1) + QStringLiteral("…");
    const QString type = warning.warningType.simplified();
    AlertEvent event;
    event.kind = AlertKind::SystemWarning;
    event.title = info.title;
    event.valueText = type;
    event.at = warning.publishTime.toUTC();
    event.destination = info.destination;
    event.text = QStringLiteral("%1 at %2")
                     .arg(type.isEmpty() ? QStringLiteral("System warning") : type, eventTime(warning.publishTime));
    if (!text.isEmpty())
        event.text += QStringLiteral(": ") + text;
    return event;
}

AlertRules::AlertRules()
    : m_choices(defaultChoices())
{
}

void AlertRules::setChoices(const AlertChoices &choices, const QDateTime &now)
{
    for (const KindInfo &info : kinds()) {
        const auto i = std::size_t(info.kind);
        const AlertChoice &was = m_choices[i];
        const AlertChoice &is = choices[i];
        const bool switchedOn = is.enabled && !was.enabled;
        // An alert left as it was keeps its crossing, so editing one alert does not make another
        // fire a second time.
        if (switchedOn || is.thresholds != was.thresholds)
            m_crossings[i].reset();
        if (info.kind == AlertKind::SystemWarning) {
            if (switchedOn)
                m_warningsSince = now.toUTC();
            if (!is.enabled) {
                m_warningsSince = {};
                m_seenWarnings.clear();
            }
        }
    }
    // Replaced last, because the loop compares against the old choices by reference.
    m_choices = choices;
}

bool AlertRules::needs(Source source) const
{
    return std::any_of(kinds().begin(), kinds().end(), [&](const KindInfo &info) {
        return info.source == source && m_choices[std::size_t(info.kind)].enabled;
    });
}

QList<AlertEvent> AlertRules::takeReading(Figure figure, const Reading &reading)
{
    QList<AlertEvent> events;
    if (!reading.hasValue() || !isPhysical(figure, reading.value))
        return events;
    // Limits are compared with the shown value, but the event is built from the reading itself.
    const double shown = asShown(figure, reading.value);
    for (const KindInfo &info : kinds()) {
        const auto i = std::size_t(info.kind);
        if (info.figure != figure || !m_choices[i].enabled)
            continue;
        if (m_crossings[i].step(limitsOf(info.kind, m_choices[i]), shown))
            events.append(thresholdEvent(info.kind, m_choices[i], reading));
    }
    return events;
}

QList<AlertEvent> AlertRules::takeWarnings(const QList<SystemWarning> &warnings)
{
    QList<AlertEvent> events;
    if (!m_choices[std::size_t(AlertKind::SystemWarning)].enabled || !m_warningsSince.isValid())
        return events;
    QList<SystemWarning> fresh;
    for (const SystemWarning &warning : warnings) {
        if (!warning.publishTime.isValid() || warning.publishTime < m_warningsSince)
            continue;
        const QString key = warning.publishTime.toUTC().toString(Qt::ISODateWithMs) + QLatin1Char('\n')
            + warning.warningType + QLatin1Char('\n') + warning.warningText;
        if (m_seenWarnings.contains(key))
            continue;
        // Inserted while looping, so a repeat within the same list is dropped too.
        m_seenWarnings.insert(key);
        fresh.append(warning);
    }
    // Stable, so warnings with equal times keep the order they came in.
    std::stable_sort(fresh.begin(), fresh.end(),
                     [](const SystemWarning &a, const SystemWarning &b) { return a.publishTime < b.publishTime; });
    for (const SystemWarning &warning : fresh)
        events.append(warningEvent(warning));
    return events;
}

} // namespace wattmere::alerts

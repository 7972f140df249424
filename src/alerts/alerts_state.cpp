/*
 * Holds the user's alert choices and presents them as rows for the interface. The setters
 * validate, change m_choices, write the one value to the store if there is one, rebuild the rows
 * and then signal choicesChanged(). connectAlerts() closes the circle: that signal carries the
 * choices to the watcher, and the watcher's alerts come back through noteRaised(), which rebuilds
 * the rows without signalling a change of choices and so sets off no new round. Editors work in
 * whole numbers, each threshold multiplied by a power of ten.
 */
#include "alerts/alerts_state.h"

#include "alerts/alert_settings.h"
#include "alerts/alert_watcher.h"
#include "screens/common/clock.h"
#include "screens/common/format.h"

#include <algorithm>
#include <cmath>

namespace wattmere::alerts {

AlertsState::AlertsState(std::unique_ptr<AlertSettings> settings, bool startAllOff, QObject *parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_choices(m_settings ? m_settings->read() : defaultChoices())
{
    // Applies in memory only; nothing is written, so the stored choices stay as they are.
    if (startAllOff) {
        for (AlertChoice &choice : m_choices)
            choice.enabled = false;
    }
    // The lists must exist before updateRows(), which fills them without testing for null.
    for (auto &rows : m_thresholdRows)
        rows = new RowList<ThresholdRow>(this);
    m_rows = new RowList<AlertRow>(this);
    updateRows();
}

AlertsState::~AlertsState() = default;

bool AlertsState::anyEnabled() const
{
    return alerts::anyEnabled(m_choices);
}

QString AlertsState::title()
{
    return QStringLiteral("Alerts");
}

QString AlertsState::intro()
{
    return QStringLiteral("A desktop notification when a figure crosses its threshold. "
                          "While an alert is on, Wattmere checks its data at the data's own pace.");
}

bool AlertsState::setEnabled(const QString &id, bool enabled)
{
    const std::optional<AlertKind> kind = kindOf(id);
    if (!kind)
        return false;
    AlertChoice &choice = m_choices[std::size_t(*kind)];
    // An unchanged choice counts as success but writes nothing and sends no signal.
    if (choice.enabled == enabled)
        return true;
    // Read before the change, as choice refers into the array that anyEnabled() looks at.
    const bool anyBefore = anyEnabled();
    choice.enabled = enabled;
    if (m_settings)
        m_settings->writeEnabled(*kind, enabled);
    updateRows();
    Q_EMIT choicesChanged();
    if (anyEnabled() != anyBefore)
        Q_EMIT anyEnabledChanged();
    return true;
}

bool AlertsState::setThreshold(const QString &id, int index, double value)
{
    const std::optional<AlertKind> kind = kindOf(id);
    if (!kind || !isValidThreshold(*kind, index, value))
        return false;
    double &threshold = m_choices[std::size_t(*kind)].thresholds[std::size_t(index)];
    if (threshold == value)
        return true;
    threshold = value;
    if (m_settings)
        m_settings->writeThreshold(*kind, index, value);
    updateRows();
    Q_EMIT choicesChanged();
    return true;
}

namespace {

// The editor's threshold `index` of `id`, if it has one.
const ThresholdInfo *thresholdOf(const QString &id, int index)
{
    const std::optional<AlertKind> kind = kindOf(id);
    if (!kind)
        return nullptr;
    const QList<ThresholdInfo> &thresholds = kindInfo(*kind).thresholds;
    return index >= 0 && index < thresholds.size() ? &thresholds.at(index) : nullptr;
}

int scaleOf(const ThresholdInfo &threshold)
{
    // Two decimals give a scale of 100. Rounding guards against a pow() result just under the
    // whole number, which a plain cast would cut to 99.
    return int(std::lround(std::pow(10.0, threshold.decimals)));
}

int scaled(double value, int scale)
{
    // Rounded, since 0.29 * 100 comes out just below 29 and a cast would give 28.
    return int(std::lround(value * scale));
}

} // namespace

bool AlertsState::setScaledThreshold(const QString &id, int index, int scaledValue)
{
    const ThresholdInfo *threshold = thresholdOf(id, index);
    // Dividing by a double keeps the decimals: 1250 at scale 100 is 12.5.
    return threshold && setThreshold(id, index, scaledValue / double(scaleOf(*threshold)));
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): which threshold, then the spin box's value, the order QML passes them in
QString AlertsState::editText(const QString &id, int index, int scaledValue) const
{
    const ThresholdInfo *threshold = thresholdOf(id, index);
    if (!threshold)
        return {};
    return QString::number(scaledValue / double(scaleOf(*threshold)), 'f', threshold->decimals);
}

// Keeps only digits, point and signs, so "£-12.40/MWh" becomes "-12.40" and, at two decimals,
// -1240. Text with no number left, such as an empty field, gives the fallback. The editor's range
// is not applied here; setThreshold() does the validating.
int AlertsState::scaledFromText(const QString &id, int index, const QString &text, int fallback) const
{
    const ThresholdInfo *threshold = thresholdOf(id, index);
    if (!threshold)
        return fallback;
    // The number without what may surround it ("£", the unit, spaces) or
    // group its digits.
    QString number;
    for (const QChar c : text) {
        if (c.isDigit() || c == u'.' || c == u'-' || c == u'+')
            number.append(c);
        else if (c == u'−') // a minus sign
            number.append(QLatin1Char('-'));
    }
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return fallback;
    return scaled(value, scaleOf(*threshold));
}

void AlertsState::noteRaised(const AlertEvent &event)
{
    // Stamped with the current time, not event.at, which is the time of the data and may be
    // earlier.
    m_raised[std::size_t(event.kind)] = Raised{clock::nowUtc(), event.valueText};
    updateRows();
}

void AlertsState::refreshTimes()
{
    // The last-raised texts depend on today's date, so they go stale at midnight with no other
    // change.
    updateRows();
}

QString AlertsState::lastRaisedText(AlertKind kind, const QDateTime &now) const
{
    const std::optional<Raised> &raised = m_raised[std::size_t(kind)];
    if (!raised)
        return {};
    const QDateTime local = raised->at.toLocalTime();
    // Local calendar days are compared, not elapsed time: an alert raised at 23:50 is shown with
    // its date at 00:05.
    const QString when = local.date() == now.toLocalTime().date()
        ? format::date(local, QStringLiteral("HH:mm"))
        : format::date(local, format::kShownDate + QStringLiteral(" HH:mm"));
    QString text = QStringLiteral("Last raised ") + when;
    if (!raised->valueText.isEmpty())
        text += QStringLiteral(": ") + raised->valueText;
    return text;
}

void AlertsState::updateRows()
{
    const QDateTime now = clock::nowUtc();
    QList<AlertRow> rows;
    for (const KindInfo &info : kinds()) {
        const AlertChoice &choice = m_choices[std::size_t(info.kind)];
        QList<ThresholdRow> thresholds;
        for (int i = 0; i < int(info.thresholds.size()); ++i) {
            const ThresholdInfo &threshold = info.thresholds[i];
            const double value = choice.thresholds[std::size_t(i)];
            const int scale = scaleOf(threshold);
            // A step that rounds to 0 at this scale is raised to 1, since a step of 0 could not
            // move the value.
            thresholds.append({.label = threshold.label,
                               .text = thresholdText(info.kind, i, value),
                               .accessibleName = info.title + QStringLiteral(": ") + threshold.label
                                   + (info.unit.isEmpty() ? QString() : QStringLiteral(", ") + info.unit),
                               .value = value,
                               .scale = scale,
                               .scaledValue = scaled(value, scale),
                               .scaledMinimum = scaled(threshold.minimum, scale),
                               .scaledMaximum = scaled(threshold.maximum, scale),
                               .scaledStep = std::max(1, scaled(threshold.step, scale))});
        }
        // The same list object is refilled each time, so the pointer handed to the row stays the
        // same between updates.
        RowList<ThresholdRow> *editors = m_thresholdRows[std::size_t(info.kind)];
        editors->updateRows(std::move(thresholds));
        rows.append({.alertId = info.id,
                     .title = info.title,
                     .enabled = choice.enabled,
                     .summary = summary(info.kind, choice),
                     .unit = info.unit,
                     .lastRaised = lastRaisedText(info.kind, now),
                     .thresholds = editors});
    }
    m_rows->updateRows(std::move(rows));
}

void connectAlerts(AlertsState &state, AlertWatcher &watcher)
{
    // Passed on directly first, because the choices read at construction send no signal.
    watcher.setChoices(state.choices());
    // Both connections end when either object is destroyed, so the captured references are not
    // used after that.
    QObject::connect(&state, &AlertsState::choicesChanged, &watcher,
                     [&state, &watcher] { watcher.setChoices(state.choices()); });
    QObject::connect(&watcher, &AlertWatcher::alertRaised, &state,
                     [&state](const AlertEvent &event) { state.noteRaised(event); });
}

} // namespace wattmere::alerts

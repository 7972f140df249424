#include "alerts/alerts_state.h"

#include "alerts/alert_settings.h"
#include "alerts/alert_watcher.h"
#include "screens/common/clock.h"
#include "screens/common/format.h"

#include <QVariantMap>

namespace wattmere::alerts {

AlertsState::AlertsState(std::unique_ptr<AlertSettings> settings, bool startAllOff, QObject *parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_choices(m_settings ? m_settings->read() : defaultChoices())
{
    if (startAllOff) {
        for (AlertChoice &choice : m_choices)
            choice.enabled = false;
    }
}

AlertsState::~AlertsState() = default;

bool AlertsState::anyEnabled() const
{
    return alerts::anyEnabled(m_choices);
}

bool AlertsState::setEnabled(const QString &id, bool enabled)
{
    const std::optional<AlertKind> kind = kindOf(id);
    if (!kind)
        return false;
    AlertChoice &choice = m_choices[std::size_t(*kind)];
    if (choice.enabled == enabled)
        return true;
    choice.enabled = enabled;
    if (m_settings)
        m_settings->writeEnabled(*kind, enabled);
    Q_EMIT choicesChanged();
    Q_EMIT alertsChanged();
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
    Q_EMIT choicesChanged();
    Q_EMIT alertsChanged();
    return true;
}

void AlertsState::noteRaised(const AlertEvent &event)
{
    m_raised[std::size_t(event.kind)] = Raised{clock::nowUtc(), event.valueText};
    Q_EMIT alertsChanged();
}

QString AlertsState::lastRaisedText(AlertKind kind, const QDateTime &now) const
{
    const std::optional<Raised> &raised = m_raised[std::size_t(kind)];
    if (!raised)
        return {};
    const QDateTime local = raised->at.toLocalTime();
    const QString when = local.date() == now.toLocalTime().date()
        ? format::date(local, QStringLiteral("HH:mm"))
        : format::date(local, format::kShownDate + QStringLiteral(" HH:mm"));
    QString text = QStringLiteral("Last raised ") + when;
    if (!raised->valueText.isEmpty())
        text += QStringLiteral(": ") + raised->valueText;
    return text;
}

QVariantList AlertsState::alerts() const
{
    const QDateTime now = clock::nowUtc();
    QVariantList list;
    for (const KindInfo &info : kinds()) {
        const AlertChoice &choice = m_choices[std::size_t(info.kind)];
        QVariantList thresholds;
        for (int i = 0; i < int(info.thresholds.size()); ++i) {
            const ThresholdInfo &threshold = info.thresholds[i];
            const double value = choice.thresholds[std::size_t(i)];
            thresholds.append(QVariantMap{{QStringLiteral("label"), threshold.label},
                                          {QStringLiteral("value"), value},
                                          {QStringLiteral("text"), thresholdText(info.kind, i, value)},
                                          {QStringLiteral("minimum"), threshold.minimum},
                                          {QStringLiteral("maximum"), threshold.maximum},
                                          {QStringLiteral("step"), threshold.step},
                                          {QStringLiteral("decimals"), threshold.decimals}});
        }
        list.append(QVariantMap{{QStringLiteral("id"), info.id},
                                {QStringLiteral("title"), info.title},
                                {QStringLiteral("enabled"), choice.enabled},
                                {QStringLiteral("summary"), summary(info.kind, choice)},
                                {QStringLiteral("unit"), info.unit},
                                {QStringLiteral("lastRaised"), lastRaisedText(info.kind, now)},
                                {QStringLiteral("thresholds"), thresholds}});
    }
    return list;
}

void connectAlerts(AlertsState &state, AlertWatcher &watcher)
{
    watcher.setChoices(state.choices());
    QObject::connect(&state, &AlertsState::choicesChanged, &watcher,
                     [&state, &watcher] { watcher.setChoices(state.choices()); });
    QObject::connect(&watcher, &AlertWatcher::alertRaised, &state,
                     [&state](const AlertEvent &event) { state.noteRaised(event); });
}

} // namespace wattmere::alerts

/*
 * Runs the timed checks that feed the alert rules and passes on what they raise. m_due holds the
 * next time of each source, invalid for one not watched. setChoices() fills it, arm() sets the
 * single-shot timer for the earliest entry, and onTimeout() starts the checks that are due and
 * arms again. Each check is a coroutine that awaits its fetch and ends in finishCheck(), which
 * updates the latest figures, asks m_rules for events and emits them.
 */
#include "alerts/alert_watcher.h"

#include "screens/common/clock.h"
#include "services/bmrs_service.h"
#include "services/service_errors.h"
#include "services/services.h"

#include <wattmere/settings.h>

#include <QLoggingCategory>
#include <QStringList>

#include <algorithm>
#include <exception>

namespace wattmere::alerts {

namespace {

Q_LOGGING_CATEGORY(lcAlerts, "wattmere.alerts")

QString sourceName(Source source)
{
    switch (source) {
    case Source::FuelInst:
        return QStringLiteral("FUELINST");
    case Source::Frequency:
        return QStringLiteral("frequency");
    case Source::SystemPrices:
        return QStringLiteral("system prices");
    case Source::MarketIndex:
        return QStringLiteral("market index");
    case Source::SystemWarnings:
        return QStringLiteral("system warnings");
    }
    return {};
}

QString figureLabel(Figure figure)
{
    switch (figure) {
    case Figure::MarketIndexPrice:
        return QStringLiteral("Market index");
    case Figure::ImbalancePrice:
        return QStringLiteral("Imbalance price");
    case Figure::NetImbalanceVolume:
        return QStringLiteral("NIV");
    case Figure::Frequency:
        return QStringLiteral("Frequency");
    case Figure::CarbonIntensity:
        return QStringLiteral("Carbon intensity");
    }
    return {};
}

} // namespace

AlertWatcher::AlertWatcher(const Services &services, QObject *parent)
    : AlertWatcher(services.bmrs(), {}, parent)
{
    // Set here because the fetch is made from m_bmrs, which the delegated constructor has just
    // filled.
    m_warnings = systemWarningsFetch(m_bmrs);
}

AlertWatcher::AlertWatcher(std::shared_ptr<BmrsService> bmrs, WarningsFetch warnings, QObject *parent)
    : QObject(parent)
    , m_bmrs(std::move(bmrs))
    , m_warnings(std::move(warnings))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &AlertWatcher::onTimeout);
}

AlertWatcher::~AlertWatcher() = default;

std::chrono::minutes AlertWatcher::interval(Source source)
{
    switch (source) {
    case Source::FuelInst:
    case Source::Frequency:
        return kFiveMinutes;
    case Source::SystemPrices:
    case Source::MarketIndex:
        return kPeriod;
    case Source::SystemWarnings:
        return kWarningsInterval;
    }
    return kPeriod;
}

// Shifts the time back by the data's delay, floors it to a multiple of the interval since the
// epoch, then adds both again. For the market index, 13:12 becomes 13:02, floors to 13:00 and
// gives 13:40; 13:40 itself gives 14:10, so the result is later than the time passed in.
QDateTime AlertWatcher::nextCheck(Source source, const QDateTime &after)
{
    if (!after.isValid())
        return {};
    const qint64 step = std::chrono::milliseconds(interval(source)).count();
    const bool periodData = source == Source::SystemPrices || source == Source::MarketIndex;
    const qint64 offset = periodData ? std::chrono::milliseconds(kPeriodDataDelay).count() : 0;
    const qint64 t = after.toMSecsSinceEpoch() - offset;
    // Floor division, so that instants before 1970 round the same way.
    const qint64 boundary = (t >= 0 ? t / step : (t - step + 1) / step) * step;
    return QDateTime::fromMSecsSinceEpoch(boundary + step + offset, Qt::UTC);
}

bool AlertWatcher::anyChecking() const
{
    return std::any_of(m_running.begin(), m_running.end(), [](bool running) { return running; });
}

bool AlertWatcher::available(Source source) const
{
    return source != Source::SystemWarnings || bool(m_warnings);
}

void AlertWatcher::setChoices(const AlertChoices &choices)
{
    // A copy, since the call to m_rules.setChoices() overwrites what choices() refers to.
    const AlertChoices was = m_rules.choices();
    const QDateTime now = clock::nowUtc();
    m_rules.setChoices(choices, now);
    for (int s = 0; s < kSourceCount; ++s) {
        const auto source = Source(s);
        QDateTime &due = m_due[std::size_t(s)];
        // An invalid time takes the source out of arm() and onTimeout(). A check already running
        // is not cancelled and still reports to finishCheck().
        if (!m_rules.needs(source)) {
            due = {};
            continue;
        }
        if (!available(source)) {
            if (!m_toldNoWarnings)
                qCWarning(lcAlerts).noquote()
                    << "Alerts: this build cannot fetch the" << sourceName(source) << "- that alert is never checked";
            m_toldNoWarnings = true;
            continue;
        }
        // An alert switched on is checked at once; the others keep their pace.
        const bool switchedOn = std::any_of(kinds().begin(), kinds().end(), [&](const KindInfo &info) {
            const auto k = std::size_t(info.kind);
            return info.source == source && choices[k].enabled && !was[k].enabled;
        });
        // Only marked as due: arm() then starts the timer with no wait, and the check begins from
        // onTimeout().
        if (switchedOn || !due.isValid())
            due = now;
    }
    arm();
    Q_EMIT figuresChanged();
}

void AlertWatcher::arm()
{
    QDateTime earliest;
    for (const QDateTime &due : m_due) {
        if (due.isValid() && (!earliest.isValid() || due < earliest))
            earliest = due;
    }
    if (!earliest.isValid()) {
        m_timer.stop();
    } else {
        // Negative when a check is overdue, which the clamp turns into no wait. The upper bound
        // has the clock looked at about once a minute, so a change of the clock is noticed soon.
        const qint64 left = clock::nowUtc().msecsTo(earliest);
        const qint64 longest = std::chrono::milliseconds(kLongestWait).count();
        m_timer.start(int(std::clamp<qint64>(left, 0, longest)));
    }
    if (earliest.isValid() != m_watching) {
        m_watching = earliest.isValid();
        Q_EMIT watchingChanged();
    }
}

void AlertWatcher::onTimeout()
{
    const QDateTime now = clock::nowUtc();
    for (int s = 0; s < kSourceCount; ++s) {
        const auto source = Source(s);
        QDateTime &due = m_due[std::size_t(s)];
        if (!due.isValid())
            continue;
        // A due time normally lies at most one interval ahead. With the clock set back from 13:30
        // to 12:00, a market index check due at 13:40 is 100 minutes off, more than 30, so the
        // second branch plans it again for 12:10.
        if (now >= due) {
            // However late this is, the next check is the next time after
            // now: one check for any number missed.
            due = nextCheck(source, now);
            // The due time has moved on even when a check still runs; left in the past, it would
            // make arm() restart the timer with no wait again and again.
            if (!m_running[std::size_t(s)])
                startCheck(source, now);
        } else if (now.msecsTo(due) > std::chrono::milliseconds(interval(source)).count()) {
            // The clock was set back: the plan starts again from now.
            due = nextCheck(source, now);
        }
    }
    arm();
}

void AlertWatcher::startCheck(Source source, const QDateTime &now)
{
    // Set before the coroutine starts, because it may reach finishCheck() without suspending, and
    // that clears the flag.
    m_running[std::size_t(source)] = true;
    check(QPointer<AlertWatcher>(this), source, fetchSource(source, m_bmrs, m_warnings, now, m_rules.warningsSince()));
}

// Static, with its arguments by value, because the coroutine can outlive the watcher. The QPointer
// becomes null when the watcher is destroyed, and the result is then dropped.
QCoro::Task<> AlertWatcher::check(QPointer<AlertWatcher> watcher, Source source, QCoro::Task<Fetched> task)
{
    std::optional<Fetched> fetched;
    QString error;
    try {
        fetched = co_await std::move(task);
    } catch (...) {
        error = failureText(std::current_exception());
    }
    if (watcher)
        watcher->finishCheck(source, fetched ? &*fetched : nullptr, error);
}

void AlertWatcher::finishCheck(Source source, const Fetched *fetched, const QString &error)
{
    m_running[std::size_t(source)] = false;
    // A failure leaves the latest figures and the crossings as they were; onTimeout() set the next
    // time before the check began.
    if (!fetched) {
        qCWarning(lcAlerts).noquote() << "Alerts: the check of the" << sourceName(source) << "failed (" + error + ");"
                                      << "tried again at its next time";
        return;
    }
    QList<AlertEvent> events;
    bool changed = false;
    for (const auto &[figure, reading] : fetched->readings) {
        // The same test as in takeReading(), so a rejected value does not replace the last good
        // one in the tooltip.
        if (reading.hasValue() && isPhysical(figure, reading.value)) {
            m_latest[std::size_t(figure)] = reading;
            changed = true;
        }
        events.append(m_rules.takeReading(figure, reading));
    }
    const QList<AlertEvent> warnings = m_rules.takeWarnings(fetched->warnings);
    if (!warnings.isEmpty()) {
        m_lastWarning = warnings.last();
        changed = true;
    }
    events.append(warnings);
    // Emitted after the readings are stored and before the alerts, so a slot for either signal
    // finds the latest figures.
    if (changed)
        Q_EMIT figuresChanged();
    for (const AlertEvent &event : std::as_const(events))
        Q_EMIT alertRaised(event);
}

QString AlertWatcher::tooltipText() const
{
    QStringList lines{QString::fromUtf8(settings::kAppName)};
    if (!anyEnabled(m_rules.choices())) {
        lines.append(QStringLiteral("Alerts off"));
        return lines.join(QLatin1Char('\n'));
    }
    for (int f = 0; f < kFigureCount; ++f) {
        const auto figure = Figure(f);
        const bool compared = std::any_of(kinds().begin(), kinds().end(), [&](const KindInfo &info) {
            return info.figure == figure && m_rules.choices()[std::size_t(info.kind)].enabled;
        });
        if (!compared)
            continue;
        const Reading &reading = m_latest[std::size_t(f)];
        QString line = figureLabel(figure) + QLatin1Char(' ') + figureText(figure, reading.value);
        if (reading.hasValue() && reading.at.isValid())
            line += QStringLiteral(" at ") + eventTime(reading.at);
        lines.append(line);
    }
    // A warning without a type leaves two spaces in the line, which simplified() closes up.
    if (m_rules.needs(Source::SystemWarnings)) {
        if (!available(Source::SystemWarnings))
            lines.append(QStringLiteral("System warnings not checked"));
        else if (m_lastWarning)
            lines.append(QStringLiteral("System warning %1 at %2")
                             .arg(m_lastWarning->valueText, eventTime(m_lastWarning->at))
                             .simplified());
        else
            lines.append(QStringLiteral("No new system warning"));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace wattmere::alerts

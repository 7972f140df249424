#pragma once

#include "alerts/alert_readings.h"
#include "alerts/alert_rules.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <array>
#include <chrono>
#include <memory>
#include <optional>

namespace wattmere {

class BmrsService;
class Services;

namespace alerts {

// Watches the grid for the alerts that are on, each source at its data's own
// pace, through the BMRS client:
//
//   FUELINST (carbon intensity), frequency   every 5 minutes (:00, :05, …)
//   system prices (imbalance price, NIV),    each settlement period, 10 minutes
//   market index                             after its boundary (:10, :40),
//                                            when the period just ended is
//                                            published
//   system warnings                          every 15 minutes (:00, :15, …)
//
// Only the sources the alerts that are on need are fetched. A source is
// checked at once when an alert that needs it is switched on (and at start),
// then at its pace. A check is never started while the source's previous
// one still runs (that time is skipped). A failed check is logged and the
// source tried again at its next time; it raises nothing. After a long gap
// (the machine slept, the clock jumped) each source is checked once, not
// once per time missed. With no alert on, no timer runs and nothing is asked.
//
// Time is read only through clock::nowUtc(); the timer never waits longer
// than kLongestWait before comparing the clock with the times due.
class AlertWatcher : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The alert watcher is made by the application")
    // The latest figures for the tray's tooltip (tooltipText()).
    Q_PROPERTY(QString tooltipText READ tooltipText NOTIFY figuresChanged)
    Q_PROPERTY(bool watching READ watching NOTIFY watchingChanged)

public:
    static constexpr std::chrono::minutes kFiveMinutes{5};
    static constexpr std::chrono::minutes kPeriod{30};
    static constexpr std::chrono::minutes kPeriodDataDelay{10};
    static constexpr std::chrono::minutes kWarningsInterval{15};
    static constexpr std::chrono::seconds kLongestWait{60};

    // Reaches the BMRS service through `services`.
    explicit AlertWatcher(const Services &services, QObject *parent = nullptr);
    // With a client and a warnings fetch of its own (tests).
    AlertWatcher(std::shared_ptr<BmrsService> bmrs, WarningsFetch warnings, QObject *parent = nullptr);
    ~AlertWatcher() override;

    // The interval between the checks of `source`.
    static std::chrono::minutes interval(Source source);
    // The first time `source` is checked strictly after `after` by its pace.
    static QDateTime nextCheck(Source source, const QDateTime &after);

    const AlertChoices &choices() const { return m_rules.choices(); }
    // Takes the alerts' choices (AlertsState::choices()).
    void setChoices(const AlertChoices &choices);

    // Whether any source is watched: the timer runs.
    bool watching() const { return m_watching; }
    // Whether a check of `source` runs now.
    bool checking(Source source) const { return m_running[std::size_t(source)]; }
    bool anyChecking() const;
    // When `source` is next checked; invalid while it is not watched.
    QDateTime due(Source source) const { return m_due[std::size_t(source)]; }
    // The latest value of `figure` fetched in this run (none before one).
    const Reading &latest(Figure figure) const { return m_latest[std::size_t(figure)]; }

    // "Wattmere", then one line per figure the alerts that are on compare
    // ("Market index £45.20/MWh at 13:30", "Frequency —" before a reading),
    // and the latest system warning raised; "Alerts off" with none on.
    QString tooltipText() const;

Q_SIGNALS:
    // An alert fired.
    void alertRaised(const wattmere::alerts::AlertEvent &event);
    void figuresChanged();
    void watchingChanged();

private:
    static QCoro::Task<> check(QPointer<AlertWatcher> watcher, Source source, QCoro::Task<Fetched> task);
    void startCheck(Source source, const QDateTime &now);
    void finishCheck(Source source, const Fetched *fetched, const QString &error);
    void arm();
    void onTimeout();
    bool available(Source source) const;

    std::shared_ptr<BmrsService> m_bmrs;
    WarningsFetch m_warnings;
    AlertRules m_rules;
    std::array<QDateTime, kSourceCount> m_due;
    std::array<bool, kSourceCount> m_running{};
    std::array<Reading, kFigureCount> m_latest;
    std::optional<AlertEvent> m_lastWarning;
    bool m_toldNoWarnings = false;
    bool m_watching = false;
    QTimer m_timer;
};

} // namespace alerts
} // namespace wattmere

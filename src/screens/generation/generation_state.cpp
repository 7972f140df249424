// The Generation screen's state: its loads and what it rebuilds from them
// (see generation_state.h).
#include "generation_state.h"

#include "screens/common/clock.h"
#include "screens/common/first_failure.h"
#include "screens/common/format.h"
#include "services/bmrs_service.h"
#include "services/services.h"

#include <QTimeZone>

#include <optional>

namespace wattmere {

GenerationState::GenerationState(const Services &services, QObject *parent)
    : QObject(parent)
    , m_service(services.bmrs())
{
    init();
}

GenerationState::~GenerationState() = default;

void GenerationState::init()
{
    m_selectedDayStatus = new LoadStatus(this);
    m_statsStatus = new LoadStatus(this);
    m_multiDayStatus = new LoadStatus(this);
    m_halfHourly = new HalfHourlyChartModel(this);
    m_instantTable = new FuelTableModel(QStringLiteral("Instant (current SP)"), QStringLiteral("MW"), true, this);
    m_dayTable = new FuelTableModel(QStringLiteral("Current Day to now"), QStringLiteral("GWh"), false, this);
    m_sevenDayChart = new DailyBarChartModel(1, generation::kDayLabelFmt, this);
    m_fourWeekChart = new DailyBarChartModel(7, generation::kDayLabelFmt, this);
    m_sevenDayTable = new FuelTableModel(QStringLiteral("7-Day Mix"), QStringLiteral("GWh"), false, this);
    m_fourWeekTable = new FuelTableModel(QStringLiteral("4-Week Mix"), QStringLiteral("GWh"), false, this);
    for (LoadStatus *status : {m_selectedDayStatus, m_statsStatus, m_multiDayStatus})
        connect(status, &LoadStatus::changed, this, &GenerationState::loadingChanged);
    connectExports();

    m_selectedDate = clock::nowUtc().toUTC().addSecs(-generation::kDaySecs);
    loadSelectedDay();
    loadStats();
    loadMultiDay();
}

bool GenerationState::loading() const
{
    return m_selectedDayStatus->loading() || m_statsStatus->loading() || m_multiDayStatus->loading();
}

QString GenerationState::dateText() const
{
    return format::date(m_selectedDate, format::kShownDate);
}

QString GenerationState::selectedDayKey() const
{
    return format::date(m_selectedDate, format::kIsoDate);
}

bool GenerationState::nextEnabled() const
{
    return !isToday(m_selectedDate);
}

QString GenerationState::pickerLastDate() const
{
    return format::settlementDate(clock::nowUtc());
}

bool GenerationState::isToday(const QDateTime &date)
{
    return date.date() == clock::nowLocal().date();
}

void GenerationState::setSimplify(bool simplify)
{
    if (simplify == m_simplify)
        return;
    m_simplify = simplify;
    Q_EMIT simplifyChanged();
    rebuild();
}

void GenerationState::previousDay()
{
    changeDate(-1);
}

void GenerationState::nextDay()
{
    if (nextEnabled())
        changeDate(1);
}

void GenerationState::changeDate(int days)
{
    // Calendar days, so that a day picked as local midnight moves by one date
    // also across a clock change (a fixed 24 hours would skip or repeat one).
    setSelectedDate(m_selectedDate.addDays(days));
}

void GenerationState::pickDate(const QDate &date)
{
    if (!date.isValid())
        return;
    setSelectedDate(QDateTime(date, QTime(0, 0), QTimeZone::systemTimeZone()));
}

void GenerationState::pickDate(const QString &date)
{
    pickDate(QDate::fromString(date, format::kIsoDate));
}

void GenerationState::setSelectedDate(const QDateTime &date)
{
    const bool newDay = selectedDayKey() != format::date(date, format::kIsoDate);
    m_selectedDate = date;
    if (newDay)
        m_halfHourly->resetZoom();
    Q_EMIT selectedDateChanged();
    loadSelectedDay();
}

void GenerationState::refresh()
{
    loadSelectedDay();
    loadStats();
    loadMultiDay();
}

void GenerationState::retrySelectedDay()
{
    loadSelectedDay();
}

void GenerationState::retryStats()
{
    loadStats();
}

void GenerationState::retryMultiDay()
{
    loadMultiDay();
}

void GenerationState::rebuild()
{
    rebuildSelectedDay();
    rebuildStats();
    rebuildMultiDay();
}

void GenerationState::rebuildSelectedDay()
{
    m_halfHourly->setRecords(m_selectedDay, m_simplify);
}

void GenerationState::rebuildStats()
{
    m_instantTable->setEntries(generation::instantEntries(m_fuelInst, m_simplify));
    m_dayTable->setEntries(generation::periodEntries(m_fuelHhToday, m_simplify));
}

void GenerationState::rebuildMultiDay()
{
    const QList<FuelHhRecord> last7 = generation::lastSevenDays(m_multiDay, clock::nowUtc());
    m_sevenDayChart->setRecords(last7, m_simplify);
    m_sevenDayTable->setEntries(generation::periodEntries(last7, m_simplify));
    m_fourWeekChart->setRecords(m_multiDay, m_simplify);
    m_fourWeekTable->setEntries(generation::periodEntries(m_multiDay, m_simplify));
}

QCoro::Task<> GenerationState::loadSelectedDay()
{
    return LoadStatus::run(
        m_selectedDayStatus, [service = m_service, day = m_selectedDate] { return service->getFuelHh(day); },
        [this](QList<FuelHhRecord> records) {
            m_selectedDay = std::move(records);
            rebuildSelectedDay();
            Q_EMIT selectedDayChanged();
        });
}

QCoro::Task<> GenerationState::loadStats()
{
    return LoadStatus::run(
        m_statsStatus, [service = m_service] { return fetchStats(service, clock::nowUtc().toUTC()); },
        [this](StatsData data) {
            m_fuelInst = std::move(data.fuelInst);
            m_fuelHhToday = std::move(data.fuelHhToday);
            rebuildStats();
        });
}

QCoro::Task<GenerationState::StatsData> GenerationState::fetchStats(std::shared_ptr<BmrsService> service, QDateTime now)
{
    FirstFailure failures;
    auto instTask = failures.capture(service->getFuelInst());
    auto hhTask = failures.capture(service->getFuelHh(now));
    std::optional<QList<FuelInstRecord>> inst = co_await instTask;
    std::optional<QList<FuelHhRecord>> hh = co_await hhTask;
    failures.rethrow();
    co_return StatsData{std::move(*inst), std::move(*hh)};
}

QCoro::Task<> GenerationState::loadMultiDay()
{
    return LoadStatus::run(
        m_multiDayStatus,
        [service = m_service] {
            const QDateTime now = clock::nowUtc().toUTC();
            return service->getFuelHhRange(now.addSecs(-generation::kFourWeekSecs), now);
        },
        [this](QList<FuelHhRecord> records) {
            m_multiDay = std::move(records);
            rebuildMultiDay();
        });
}

} // namespace wattmere

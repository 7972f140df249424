// The Generation screen's state: its loads and what it rebuilds from them
// (see generation_state.h).
#include "generation_state.h"

#include "screens/common/clock.h"
#include "screens/common/error_view.h"
#include "screens/common/first_failure.h"
#include "services/bmrs_service.h"
#include "services/services.h"

#include <QTimeZone>

#include <optional>

namespace wattmere {

GenerationState::GenerationState(const Services &services, QObject *parent)
    : ScreenState(parent)
    , m_service(services.bmrs())
{
    init();
}

GenerationState::~GenerationState() = default;

void GenerationState::init()
{
    m_selectedDayStatus = addLoad();
    m_statsStatus = addLoad();
    m_multiDayStatus = addLoad();
    // The first day the picker offers.
    const QDate firstPickable(2020, 1, 1);
    m_day = new DayCursor(clock::nowUtc().toUTC().addSecs(-generation::kDaySecs).date(),
                          {.stop = DayCursor::Stop::LocalToday, .firstPickable = firstPickable}, this);
    m_zoomDay = m_day->date();
    m_halfHourly = new HalfHourlyChartModel(this);
    m_selectedDayTable = new FuelTableModel(QStringLiteral("Selected day"), QStringLiteral("GWh"), false, this);
    m_instantTable = new FuelTableModel(QStringLiteral("Instant (current SP)"), QStringLiteral("MW"), true, this);
    m_dayTable = new FuelTableModel(QStringLiteral("Current Day to now"), QStringLiteral("GWh"), false, this);
    m_sevenDayChart = new DailyBarChartModel(1, generation::kDayLabelFmt, this);
    m_fourWeekChart = new DailyBarChartModel(7, generation::kDayLabelFmt, this);
    m_sevenDayTable = new FuelTableModel(QStringLiteral("7-Day Mix"), QStringLiteral("GWh"), false, this);
    m_fourWeekTable = new FuelTableModel(QStringLiteral("4-Week Mix"), QStringLiteral("GWh"), false, this);
    // Connected first: the new day's load begins before anyone hears of it.
    connect(m_day, &DayCursor::changed, this, &GenerationState::onDayChanged);
    exportsFollow(this, &GenerationState::selectedDayChanged);
    exportsFollow(this, &GenerationState::simplifyChanged);
    for (FuelTableModel *table : {m_selectedDayTable, m_instantTable, m_dayTable, m_sevenDayTable, m_fourWeekTable})
        exportsFollow(table, &FuelTableModel::changed);
    for (DailyBarChartModel *chart : {m_sevenDayChart, m_fourWeekChart})
        exportsFollow(chart, &DailyBarChartModel::barsChanged);

    loadSelectedDay();
    loadStats();
    loadMultiDay();
}

void GenerationState::setSimplify(bool simplify)
{
    if (simplify == m_simplify)
        return;
    m_simplify = simplify;
    Q_EMIT simplifyChanged();
    rebuild();
}

void GenerationState::onDayChanged()
{
    if (m_day->date() != m_zoomDay) {
        m_zoomDay = m_day->date();
        m_halfHourly->resetZoom();
    }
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
    m_halfHourly->setRecords(m_selectedDay, m_simplify, m_selectedSolar);
    // The table only with the day's metered rows (its chart's "No data" too).
    m_selectedDayTable->setEntries(
        m_selectedDay.isEmpty()
            ? QList<generation::FuelEntry>()
            : generation::periodEntries(generation::withSolar(m_selectedDay, m_selectedSolar), m_simplify));
}

QString GenerationState::solarNote() const
{
    return generation::solarNote(m_selectedSolar, m_solarError);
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
        m_selectedDayStatus,
        // The service reads the calendar day of the date-time it is given.
        [service = m_service, day = m_day->date()] { return fetchSelectedDay(service, day); },
        [this](SelectedDayData data) {
            m_selectedDay = std::move(data.fuelHh);
            m_selectedSolar = std::move(data.solar);
            m_solarError = std::move(data.solarError);
            rebuildSelectedDay();
            Q_EMIT selectedDayChanged();
        });
}

QCoro::Task<GenerationState::SelectedDayData> GenerationState::fetchSelectedDay(std::shared_ptr<BmrsService> service,
                                                                                QDate day)
{
    // The service reads the calendar day of the date-time it is given; the
    // solar estimate is asked for the same date as a settlement day.
    QCoro::Task<QList<FuelHhRecord>> fuelHh = service->getFuelHh(QDateTime(day, QTime(0, 0), QTimeZone::utc()));
    QCoro::Task<QList<WindSolarOutturnRecord>> outturn = service->getWindSolarOutturnOfDay(
        day.toString(QStringLiteral("yyyy-MM-dd")));
    SelectedDayData data;
    try {
        data.solar = outturnByPeriod(co_await outturn);
    } catch (...) {
        data.solarError = errorMessageFor(std::current_exception());
    }
    // A failure here is the section's; the outturn has ended by now.
    data.fuelHh = co_await fuelHh;
    co_return data;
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
    auto instTask = failures.capture(service->getFuelInst(now));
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

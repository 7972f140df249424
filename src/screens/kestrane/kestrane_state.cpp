// The Kestrane screen's state: the segment, the SIP day and BSUoS window
// choices, and the SIP, BMU and BSUoS loads that feed the view parts.

#include "kestrane_state.h"

#include "screens/common/clock.h"
#include "services/kestrane_service.h"
#include "services/neso_service.h"
#include "services/services.h"

#include <QTimeZone>

namespace wattmere {

KestraneState::KestraneState(const Services &services, QObject *parent)
    : ScreenState(parent)
    , m_kestraneService(services.kestrane())
    , m_nesoService(services.neso())
    , m_sipStatus(addLoad())
    , m_bmuStatus(addLoad())
    , m_bsuosStatus(addLoad())
    , m_sipDay(new DayCursor(clock::nowUtc().date(), {.stop = DayCursor::Stop::Never}, this))
    , m_sip(new KestraneSipChart(this))
    , m_fleet(new KestraneFleet(this))
    , m_bsuos(new KestraneBsuosChart(this))
    , m_segmentOptions(new RowList<SegmentOption>(this))
    , m_weekOptions(new RowList<SegmentOption>(this))
{
    m_segmentOptions->setRows({{QStringLiteral("SIP"), QStringLiteral("show_chart")},
                               {QStringLiteral("Fleet"), QStringLiteral("factory")},
                               {QStringLiteral("BSUoS"), QStringLiteral("currency_pound")}});
    QList<SegmentOption> weeks;
    for (const int n : weekChoices())
        weeks.append({n == 1 ? QStringLiteral("1 Week") : QStringLiteral("%1 Weeks").arg(n), QString()});
    m_weekOptions->setRows(weeks);
    // Connected first: the new day's load begins before anyone hears of it.
    connect(m_sipDay, &DayCursor::changed, this, [this] { loadSip(); });
    exportsFollow(this, &KestraneState::segmentChanged);
    exportsFollow(m_sip, &LineChartPart::changed);
    exportsFollow(m_bsuos, &LineChartPart::changed);
    exportsFollow(m_fleet, &KestraneFleet::changed);
    refresh();
}

KestraneState::~KestraneState() = default;

void KestraneState::selectSegment(int segment)
{
    if (segment < SipForecast || segment > BsuosSip || segment == m_segment)
        return;
    m_segment = segment;
    Q_EMIT segmentChanged();
}

void KestraneState::refresh()
{
    loadSip();
    loadBmu();
    loadBsuosSip();
}

void KestraneState::retrySip()
{
    loadSip();
}

void KestraneState::retryBmu()
{
    loadBmu();
}

void KestraneState::retryBsuos()
{
    loadBsuosSip();
}

void KestraneState::selectWeeks(int weeks)
{
    // The window already shown is not asked for again (a retry or the
    // refresh button reloads it).
    if (!weekChoices().contains(weeks) || weeks == m_weeks)
        return;
    m_weeks = weeks;
    Q_EMIT weeksChanged();
    loadBsuosSip();
}

void KestraneState::selectWeekAt(int index)
{
    const QList<int> choices = weekChoices();
    if (index >= 0 && index < choices.size())
        selectWeeks(choices.at(index));
}

void KestraneState::selectFilter(const QString &filter)
{
    m_fleet->setFilter(filter);
}

QCoro::Task<> KestraneState::loadSip()
{
    return LoadStatus::run(
        m_sipStatus,
        [service = m_kestraneService, day = QDateTime(m_sipDay->date(), QTime(0, 0), QTimeZone::utc())] {
            return service->getSipModel(kestrane::apiDate(day));
        },
        [this](QList<SipModelRecord> rows) {
            // The period the present moment has in the services' numbering:
            // Europe/London settlement days, as the rows' own periods are.
            m_sip->setRows(std::move(rows), clock::londonSettlementPeriod(clock::nowUtc()));
        });
}

QCoro::Task<> KestraneState::loadBmu()
{
    return LoadStatus::run(
        m_bmuStatus, [service = m_kestraneService] { return service->getBmuStatus(); },
        [this](QList<BmuStatusRecord> rows) { m_fleet->setRecords(std::move(rows)); });
}

QCoro::Task<> KestraneState::loadBsuosSip()
{
    return LoadStatus::run(
        m_bsuosStatus,
        [neso = m_nesoService, proxy = m_kestraneService, window = kestrane::bsuosWindow(clock::nowUtc(), m_weeks)] {
            return fetchBsuosSip(neso.get(), proxy.get(), window);
        },
        [this](const BsuosSipData &data) { m_bsuos->setData(data.bsuos, data.sip, data.gaps); });
}

QCoro::Task<KestraneState::BsuosSipData> KestraneState::fetchBsuosSip(NesoService *neso, KestraneService *proxy,
                                                                      kestrane::DayWindow window)
{
    // Both requests run at once. The tariff run never fails; a failed SIP call
    // leaves the tariffs to be shown alone, with a note.
    auto bsuosTask = neso->getBsuos(window.start, window.today);
    auto sipTask = proxy->getSipModel(kestrane::apiDate(window.start), kestrane::apiDate(window.today));
    BsuosSipData data;
    try {
        data.sip = co_await sipTask;
    } catch (...) {
        data.gaps.sipFailed = true;
    }
    BsuosResult tariffs = co_await bsuosTask;
    data.bsuos = std::move(tariffs.records);
    data.gaps.daysRequested = tariffs.daysRequested;
    data.gaps.daysFailed = tariffs.daysFailed;
    co_return data;
}

} // namespace wattmere

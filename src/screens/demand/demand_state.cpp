#include "demand_state.h"

#include "screens/common/clock.h"
#include "screens/common/first_failure.h"
#include "screens/common/format.h"
#include "widgets/palette.h"
#include "services/bmrs_service.h"
#include "services/neso_service.h"
#include "services/services.h"

#include <QHash>
#include <QMap>

#include <algorithm>
#include <cmath>

namespace wattmere {

namespace {

const QString kDayTimeFmt = QStringLiteral("dd MMM HH:mm");
constexpr qint64 kHourSecs = 3600;
constexpr qint64 kHalfHourSecs = kHourSecs / 2;

QString periodLabel(qint64 period)
{
    return QStringLiteral("SP %1").arg(period);
}

// The companion rows, or nothing and the note that says why.
struct Companion
{
    std::optional<QList<DemandEmbeddedRecord>> records;
    QString note;
};

QCoro::Task<Companion> companionOf(QCoro::Task<QList<DemandEmbeddedRecord>> task)
{
    Companion out;
    try {
        out.records = co_await task;
    } catch (const ServiceException &e) {
        out.note = QStringLiteral("Demand incl. embedded unavailable: %1").arg(e.message());
    } catch (const std::exception &) {
        out.note = QStringLiteral("Demand incl. embedded unavailable");
    }
    co_return out;
}

} // namespace

DemandState::DemandState(const Services &services, QObject *parent)
    : ScreenState(parent)
    , m_service(services.bmrs())
    , m_neso(services.neso())
    , m_status(addLoad())
    , m_chart(new ForecastChart(chartStyle(), this))
    , m_lookaheadOptions(new RowList<SegmentOption>(this))
{
    m_lookaheadOptions->setRows({{QStringLiteral("Today"), QStringLiteral("today")},
                                 {QStringLiteral("Current +2 Days"), QStringLiteral("calendar_view_day")}});
    exportsFollow(m_chart, &ForecastChart::changed);
    refresh();
}

DemandState::~DemandState() = default;

void DemandState::refresh()
{
    loadData();
}

void DemandState::selectLookahead(int index)
{
    if (index != int(Lookahead::Today) && index != int(Lookahead::TwoDays))
        return;
    const auto chosen = Lookahead(index);
    if (chosen != m_lookahead) {
        m_lookahead = chosen;
        Q_EMIT lookaheadChanged();
    }
    refresh();
}

QCoro::Task<> DemandState::loadData()
{
    return LoadStatus::run(
        m_status,
        [service = m_service, neso = m_neso, lookahead = m_lookahead] {
            return fetch(service.get(), neso.get(), lookahead, clock::nowUtc(), QTimeZone::systemTimeZone());
        },
        [this](const DemandData &data) {
            m_data = data;
            m_chart->setData(content(data));
            if (data.companionNote != m_companionNote) {
                m_companionNote = data.companionNote;
                Q_EMIT companionNoteChanged();
            }
        });
}

QCoro::Task<DemandState::DemandData> DemandState::fetch(BmrsService *service, NesoService *neso, Lookahead lookahead,
                                                        QDateTime now, QTimeZone localZone)
{
    const QString day = format::date(now, format::kIsoDate);
    const auto [firstDay, lastDay] = companionDays(lookahead, now);
    // The companion never fails the load: it is awaited apart from the rest.
    auto companionTask = companionOf(neso->getDemandEmbedded(firstDay, lastDay));
    FirstFailure failures;
    DemandData data;
    if (lookahead == Lookahead::Today) {
        auto ndfTask = failures.capture(service->getNdf(day));
        auto fuelTask = failures.capture(service->getFuelHh(now));
        const auto ndf = co_await ndfTask;
        const auto fuelHh = co_await fuelTask;
        Companion companion = co_await companionTask;
        failures.rethrow();
        data = todayData(*ndf, *fuelHh, companion.records.value_or(QList<DemandEmbeddedRecord>{}));
        data.companionNote = companion.note;
        co_return data;
    }

    // The forecasts of the whole window, the past day's included, in one
    // request by start time.
    const Window window = windowFor(now);
    auto ndfTask = failures.capture(service->getNdfBetween(window.from, window.to));
    auto fuelTask = failures.capture(service->getFuelHhRange(window.yesterday, window.midnight));
    const auto ndf = co_await ndfTask;
    const auto fuelHh = co_await fuelTask;
    Companion companion = co_await companionTask;
    failures.rethrow();
    data = twoDayData(*ndf, *fuelHh, now, localZone, companion.records.value_or(QList<DemandEmbeddedRecord>{}));
    data.companionNote = companion.note;
    co_return data;
}

std::pair<QDate, QDate> DemandState::companionDays(Lookahead lookahead, const QDateTime &now)
{
    if (lookahead == Lookahead::Today) {
        // The settlement date the forecast is asked for.
        const QDate day = QDate::fromString(format::date(now, format::kIsoDate), Qt::ISODate);
        return {day, day};
    }
    const Window window = windowFor(now);
    return {clock::londonSettlementDate(window.from), clock::londonSettlementDate(window.to)};
}

QHash<std::pair<QDate, int>, double> DemandState::embeddedByPeriod(const QList<DemandEmbeddedRecord> &records)
{
    QHash<std::pair<QDate, int>, double> out;
    QHash<std::pair<QDate, int>, bool> outturn;
    for (const DemandEmbeddedRecord &r : records) {
        const std::optional<double> value = r.demandWithEmbedded();
        if (!value)
            continue;
        const std::pair key{r.settlementDate, r.settlementPeriod};
        if (r.forecast && outturn.value(key, false))
            continue; // an outturn is held
        out.insert(key, *value);
        outturn.insert(key, !r.forecast);
    }
    return out;
}

QDateTime DemandState::round30(const QDateTime &t)
{
    const QDate date = t.date();
    const QTime time = t.time();
    const int minutesOfDay = ((time.hour() * 60 + time.minute()) / 30) * 30;
    return QDateTime(date, QTime(minutesOfDay / 60, minutesOfDay % 60), QTimeZone::utc());
}

DemandState::Window DemandState::windowFor(const QDateTime &now)
{
    const QDateTime utc = now.toUTC();
    Window w;
    w.from = round30(utc.addSecs(-24 * kHourSecs));
    w.to = round30(utc.addSecs(48 * kHourSecs));
    w.midnight = QDateTime(utc.date(), QTime(0, 0), QTimeZone::utc());
    w.yesterday = w.midnight.addSecs(-24 * kHourSecs);
    return w;
}

QList<NdfRecord> DemandState::latestPerPeriod(const QList<NdfRecord> &rows)
{
    QMap<qint64, NdfRecord> held; // ordered by period
    for (const NdfRecord &row : rows) {
        auto it = held.find(row.settlementPeriod);
        if (it == held.end())
            held.insert(row.settlementPeriod, row);
        else if (row.publishTime > it->publishTime)
            *it = row;
    }
    return held.values();
}

DemandState::DemandData DemandState::todayData(const QList<NdfRecord> &ndf, const QList<FuelHhRecord> &fuelHh,
                                               const QList<DemandEmbeddedRecord> &embedded)
{
    const QList<NdfRecord> rows = latestPerPeriod(ndf);
    QHash<qint64, double> actualByPeriod;
    for (const FuelHhRecord &row : fuelHh)
        actualByPeriod[row.settlementPeriod] += row.generation;
    // The companion rows are those of the day asked for: matched by period.
    QHash<qint64, double> embeddedValues;
    const QHash<std::pair<QDate, int>, double> byPeriod = embeddedByPeriod(embedded);
    for (auto it = byPeriod.cbegin(); it != byPeriod.cend(); ++it)
        embeddedValues.insert(it.key().second, it.value());

    DemandData data;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const NdfRecord &row = rows.at(i);
        const QString label = periodLabel(row.settlementPeriod);
        data.forecast.append({double(i), row.demand, label});
        data.starts.append(row.startTime.toUTC());
        const auto actual = actualByPeriod.constFind(row.settlementPeriod);
        if (actual != actualByPeriod.constEnd())
            data.actual.append({double(i), *actual, label});
        const auto withEmbedded = embeddedValues.constFind(row.settlementPeriod);
        if (withEmbedded != embeddedValues.constEnd())
            data.embedded.append({double(i), *withEmbedded, label});
    }
    return data;
}

DemandState::DemandData DemandState::twoDayData(const QList<NdfRecord> &ndf, const QList<FuelHhRecord> &fuelHh,
                                                const QDateTime &now, const QTimeZone &localZone,
                                                const QList<DemandEmbeddedRecord> &embedded)
{
    const QDateTime utcNow = now.toUTC();
    const Window window = windowFor(utcNow);

    // One row per settlement date and period: a held row gives way only to a
    // strictly later publication; keys keep the order they were first seen.
    QList<NdfRecord> survivors;
    QHash<QString, qsizetype> indexByKey;
    for (const NdfRecord &row : ndf) {
        const QString key = row.settlementDate + QLatin1Char('_') + QString::number(row.settlementPeriod);
        const auto it = indexByKey.constFind(key);
        if (it == indexByKey.constEnd()) {
            indexByKey.insert(key, survivors.size());
            survivors.append(row);
        } else if (row.publishTime > survivors.at(*it).publishTime) {
            survivors[*it] = row;
        }
    }

    QHash<QDateTime, double> forecastBySlot;
    for (const NdfRecord &row : survivors) {
        const QDateTime slot = round30(row.startTime.toUTC());
        if (slot >= window.from && slot <= window.to)
            forecastBySlot.insert(slot, row.demand);
    }
    QHash<QDateTime, double> actualBySlot;
    for (const FuelHhRecord &row : fuelHh) {
        const QDateTime slot = round30(row.startTime.toUTC());
        if (slot >= window.from && slot <= utcNow)
            actualBySlot[slot] += row.generation;
    }

    QHash<QDateTime, double> embeddedBySlot;
    const QHash<std::pair<QDate, int>, double> embeddedValues = embeddedByPeriod(embedded);
    for (auto it = embeddedValues.cbegin(); it != embeddedValues.cend(); ++it) {
        const QDateTime slot = clock::settlementPeriodStart(it.key().first, it.key().second);
        if (slot.isValid() && slot >= window.from && slot <= window.to)
            embeddedBySlot.insert(round30(slot), it.value());
    }

    DemandData data;
    int j = 0;
    for (QDateTime slot = window.from; slot <= window.to; slot = slot.addSecs(kHalfHourSecs), ++j) {
        const QString label = format::date(slot.toTimeZone(localZone), kDayTimeFmt);
        data.labels.append(label);
        data.starts.append(slot);
        const auto forecast = forecastBySlot.constFind(slot);
        if (forecast != forecastBySlot.constEnd())
            data.forecast.append({double(j), *forecast, label});
        const auto actual = actualBySlot.constFind(slot);
        if (actual != actualBySlot.constEnd())
            data.actual.append({double(j), *actual, label});
        const auto withEmbedded = embeddedBySlot.constFind(slot);
        if (withEmbedded != embeddedBySlot.constEnd())
            data.embedded.append({double(j), *withEmbedded, label});
    }
    return data;
}

int DemandState::labelInterval(int labelCount)
{
    return std::max(1, (labelCount + 5) / 6);
}

ForecastChartStyle DemandState::chartStyle()
{
    ForecastChartStyle style;
    style.forecastColour = QColor::fromRgba(0xFF60A5FA);
    style.actualColour = QColor::fromRgba(0xFFFFAA33);
    style.axisDecimals = 0;
    style.leftReservedSize = 54;
    style.verticalGridLines = false;
    style.labelEnds = true;
    style.tooltipLabelLine = true;
    style.companionColour = QColor::fromRgba(palette::kViolet);
    style.companionName = QStringLiteral("Demand incl. embedded");
    return style;
}

ForecastChartData DemandState::content(const DemandData &data)
{
    ForecastChartData out;
    for (const DemandPoint &p : data.forecast)
        out.forecast.append({p.x, p.y});
    for (const DemandPoint &p : data.actual)
        out.actual.append({p.x, p.y});
    for (const DemandPoint &p : data.embedded)
        out.companion.append({p.x, p.y});
    if (!data.labels.isEmpty()) {
        out.labels = data.labels;
    } else {
        for (const DemandPoint &p : data.forecast)
            out.labels.append(p.label);
    }
    out.bottomInterval = labelInterval(int(out.labels.size()));

    const auto stats = forecast::stats(out.forecast);
    if (!stats)
        return out; // nothing to show: the screen says there is no forecast
    out.cards.append({QStringLiteral("Peak Forecast"), forecast::gigawatts(stats->max, 1),
                      QStringLiteral("arrow_upward"), QColor::fromRgba(0xFFF43F5E)});
    if (data.actual.isEmpty()) {
        out.cards.append({QStringLiteral("Min Forecast"), forecast::gigawatts(stats->min, 1),
                          QStringLiteral("arrow_downward"), QColor::fromRgba(0xFF34D399)});
    } else {
        out.cards.append({QStringLiteral("Current Demand"), forecast::gigawatts(data.actual.last().y, 1),
                          QStringLiteral("bolt"), QColor::fromRgba(0xFFFFAA33)});
        out.cards.append({QStringLiteral("Avg Forecast"), forecast::gigawatts(stats->average(), 1),
                          QStringLiteral("bar_chart"), QColor::fromRgba(0xFF34D399)});
    }
    if (const auto embedded = forecast::stats(out.companion)) {
        out.cards.append({QStringLiteral("Peak incl. Embedded"), forecast::gigawatts(embedded->max, 1),
                          QStringLiteral("wb_sunny"), QColor::fromRgba(palette::kViolet)});
    }
    return out;
}

} // namespace wattmere

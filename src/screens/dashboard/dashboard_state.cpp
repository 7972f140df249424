#include "dashboard_state.h"

#include "screens/common/carbon_intensity.h"
#include "screens/common/clock.h"
#include "screens/common/error_view.h"
#include "screens/common/first_failure.h"
#include "screens/common/format.h"
#include "screens/common/load_status.h"
#include "screens/common/market_index.h"
#include "services/bmrs_service.h"
#include "services/services.h"
#include "widgets/fuel_colour.h"
#include "widgets/palette.h"

#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <exception>
#include <type_traits>

namespace wattmere {

namespace dashboard {

namespace {

// Lets a request that nobody waits for any more run to its end with its
// service alive.
template<typename T>
QCoro::Task<> finishUnobserved(QCoro::Task<T> task, std::shared_ptr<BmrsService> service)
{
    try {
        co_await task;
    } catch (...) {
    }
    Q_UNUSED(service);
}

// The value of an optional part of the load, or the reason it has none.
template<typename T, typename Make, typename Value = std::invoke_result_t<Make, T>>
QCoro::Task<Optional<Value>> optionalPart(QCoro::Task<T> task, Make make)
{
    Optional<Value> part;
    try {
        part.value = make(co_await task);
    } catch (...) {
        part.error = errorMessageFor(std::current_exception());
    }
    co_return part;
}

} // namespace

QCoro::Task<DashboardData> loadDashboardData(std::shared_ptr<BmrsService> service, QDateTime now)
{
    now = now.toUTC();
    const QString settlementDate = format::settlementDate(now);

    // All four are in flight from here on; the load fails with the first
    // failure of the three it needs.
    FirstFailure failures;
    auto fuel = failures.capture(service->getFuelInst(now));
    auto prices = failures.capture(service->getSystemPrices(settlementDate));
    auto index = failures.capture(service->getMarketIndexOfDay(settlementDate));
    QCoro::Task<std::optional<double>> frequency = service->getLatestFrequency(now);
    // The optional parts: their failures are their own.
    const QDateTime recent = now.addSecs(-kRecentSecs);
    QCoro::Task<Optional<std::optional<WindSolarPeriod>>> solar =
        optionalPart(service->getWindSolarOutturn(recent, now),
                     [](const QList<WindSolarOutturnRecord> &rows) { return latestSolar(rows); });
    QCoro::Task<Optional<QList<SystemWarningRecord>>> warnings = optionalPart(service->getSystemWarnings(recent, now),
                                                                              [](QList<SystemWarningRecord> rows) {
                                                                                  return rows;
                                                                              });

    std::optional<QList<FuelInstRecord>> fuelRows = co_await fuel;
    std::optional<QList<SystemPricesRecord>> priceRows = co_await prices;
    std::optional<QList<MarketIndexRecord>> indexRows = co_await index;
    if (failures.failed()) {
        finishUnobserved(std::move(frequency), service);
        finishUnobserved(std::move(solar), service);
        finishUnobserved(std::move(warnings), service);
        failures.rethrow();
    }

    DashboardData data;
    data.fetchedAt = now;
    data.prices = std::move(*priceRows);
    data.marketIndexPrice = marketIndexPrice(*indexRows);
    data.fuel = std::move(*fuelRows);
    if (data.fuel.isEmpty()) {
        // A half hour is published when it ends: the latest one that has rows.
        QCoro::Task<QList<FuelHhRecord>> halfHourly = service->getFuelHh(now);
        data.frequency = co_await frequency;
        data.fuel = fuelFromHalfHourly(latestPeriodRows(co_await halfHourly));
    } else {
        data.frequency = co_await frequency;
    }
    data.solar = co_await solar;
    data.warnings = co_await warnings;
    co_return data;
}

int currentSettlementPeriod(const QDateTime &utc)
{
    return clock::londonSettlementPeriod(utc);
}

QRgb frequencyColour(double hz)
{
    const double d = std::abs(hz - 50.0);
    if (d <= 0.2)
        return palette::kGreen;
    if (d > 0.5)
        return palette::kRed;
    return palette::kAmber;
}

std::optional<double> marketIndexPrice(const QList<MarketIndexRecord> &records)
{
    const std::optional<IndexPeriodPrice> latest = latestIndexPrice(records);
    return latest ? std::optional<double>(latest->price) : std::nullopt;
}

QList<FuelHhRecord> latestPeriodRows(QList<FuelHhRecord> records)
{
    qint64 latest = 0;
    for (const FuelHhRecord &r : records)
        latest = std::max(latest, r.settlementPeriod);
    records.removeIf([latest](const FuelHhRecord &r) { return r.settlementPeriod != latest; });
    return records;
}

QList<FuelInstRecord> fuelFromHalfHourly(const QList<FuelHhRecord> &records)
{
    QList<FuelInstRecord> out;
    out.reserve(records.size());
    for (const FuelHhRecord &r : records)
        out.append(FuelInstRecord(r.settlementPeriod, r.fuelType, r.generation, r.publishTime, r.settlementDate));
    return out;
}

QList<FuelTotal> fuelTotals(const QList<FuelInstRecord> &fuel)
{
    QList<FuelTotal> totals;
    for (const FuelInstRecord &r : fuel) {
        auto it = std::find_if(totals.begin(), totals.end(),
                               [&](const FuelTotal &t) { return t.fuelType == r.fuelType; });
        if (it == totals.end())
            totals.append({r.fuelType, r.generation});
        else
            it->generation += r.generation;
    }
    return totals;
}

QList<FuelTotal> rankedFuels(QList<FuelTotal> totals)
{
    std::stable_sort(totals.begin(), totals.end(),
                     [](const FuelTotal &a, const FuelTotal &b) { return a.generation > b.generation; });
    return totals;
}

double totalGeneration(const QList<FuelTotal> &totals)
{
    double sum = 0.0;
    for (const FuelTotal &t : totals)
        sum += t.generation;
    return sum;
}

qint64 shownSettlementPeriod(const DashboardData &data)
{
    if (!data.fuel.isEmpty())
        return data.fuel.front().settlementPeriod;
    return currentSettlementPeriod(data.fetchedAt);
}

std::optional<SystemPricesRecord> latestPriceRecord(const QList<SystemPricesRecord> &prices)
{
    std::optional<SystemPricesRecord> latest;
    for (const SystemPricesRecord &r : prices) {
        if (!latest || r.settlementPeriod >= latest->settlementPeriod)
            latest = r;
    }
    return latest;
}

std::optional<SystemPricesRecord> latestNivRecord(const QList<SystemPricesRecord> &prices)
{
    QList<SystemPricesRecord> measured = prices;
    measured.removeIf([](const SystemPricesRecord &r) { return !r.netImbalanceVolume; });
    return latestPriceRecord(measured);
}

QString caption(const DashboardData &data)
{
    const QDateTime at = data.fetchedAt.toUTC();
    return QStringLiteral("%1  •  SP %2  •  %3 UTC")
        .arg(format::date(at, format::kShownDate))
        .arg(shownSettlementPeriod(data))
        .arg(format::date(at, QStringLiteral("HH:mm")));
}

QList<QList<ValueCard>> priceCards(const SystemPricesRecord &latest, std::optional<double> marketIndexPrice)
{
    const std::optional<double> buy = latest.systemBuyPrice;
    const std::optional<double> sell = latest.systemSellPrice;
    const qint64 n = latest.settlementPeriod;
    const ValueCard niv{QStringLiteral("Net Imbalance Volume"),
                        format::framed(u"",
                                       format::signedFixedOf(format::Quantity::Volume,
                                                             format::orNoValue(latest.netImbalanceVolume), 1),
                                       u" MWh"),
                        QStringLiteral("balance"), palette::kBlue};
    std::optional<ValueCard> index;
    if (marketIndexPrice)
        index = ValueCard{QStringLiteral("Market Index Price"), format::poundsPerMwh(*marketIndexPrice),
                          QStringLiteral("show_chart"), palette::kAmber};

    QList<QList<ValueCard>> rows;
    // Two prices only when both are given and differ by more than £2.
    if (buy && sell && std::abs(*buy - *sell) > 2.0) {
        rows.append({ValueCard{QStringLiteral("System Buy Price (SP %1)").arg(n), format::poundsPerMwh(*buy),
                               QStringLiteral("arrow_upward"), palette::kRed},
                     ValueCard{QStringLiteral("System Sell Price (SP %1)").arg(n), format::poundsPerMwh(*sell),
                               QStringLiteral("arrow_downward"), palette::kGreen}});
        QList<ValueCard> second;
        if (index)
            second.append(*index);
        second.append(niv);
        rows.append(second);
    } else {
        // The mean of the two, or the one given; none without either.
        const std::optional<double> single = buy && sell ? std::optional((*buy + *sell) / 2.0) : buy ? buy : sell;
        const QRgb colour = !single ? palette::kGrey
            : *single < 50          ? palette::kGreen
            : *single < 100         ? palette::kAmber
                                    : palette::kRed;
        QList<ValueCard> first{ValueCard{QStringLiteral("Imbalance Price (SP %1)").arg(n),
                                         format::poundsPerMwh(format::orNoValue(single)),
                                         QStringLiteral("currency_pound"), colour}};
        if (index)
            first.append(*index);
        rows.append(first);
        rows.append({niv});
    }
    return rows;
}

ValueCard totalGenerationCard(double totalMw)
{
    return {QStringLiteral("Total Generation"),
            format::framed(u"", format::fixedOf(format::Quantity::Power, totalMw, 1, 1000.0), u" GW"),
            QStringLiteral("bolt"), palette::kGreen};
}

ValueCard frequencyCard(std::optional<double> hz, qint64 period)
{
    if (!hz)
        return {QStringLiteral("Settlement Period"), QStringLiteral("SP %1").arg(period), QStringLiteral("schedule")};
    return {QStringLiteral("System Frequency"),
            format::framed(u"", format::fixedOf(format::Quantity::Frequency, *hz, 3), u" Hz"), QStringLiteral("waves"),
            frequencyColour(*hz)};
}

ValueCard carbonIntensityCard(std::optional<double> gramsPerKwh, int year)
{
    const carbon::Shown shown = carbon::shown(gramsPerKwh, year);
    return {QStringLiteral("Carbon Intensity"), shown.text, QStringLiteral("eco"), shown.colour};
}

FuelRow fuelRow(const QString &fuelType, double generation, double total)
{
    const double fraction = total > 0 ? generation / total : 0.0;
    // A share of a total no system could reach (or that overflowed) is no share.
    const bool shared = format::isPhysical(total, format::Quantity::Power);
    return {fuelType, FuelColour::forTypeRgb(fuelType), fraction,
            format::framed(u"", format::fixedOf(format::Quantity::Power, generation, 1, 1000.0), u" GW")
                + QStringLiteral("  ")
                + (shared ? format::fixed(fraction * 100.0, 0) + QLatin1Char('%')
                          : QString::fromUtf16(format::kNoValue))};
}

QList<charts::RingSection> ringSections(const QList<FuelTotal> &totals)
{
    QList<charts::RingSection> sections;
    sections.reserve(totals.size());
    for (const FuelTotal &t : totals)
        sections.append({t.generation, QColor::fromRgba(FuelColour::forTypeRgb(t.fuelType))});
    return sections;
}

StatusCard statusCard(const SystemPricesRecord &latest, const QList<SystemPricesRecord> &records)
{
    const NivBandStyle style = nivBandStyle(nivBand(format::orNoValue(latest.netImbalanceVolume)));
    StatusCard card;
    card.symbol = style.symbol;
    card.statusText = style.text;
    card.statusColour = QColor::fromRgba(style.colour);
    card.borderColour = palette::withAlpha(style.colour, palette::Alpha{70});
    card.nivLine = nivLine(latest);
    card.trend = buildTrend(records);
    if (card.trend)
        card.badge = trendBadgeStyle(*card.trend);
    card.niv = latest.netImbalanceVolume.value_or(0.0);
    for (const SystemPricesRecord &r : recentHistory(records))
        card.history.append({r.settlementPeriod, *r.netImbalanceVolume});
    return card;
}

} // namespace dashboard

DashboardState::DashboardState(const Services &services, QObject *parent)
    : ScreenState(parent)
    , m_service(services.bmrs())
    , m_status(addLoad())
    , m_fuels(new RowList<dashboard::FuelRow>(this))
    , m_priceRows{new RowList<dashboard::ValueCard>(this), new RowList<dashboard::ValueCard>(this)}
    , m_warnings(new RowList<dashboard::WarningRow>(this))
{
    exportsFollow(this, &DashboardState::contentChanged);
    showContent();
    refresh();
}

DashboardState::~DashboardState() = default;

void DashboardState::refresh()
{
    load();
}

QCoro::Task<> DashboardState::load()
{
    // The service is shared with the load, so that it outlives this state
    // while its requests run.
    return LoadStatus::run(
        m_status, [service = m_service] { return dashboard::loadDashboardData(service, clock::nowUtc()); },
        [this](dashboard::DashboardData data) { setData(std::move(data)); });
}

void DashboardState::setData(dashboard::DashboardData data)
{
    m_data = std::move(data);
    m_totals = dashboard::fuelTotals(m_data.fuel);
    m_latest = dashboard::latestPriceRecord(m_data.prices);
    m_latestNiv = dashboard::latestNivRecord(m_data.prices);
    showContent();
    Q_EMIT contentChanged();
}

void DashboardState::showContent()
{
    const double total = dashboard::totalGeneration(m_totals);
    QList<dashboard::FuelRow> fuels;
    for (const dashboard::FuelTotal &t : dashboard::rankedFuels(m_totals))
        fuels.append(dashboard::fuelRow(t.fuelType, t.generation, total));
    m_fuels->setRows(std::move(fuels));

    m_totalCard = dashboard::totalGenerationCard(total);
    m_frequencyCard = dashboard::frequencyCard(m_data.frequency, dashboard::shownSettlementPeriod(m_data));
    const int year = m_data.fetchedAt.toUTC().date().year();
    m_carbonCard = dashboard::carbonIntensityCard(carbon::intensity(m_data.fuel), year);
    m_carbonPair = dashboard::carbonPair(m_data.fuel, m_data.solar, year);
    m_solarCard = dashboard::solarCard(m_data.solar);
    m_renewablesPair = dashboard::renewablesPair(m_totals, m_data.solar);
    m_warningStrip = dashboard::warningStrip(m_data.warnings);
    m_warnings->setRows(m_warningStrip.rows);

    const QList<QList<dashboard::ValueCard>> priceCards = m_latest
        ? dashboard::priceCards(*m_latest, m_data.marketIndexPrice)
        : QList<QList<dashboard::ValueCard>>();
    Q_ASSERT(priceCards.size() <= m_priceRows.size());
    for (qsizetype i = 0; i < m_priceRows.size(); ++i)
        m_priceRows[i]->setRows(priceCards.value(i));

    m_systemStatus = m_latestNiv ? dashboard::statusCard(*m_latestNiv, m_data.prices) : dashboard::StatusCard();
}

QString DashboardState::caption() const
{
    return m_data.fetchedAt.isValid() ? dashboard::caption(m_data) : QString();
}

QList<charts::RingSection> DashboardState::sections() const
{
    return dashboard::ringSections(m_totals);
}

QQmlListProperty<RowModel> DashboardState::priceRowList()
{
    using Rows = QList<RowList<dashboard::ValueCard> *>;
    return QQmlListProperty<RowModel>(
        this, &m_priceRows, [](QQmlListProperty<RowModel> *list) { return static_cast<Rows *>(list->data)->size(); },
        [](QQmlListProperty<RowModel> *list, qsizetype index) -> RowModel * {
            return static_cast<Rows *>(list->data)->at(index);
        });
}

double DashboardState::gaugeNiv() const
{
    return m_latestNiv ? m_latestNiv->netImbalanceVolume.value_or(0.0) : 0.0;
}

QList<dashboard::NivMark> DashboardState::gaugeHistory() const
{
    QList<dashboard::NivMark> marks;
    for (const SystemPricesRecord &r : dashboard::recentHistory(m_data.prices))
        marks.append({r.settlementPeriod, *r.netImbalanceVolume});
    return marks;
}

} // namespace wattmere

#include "prices_state.h"

#include "screens/common/clock.h"
#include "screens/common/first_failure.h"
#include "screens/common/format.h"
#include "screens/common/load_status.h"
#include "screens/common/niv_bands.h"
#include "services/bmrs_service.h"
#include "services/services.h"

#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <exception>

namespace wattmere {

namespace prices {

namespace {

const QString kDash = QStringLiteral("—");

// One line per provider, named after it, its legend entry `prefix` + its name.
QList<BlockLine> providerLines(const PricesView &view, const QString &prefix)
{
    QList<BlockLine> lines;
    for (qsizetype i = 0; i < view.providers.size(); ++i) {
        const QString &provider = view.providers[i].provider;
        QList<QPointF> points;
        for (const MarketIndexRecord &row : view.providers[i].rows)
            points.append(QPointF(double(row.settlementPeriod), row.price));
        lines.append(BlockLine{provider, LegendEntry{prefix + provider, providerColour(i), false}, std::move(points)});
    }
    return lines;
}

// The points of the periods that have a value of `field` (a null is no point).
QList<QPointF> pricePoints(const PricesView &view, std::optional<double> SystemPricesRecord::*field)
{
    QList<QPointF> points;
    for (const SystemPricesRecord &record : view.sortedPrices) {
        if (const std::optional<double> &value = record.*field)
            points.append(QPointF(double(record.settlementPeriod), *value));
    }
    return points;
}

// The SBP and SSP lines, their legend entries `buyLabel` and `sellLabel`.
QList<BlockLine> systemPriceLines(const PricesView &view, const QString &buyLabel, const QString &sellLabel,
                                  bool dashed)
{
    return {BlockLine{QStringLiteral("SBP"), LegendEntry{buyLabel, kSbp, dashed},
                      pricePoints(view, &SystemPricesRecord::systemBuyPrice)},
            BlockLine{QStringLiteral("SSP"), LegendEntry{sellLabel, kSsp, dashed},
                      pricePoints(view, &SystemPricesRecord::systemSellPrice)}};
}

} // namespace

QCoro::Task<PricesData> loadPricesData(std::shared_ptr<BmrsService> service, QDate day)
{
    const QString dateText = day.toString(format::kIsoDate);

    FirstFailure failures;
    // Both requests are in flight from here on.
    auto indexTask = failures.capture(service->getMarketIndexOfDay(dateText));
    auto pricesTask = failures.capture(service->getSystemPrices(dateText));
    std::optional<QList<MarketIndexRecord>> index = co_await indexTask;
    std::optional<QList<SystemPricesRecord>> prices = co_await pricesTask;
    failures.rethrow();
    co_return PricesData{std::move(*index), std::move(*prices), day};
}

PricesView derive(const PricesData &data)
{
    PricesView view;
    view.day = data.day;
    view.sortedPrices = data.systemPrices;
    std::stable_sort(view.sortedPrices.begin(), view.sortedPrices.end(),
                     [](const SystemPricesRecord &a, const SystemPricesRecord &b) {
                         return a.settlementPeriod < b.settlementPeriod;
                     });
    if (!view.sortedPrices.isEmpty())
        view.latest = view.sortedPrices.last();

    // Rows are the day's by settlement date and period: a row of another
    // settlement day (its period numbers are that day's) is not shown.
    const QString dayText = data.day.toString(format::kIsoDate);
    QMap<qint64, std::pair<double, int>> sums;
    for (const MarketIndexRecord &row : data.marketIndex) {
        if (row.dataProvider == QLatin1String(kDroppedProvider))
            continue;
        if (!row.settlementDate.isEmpty() && data.day.isValid() && row.settlementDate != dayText)
            continue;
        auto provider = std::find_if(view.providers.begin(), view.providers.end(),
                                     [&](const ProviderRows &p) { return p.provider == row.dataProvider; });
        if (provider == view.providers.end())
            provider = view.providers.insert(view.providers.end(), ProviderRows{row.dataProvider, {}});
        provider->rows.append(row);
        auto &sum = sums[row.settlementPeriod];
        sum.first += row.price;
        sum.second += 1;
    }
    for (ProviderRows &provider : view.providers) {
        std::stable_sort(provider.rows.begin(), provider.rows.end(),
                         [](const MarketIndexRecord &a, const MarketIndexRecord &b) {
                             return a.settlementPeriod < b.settlementPeriod;
                         });
    }
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        view.averageMid.insert(it.key(), it.value().first / it.value().second);

    QSet<qint64> periods;
    for (const SystemPricesRecord &record : view.sortedPrices) {
        view.pricesByPeriod.insert(record.settlementPeriod, record);
        periods.insert(record.settlementPeriod);
    }
    for (auto it = view.averageMid.cbegin(); it != view.averageMid.cend(); ++it)
        periods.insert(it.key());
    view.tablePeriods = QList<qint64>(periods.begin(), periods.end());
    std::sort(view.tablePeriods.begin(), view.tablePeriods.end(), std::greater<>());
    return view;
}

QList<ValueCard> cards(const SystemPricesRecord &latest)
{
    const QString n = QString::number(latest.settlementPeriod);
    return {
        ValueCard{QStringLiteral("SBP (SP %1)").arg(n), format::poundsPerMwh(format::orNoValue(latest.systemBuyPrice)),
                  QStringLiteral("arrow_upward"), kSbp},
        ValueCard{QStringLiteral("SSP (SP %1)").arg(n), format::poundsPerMwh(format::orNoValue(latest.systemSellPrice)),
                  QStringLiteral("arrow_downward"), kSsp},
        ValueCard{QStringLiteral("NIV"),
                  format::framed(u"",
                                 format::signedFixedOf(format::Quantity::Volume,
                                                       format::orNoValue(latest.netImbalanceVolume), 1),
                                 u" MWh"),
                  QStringLiteral("balance"), kNivCard},
        ValueCard{QStringLiteral("Replacement Price"),
                  latest.replacementPrice ? format::poundsPerMwh(*latest.replacementPrice) : kDash,
                  QStringLiteral("swap_horiz"), std::nullopt},
    };
}

QRgb providerColour(qsizetype index)
{
    static constexpr QRgb colours[] = {palette::kAmber, palette::kBlue, 0xFFE879F9, palette::kGreen};
    return colours[((index % 4) + 4) % 4];
}

charts::LineSeries priceLine(QList<QPointF> points, QRgb colour, bool dashed)
{
    charts::LineSeries line;
    line.points = std::move(points);
    line.colour = QColor::fromRgba(colour);
    line.width = 1.5;
    line.dashed = dashed;
    line.dashPattern = {6.0, 3.0};
    line.curved = false;
    return line;
}

ChartBlock chartBlock(QString title, qreal height, const QList<BlockLine> &lines)
{
    ChartBlock block{std::move(title), height, {}, {}};
    for (const BlockLine &line : lines) {
        if (!line.points.isEmpty()) {
            charts::LineSeries series = priceLine(line.points, line.legend.colour, line.legend.dashed);
            series.name = line.name;
            block.series.append(series);
        }
        block.legend.append(line.legend);
    }
    return block;
}

std::optional<ChartBlock> sipChart(const PricesView &view)
{
    if (view.sortedPrices.isEmpty())
        return std::nullopt;
    return chartBlock(QStringLiteral("System Buy / Sell Price (SIP)"), 200,
                      systemPriceLines(view, QStringLiteral("Buy (SBP)"), QStringLiteral("Sell (SSP)"), false));
}

std::optional<ChartBlock> midChart(const PricesView &view)
{
    if (view.providers.isEmpty())
        return std::nullopt;
    return chartBlock(QStringLiteral("Market Index Price (MID)"), 200, providerLines(view, QString()));
}

std::optional<ChartBlock> combinedChart(const PricesView &view)
{
    if (view.sortedPrices.isEmpty() && view.providers.isEmpty())
        return std::nullopt;
    // Without price rows the SBP and SSP lines have no points: only their
    // legend entries show.
    return chartBlock(QStringLiteral("SIP & MID"), 220,
                      systemPriceLines(view, QStringLiteral("SBP"), QStringLiteral("SSP"), true)
                          + providerLines(view, QStringLiteral("MID ")));
}

QString ChartPanel::title() const
{
    return m_block ? m_block->title : QString();
}

QList<charts::LineSeries> ChartPanel::series() const
{
    return m_block ? m_block->series : QList<charts::LineSeries>();
}

QList<LegendEntry> ChartPanel::legend() const
{
    return m_block ? m_block->legend : QList<LegendEntry>();
}

QList<TableRow> tableRows(const PricesView &view)
{
    QList<TableRow> rows;
    for (qsizetype i = 0; i < view.tablePeriods.size(); ++i) {
        const qint64 period = view.tablePeriods[i];
        TableRow row;
        row.period = period;
        row.time = spToTime(view.day, period);
        row.shaded = i % 2 == 1;
        const auto price = view.pricesByPeriod.constFind(period);
        if (price != view.pricesByPeriod.cend()) {
            row.sbp = format::pounds(format::orNoValue(price->systemBuyPrice));
            row.ssp = format::pounds(format::orNoValue(price->systemSellPrice));
            row.niv = format::signedFixedOf(format::Quantity::Volume, format::orNoValue(price->netImbalanceVolume), 1);
            row.nivColour = nivColour(price->netImbalanceVolume);
        } else {
            row.sbp = row.ssp = row.niv = kDash;
            row.nivColour = nivColour(std::nullopt);
        }
        const auto mid = view.averageMid.constFind(period);
        row.avgMid = mid != view.averageMid.cend() ? format::pounds(*mid) : kDash;
        rows.append(row);
    }
    return rows;
}

QRgb nivColour(std::optional<double> niv)
{
    return niv ? nivBandColour(*niv) : kSecondary;
}

QString spToTime(QDate day, qint64 period)
{
    const QDateTime start = clock::settlementPeriodStart(day, period);
    return start.isValid() ? format::date(start, QStringLiteral("HH:mm")) : kDash;
}

QString priceAxisLabel(double value)
{
    return format::pounds(value, 0);
}

QString periodAxisLabel(double value)
{
    return QStringLiteral("SP") + QString::number(qint64(value));
}

} // namespace prices

PricesState::PricesState(const Services &services, QObject *parent)
    : ScreenState(parent)
    , m_service(services.bmrs())
    , m_status(addLoad())
    , m_day(new DayCursor(clock::nowUtc().date(),
                          {.stop = DayCursor::Stop::UtcToday, .firstPickable = prices::firstPickableDate()}, this))
    , m_priceLabeler(&prices::priceAxisLabel)
    , m_periodLabeler(&prices::periodAxisLabel)
    , m_cards(new RowList<prices::ValueCard>(this))
    , m_sipLegend(new RowList<prices::LegendEntry>(this))
    , m_midLegend(new RowList<prices::LegendEntry>(this))
    , m_combinedLegend(new RowList<prices::LegendEntry>(this))
    , m_tableRows(new RowList<prices::TableRow>(this))
{
    // Connected first: the load of a new day begins before anyone hears of
    // the day, so that nothing of the previous day is shown under it.
    connect(m_day, &DayCursor::changed, this, [this] { load(); });
    exportsFollow(this, &PricesState::contentChanged);
    exportsFollow(this, &PricesState::combinedChanged);
    load();
}

PricesState::~PricesState() = default;

void PricesState::setCombined(bool combined)
{
    if (combined == m_combined)
        return;
    m_combined = combined;
    Q_EMIT combinedChanged();
}

void PricesState::refresh()
{
    load();
}

QCoro::Task<> PricesState::load()
{
    // The service is shared with the load, so that it outlives this state
    // while its requests run.
    return LoadStatus::run(
        m_status, [service = m_service, day = m_day->date()] { return prices::loadPricesData(service, day); },
        [this](prices::PricesData data) { setData(std::move(data)); });
}

void PricesState::setData(prices::PricesData data)
{
    m_data = std::move(data);
    m_view = prices::derive(m_data);
    m_sip = prices::ChartPanel(prices::sipChart(m_view));
    m_mid = prices::ChartPanel(prices::midChart(m_view));
    m_combinedChart = prices::ChartPanel(prices::combinedChart(m_view));
    m_cards->setRows(m_view.latest ? prices::cards(*m_view.latest) : QList<prices::ValueCard>());
    m_sipLegend->setRows(m_sip.legend());
    m_midLegend->setRows(m_mid.legend());
    m_combinedLegend->setRows(m_combinedChart.legend());
    m_tableRows->setRows(prices::tableRows(m_view));
    Q_EMIT contentChanged();
}

bool PricesState::empty() const
{
    return !m_view.latest && m_view.providers.isEmpty() && m_view.tablePeriods.isEmpty();
}

} // namespace wattmere

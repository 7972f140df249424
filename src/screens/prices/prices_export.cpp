// The Prices screen's charts and table as CSV tables (see
// PricesState::csvTables).
#include "prices_state.h"

#include "screens/common/clock.h"

namespace wattmere {

namespace {

const QString kScreen = QStringLiteral("prices");

// The settlement date, period and start (UTC) columns, then `more`.
QStringList periodHeader(const QStringList &more)
{
    return QStringList{QStringLiteral("Settlement date"), QStringLiteral("Settlement period"),
                       QStringLiteral("Start (UTC)")}
    + more;
}

QStringList periodFields(QDate day, qint64 period)
{
    return {csv::date(day), QString::number(period), csv::time(clock::settlementPeriodStart(day, period))};
}

CsvTable table(const QString &id, const QString &title, QDate day, const QStringList &header)
{
    return {id, title, csv::suggestedFileName(kScreen, id, day), header, {}};
}

// One row per market index point: provider by provider, ascending period.
void appendProviderRows(CsvTable &out, const prices::PricesView &view, const QString &prefix)
{
    for (const prices::ProviderRows &provider : view.providers) {
        for (const MarketIndexRecord &row : provider.rows) {
            out.rows.append(periodFields(view.day, row.settlementPeriod)
                            + QStringList{prefix + provider.provider, csv::number(row.price)});
        }
    }
}

// One row per system price point of `field`, ascending period.
void appendPriceRows(CsvTable &out, const prices::PricesView &view, const QString &series,
                     std::optional<double> SystemPricesRecord::*field)
{
    for (const SystemPricesRecord &record : view.sortedPrices) {
        if (!(record.*field)) // no point on the chart
            continue;
        out.rows.append(periodFields(view.day, record.settlementPeriod)
                        + QStringList{series, csv::number(record.*field)});
    }
}

} // namespace

QList<CsvTable> PricesState::csvTables() const
{
    QList<CsvTable> tables;
    if (!m_status->ready())
        return tables;
    const prices::PricesView &view = m_view;
    const QString price = QStringLiteral("Price (£/MWh)");

    if (!m_combined && m_sip.shown()) {
        CsvTable sip = table(QStringLiteral("sip"), m_sip.title(), view.day,
                             periodHeader({QStringLiteral("System buy price (£/MWh)"),
                                           QStringLiteral("System sell price (£/MWh)")}));
        for (const SystemPricesRecord &record : view.sortedPrices) {
            sip.rows.append(periodFields(view.day, record.settlementPeriod)
                            + QStringList{csv::number(record.systemBuyPrice), csv::number(record.systemSellPrice)});
        }
        tables.append(sip);
    }
    if (!m_combined && m_mid.shown()) {
        CsvTable mid = table(QStringLiteral("mid"), m_mid.title(), view.day,
                             periodHeader({QStringLiteral("Provider"), price}));
        appendProviderRows(mid, view, QString());
        tables.append(mid);
    }
    if (m_combined && m_combinedChart.shown()) {
        CsvTable both = table(QStringLiteral("sip-mid"), m_combinedChart.title(), view.day,
                              periodHeader({QStringLiteral("Series"), price}));
        appendPriceRows(both, view, QStringLiteral("SBP"), &SystemPricesRecord::systemBuyPrice);
        appendPriceRows(both, view, QStringLiteral("SSP"), &SystemPricesRecord::systemSellPrice);
        appendProviderRows(both, view, QStringLiteral("MID "));
        tables.append(both);
    }
    if (!view.tablePeriods.isEmpty()) {
        CsvTable periods = table(QStringLiteral("periods"), QStringLiteral("Settlement Period Data"), view.day,
                                 periodHeader({QStringLiteral("System buy price (£/MWh)"),
                                               QStringLiteral("System sell price (£/MWh)"),
                                               QStringLiteral("Average market index price (£/MWh)"),
                                               QStringLiteral("Net imbalance volume (MWh)")}));
        // As the table lists them: latest period first.
        for (const qint64 period : view.tablePeriods) {
            const auto record = view.pricesByPeriod.constFind(period);
            const bool priced = record != view.pricesByPeriod.cend();
            const auto mid = view.averageMid.constFind(period);
            periods.rows.append(periodFields(view.day, period)
                                + QStringList{priced ? csv::number(record->systemBuyPrice) : QString(),
                                              priced ? csv::number(record->systemSellPrice) : QString(),
                                              mid != view.averageMid.cend() ? csv::number(*mid) : QString(),
                                              priced ? csv::number(record->netImbalanceVolume) : QString()});
        }
        tables.append(periods);
    }
    return tables;
}

} // namespace wattmere

// The demand screen's chart as a CSV table (see DemandState::csvTables).
#include "demand_state.h"

#include <QHash>

namespace wattmere {

QList<CsvTable> DemandState::csvTables() const
{
    if (!m_status->ready() || m_chart->empty())
        return {};
    return {csvTable(m_data, m_lookahead)};
}

CsvTable DemandState::csvTable(const DemandData &data, Lookahead lookahead)
{
    QHash<qsizetype, double> forecast;
    QHash<qsizetype, double> actual;
    QHash<qsizetype, double> embedded;
    for (const DemandPoint &p : data.embedded)
        embedded.insert(qsizetype(p.x), p.y);
    for (const DemandPoint &p : data.forecast)
        forecast.insert(qsizetype(p.x), p.y);
    for (const DemandPoint &p : data.actual)
        actual.insert(qsizetype(p.x), p.y);

    const QString id = QStringLiteral("demand-forecast");
    CsvTable table{id,
                   lookahead == Lookahead::Today ? QStringLiteral("Demand forecast, today")
                                                 : QStringLiteral("Demand forecast, current +2 days"),
                   {},
                   {QStringLiteral("Settlement date"), QStringLiteral("Settlement period"),
                    QStringLiteral("Start (UTC)"), QStringLiteral("Forecast demand (MW)"),
                    QStringLiteral("Actual demand (MW)"), QStringLiteral("Demand incl. embedded (MW)")},
                   {}};
    // One row per position of the chart, in its order; a position the chart
    // shows as missing has empty values.
    for (qsizetype i = 0; i < data.starts.size(); ++i) {
        const auto f = forecast.constFind(i);
        const auto a = actual.constFind(i);
        const auto e = embedded.constFind(i);
        const QDateTime &start = data.starts.at(i);
        const csv::Settlement settlement = csv::settlementOf(start);
        table.rows.append({settlement.date, settlement.period > 0 ? QString::number(settlement.period) : QString(),
                           csv::time(start), f != forecast.cend() ? csv::number(*f) : QString(),
                           a != actual.cend() ? csv::number(*a) : QString(),
                           e != embedded.cend() ? csv::number(*e) : QString()});
    }
    const QDate first = table.rows.isEmpty() ? QDate() : QDate::fromString(table.rows.first().first(), Qt::ISODate);
    table.fileName = csv::suggestedFileName(QStringLiteral("demand"), id, first);
    return table;
}

} // namespace wattmere

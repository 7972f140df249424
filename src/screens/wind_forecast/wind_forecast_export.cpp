// The wind screen's chart as a CSV table (see WindForecastState::csvTables).
#include "wind_forecast_state.h"

#include <algorithm>

namespace wattmere {

QList<CsvTable> WindForecastState::csvTables() const
{
    if (!m_status->ready() || m_chart->empty())
        return {};
    // The chart's order: forecast rows by start time, ties as received.
    QList<WindForecastRecord> rows = m_data.forecast;
    std::stable_sort(rows.begin(), rows.end(), [](const WindForecastRecord &a, const WindForecastRecord &b) {
        return a.startTime < b.startTime;
    });
    const QString id = QStringLiteral("wind-forecast");
    CsvTable table{id,
                   QStringLiteral("Wind forecast"),
                   csv::suggestedFileName(QStringLiteral("wind"), id, rows.first().startTime.toUTC().date()),
                   {QStringLiteral("Settlement date"), QStringLiteral("Settlement period"),
                    QStringLiteral("Start (UTC)"), QStringLiteral("Forecast wind generation (MW)"),
                    QStringLiteral("Actual wind generation (MW)"), QStringLiteral("Forecast published (UTC)")},
                   {}};
    for (const WindForecastRecord &row : rows) {
        const csv::Settlement settlement = csv::settlementOf(row.startTime);
        const auto actual = m_data.actualByHalfHour.constFind(halfHourNumber(row.startTime));
        table.rows.append({settlement.date, settlement.period > 0 ? QString::number(settlement.period) : QString(),
                           csv::time(row.startTime), csv::number(row.generation),
                           actual != m_data.actualByHalfHour.cend() ? csv::number(*actual) : QString(),
                           csv::time(row.publishTime)});
    }
    return {table};
}

} // namespace wattmere

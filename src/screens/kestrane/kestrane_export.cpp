// The HALD screen's views as CSV tables (see KestraneState::csvTables).
#include "kestrane_state.h"

#include "screens/common/clock.h"

#include <algorithm>

namespace wattmere {

namespace {

const QString kScreen = QStringLiteral("hald");

CsvTable sipTable(const QList<SipModelRecord> &records, QDate day)
{
    // The chart's order: ascending period, ties as received.
    QList<SipModelRecord> rows = records;
    std::stable_sort(rows.begin(), rows.end(), [](const SipModelRecord &a, const SipModelRecord &b) {
        return a.settlementPeriod < b.settlementPeriod;
    });
    const QString id = QStringLiteral("sip-model");
    CsvTable table{id,
                   QStringLiteral("SIP model"),
                   csv::suggestedFileName(kScreen, id, day),
                   {QStringLiteral("Settlement date"), QStringLiteral("Settlement period"),
                    QStringLiteral("Start (UTC)"), QStringLiteral("Base SIP (£/MWh)"),
                    QStringLiteral("Low SIP (£/MWh)"), QStringLiteral("High SIP (£/MWh)"),
                    QStringLiteral("Actual SIP (£/MWh)")},
                   {}};
    for (const SipModelRecord &row : rows) {
        const QDate date = row.settlementDate.date();
        table.rows.append({csv::date(date), QString::number(row.settlementPeriod),
                           csv::time(clock::settlementPeriodStart(date, row.settlementPeriod)),
                           csv::number(row.sipBase), csv::number(row.sipLow), csv::number(row.sipHigh),
                           csv::number(row.sipActual)});
    }
    return table;
}

CsvTable fleetTable(const kestrane::FleetContent &content, const QString &filter, QDate day)
{
    const QString id = QStringLiteral("fleet");
    CsvTable table{id,
                   filter == QLatin1String("All") ? QStringLiteral("BMU fleet")
                                                  : QStringLiteral("BMU fleet (%1)").arg(filter),
                   csv::suggestedFileName(kScreen, id, day),
                   {QStringLiteral("Settlement period"), QStringLiteral("BMU"), QStringLiteral("Fuel type"),
                    QStringLiteral("Status"), QStringLiteral("FPN (MW)"), QStringLiteral("MEL (MW)"),
                    QStringLiteral("Forecast usable output (MW)")},
                   {}};
    for (const BmuStatusRecord &unit : content.shown) {
        table.rows.append({QString::number(unit.settlementPeriod), unit.bmuName, unit.fuelType, unit.status,
                           csv::number(unit.fpn), csv::number(unit.mel), csv::number(unit.forecastOutput)});
    }
    return table;
}

CsvTable bsuosTable(const QList<kestrane::DailyPoint> &days, QDate day)
{
    const QString id = QStringLiteral("bsuos");
    CsvTable table{id,
                   QStringLiteral("BSUoS tariff and SIP"),
                   csv::suggestedFileName(kScreen, id, day),
                   {QStringLiteral("Date"), QStringLiteral("BSUoS tariff (£/MWh)"),
                    QStringLiteral("Average actual SIP (£/MWh)")},
                   {}};
    for (const kestrane::DailyPoint &point : days)
        table.rows.append({csv::date(point.day.date()), csv::number(point.bsuos), csv::number(point.sip)});
    return table;
}

} // namespace

QList<CsvTable> KestraneState::csvTables() const
{
    const QDate today = clock::nowUtc().toUTC().date();
    switch (m_segment) {
    case SipForecast:
        if (m_sipStatus->ready() && !m_sip->empty())
            return {sipTable(m_sip->rows(), m_sipDay->date())};
        break;
    case FleetStatus:
        if (m_bmuStatus->ready() && !m_fleet->empty())
            return {fleetTable(m_fleet->content(), m_fleet->filter(), today)};
        break;
    case BsuosSip:
        if (m_bsuosStatus->ready() && !m_bsuos->content().days.isEmpty())
            return {bsuosTable(m_bsuos->content().days, today)};
        break;
    default:
        break;
    }
    return {};
}

} // namespace wattmere

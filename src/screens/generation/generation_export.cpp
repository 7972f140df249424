// The Generation screen's charts and tables as CSV tables (see
// GenerationState::csvTables). The chart tables are made from the same
// stacks as the charts (generation_mix.h), so that every value is the one
// behind its bar.
#include "generation_state.h"

#include "screens/common/clock.h"
#include "widgets/fuel_colour.h"

#include <QHash>
#include <QMap>

namespace wattmere {

namespace {

const QString kScreen = QStringLiteral("generation");

using generation::Stacks;
using generation::stacksBy;

// "{fuel name} ({unit})" per fuel of `order`, then "Total ({unit})".
QStringList fuelColumns(const QStringList &order, const QString &unit)
{
    QStringList columns;
    for (const QString &key : order)
        columns.append(FuelColour::labelForType(key) + QStringLiteral(" (") + unit + QLatin1Char(')'));
    columns.append(QStringLiteral("Total (") + unit + QLatin1Char(')'));
    return columns;
}

// The value of each fuel of `order` (empty where the bar has none) and the
// bar's total, each scaled.
template<typename Scale>
QStringList fuelValues(const QHash<QString, double> &sums, const QStringList &order, Scale scale)
{
    QStringList values;
    for (const QString &key : order) {
        const auto it = sums.constFind(key);
        values.append(it != sums.cend() ? csv::number(scale(*it)) : QString());
    }
    double total = 0;
    for (const double v : sums)
        total += v;
    values.append(csv::number(scale(total)));
    return values;
}

// The metered fuels as the chart stacks them, then the estimated solar of
// each period (empty where the period has none) after the metered total.
CsvTable halfHourlyTable(const QList<FuelHhRecord> &records, const QList<WindSolarPeriod> &solar, bool simplify,
                         QDate day)
{
    const Stacks<qint64> stacks = stacksBy<qint64>(records, simplify,
                                                   [](const FuelHhRecord &r) { return r.settlementPeriod; });
    CsvTable table{QStringLiteral("half-hourly"),
                   QStringLiteral("Half-hourly generation"),
                   csv::suggestedFileName(kScreen, QStringLiteral("half-hourly"), day),
                   QStringList{QStringLiteral("Settlement date"), QStringLiteral("Settlement period"),
                               QStringLiteral("Start (UTC)")}
                       + fuelColumns(stacks.order, QStringLiteral("MW")),
                   {}};
    QHash<qint64, double> solarByPeriod;
    for (const WindSolarPeriod &p : solar) {
        if (p.solar)
            solarByPeriod.insert(p.settlementPeriod, *p.solar);
    }
    if (!solarByPeriod.isEmpty())
        table.header.append(QStringLiteral("Solar, estimated (MW)"));
    for (auto it = stacks.byBar.cbegin(); it != stacks.byBar.cend(); ++it) {
        QStringList row = QStringList{csv::date(day), QString::number(it.key()),
                                      csv::time(stacks.startByBar.value(it.key()))}
            + fuelValues(it.value(), stacks.order, [](double megawatts) { return megawatts; });
        if (!solarByPeriod.isEmpty()) {
            const auto found = solarByPeriod.constFind(it.key());
            row.append(found != solarByPeriod.cend() ? csv::number(*found) : QString());
        }
        table.rows.append(row);
    }
    return table;
}

// One row per bar of a daily chart: runs of `daysPerBar` settlement dates,
// named by their first date, in GWh.
CsvTable dailyTable(const QString &id, const QString &title, const QList<FuelHhRecord> &records, int daysPerBar,
                    bool simplify, QDate day)
{
    const Stacks<QString> stacks = stacksBy<QString>(records, simplify,
                                                     [](const FuelHhRecord &r) { return r.settlementDate; });
    const QList<QPair<QString, QHash<QString, double>>> runs = generation::dayRuns(stacks, daysPerBar);
    CsvTable table{id,
                   title,
                   csv::suggestedFileName(kScreen, id, day),
                   QStringList{daysPerBar <= 1 ? QStringLiteral("Settlement date")
                                               : QStringLiteral("First settlement date")}
                       + fuelColumns(stacks.order, QStringLiteral("GWh")),
                   {}};
    for (const auto &[date, sums] : runs) {
        table.rows.append(QStringList{date}
                          + fuelValues(sums, stacks.order, [](double megawatts) { return megawatts * 0.5 / 1000.0; }));
    }
    return table;
}

// A fuel table's entries: MW for the instant table, MWh for the energy ones.
CsvTable mixTable(const QString &id, const QString &title, const QList<generation::FuelEntry> &entries, bool instant,
                  QDate day)
{
    CsvTable table{id,
                   title,
                   csv::suggestedFileName(kScreen, id, day),
                   {QStringLiteral("Fuel type"), QStringLiteral("Fuel"),
                    instant ? QStringLiteral("Generation (MW)") : QStringLiteral("Energy (MWh)"),
                    QStringLiteral("Share (%)")},
                   {}};
    for (const generation::FuelEntry &e : entries) {
        table.rows.append(
            {e.fuelType, FuelColour::labelForType(e.fuelType), csv::number(e.amount), csv::number(e.percent)});
    }
    return table;
}

// The instant table: each row led by the reading's settlement date, period
// and publish time (those of its first row; one reading is kept).
CsvTable instantMixTable(const QString &title, const QList<FuelInstRecord> &reading,
                         const QList<generation::FuelEntry> &entries, QDate day)
{
    CsvTable table = mixTable(QStringLiteral("instant-mix"), title, entries, true, day);
    const FuelInstRecord first = reading.isEmpty() ? FuelInstRecord() : reading.first();
    const QStringList lead{first.settlementDate,
                           first.settlementPeriod > 0 ? QString::number(first.settlementPeriod) : QString(),
                           csv::time(first.publishTime)};
    table.header = QStringList{QStringLiteral("Settlement date"), QStringLiteral("Settlement period"),
                               QStringLiteral("Published (UTC)")}
        + table.header;
    for (QStringList &row : table.rows)
        row = lead + row;
    return table;
}

} // namespace

QList<CsvTable> GenerationState::exportTables(bool rows) const
{
    QList<CsvTable> tables;
    const QDate today = clock::nowUtc().toUTC().date();
    if (m_selectedDayStatus->ready() && !m_selectedDay.isEmpty()) {
        tables.append(halfHourlyTable(m_selectedDay, m_selectedSolar, m_simplify, m_day->date()));
        tables.append(
            mixTable(QStringLiteral("selected-day-mix"), m_selectedDayTable->title(),
                     generation::periodEntries(generation::withSolar(m_selectedDay, m_selectedSolar), m_simplify),
                     false, m_day->date()));
    }
    if (m_statsStatus->ready()) {
        const QList<generation::FuelEntry> instant = generation::instantEntries(m_fuelInst, m_simplify);
        if (!instant.isEmpty())
            tables.append(instantMixTable(m_instantTable->title(), m_fuelInst, instant, today));
        const QList<generation::FuelEntry> dayToNow = generation::periodEntries(m_fuelHhToday, m_simplify);
        if (!dayToNow.isEmpty())
            tables.append(mixTable(QStringLiteral("day-mix"), m_dayTable->title(), dayToNow, false, today));
    }
    if (m_multiDayStatus->ready() && !m_multiDay.isEmpty()) {
        const QList<FuelHhRecord> last7 = generation::lastSevenDays(m_multiDay, clock::nowUtc());
        const QList<FuelHhRecord> none;
        if (!last7.isEmpty()) {
            tables.append(dailyTable(QStringLiteral("seven-day-chart"), QStringLiteral("Daily generation, last 7 days"),
                                     rows ? last7 : none, 1, m_simplify, today));
            tables.append(mixTable(QStringLiteral("seven-day-mix"), m_sevenDayTable->title(),
                                   rows ? generation::periodEntries(last7, m_simplify) : QList<generation::FuelEntry>(),
                                   false, today));
        }
        tables.append(dailyTable(QStringLiteral("four-week-chart"), QStringLiteral("Weekly generation, last 4 weeks"),
                                 rows ? m_multiDay : none, 7, m_simplify, today));
        tables.append(
            mixTable(QStringLiteral("four-week-mix"), m_fourWeekTable->title(),
                     rows ? generation::periodEntries(m_multiDay, m_simplify) : QList<generation::FuelEntry>(), false,
                     today));
    }
    return tables;
}

} // namespace wattmere

// The Dashboard's sections as CSV tables (see DashboardState::csvTables).
#include "dashboard_state.h"

#include "screens/common/carbon_intensity.h"
#include "screens/common/clock.h"
#include "screens/common/format.h"

namespace wattmere {

namespace {

const QString kScreen = QStringLiteral("dashboard");

// Settlement date, period and its start (UTC) of a period of `day`.
QStringList periodFields(QDate day, qint64 period)
{
    return {csv::date(day), QString::number(period), csv::time(clock::settlementPeriodStart(day, period))};
}

} // namespace

QList<CsvTable> DashboardState::csvTables() const
{
    QList<CsvTable> tables;
    if (!m_status->ready())
        return tables;
    // The prices are those of the UTC date on which the load began.
    const QDate day = m_data.fetchedAt.toUTC().date();

    if (!m_totals.isEmpty()) {
        CsvTable mix{QStringLiteral("generation-mix"),
                     QStringLiteral("Generation mix"),
                     csv::suggestedFileName(kScreen, QStringLiteral("generation-mix"), day),
                     {QStringLiteral("Settlement date"), QStringLiteral("Settlement period"),
                      QStringLiteral("Published (UTC)"), QStringLiteral("Fuel type"), QStringLiteral("Generation (MW)"),
                      QStringLiteral("Share (%)")},
                     {}};
        // The reading's own settlement date and period (those of its first row,
        // as the caption shows).
        const QString date = m_data.fuel.first().settlementDate;
        const QString period = QString::number(dashboard::shownSettlementPeriod(m_data));
        const QString published = csv::time(m_data.fuel.first().publishTime);
        const double total = dashboard::totalGeneration(m_totals);
        for (const dashboard::FuelTotal &t : dashboard::rankedFuels(m_totals)) {
            const dashboard::FuelRow row = dashboard::fuelRow(t.fuelType, t.generation, total);
            mix.rows.append(
                {date, period, published, t.fuelType, csv::number(t.generation),
                 csv::number(format::isPhysical(total, format::Quantity::Power) ? row.fraction * 100.0 : qQNaN())});
        }
        tables.append(mix);
    }

    if (m_latest) {
        CsvTable prices{QStringLiteral("system-prices"),
                        QStringLiteral("System prices"),
                        csv::suggestedFileName(kScreen, QStringLiteral("system-prices"), day),
                        {QStringLiteral("Settlement date"), QStringLiteral("Settlement period"),
                         QStringLiteral("Start (UTC)"), QStringLiteral("System buy price (£/MWh)"),
                         QStringLiteral("System sell price (£/MWh)"), QStringLiteral("Market index price (£/MWh)"),
                         QStringLiteral("Net imbalance volume (MWh)")},
                        {}};
        prices.rows.append(periodFields(day, m_latest->settlementPeriod)
                           + QStringList{csv::number(m_latest->systemBuyPrice), csv::number(m_latest->systemSellPrice),
                                         csv::number(m_data.marketIndexPrice),
                                         csv::number(m_latest->netImbalanceVolume)});
        tables.append(prices);

        CsvTable history{QStringLiteral("niv-history"),
                         QStringLiteral("NIV history"),
                         csv::suggestedFileName(kScreen, QStringLiteral("niv-history"), day),
                         {QStringLiteral("Settlement date"), QStringLiteral("Settlement period"),
                          QStringLiteral("Start (UTC)"), QStringLiteral("Net imbalance volume (MWh)")},
                         {}};
        for (const dashboard::NivMark &mark : gaugeHistory()) {
            history.rows.append(periodFields(day, mark.settlementPeriod)
                                + QStringList{csv::number(mark.netImbalanceVolume)});
        }
        tables.append(history);
    }

    // The solar estimate and the figures with it, while there is one.
    if (const std::optional<WindSolarPeriod> &solar = m_data.solar.value;
        !m_data.solar.failed() && solar && solar->solar) {
        CsvTable whole{QStringLiteral("whole-system"),
                       QStringLiteral("Solar and whole system"),
                       csv::suggestedFileName(kScreen, QStringLiteral("whole-system"), day),
                       {QStringLiteral("Solar settlement date"), QStringLiteral("Solar settlement period"),
                        QStringLiteral("Solar start (UTC)"), QStringLiteral("Solar, estimated (MW)"),
                        QStringLiteral("Renewables, transmission (%)"), QStringLiteral("Renewables incl. solar (%)"),
                        QStringLiteral("Carbon intensity, transmission (gCO2/kWh)"),
                        QStringLiteral("Carbon intensity incl. solar (gCO2/kWh)")},
                       {}};
        whole.rows.append({solar->settlementDate, QString::number(solar->settlementPeriod), csv::time(solar->startTime),
                           csv::number(*solar->solar), csv::number(dashboard::renewableShare(m_totals)),
                           csv::number(dashboard::renewableShare(m_totals, *solar->solar)),
                           csv::number(carbon::intensity(m_data.fuel)),
                           csv::number(dashboard::wholeSystemIntensity(m_data.fuel, *solar->solar))});
        tables.append(whole);
    }

    // Every warning of the window, with its whole text.
    if (!m_data.warnings.failed() && !m_data.warnings.value.isEmpty()) {
        CsvTable warnings{QStringLiteral("system-warnings"),
                          QStringLiteral("System warnings"),
                          csv::suggestedFileName(kScreen, QStringLiteral("system-warnings"), day),
                          {QStringLiteral("Published (UTC)"), QStringLiteral("Warning type"), QStringLiteral("Text")},
                          {}};
        for (const SystemWarningRecord &w : newestWarningsFirst(m_data.warnings.value))
            warnings.rows.append({csv::time(w.publishTime), w.warningType, w.warningText});
        tables.append(warnings);
    }
    return tables;
}

} // namespace wattmere

/*
 * Turns single values and whole records into short text that a test can compare with one expected
 * string. Record overloads pass their times, doubles and optional values through the overloads
 * declared first, so a value looks the same in whichever record it stands. describeAll chooses the
 * overload by the element type of the list and joins the results, which means an overload for a
 * new record has to be declared above it to be found by ordinary lookup.
 */
#pragma once

// One-line descriptions of records, so that tables of cases can state the
// expected record as text.

#include "models/bmu_status_record.h"
#include "models/bsuos_record.h"
#include "models/fuel_hh_record.h"
#include "models/fuel_inst_record.h"
#include "models/market_index_record.h"
#include "models/ndf_record.h"
#include "models/sip_model_record.h"
#include "models/system_prices_record.h"
#include "models/system_warning_record.h"
#include "models/wind_forecast_record.h"
#include "models/wind_solar_outturn_record.h"

#include <QLocale>
#include <QStringList>

namespace wattmere::test {

// UTC values end in "Z"; local ones have no zone.
inline QString describe(const QDateTime &t)
{
    // An invalid time gives an empty string, so a null publish time in the middle of a record
    // shows as two blanks in a row.
    return t.toString(Qt::ISODateWithMs);
}

inline QString describe(double v)
{
    // Writes the fewest digits that read back as the same double: 51.5 gives "51.5" and 50 gives
    // "50".
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

inline QString describe(const std::optional<double> &v)
{
    // An absent value must stay distinct from zero, which gives "0".
    return v ? describe(*v) : QStringLiteral("none");
}

inline QString describe(const FuelHhRecord &r)
{
    // Each arg() call fills the lowest markers still open, so the calls have to follow the order
    // of the numbers.
    return QStringLiteral("%1 %2 %3 %4 %5 %6")
        .arg(r.settlementDate)
        .arg(r.settlementPeriod)
        .arg(r.fuelType, describe(r.generation), describe(r.publishTime), describe(r.startTime));
}

inline QString describe(const FuelInstRecord &r)
{
    return QStringLiteral("%1 %2 %3").arg(r.settlementPeriod).arg(r.fuelType, describe(r.generation));
}

inline QString describe(const SystemPricesRecord &r)
{
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(r.settlementPeriod)
        .arg(describe(r.systemSellPrice), describe(r.systemBuyPrice), describe(r.netImbalanceVolume),
             describe(r.replacementPrice));
}

inline QString describe(const MarketIndexRecord &r)
{
    return QStringLiteral("%1 %2 %3").arg(r.settlementPeriod).arg(r.dataProvider, describe(r.price));
}

inline QString describe(const NdfRecord &r)
{
    return QStringLiteral("'%1' %2 %3 %4 %5")
        .arg(r.settlementDate)
        .arg(r.settlementPeriod)
        .arg(describe(r.demand), describe(r.publishTime), describe(r.startTime));
}

inline QString describe(const WindForecastRecord &r)
{
    return QStringLiteral("%1 %2").arg(describe(r.startTime), describe(r.generation));
}

inline QString describe(const WindSolarOutturnRecord &r)
{
    return QStringLiteral("%1 %2 %3 %4 %5 r%6 %7 '%8'")
        .arg(r.psrType, r.settlementDate)
        .arg(r.settlementPeriod)
        .arg(describe(r.startTime), describe(r.quantity))
        .arg(r.revision)
        .arg(describe(r.publishTime), r.businessType);
}

inline QString describe(const WindSolarPeriod &p)
{
    return QStringLiteral("%1 %2 %3 solar %4 onshore %5 offshore %6")
        .arg(p.settlementDate)
        .arg(p.settlementPeriod)
        .arg(describe(p.startTime), describe(p.solar), describe(p.windOnshore), describe(p.windOffshore));
}

// The publish time ("none" when there is none), the type and the text, its
// line breaks shown as "\n".
inline QString describe(const SystemWarningRecord &r)
{
    // replace() edits in place, so it works on a copy of the text and leaves the const record
    // alone.
    return QStringLiteral("%1 '%2' '%3'")
        .arg(r.publishTime.isValid() ? describe(r.publishTime) : QStringLiteral("none"), r.warningType,
             QString(r.warningText).replace(QLatin1Char('\n'), QLatin1String("\\n")));
}

inline QString describe(const BsuosRecord &r)
{
    return QStringLiteral("%1 %2").arg(describe(r.day), describe(r.tariff));
}

inline QString describe(const SipModelRecord &r)
{
    return QStringLiteral("%1 %2 %3 %4 %5 %6")
        .arg(r.settlementPeriod)
        .arg(describe(r.settlementDate), describe(r.sipBase), describe(r.sipLow), describe(r.sipHigh),
             describe(r.sipActual));
}

inline QString describe(const BmuStatusRecord &r)
{
    // There is no blank between %7 and %8: the aggregate mark brings its own, and other units end
    // without a trailing blank.
    return QStringLiteral("'%1' '%2' '%3' %4 %5 %6 %7%8")
        .arg(r.status, r.fuelType, r.bmuName, describe(r.fpn), describe(r.mel), describe(r.forecastOutput))
        .arg(r.settlementPeriod)
        .arg(r.isAggregate() ? QStringLiteral(" aggregate") : QString());
}

template<typename Record>
QString describeAll(const QList<Record> &records)
{
    // An empty list gives "", the expected text of a call that succeeds without rows.
    QStringList lines;
    for (const Record &r : records)
        lines << describe(r);
    return lines.join(QStringLiteral(" | "));
}

} // namespace wattmere::test

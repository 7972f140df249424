/*
 * Turns one row of XML element texts into a record without rejecting any value: texts are taken as
 * they stand, and a number that is missing or unreadable falls back to zero. Callers therefore
 * cannot tell a zero reading from an absent one.
 */
#include "models/bmu_status_record.h"

#include "models/xml_values.h"

namespace wattmere {

BmuStatusRecord BmuStatusRecord::fromXml(const XmlRow &row)
{
    static const QString kStatus = QStringLiteral("Status");
    static const QString kFuelType = QStringLiteral("Fuel_Type");
    static const QString kBmu = QStringLiteral("Bmu");
    static const QString kFpn = QStringLiteral("Sum_Fpn");
    static const QString kMel = QStringLiteral("Sum_Mel");
    static const QString kForecast = QStringLiteral("Sum_Forecast_Usable_Output");
    static const QString kPeriod = QStringLiteral("Period");
    static const QString kNoFuelType = QStringLiteral("-");

    // Zero comes from two places: an absent key, and a text that the parser refuses.
    const auto number = [&row](const QString &key) {
        const auto it = row.constFind(key);
        return it == row.constEnd() ? 0.0 : detail::parseDecimalNumber(*it).value_or(0.0);
    };
    return BmuStatusRecord{
        .status = row.value(kStatus, QStringLiteral("")),
        .fuelType = row.value(kFuelType, kNoFuelType),
        .bmuName = row.value(kBmu, QStringLiteral("")),
        .fpn = number(kFpn),
        .mel = number(kMel),
        .forecastOutput = number(kForecast),
        .settlementPeriod = detail::parseDecimalInteger(row.value(kPeriod)).value_or(0),
    };
}

} // namespace wattmere

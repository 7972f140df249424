/*
 * Builds a status record from one XML row of texts, replacing missing or unreadable numbers with
 * defaults instead of reporting an error.
 */
#include "models/bmu_status_record.h"

#include "models/xml_values.h"

namespace wattmere {

BmuStatusRecord::BmuStatusRecord(QString status, QString fuelType, QString bmuName, double fpn, double mel,
                                 double forecastOutput, qint64 settlementPeriod)
    : status(std::move(status))
    , fuelType(std::move(fuelType))
    , bmuName(std::move(bmuName))
    , fpn(fpn)
    , mel(mel)
    , forecastOutput(forecastOutput)
    , settlementPeriod(settlementPeriod)
{
}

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

    // A missing key and a text that does not parse both give 0.0, so users of the record cannot
    // tell either from a real zero.
    const auto number = [&row](const QString &key) {
        const auto it = row.constFind(key);
        return it == row.constEnd() ? 0.0 : detail::parseDecimalNumber(*it).value_or(0.0);
    };
    // The fallbacks for the texts apply only when the key is missing: a fuel type that is present
    // but empty stays empty and does not become "-". A period that does not parse becomes 0.
    return BmuStatusRecord(row.value(kStatus, QStringLiteral("")), row.value(kFuelType, kNoFuelType),
                           row.value(kBmu, QStringLiteral("")), number(kFpn), number(kMel), number(kForecast),
                           detail::parseDecimalInteger(row.value(kPeriod)).value_or(0));
}

} // namespace wattmere

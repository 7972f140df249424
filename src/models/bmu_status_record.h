#pragma once

#include "models/xml_row.h"

namespace wattmere {

// One row of the Kestrane BMU status table (power values in MW).
//
// Row rules (exact, case-sensitive element names; a missing element gives the default):
//   "Status"                      -> status, default ""  (passed through unchanged)
//   "Fuel_Type"                   -> fuelType, default "-"
//   "Bmu"                         -> bmuName, default ""
//   "Sum_Fpn"                     -> fpn, decimal number, 0 when missing or not a finite number
//   "Sum_Mel"                     -> mel, likewise
//   "Sum_Forecast_Usable_Output"  -> forecastOutput, likewise
//   "Period"                      -> settlementPeriod, decimal integer, 0 when missing or not one
struct BmuStatusRecord
{
    QString status;
    QString fuelType;
    QString bmuName;
    double fpn = 0.0;
    double mel = 0.0;
    double forecastOutput = 0.0;
    qint64 settlementPeriod = 0;

    static BmuStatusRecord fromXml(const XmlRow &row);

    // A total row that the proxy mixes into the table: the unit name begins with
    // "Total" (case-sensitive).
    bool isAggregate() const { return bmuName.startsWith(QLatin1String("Total")); }

    friend bool operator==(const BmuStatusRecord &, const BmuStatusRecord &) = default;
};

} // namespace wattmere

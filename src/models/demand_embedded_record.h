#pragma once

#include <QByteArrayView>
#include <QDate>

#include <optional>

namespace simdjson::dom {
class object;
}

namespace wattmere {

// One settlement period of the NESO data portal's demand data update table:
// national demand (ND) and the estimated embedded wind and solar generation
// that the transmission meters do not see, in MW.
//
//   "SETTLEMENT_DATE"            "yyyy-MM-dd" or "yyyy-MM-ddT00:00:00" (the
//                                portal's timestamp form) -> settlementDate, a
//                                Europe/London settlement day; required
//   "SETTLEMENT_PERIOD"          integer, or integer text, 1 to 50; required
//   "FORECAST_ACTUAL_INDICATOR"  "A" (outturn) or "F" (forecast) -> forecast;
//                                missing or null reads as outturn
//   "ND", "EMBEDDED_WIND_GENERATION", "EMBEDDED_SOLAR_GENERATION",
//   "EMBEDDED_WIND_CAPACITY", "EMBEDDED_SOLAR_CAPACITY"
//                                integer, real or number text (the portal
//                                sends numeric columns either way); missing,
//                                null or "" gives no value (not 0)
//
// Other keys (TSD, the interconnector flows, ...) are ignored. A value of the
// wrong JSON type, a text that is no number or date, a period outside 1 to 50
// or another indicator throws DataFormatError naming the key and the rule.
struct DemandEmbeddedRecord
{
    QDate settlementDate;
    int settlementPeriod = 0;
    bool forecast = false;
    std::optional<double> nationalDemand;
    std::optional<double> embeddedWind;
    std::optional<double> embeddedSolar;
    std::optional<double> embeddedWindCapacity;
    std::optional<double> embeddedSolarCapacity;

    // ND + embedded wind + embedded solar; nothing unless all three are given.
    std::optional<double> demandWithEmbedded() const;

    static DemandEmbeddedRecord fromJson(const simdjson::dom::object &json);
    static DemandEmbeddedRecord fromJson(QByteArrayView jsonText);

    friend bool operator==(const DemandEmbeddedRecord &, const DemandEmbeddedRecord &) = default;
};

} // namespace wattmere

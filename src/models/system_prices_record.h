#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <optional>

namespace simdjson::dom {
class object;
}

namespace wattmere {

// System (imbalance) prices for one settlement period.
//
// JSON rules (keys read in this order; other keys are ignored):
//   "settlementDate"      string, required; validated, not stored
//   "settlementPeriod"    integer, required                        -> settlementPeriod
//   "startTime"           ISO 8601 text, required; validated, not stored
//   "systemSellPrice"     integer or real; null or missing gives no value -> systemSellPrice (GBP/MWh)
//   "systemBuyPrice"      integer or real; null or missing gives no value -> systemBuyPrice (GBP/MWh)
//   "netImbalanceVolume"  integer or real; null or missing gives no value -> netImbalanceVolume (MWh;
//                         negative: system short, positive: long)
//   "replacementPrice"    integer or real; null or missing gives no value -> replacementPrice
//                         (GBP/MWh; the service sends null for most periods)
// (The service may send any of the four numbers as null: a null is no value,
// shown as "—", never as 0.)
//   "priceDerivationCode" null, missing or a string; validated, not stored
//
// A required key that is missing or null, a value of the wrong JSON type or a
// date-time text that does not parse makes fromJson throw DataFormatError
// (models/data_format_error.h) naming the key and the rule broken. Values are
// never range-checked (negative generation, zero prices, periods above 48 pass).
struct SystemPricesRecord
{
    qint64 settlementPeriod = 0;
    std::optional<double> systemSellPrice;
    std::optional<double> systemBuyPrice;
    std::optional<double> netImbalanceVolume;
    std::optional<double> replacementPrice;

    // Builds the record from one JSON object (one element of a reply's "data").
    static SystemPricesRecord fromJson(const simdjson::dom::object &json);
    // The same from the JSON text of one object.
    static SystemPricesRecord fromJson(QByteArrayView jsonText);

    friend bool operator==(const SystemPricesRecord &, const SystemPricesRecord &) = default;
};

} // namespace wattmere

#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <string_view>

namespace simdjson::dom {
class object;
}

namespace wattmere {

// One fuel type's instantaneous output (dataset FUELINST).
//
// JSON rules (keys read in this order; other keys are ignored):
//   "settlementDate"   null, missing or a string; null or missing gives "" -> settlementDate
//   "settlementPeriod" integer; null or missing gives 0  -> settlementPeriod
//   "fuelType"         string, required                  -> fuelType
//   "generation"       integer or real, required, MW     -> generation (as a real)
//   "publishTime"      ISO 8601 text, required           -> publishTime (UTC)
//   "startTime"        ISO 8601 text, required; validated, not stored
// The dashboard also makes these from FuelHhRecord values by copying the fields.
// The settlement date is kept for the CSV export of the mix.
// publishTime tells the 5-minute readings of one reply apart.
//
// A required key that is missing or null, a value of the wrong JSON type or a
// date-time text that does not parse makes fromJson throw DataFormatError
// (models/data_format_error.h) naming the key and the rule broken. Values are
// never range-checked (negative generation, zero prices, periods above 48 pass).
// In a reply's list a row whose "generation" is null is left out (see
// isBlankRow in json_document.h); fromJson alone refuses it.
struct FuelInstRecord
{
    static constexpr std::string_view kValueKey = "generation";

    qint64 settlementPeriod = 0;
    QString fuelType;
    double generation = 0.0;
    QDateTime publishTime;
    QString settlementDate; // "yyyy-MM-dd" as sent; "" when the row gives none

    FuelInstRecord() = default;
    FuelInstRecord(qint64 settlementPeriod, QString fuelType, double generation, QDateTime publishTime = {},
                   QString settlementDate = {});

    // Builds the record from one JSON object (one element of a reply's "data").
    static FuelInstRecord fromJson(const simdjson::dom::object &json);
    // The same from the JSON text of one object.
    static FuelInstRecord fromJson(QByteArrayView jsonText);

    friend bool operator==(const FuelInstRecord &, const FuelInstRecord &) = default;
};

} // namespace wattmere

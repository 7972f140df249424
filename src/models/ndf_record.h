#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <string_view>

namespace simdjson::dom {
class object;
}

namespace wattmere {

// National demand forecast for one settlement period (dataset NDF).
//
// JSON rules (keys read in this order; other keys are ignored):
//   "settlementDate"   string; null or missing gives ""  -> settlementDate (text)
//   "settlementPeriod" integer; null or missing gives 0  -> settlementPeriod
//   "demand"           integer or real, required, MW     -> demand (as a real)
//   "publishTime"      ISO 8601 text, required           -> publishTime (UTC)
//   "startTime"        ISO 8601 text, required           -> startTime (UTC)
//
// A required key that is missing or null, a value of the wrong JSON type or a
// date-time text that does not parse makes fromJson throw DataFormatError
// (models/data_format_error.h) naming the key and the rule broken. Values are
// never range-checked (negative generation, zero prices, periods above 48 pass).
// In a reply's list a row whose "demand" is null is left out (see
// isBlankRow in json_document.h); fromJson alone refuses it.
struct NdfRecord
{
    static constexpr std::string_view kValueKey = "demand";

    QString settlementDate;
    qint64 settlementPeriod = 0;
    double demand = 0.0;
    QDateTime publishTime;
    QDateTime startTime;

    // Builds the record from one JSON object (one element of a reply's "data").
    static NdfRecord fromJson(const simdjson::dom::object &json);
    // The same from the JSON text of one object.
    static NdfRecord fromJson(QByteArrayView jsonText);

    friend bool operator==(const NdfRecord &, const NdfRecord &) = default;
};

} // namespace wattmere

#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <string_view>

namespace simdjson::dom {
class object;
}

namespace wattmere {

// One market index data provider's price for one settlement period.
//
// JSON rules (keys read in this order; other keys are ignored):
//   "settlementDate"   string, required                -> settlementDate (text, never parsed)
//   "settlementPeriod" integer, required               -> settlementPeriod
//   "dataProvider"     string, required                -> dataProvider
//   "price"            integer or real, required       -> price (GBP/MWh)
//   "volume"           integer or real, required       -> volume (MWh traded; 0: no trade)
//   "startTime"        ISO 8601 text, required; validated, not stored
//
// A required key that is missing or null, a value of the wrong JSON type or a
// date-time text that does not parse makes fromJson throw DataFormatError
// (models/data_format_error.h) naming the key and the rule broken. Values are
// never range-checked (negative generation, zero prices, periods above 48 pass).
// In a reply's list a row whose "price" is null records no trade and is left
// out (see isBlankRow in json_document.h); fromJson alone refuses it.
struct MarketIndexRecord
{
    static constexpr std::string_view kValueKey = "price";

    qint64 settlementPeriod = 0;
    QString dataProvider;
    double price = 0.0;
    double volume = 0.0;
    // The settlement day the period belongs to ("yyyy-MM-dd", as sent).
    QString settlementDate;

    // Builds the record from one JSON object (one element of a reply's "data").
    static MarketIndexRecord fromJson(const simdjson::dom::object &json);
    // The same from the JSON text of one object.
    static MarketIndexRecord fromJson(QByteArrayView jsonText);

    friend bool operator==(const MarketIndexRecord &, const MarketIndexRecord &) = default;
};

} // namespace wattmere

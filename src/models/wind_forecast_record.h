#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <string_view>

namespace simdjson::dom {
class object;
}

namespace wattmere {

// Forecast wind generation for one time point (dataset WINDFOR).
//
// JSON rules (keys read in this order; other keys are ignored):
//   "startTime"   ISO 8601 text, required           -> startTime (UTC)
//   "generation"  integer or real, required, MW     -> generation (as a real)
//   "publishTime" ISO 8601 text, required           -> publishTime (UTC)
//
// A required key that is missing or null, a value of the wrong JSON type or a
// date-time text that does not parse makes fromJson throw DataFormatError
// (models/data_format_error.h) naming the key and the rule broken. Values are
// never range-checked (negative generation, zero prices, periods above 48 pass).
// In a reply's list a row whose "generation" is null is left out (see
// isBlankRow in json_document.h); fromJson alone refuses it.
struct WindForecastRecord
{
    static constexpr std::string_view kValueKey = "generation";

    QDateTime startTime;
    double generation = 0.0;
    QDateTime publishTime;

    WindForecastRecord() = default;
    WindForecastRecord(QDateTime startTime, double generation, QDateTime publishTime = {});

    // Builds the record from one JSON object (one element of a reply's "data").
    static WindForecastRecord fromJson(const simdjson::dom::object &json);
    // The same from the JSON text of one object.
    static WindForecastRecord fromJson(QByteArrayView jsonText);

    friend bool operator==(const WindForecastRecord &, const WindForecastRecord &) = default;
};

} // namespace wattmere

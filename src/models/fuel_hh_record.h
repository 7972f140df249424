#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

namespace simdjson::dom {
class object;
}

namespace wattmere {

// One fuel type's output for one half hour (dataset FUELHH).
//
// JSON rules (keys read in this order; other keys are ignored):
//   "settlementDate"   string, required                   -> settlementDate (text, never parsed)
//   "settlementPeriod" integer, required (5.0 is refused)  -> settlementPeriod
//   "fuelType"         string, required                   -> fuelType
//   "generation"       integer or real, required, MW      -> generation (as a real)
//   "publishTime"      ISO 8601 text, required            -> publishTime (UTC)
//   "startTime"        ISO 8601 text, required            -> startTime (UTC)
//
// A required key that is missing or null, a value of the wrong JSON type or a
// date-time text that does not parse makes fromJson throw DataFormatError
// (services/service_errors.h) naming the key and the rule broken. Values are
// never range-checked (negative generation, zero prices, periods above 48 pass).
struct FuelHhRecord
{
    QString settlementDate;
    qint64 settlementPeriod = 0;
    QString fuelType;
    double generation = 0.0;
    QDateTime publishTime;
    QDateTime startTime;

    FuelHhRecord() = default;
    FuelHhRecord(QString settlementDate, qint64 settlementPeriod, QString fuelType, double generation, QDateTime publishTime, QDateTime startTime);

    // Builds the record from one JSON object (one element of a reply's "data").
    static FuelHhRecord fromJson(const simdjson::dom::object &json);
    // The same from the JSON text of one object.
    static FuelHhRecord fromJson(QByteArrayView jsonText);

    friend bool operator==(const FuelHhRecord &, const FuelHhRecord &) = default;
};

} // namespace wattmere

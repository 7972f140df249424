#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <string_view>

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
// (models/data_format_error.h) naming the key and the rule broken. Values are
// never range-checked (negative generation, zero prices, periods above 48 pass).
// In a reply's list a row whose "generation" is null is left out (see
// isBlankRow in json_document.h); fromJson alone refuses it.
struct FuelHhRecord
{
    static constexpr std::string_view kValueKey = "generation";

    QString settlementDate;
    qint64 settlementPeriod = 0;
    QString fuelType;
    double generation = 0.0;
    QDateTime publishTime;
    QDateTime startTime;

    FuelHhRecord() = default;
    FuelHhRecord(QString settlementDate, qint64 settlementPeriod, QString fuelType, double generation,
                 QDateTime publishTime, QDateTime startTime);

    // Builds the record from one JSON object (one element of a reply's "data").
    static FuelHhRecord fromJson(const simdjson::dom::object &json);
    // The same from the JSON text of one object.
    static FuelHhRecord fromJson(QByteArrayView jsonText);

    // The records of the JSON text of a whole reply: exactly what
    // recordsFromJsonText<FuelHhRecord>(text) (models/json_document.h) returns or
    // throws. Plain replies are read in one pass (tryListFromJsonText); any
    // other text goes through the general decoder, which words the error.
    static QList<FuelHhRecord> listFromJsonText(QByteArrayView text);
    static QList<FuelHhRecord> listFromJsonText(const QByteArray &text);

    // The one-pass reader behind listFromJsonText: the records when the text is
    // well-formed JSON whose data are all valid FUELHH rows (they then equal
    // those of recordsFromJsonText), nothing otherwise: for text that is not
    // JSON, for rows that break a rule, and for the rare shapes it leaves to the
    // general decoder (any backslash, so any escape; a top level that is
    // neither an object nor an array; a "data" that is neither an array nor
    // null, or a broken one followed by another; nesting deeper than 64).
    // Never throws for any text. The QByteArray form reads the text in place
    // when at least SIMDJSON_PADDING allocated bytes follow it; otherwise the
    // text is copied into a buffer kept per thread, as is the decoder (both
    // keep the size of the largest reply read on that thread).
    static std::optional<QList<FuelHhRecord>> tryListFromJsonText(QByteArrayView text);
    static std::optional<QList<FuelHhRecord>> tryListFromJsonText(const QByteArray &text);

    friend bool operator==(const FuelHhRecord &, const FuelHhRecord &) = default;
};

} // namespace wattmere

Q_DECLARE_TYPEINFO(wattmere::FuelHhRecord, Q_RELOCATABLE_TYPE);

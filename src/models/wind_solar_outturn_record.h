#pragma once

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

// The estimated outturn of one power system resource type over one settlement
// period (dataset AGWS, "actual or estimated wind and solar power generation"):
// solar, onshore wind or offshore wind.
//
// JSON rules (keys read in this order; other keys are ignored):
//   "psrType"                string, required ("Solar", "Wind Onshore",
//                            "Wind Offshore" as sent)                -> psrType
//   "settlementDate"         string, required, kept as sent          -> settlementDate
//   "settlementPeriod"       integer, required                       -> settlementPeriod
//   "startTime"              ISO 8601 text, required                 -> startTime (UTC)
//   "quantity"               integer or real, required, MW           -> quantity (as a real)
//   "documentRevisionNumber" integer; null or missing gives 0        -> revision
//   "publishTime"            ISO 8601 text, required                 -> publishTime (UTC)
//   "businessType"           null, missing or a string; "" for none  -> businessType
// The service sends a value several times when it revises it: each revision
// is a row of its own with a higher "documentRevisionNumber" (see
// latestRevisions). "businessType" names the kind of generation ("Solar
// generation", "Wind generation"), not whether the value was metered or
// estimated: the dataset does not say which, so the record has no such flag.
//
// A required key that is missing or null, a value of the wrong JSON type or a
// date-time text that does not parse makes fromJson throw DataFormatError
// (models/data_format_error.h) naming the key and the rule broken. Values are
// never range-checked. In a reply's list a row whose "quantity" is null is
// left out (see isBlankRow in json_document.h); fromJson alone refuses it.
struct WindSolarOutturnRecord
{
    static constexpr std::string_view kValueKey = "quantity";

    // The types the dataset publishes, as it names them.
    static constexpr QLatin1String kSolar{"Solar"};
    static constexpr QLatin1String kWindOnshore{"Wind Onshore"};
    static constexpr QLatin1String kWindOffshore{"Wind Offshore"};

    QString psrType;
    QString settlementDate; // "yyyy-MM-dd" as sent
    qint64 settlementPeriod = 0;
    QDateTime startTime;
    double quantity = 0.0; // MW
    qint64 revision = 0;   // documentRevisionNumber; 0 when the row gives none
    QDateTime publishTime;
    QString businessType;

    // Builds the record from one JSON object (one element of a reply's "data").
    static WindSolarOutturnRecord fromJson(const simdjson::dom::object &json);
    // The same from the JSON text of one object.
    static WindSolarOutturnRecord fromJson(QByteArrayView jsonText);

    friend bool operator==(const WindSolarOutturnRecord &, const WindSolarOutturnRecord &) = default;
};

// One row per type and settlement period (settlement date and period): the
// highest revision; of rows with the same revision, the latest publish time;
// of rows alike in both, the later one in the list. In order of start time,
// then of type name.
QList<WindSolarOutturnRecord> latestRevisions(const QList<WindSolarOutturnRecord> &rows);

// The solar and wind outturn of one settlement period, in MW; a type the
// period has no row of has no value (a zero is a value: solar at night).
struct WindSolarPeriod
{
    QString settlementDate;
    qint64 settlementPeriod = 0;
    QDateTime startTime;
    std::optional<double> solar;
    std::optional<double> windOnshore;
    std::optional<double> windOffshore;

    // Onshore and offshore together; none unless the period has both.
    std::optional<double> wind() const;

    friend bool operator==(const WindSolarPeriod &, const WindSolarPeriod &) = default;
};

// The periods of rows, in order of start time, each from the latest revision
// of its rows (latestRevisions). Rows of other types are passed over.
QList<WindSolarPeriod> outturnByPeriod(const QList<WindSolarOutturnRecord> &rows);

// The latest period (by start time) that has a solar value; none when no
// period has one.
std::optional<WindSolarPeriod> latestWithSolar(const QList<WindSolarPeriod> &periods);

} // namespace wattmere

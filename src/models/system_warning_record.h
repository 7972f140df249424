#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>

#include <string_view>

namespace simdjson::dom {
class object;
}

namespace wattmere {

// One warning the system operator published to the market (dataset SYSWARN,
// as "/system/warnings" lists it): an electricity margin notice, a notice of
// an IT systems outage and so on.
//
// JSON rules (keys read in this order; other keys are ignored):
//   "publishTime" ISO 8601 text; null or missing gives no time -> publishTime (UTC; invalid when none)
//   "warningType" null, missing or a string; "" for none       -> warningType
//   "warningText" string, required                             -> warningText
// The text is plain text, kept as sent (line breaks and blanks included, no
// markup read into it); it may be long, so a view bounds what it shows.
//
// A required key that is missing or null, a value of the wrong JSON type or a
// date-time text that does not parse makes fromJson throw DataFormatError
// (models/data_format_error.h) naming the key and the rule broken. In a
// reply's list a row whose "warningText" is null is left out (see isBlankRow
// in json_document.h); fromJson alone refuses it.
struct SystemWarningRecord
{
    static constexpr std::string_view kValueKey = "warningText";

    QDateTime publishTime;
    QString warningType;
    QString warningText;

    SystemWarningRecord() = default;
    SystemWarningRecord(QDateTime publishTime, QString warningType, QString warningText);

    // Builds the record from one JSON object (one element of a reply's "data").
    static SystemWarningRecord fromJson(const simdjson::dom::object &json);
    // The same from the JSON text of one object.
    static SystemWarningRecord fromJson(QByteArrayView jsonText);

    friend bool operator==(const SystemWarningRecord &, const SystemWarningRecord &) = default;
};

// The warnings newest first (those without a publish time last, in list
// order), a warning listed more than once (publish time, type and text)
// counted once.
QList<SystemWarningRecord> newestWarningsFirst(const QList<SystemWarningRecord> &rows);

} // namespace wattmere

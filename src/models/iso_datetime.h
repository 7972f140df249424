#pragma once

#include <QDateTime>

#include <optional>
#include <string_view>

namespace wattmere {

// Parsing of the date-time texts the services send.
//
// parseIsoDateTime accepts ISO 8601 texts of the forms
//   2025-03-30            (date only, also 20250330)
//   2025-03-30T00:30      2025-03-30T00:30:00      2025-03-30T00:30:00.123
//   2025-03-30 00:30:00   (a blank may replace the "T"; ":" may be left out)
// each optionally followed by a zone: "Z" / "z", or an offset "+01:00", "+0100", "+01"
// (a blank may precede the zone). Fractions of a second are kept to the millisecond.
// Impossible dates and times (month 13, 30 February, hour 24) do not parse.
//
// A text with a zone gives a QDateTime in UTC; a text without one names local
// time and gives a QDateTime with Qt::LocalTime.
std::optional<QDateTime> parseIsoDateTime(std::string_view text);
std::optional<QDateTime> parseIsoDateTime(QStringView text);

// Parses "dd/MM/yyyy HH:mm:ss" (one or two digits for day, month, hour, minute
// and second; four for the year) as local time.
std::optional<QDateTime> parseDayMonthYearTime(QStringView text);

} // namespace wattmere

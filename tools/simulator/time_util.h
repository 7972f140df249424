#pragma once

// UTC calendar arithmetic for the simulator. Instants are Unix seconds.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wsim {

using Secs = std::int64_t;

inline constexpr Secs kMinute = 60;
inline constexpr Secs kHalfHour = 1800;
inline constexpr Secs kHour = 3600;
inline constexpr Secs kDay = 86400;

struct Civil
{
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

Secs nowUtc();
Civil toCivil(Secs t);
Secs fromCivil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// Floor division helpers that stay right for instants before 1970.
inline Secs floorTo(Secs t, Secs step)
{
    Secs q = t / step;
    if (t % step != 0 && t < 0)
        --q;
    return q * step;
}
inline Secs dayStart(Secs t) { return floorTo(t, kDay); }
inline Secs periodStart(Secs t) { return floorTo(t, kHalfHour); }

// Settlement period of an instant: (UTC hour * 60 + minute) / 30 + 1.
int settlementPeriod(Secs t);
// 0 = Monday ... 6 = Sunday.
int weekday(Secs t);
int dayOfYear(Secs t);

std::string isoZ(Secs t);              // 2025-06-10T09:30:00Z
std::string dateText(Secs t);          // 2025-06-10
std::string kestraneDay(Secs t);       // 10-Jun-2025
std::string kestraneDateTime(Secs t);  // 10/06/2025 00:00:00

// "2025-06-10T09:30:00Z", with optional seconds, fraction, "Z" or "+hh:mm"
// offset; a bare date is midnight. Text without a zone is taken as UTC.
std::optional<Secs> parseIsoDateTime(std::string_view text);
// Exactly "yyyy-MM-dd"; gives midnight UTC.
std::optional<Secs> parseDate(std::string_view text);
// "dd-MMM-yyyy" with an English month abbreviation (any case).
std::optional<Secs> parseKestraneDay(std::string_view text);

} // namespace wsim

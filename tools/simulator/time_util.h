#pragma once

// Calendar arithmetic for the simulator: UTC and Great Britain's clocks.
// Instants are Unix seconds.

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

// The simulated present: the system clock, or with setClockStart() a clock
// that started at a chosen instant and runs at the system clock's pace.
Secs nowUtc();
// Makes nowUtc() read `start` now (and run on from it).
void setClockStart(Secs start);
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
inline Secs dayStart(Secs t)
{
    return floorTo(t, kDay);
}
inline Secs periodStart(Secs t)
{
    return floorTo(t, kHalfHour);
}

// Settlement period of an instant: (UTC hour * 60 + minute) / 30 + 1.
int settlementPeriod(Secs t);
// 0 = Monday ... 6 = Sunday.
int weekday(Secs t);
int dayOfYear(Secs t);

std::string isoZ(Secs t);             // 2025-06-10T09:30:00Z
std::string dateText(Secs t);         // 2025-06-10
std::string kestraneDay(Secs t);      // 10-Jun-2025
std::string kestraneDateTime(Secs t); // 10/06/2025 00:00:00

// "2025-06-10T09:30:00Z", with optional seconds, fraction, "Z" or "+hh:mm"
// offset; a bare date is midnight. Text without a zone is taken as UTC.
std::optional<Secs> parseIsoDateTime(std::string_view text);
// Exactly "yyyy-MM-dd"; gives midnight UTC.
std::optional<Secs> parseDate(std::string_view text);
// "dd-MMM-yyyy" with an English month abbreviation (any case).
std::optional<Secs> parseKestraneDay(std::string_view text);

// Great Britain's clock offset from UTC at an instant: one hour (BST) from
// 01:00 UTC on the last Sunday of March to 01:00 UTC on the last Sunday of
// October, otherwise none (GMT).
Secs londonOffset(Secs t);

// Settlement days and periods. A date is written as the midnight UTC of its
// yyyy-MM-dd label (what parseDate gives). UTC days always have 48 periods;
// Europe/London days start at local midnight, so the spring clock-change day
// has 46 and the autumn one 50.
class SettlementCalendar
{
public:
    explicit SettlementCalendar(bool london)
        : m_london(london)
    {
    }
    bool london() const { return m_london; }
    // The instant period 1 of the date starts.
    Secs dayStart(Secs date) const;
    // The instant the date's last period ends (the next date's start).
    Secs dayEnd(Secs date) const { return dayStart(date + kDay); }
    // The date of the settlement day holding instant t.
    Secs dateOf(Secs t) const;
    // The settlement period holding instant t (1 at the day's start).
    int period(Secs t) const;
    int periods(Secs date) const { return static_cast<int>((dayEnd(date) - dayStart(date)) / kHalfHour); }

private:
    bool m_london;
};

} // namespace wsim

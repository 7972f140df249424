// Calendar arithmetic of the simulator (see time_util.h): civil dates, Great
// Britain's clocks, settlement periods and the text forms of dates.

#include "time_util.h"

#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>

namespace wsim {

namespace {

constexpr std::array<const char *, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, Civil &c)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    c.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    c.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    c.year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (c.month <= 2));
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): year then month, as in daysFromCivil
int daysInMonth(int y, int m)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : kDays[m - 1];
}

bool digits(std::string_view s, std::size_t pos, std::size_t n, int &out)
{
    if (pos + n > s.size())
        return false;
    int v = 0;
    for (std::size_t i = pos; i < pos + n; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i])))
            return false;
        v = v * 10 + (s[i] - '0');
    }
    out = v;
    return true;
}

bool validDate(int y, int m, int d)
{
    return y >= 1900 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= daysInMonth(y, m);
}

} // namespace

namespace {

Secs systemNow()
{
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// Added to the system clock; set once at start-up, before any thread runs.
Secs g_clockOffset = 0;

} // namespace

Secs nowUtc()
{
    return systemNow() + g_clockOffset;
}

void setClockStart(Secs start)
{
    g_clockOffset = start - systemNow();
}

Civil toCivil(Secs t)
{
    Civil c;
    const Secs day = floorTo(t, kDay) / kDay;
    const Secs rem = t - day * kDay;
    civilFromDays(day, c);
    c.hour = static_cast<int>(rem / 3600);
    c.minute = static_cast<int>(rem % 3600 / 60);
    c.second = static_cast<int>(rem % 60);
    return c;
}

Secs fromCivil(int year, int month, int day, int hour, int minute, int second)
{
    return daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * kDay + hour * kHour
        + minute * kMinute + second;
}

int settlementPeriod(Secs t)
{
    const Civil c = toCivil(t);
    return (c.hour * 60 + c.minute) / 30 + 1;
}

int weekday(Secs t)
{
    const std::int64_t days = floorTo(t, kDay) / kDay; // 1970-01-01 was a Thursday
    return static_cast<int>(((days + 3) % 7 + 7) % 7);
}

int dayOfYear(Secs t)
{
    const Civil c = toCivil(t);
    return static_cast<int>((dayStart(t) - fromCivil(c.year, 1, 1)) / kDay) + 1;
}

namespace {

// Fields of an instant's civil time written with a printf format.
template<typename... Fields>
std::string civilText(const char *format, Fields... fields)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, format, fields...);
    return buf;
}

} // namespace

std::string isoZ(Secs t)
{
    const Civil c = toCivil(t);
    return civilText("%04d-%02d-%02dT%02d:%02d:%02dZ", c.year, c.month, c.day, c.hour, c.minute, c.second);
}

std::string dateText(Secs t)
{
    const Civil c = toCivil(t);
    return civilText("%04d-%02d-%02d", c.year, c.month, c.day);
}

std::string kestraneDay(Secs t)
{
    const Civil c = toCivil(t);
    return civilText("%02d-%s-%04d", c.day, kMonths[c.month - 1], c.year);
}

std::string kestraneDateTime(Secs t)
{
    const Civil c = toCivil(t);
    return civilText("%02d/%02d/%04d %02d:%02d:%02d", c.day, c.month, c.year, c.hour, c.minute, c.second);
}

std::optional<Secs> parseDate(std::string_view s)
{
    int y, m, d;
    if (s.size() != 10 || s[4] != '-' || s[7] != '-' || !digits(s, 0, 4, y) || !digits(s, 5, 2, m)
        || !digits(s, 8, 2, d) || !validDate(y, m, d))
        return std::nullopt;
    return fromCivil(y, m, d);
}

std::optional<Secs> parseIsoDateTime(std::string_view s)
{
    if (s.size() == 10)
        return parseDate(s);
    int y, mo, d, h, mi, sec = 0;
    if (s.size() < 16 || s[4] != '-' || s[7] != '-' || (s[10] != 'T' && s[10] != ' ') || s[13] != ':'
        || !digits(s, 0, 4, y) || !digits(s, 5, 2, mo) || !digits(s, 8, 2, d) || !digits(s, 11, 2, h)
        || !digits(s, 14, 2, mi) || !validDate(y, mo, d) || h > 23 || mi > 59)
        return std::nullopt;
    std::size_t pos = 16;
    if (pos < s.size() && s[pos] == ':') {
        if (!digits(s, pos + 1, 2, sec) || sec > 59)
            return std::nullopt;
        pos += 3;
        if (pos < s.size() && s[pos] == '.') {
            ++pos;
            const std::size_t start = pos;
            while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos])))
                ++pos;
            if (pos == start)
                return std::nullopt;
        }
    }
    Secs offset = 0;
    if (pos < s.size()) {
        if (s[pos] == 'Z' && pos + 1 == s.size()) {
            pos += 1;
        } else if ((s[pos] == '+' || s[pos] == '-') && s.size() == pos + 6 && s[pos + 3] == ':') {
            int oh, om;
            if (!digits(s, pos + 1, 2, oh) || !digits(s, pos + 4, 2, om) || oh > 23 || om > 59)
                return std::nullopt;
            offset = (s[pos] == '+' ? 1 : -1) * (oh * kHour + om * kMinute);
            pos = s.size();
        } else {
            return std::nullopt;
        }
    }
    if (pos != s.size())
        return std::nullopt;
    return fromCivil(y, mo, d, h, mi, sec) - offset;
}

namespace {

// 01:00 UTC on the last Sunday of a month.
Secs lastSundayOneAm(int year, int month)
{
    const int last = daysInMonth(year, month);
    const Secs day = fromCivil(year, month, last);
    return day - ((weekday(day) + 1) % 7) * kDay + kHour;
}

} // namespace

Secs londonOffset(Secs t)
{
    const int year = toCivil(t).year;
    return t >= lastSundayOneAm(year, 3) && t < lastSundayOneAm(year, 10) ? kHour : 0;
}

Secs SettlementCalendar::dayStart(Secs date) const
{
    // Local midnight is 23:00 UTC the evening before while summer time runs
    // at that hour; the clocks never change at midnight.
    return m_london && londonOffset(date - kHour) != 0 ? date - kHour : date;
}

Secs SettlementCalendar::dateOf(Secs t) const
{
    return m_london ? floorTo(t + londonOffset(t), kDay) : floorTo(t, kDay);
}

int SettlementCalendar::period(Secs t) const
{
    return static_cast<int>(floorTo(t - dayStart(dateOf(t)), kHalfHour) / kHalfHour) + 1;
}

std::optional<Secs> parseKestraneDay(std::string_view s)
{
    int d, y;
    if (s.size() != 11 || s[2] != '-' || s[6] != '-' || !digits(s, 0, 2, d) || !digits(s, 7, 4, y))
        return std::nullopt;
    for (int m = 1; m <= 12; ++m) {
        const char *name = kMonths[m - 1];
        bool same = true;
        for (int i = 0; i < 3; ++i)
            same = same
                && std::tolower(static_cast<unsigned char>(s[3 + i]))
                    == std::tolower(static_cast<unsigned char>(name[i]));
        if (same)
            return validDate(y, m, d) ? std::optional<Secs>(fromCivil(y, m, d)) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace wsim

#include "models/iso_datetime.h"

#include <QTimeZone>

namespace wattmere {
namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads exactly n digits at pos.
bool digits(std::string_view s, size_t &pos, size_t n, int &out)
{
    if (pos + n > s.size())
        return false;
    int v = 0;
    for (size_t i = 0; i < n; ++i) {
        const char c = s[pos + i];
        if (!isDigit(c))
            return false;
        v = v * 10 + (c - '0');
    }
    pos += n;
    out = v;
    return true;
}

bool peek(std::string_view s, size_t pos, char c)
{
    return pos < s.size() && s[pos] == c;
}

// Days from 1970-01-01 to the given proleptic Gregorian date.
qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<qint64>(doe) - 719468;
}

int daysInMonth(int y, int m)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0))
        return 29;
    return kDays[m - 1];
}

} // namespace

std::optional<QDateTime> parseIsoDateTime(std::string_view s)
{
    size_t pos = 0;
    int year = 0, month = 0, day = 0;
    if (!digits(s, pos, 4, year))
        return std::nullopt;
    if (peek(s, pos, '-'))
        ++pos;
    if (!digits(s, pos, 2, month))
        return std::nullopt;
    if (peek(s, pos, '-'))
        ++pos;
    if (!digits(s, pos, 2, day))
        return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        return std::nullopt;

    int hour = 0, minute = 0, second = 0, msec = 0;
    bool hasZone = false;
    int offsetSeconds = 0;
    if (pos < s.size()) {
        if (s[pos] != 'T' && s[pos] != ' ')
            return std::nullopt;
        ++pos;
        if (!digits(s, pos, 2, hour))
            return std::nullopt;
        const auto twoDigitsAfterOptionalColon = [&](int &out) {
            size_t p = pos;
            if (peek(s, p, ':'))
                ++p;
            if (p + 2 <= s.size() && isDigit(s[p]) && isDigit(s[p + 1])) {
                pos = p;
                return digits(s, pos, 2, out);
            }
            return false;
        };
        if (twoDigitsAfterOptionalColon(minute)) {
            if (twoDigitsAfterOptionalColon(second)) {
                if (peek(s, pos, '.') || peek(s, pos, ',')) {
                    ++pos;
                    if (pos >= s.size() || !isDigit(s[pos]))
                        return std::nullopt;
                    int scale = 100;
                    while (pos < s.size() && isDigit(s[pos])) {
                        msec += (s[pos] - '0') * scale;
                        scale /= 10;
                        ++pos;
                    }
                }
            }
        }
        if (hour > 23 || minute > 59 || second > 59)
            return std::nullopt;
        // Zone.
        if (pos < s.size()) {
            if (s[pos] == ' ')
                ++pos;
            if (peek(s, pos, 'Z') || peek(s, pos, 'z')) {
                ++pos;
                hasZone = true;
            } else if (peek(s, pos, '+') || peek(s, pos, '-')) {
                const int sign = s[pos] == '-' ? -1 : 1;
                ++pos;
                int oh = 0, om = 0;
                if (!digits(s, pos, 2, oh))
                    return std::nullopt;
                twoDigitsAfterOptionalColon(om);
                if (oh > 23 || om > 59)
                    return std::nullopt;
                offsetSeconds = sign * (oh * 3600 + om * 60);
                hasZone = true;
            } else {
                return std::nullopt;
            }
            if (pos != s.size())
                return std::nullopt;
        }
    }

    if (hasZone) {
        const qint64 ms = daysFromCivil(year, unsigned(month), unsigned(day)) * 86'400'000
            + ((qint64(hour) * 60 + minute) * 60 + second - offsetSeconds) * 1000 + msec;
        return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    }
    QDateTime local(QDate(year, month, day), QTime(hour, minute, second, msec), Qt::LocalTime);
    if (!local.isValid())
        return std::nullopt;
    return local;
}

std::optional<QDateTime> parseIsoDateTime(QStringView text)
{
    // Every accepted text is ASCII; anything else does not parse.
    if (text.size() > 64)
        return std::nullopt;
    char buf[64];
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c > 0x7f)
            return std::nullopt;
        buf[i] = char(c);
    }
    return parseIsoDateTime(std::string_view(buf, size_t(text.size())));
}

std::optional<QDateTime> parseDayMonthYearTime(QStringView text)
{
    qsizetype pos = 0;
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): fewest then most digits, both literals at each call
    const auto number = [&](int minDigits, int maxDigits, int &out) {
        int n = 0, v = 0;
        while (pos < text.size() && n < maxDigits && text[pos] >= u'0' && text[pos] <= u'9') {
            v = v * 10 + (text[pos].unicode() - u'0');
            ++pos;
            ++n;
        }
        out = v;
        return n >= minDigits;
    };
    const auto literal = [&](char16_t c) {
        if (pos < text.size() && text[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    };
    int day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
    if (!(number(1, 2, day) && literal(u'/') && number(1, 2, month) && literal(u'/') && number(4, 4, year)
          && literal(u' ') && number(1, 2, hour) && literal(u':') && number(1, 2, minute) && literal(u':')
          && number(1, 2, second))
        || pos != text.size())
        return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    // Rows come many to a day: the zone lookup of a local time (a system call
    // and more each time) is made once for a run of equal date-times.
    struct Last
    {
        QDate date;
        QTime time;
        QDateTime local;
    };
    thread_local Last last;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (date != last.date || time != last.time || !last.local.isValid())
        last = {date, time, QDateTime(date, time, Qt::LocalTime)};
    if (!last.local.isValid())
        return std::nullopt;
    return last.local;
}

} // namespace wattmere

#include "clock.h"

#include <QTimeZone>

namespace wattmere::clock {

namespace {
std::function<QDateTime()> &override()
{
    static std::function<QDateTime()> now;
    return now;
}
} // namespace

QDateTime nowUtc()
{
    return override() ? override()().toUTC() : QDateTime::currentDateTimeUtc();
}

QDateTime nowLocal()
{
    return nowUtc().toLocalTime();
}

void setNowForTesting(std::function<QDateTime()> now)
{
    override() = std::move(now);
}

int settlementPeriod(const QDateTime &utc)
{
    const QTime t = utc.toUTC().time();
    return (t.hour() * 60 + t.minute()) / 30 + 1;
}

} // namespace wattmere::clock

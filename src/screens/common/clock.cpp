#include "clock.h"

#include <QTimeZone>

namespace wattmere::clock {

namespace {
std::function<QDateTime()> &nowOverride()
{
    static std::function<QDateTime()> now;
    return now;
}
} // namespace

QDateTime nowUtc()
{
    return nowOverride() ? nowOverride()().toUTC() : QDateTime::currentDateTimeUtc();
}

QDateTime nowLocal()
{
    return nowUtc().toLocalTime();
}

void setNowForTesting(std::function<QDateTime()> now)
{
    nowOverride() = std::move(now);
}

int settlementPeriod(const QDateTime &utc)
{
    const QTime t = utc.toUTC().time();
    return (t.hour() * 60 + t.minute()) / 30 + 1;
}

namespace {
const QTimeZone &london()
{
    static const QTimeZone zone(QByteArrayLiteral("Europe/London"));
    return zone;
}
} // namespace

QDateTime settlementPeriodStart(QDate settlementDate, qint64 period)
{
    if (!settlementDate.isValid() || period < 1)
        return {};
    // Midnight exists on every GB day (the clocks change at 01:00 and 02:00).
    return QDateTime(settlementDate, QTime(0, 0), london()).toUTC().addSecs((period - 1) * 1800);
}

QDate londonSettlementDate(const QDateTime &instant)
{
    return instant.toTimeZone(london()).date();
}

int londonSettlementPeriod(const QDateTime &instant)
{
    const QDateTime dayStart = settlementPeriodStart(londonSettlementDate(instant), 1);
    if (!dayStart.isValid())
        return 0;
    return int(dayStart.secsTo(instant) / 1800) + 1;
}

} // namespace wattmere::clock

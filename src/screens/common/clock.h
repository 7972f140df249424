#pragma once

#include <QDateTime>

#include <functional>

namespace wattmere::clock {

// The current time. Screens read the clock only through this so that tests
// can fix "now".
QDateTime nowUtc();
QDateTime nowLocal();

// Replaces the clock (tests); an empty function restores the system clock.
void setNowForTesting(std::function<QDateTime()> now);

// The settlement period of a UTC instant: (hour × 60 + minute) / 30 + 1.
int settlementPeriod(const QDateTime &utc);

// The settlement day an instant lies in, as the services number their
// periods: the Europe/London calendar date (the next day's from 23:00 UTC in
// summer).
QDate londonSettlementDate(const QDateTime &instant);
// The period of that day the instant lies in: half hours counted from 1 at
// London midnight, so 13:29 UTC in summer is 29 and 02:10 UTC on the autumn
// clock-change day is 7 (of 50).
int londonSettlementPeriod(const QDateTime &instant);

// The instant (UTC) at which a period of a settlement day as the services
// publish it begins: period 1 starts at midnight in Great Britain's civil time
// (Europe/London) and periods are consecutive half hours, so the spring
// clock-change day has 46 and the autumn one 50. Invalid for an invalid day
// or a period below 1.
QDateTime settlementPeriodStart(QDate settlementDate, qint64 period);

} // namespace wattmere::clock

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

} // namespace wattmere::clock

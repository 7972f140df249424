#pragma once

#include <QDateTime>
#include <QString>

namespace wattmere::format {

// Fixed-point with `decimals` decimals, rounded, no thousands separators
// ("1234.5" → fixed(1234.5, 0) = "1235"). Never shows "-0".
QString fixed(double value, int decimals);
// As fixed(), with a leading "+" for values that are not negative.
QString signedFixed(double value, int decimals);
// A date-time with an en_US pattern ("dd MMM yyyy", "HH:mm", …), in the
// zone the value carries.
QString date(const QDateTime &value, const QString &pattern);
// "yyyy-MM-dd" of the UTC calendar date of `value`.
QString settlementDate(const QDateTime &value);

} // namespace wattmere::format

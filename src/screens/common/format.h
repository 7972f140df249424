#pragma once

#include "widgets/date_patterns.h"

#include <QDateTime>
#include <QString>

#include <limits>
#include <optional>

namespace wattmere::format {

// The text shown for a value that cannot be shown: not a number, infinite, or
// outside the physical range of its quantity.
inline constexpr char16_t kNoValue[] = u"—";

// A value the data may leave out (a null in a reply) as a number for the
// formatters below: NaN when there is none, which each of them shows as "—".
inline double orNoValue(std::optional<double> value)
{
    return value.value_or(std::numeric_limits<double>::quiet_NaN());
}

// Fixed-point with `decimals` decimals, rounded, no thousands separators
// ("1234.5" → fixed(1234.5, 0) = "1235"). A negative value keeps its sign when it
// rounds to zero (-0.3 → "-0"); zero itself has none. A value that is not
// finite, or whose magnitude reaches kLargestFixed, is shown as "—": no cell
// holds the digits of 1e308.
inline constexpr double kLargestFixed = 1e12;
QString fixed(double value, int decimals);
// As fixed(), with a leading "+" for values that are not negative.
QString signedFixed(double value, int decimals);

// What a shown number measures, in the unit the data gives it; each has a
// physical range generous beyond any real reading of the GB system:
enum class Quantity {
    Power,     // MW: |value| <= 1e6 (demand peaks near 6e4)
    Energy,    // MWh of generation or demand: |value| <= 1e8 (four weeks of GB generation are near 2.5e7)
    Volume,    // MWh of imbalance: |value| <= 1e7
    Price,     // £/MWh: |value| <= 1e6 (price caps are in the thousands)
    Frequency, // Hz: 0 to 100 (nominal 50)
    Percent,   // a share in %: |value| <= 1000
};

// Whether `value` is finite and within the physical range of `quantity`.
bool isPhysical(double value, Quantity quantity);
// `value` when it is physical for `quantity`, else NaN (which fixed() shows
// as "—"): for sums and figures derived from a value.
double physical(double value, Quantity quantity);
// fixed(value / divisor, decimals) for a value of `quantity` (divisor 1000
// shows MW as GW, MWh as GWh); "—" when the value is not physical.
QString fixedOf(Quantity quantity, double value, int decimals, double divisor = 1.0);
// As fixedOf(), with a leading "+" for values that are not negative.
QString signedFixedOf(Quantity quantity, double value, int decimals, double divisor = 1.0);

// prefix + number + suffix ("£" + "12.50" + "/MWh"), or "—" alone when the
// number is "—".
QString framed(QStringView prefix, const QString &number, QStringView suffix = {});

// A price in pounds: "£" + the number with `decimals` decimals ("£12.50"),
// or "—" when the price is not physical.
QString pounds(double price, int decimals = 2);
// A price per MWh with 2 decimals: "£12.50/MWh", or "—" when not physical.
QString poundsPerMwh(double price);

// The date patterns every screen uses, kIsoDate and kShownDate, are
// widgets/date_patterns.h (the date picker writes the same).

// A date-time with an en_US pattern (kShownDate, "HH:mm", …), in the zone
// the value carries.
QString date(const QDateTime &value, const QString &pattern);
// kIsoDate of the UTC calendar date of `value`.
QString settlementDate(const QDateTime &value);

} // namespace wattmere::format

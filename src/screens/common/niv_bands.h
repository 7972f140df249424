#pragma once

// The bands of the net imbalance volume (NIV, in MWh; negative: the system is
// short, positive: long) that the screens name and colour alike:
//
//   short            NIV < -500            red
//   slightly short   -500 <= NIV < -200    amber
//   balanced         -200 <= NIV <= 200    green (also a NIV that is not a number)
//   slightly long    200 < NIV <= 500      amber
//   long             NIV > 500             blue

#include <QRgb>
#include <QString>

namespace wattmere {

// |NIV| up to this is balanced.
inline constexpr double kNivBalancedLimit = 200.0;
// |NIV| above the balanced limit and up to this is a slight imbalance.
inline constexpr double kNivSlightLimit = 500.0;

enum class NivBand { Balanced, SlightShort, SlightLong, Short, Long };

NivBand nivBand(double niv);
// Whether a band lies on the short (negative) or long (positive) side.
bool isShort(NivBand band);
bool isLong(NivBand band);

struct NivBandStyle
{
    QString symbol; // a coloured-circle emoji
    QString text;   // "Short (expensive)", "Slightly Short", "Balanced", …
    QRgb colour;
};
NivBandStyle nivBandStyle(NivBand band);
// The colour of the band of `niv`.
QRgb nivBandColour(double niv);

} // namespace wattmere

#pragma once

// The colours that carry a meaning on the screens, in one place. Screens name
// them by meaning where a screen has its own use (e.g. "SBP" is red), but the
// values live here only.

#include <QColor>
#include <QRgb>

namespace wattmere::palette {

inline constexpr QRgb kGreen = 0xFF34D399; // balanced, good, sell price, wind, actuals
inline constexpr QRgb kAmber = 0xFFFFAA33; // slight imbalance, warning, market index
inline constexpr QRgb kRed = 0xFFF43F5E;   // short, bad, buy price
inline constexpr QRgb kBlue = 0xFF60A5FA;  // long, NIV, low forecasts
inline constexpr QRgb kSolar = 0xFFFDE047; // estimated solar outturn (not metered)

// The HALD screen's own, lighter amber and red (SIP base and high forecasts,
// BSUoS tariffs), kept apart from the warning colours above on purpose.
inline constexpr QRgb kLightAmber = 0xFFFBBF24;
inline constexpr QRgb kLightRed = 0xFFF87171;

inline constexpr QRgb kGrey = 0xFF9E9E9E;     // secondary numbers (periods)
inline constexpr QRgb kDarkGrey = 0xFF757575; // table time column
inline constexpr QRgb kCoolGrey = 0xFF9CA3AF; // unknown fuel, offline units
inline constexpr QRgb kSky = 0xFF53B1F2;      // a value card without a meaning colour
inline constexpr QRgb kNavy = 0xFF143A7D;     // the NIV gauge's track
inline constexpr QRgb kSlate = 0xFF6F86AD;    // the NIV gauge's muted texts
inline constexpr QRgb kViolet = 0xFFC084FC;   // demand with embedded generation

// An alpha (0–255), a type of its own so that it cannot take a colour's place.
struct Alpha
{
    int value = 255;
};

// `colour` with its alpha replaced by `alpha`.
inline QColor withAlpha(QRgb colour, Alpha alpha)
{
    QColor c = QColor::fromRgba(colour);
    c.setAlpha(alpha.value);
    return c;
}

} // namespace wattmere::palette

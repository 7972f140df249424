#include "niv_bands.h"

#include "widgets/palette.h"

namespace wattmere {

NivBand nivBand(double niv)
{
    if (niv < -kNivSlightLimit)
        return NivBand::Short;
    if (niv < -kNivBalancedLimit)
        return NivBand::SlightShort;
    if (niv > kNivSlightLimit)
        return NivBand::Long;
    if (niv > kNivBalancedLimit)
        return NivBand::SlightLong;
    return NivBand::Balanced;
}

bool isShort(NivBand band)
{
    return band == NivBand::Short || band == NivBand::SlightShort;
}

bool isLong(NivBand band)
{
    return band == NivBand::Long || band == NivBand::SlightLong;
}

NivBandStyle nivBandStyle(NivBand band)
{
    switch (band) {
    case NivBand::Short:
        return {QStringLiteral("\U0001F534"), QStringLiteral("Short (expensive)"), palette::kRed};
    case NivBand::SlightShort:
        return {QStringLiteral("\U0001F7E0"), QStringLiteral("Slightly Short"), palette::kAmber};
    case NivBand::Long:
        return {QStringLiteral("\U0001F535"), QStringLiteral("Long (oversupplied)"), palette::kBlue};
    case NivBand::SlightLong:
        return {QStringLiteral("\U0001F7E0"), QStringLiteral("Slightly Long"), palette::kAmber};
    case NivBand::Balanced:
        break;
    }
    return {QStringLiteral("\U0001F7E2"), QStringLiteral("Balanced"), palette::kGreen};
}

QRgb nivBandColour(double niv)
{
    return nivBandStyle(nivBand(niv)).colour;
}

} // namespace wattmere

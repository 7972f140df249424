/*
 * Describes each alert in one constant table and answers from it: lookup by kind or id, default
 * choices, threshold checks and the texts shown to the user. Code that starts from an AlertKind
 * goes through kindInfo(), which uses the enum value as the row number. Functions that take a
 * Figure switch on it instead, so a new figure needs a case in each of them as well as its rows.
 * Nothing changes after the table is built, so calls need no order.
 */
#include "alerts/alert_kinds.h"

#include "screens/common/carbon_intensity.h"
#include "screens/common/format.h"

#include <algorithm>
#include <cmath>

namespace wattmere::alerts {

namespace {

ThresholdInfo price(const QString &label, double defaultValue, double minimum, double maximum)
{
    // The price alerts share the settings key, a step of 1 and two decimals; they differ in label,
    // default and range.
    return {QStringLiteral("threshold"), label, defaultValue, minimum, maximum, 1.0, 2};
}

} // namespace

// The one table of the alerts. The hysteresis margins: how far a value must
// come back across its threshold before the alert can fire again. Each is
// well above the noise of one reading and well below a move worth telling:
//
//   prices (market index, imbalance)   £5/MWh
//   net imbalance volume               50 MWh
//   frequency                          0.05 Hz
//   carbon intensity                   10 gCO₂/kWh
//
// The ranges are those of the panel's editors: beyond any price seen in GB
// (the imbalance price cap is £6,000/MWh), imbalances up to 5 GWh, a band
// within 49–51 Hz whose edges are at least 0.1 Hz from 50 (so that a value
// can always come back inside by the margin), and intensities up to that of
// coal alone.
const std::array<KindInfo, kKindCount> &kinds()
{
    // Built on the first call and kept until the program ends, so references into it stay valid.
    // The rows must stand in the order of AlertKind. Too few rows would still compile, because
    // std::array fills the rest with default ones, and kindInfo() would then give the wrong alert.
    // The margins bear on the ranges: with the low edge at its maximum of 49.9 Hz and a margin of
    // 0.05, the way back ends at 49.95 Hz, still under 50.
    static const std::array<KindInfo, kKindCount> table{{
        {AlertKind::MarketIndexBelow,
         QStringLiteral("market-index-below"),
         QStringLiteral("Market index price below"),
         Rule::Below,
         Figure::MarketIndexPrice,
         Source::MarketIndex,
         1.0,
         5.0,
         QStringLiteral("£/MWh"),
         QStringLiteral("prices"),
         {price(QStringLiteral("Below"), 0.0, -1000.0, 6000.0)}},
        {AlertKind::MarketIndexAbove,
         QStringLiteral("market-index-above"),
         QStringLiteral("Market index price above"),
         Rule::Above,
         Figure::MarketIndexPrice,
         Source::MarketIndex,
         1.0,
         5.0,
         QStringLiteral("£/MWh"),
         QStringLiteral("prices"),
         {price(QStringLiteral("Above"), 150.0, -1000.0, 6000.0)}},
        {AlertKind::ImbalancePriceBelow,
         QStringLiteral("imbalance-price-below"),
         QStringLiteral("Imbalance price below"),
         Rule::Below,
         Figure::ImbalancePrice,
         Source::SystemPrices,
         1.0,
         5.0,
         QStringLiteral("£/MWh"),
         QStringLiteral("prices"),
         {price(QStringLiteral("Below"), 0.0, -1000.0, 6000.0)}},
        {AlertKind::ImbalancePriceAbove,
         QStringLiteral("imbalance-price-above"),
         QStringLiteral("Imbalance price above"),
         Rule::Above,
         Figure::ImbalancePrice,
         Source::SystemPrices,
         1.0,
         5.0,
         QStringLiteral("£/MWh"),
         QStringLiteral("prices"),
         {price(QStringLiteral("Above"), 300.0, -1000.0, 6000.0)}},
        {AlertKind::SystemShort,
         QStringLiteral("system-short"),
         QStringLiteral("System short beyond"),
         Rule::Below,
         Figure::NetImbalanceVolume,
         Source::SystemPrices,
         -1.0,
         50.0,
         QStringLiteral("MWh"),
         QStringLiteral("prices"),
         {{QStringLiteral("threshold"), QStringLiteral("Beyond"), 500.0, 50.0, 5000.0, 50.0, 0}}},
        {AlertKind::SystemLong,
         QStringLiteral("system-long"),
         QStringLiteral("System long beyond"),
         Rule::Above,
         Figure::NetImbalanceVolume,
         Source::SystemPrices,
         1.0,
         50.0,
         QStringLiteral("MWh"),
         QStringLiteral("prices"),
         {{QStringLiteral("threshold"), QStringLiteral("Beyond"), 500.0, 50.0, 5000.0, 50.0, 0}}},
        {AlertKind::FrequencyOutside,
         QStringLiteral("frequency-outside"),
         QStringLiteral("Frequency outside"),
         Rule::Outside,
         Figure::Frequency,
         Source::Frequency,
         1.0,
         0.05,
         QStringLiteral("Hz"),
         QStringLiteral("dashboard"),
         {{QStringLiteral("low"), QStringLiteral("Low"), 49.8, 49.0, 49.9, 0.01, 2},
          {QStringLiteral("high"), QStringLiteral("High"), 50.2, 50.1, 51.0, 0.01, 2}}},
        {AlertKind::CarbonIntensityBelow,
         QStringLiteral("carbon-intensity-below"),
         QStringLiteral("Carbon intensity below"),
         Rule::Below,
         Figure::CarbonIntensity,
         Source::FuelInst,
         1.0,
         10.0,
         QStringLiteral("gCO₂/kWh"),
         QStringLiteral("dashboard"),
         {{QStringLiteral("threshold"), QStringLiteral("Below"), 100.0, 0.0, 1000.0, 5.0, 0}}},
        {AlertKind::SystemWarning,
         QStringLiteral("system-warning"),
         QStringLiteral("New system warning"),
         Rule::NewItem,
         std::nullopt,
         Source::SystemWarnings,
         1.0,
         0.0,
         QString(),
         QStringLiteral("dashboard"),
         {}},
    }};
    return table;
}

const KindInfo &kindInfo(AlertKind kind)
{
    // There is no bounds check, so a number cast to AlertKind from outside the enum would read
    // past the table.
    return kinds()[std::size_t(kind)];
}

std::optional<AlertKind> kindOf(QStringView id)
{
    // The match is exact and case-sensitive. An empty or unknown id matches no row, so callers
    // must handle the empty result.
    for (const KindInfo &info : kinds()) {
        if (info.id == id)
            return info.kind;
    }
    return std::nullopt;
}

Source sourceOf(Figure figure)
{
    // This gives by figure what the table's source column gives by kind, so the two must change
    // together.
    switch (figure) {
    case Figure::MarketIndexPrice:
        return Source::MarketIndex;
    case Figure::ImbalancePrice:
    case Figure::NetImbalanceVolume:
        return Source::SystemPrices;
    case Figure::Frequency:
        return Source::Frequency;
    case Figure::CarbonIntensity:
        break;
    }
    return Source::FuelInst;
}

int figureDecimals(Figure figure)
{
    // These decimals decide what asShown() compares, so they must agree with the ones figureText()
    // writes. Otherwise an alert could fire on a value whose text does not look beyond the
    // threshold.
    switch (figure) {
    case Figure::MarketIndexPrice:
    case Figure::ImbalancePrice:
        return 2;
    case Figure::NetImbalanceVolume:
        return 1;
    case Figure::Frequency:
        return 3;
    case Figure::CarbonIntensity:
        return 0;
    }
    return 0;
}

double asShown(Figure figure, double value)
{
    // For a price of -0.004 the scale is 100: -0.4 rounds to zero, which is not below a threshold
    // of 0. A frequency of 49.7804 Hz becomes 49780 / 1000 = 49.78. Halves round away from zero.
    const double scale = std::pow(10.0, figureDecimals(figure));
    return std::round(value * scale) / scale;
}

namespace {

format::Quantity quantityOf(Figure figure)
{
    // Carbon intensity has no quantity of its own here. Its Power result is not used, since
    // isPhysical() answers for that figure before it calls this.
    switch (figure) {
    case Figure::MarketIndexPrice:
    case Figure::ImbalancePrice:
        return format::Quantity::Price;
    case Figure::NetImbalanceVolume:
        return format::Quantity::Volume;
    case Figure::Frequency:
        return format::Quantity::Frequency;
    case Figure::CarbonIntensity:
        break;
    }
    return format::Quantity::Power;
}

} // namespace

bool isPhysical(Figure figure, double value)
{
    // An intensity lies between none and that of the dirtiest fuel.
    if (figure == Figure::CarbonIntensity)
        return std::isfinite(value) && value >= 0.0 && value <= 1000.0;
    return format::isPhysical(value, quantityOf(figure));
}

QString figureText(Figure figure, double value)
{
    // Checked before any formatting, so NaN, infinities and out-of-range readings all end as the
    // placeholder text.
    if (!isPhysical(figure, value))
        return QString::fromUtf16(format::kNoValue);
    // The literal 1 and 3 below repeat figureDecimals() for volume and frequency; change them
    // together. Only the volume carries an explicit plus sign, because its sign tells long from
    // short.
    switch (figure) {
    case Figure::MarketIndexPrice:
    case Figure::ImbalancePrice:
        return format::poundsPerMwh(value);
    case Figure::NetImbalanceVolume:
        return format::framed(u"", format::signedFixedOf(format::Quantity::Volume, value, 1), u" MWh");
    case Figure::Frequency:
        return format::framed(u"", format::fixedOf(format::Quantity::Frequency, value, 3), u" Hz");
    case Figure::CarbonIntensity:
        // The year picks only the band, which is not shown here.
        return carbon::shown(value, 2024).text;
    }
    return QString::fromUtf16(format::kNoValue);
}

AlertChoices defaultChoices()
{
    // The braces zero the thresholds and leave each alert off. The system warning has no
    // thresholds, so its two slots stay at 0.
    AlertChoices choices{};
    for (const KindInfo &info : kinds()) {
        AlertChoice &choice = choices[std::size_t(info.kind)];
        // The frequency band fills both slots, 49.8 then 50.2; other kinds with a threshold fill
        // the first. A choice has room for two, so a kind with three would write past the array.
        for (qsizetype i = 0; i < info.thresholds.size(); ++i)
            choice.thresholds[std::size_t(i)] = info.thresholds[i].defaultValue;
    }
    return choices;
}

bool anyEnabled(const AlertChoices &choices)
{
    return std::any_of(choices.begin(), choices.end(), [](const AlertChoice &c) { return c.enabled; });
}

bool isValidThreshold(AlertKind kind, int index, double value)
{
    // The value is the one the user types, before KindInfo::sign is applied: the short alert
    // accepts 500 and refuses -500.
    const QList<ThresholdInfo> &thresholds = kindInfo(kind).thresholds;
    if (index < 0 || index >= thresholds.size() || !std::isfinite(value))
        return false;
    const ThresholdInfo &info = thresholds[index];
    // Both ends are allowed. Each threshold is checked alone, yet a band cannot be inverted,
    // because low ends at 49.9 and high starts at 50.1.
    return value >= info.minimum && value <= info.maximum;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): which of the kind's thresholds, then its value, as in every threshold function of the alerts
QString thresholdText(AlertKind kind, int index, double value)
{
    const KindInfo &info = kindInfo(kind);
    // The system warning has no thresholds, so any index gives an empty text for it.
    if (index < 0 || index >= info.thresholds.size())
        return {};
    const ThresholdInfo &threshold = info.thresholds[index];
    // An empty figure compares unequal to both prices. Prices take their own path because the
    // pound sign goes before the number and the rest of the unit after it.
    if (info.figure == Figure::MarketIndexPrice || info.figure == Figure::ImbalancePrice)
        return format::poundsPerMwh(value);
    // The sign is left out here too: the short alert reads "500 MWh", and its title says which
    // direction is meant.
    return format::framed(u"", format::fixed(value, threshold.decimals), QString(QLatin1Char(' ') + info.unit));
}

QString summary(AlertKind kind, const AlertChoice &choice)
{
    const KindInfo &info = kindInfo(kind);
    switch (info.rule) {
    case Rule::Below:
    case Rule::Above:
        // Only the first slot is read; a value left in the second has no effect on the text.
        return info.title + QLatin1Char(' ') + thresholdText(kind, 0, choice.thresholds[0]);
    // This branch reads two thresholds without checking, so a kind with this rule must have both
    // in the table, low first. The multi-argument arg() fills the places in one pass, so inserted
    // text is not searched for further place markers.
    case Rule::Outside:
        // "49.80–50.20 Hz": the unit once.
        return QStringLiteral("%1 %2–%3 %4")
            .arg(info.title, format::fixed(choice.thresholds[0], info.thresholds[0].decimals),
                 format::fixed(choice.thresholds[1], info.thresholds[1].decimals), info.unit);
    // There is no threshold to name, so the title alone is the summary.
    case Rule::NewItem:
        break;
    }
    return info.title;
}

} // namespace wattmere::alerts

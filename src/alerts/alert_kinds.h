#pragma once

// The alerts a user can switch on: what each compares, with what rule, and
// the one table of their hysteresis margins, thresholds and texts
// (alert_kinds.cpp). Every alert is off by default.
//
// A value is compared as it is shown (rounded to the decimals of its text), so
// that an alert never reports "£0.00/MWh" as below £0.00/MWh. A rule fires
// when the value lies strictly beyond a threshold (a value equal to it is not
// beyond), and not again until the value has come back across by the kind's
// margin (see Crossing in alert_rules.h).

#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace wattmere::alerts {

enum class AlertKind {
    MarketIndexBelow,
    MarketIndexAbove,
    ImbalancePriceBelow,
    ImbalancePriceAbove,
    SystemShort, // the net imbalance volume below minus the threshold
    SystemLong,  // above the threshold
    FrequencyOutside,
    CarbonIntensityBelow,
    SystemWarning, // a new warning published by the system operator
};
inline constexpr int kKindCount = 9;

// What the alerts compare with their thresholds.
enum class Figure {
    MarketIndexPrice,   // £/MWh, mean of the latest traded settlement period
    ImbalancePrice,     // £/MWh, the latest period's system price
    NetImbalanceVolume, // MWh, negative: short
    Frequency,          // Hz
    CarbonIntensity,    // gCO2/kWh of the latest FUELINST mix
};
inline constexpr int kFigureCount = 5;

// What the watcher fetches, each at its own pace.
enum class Source {
    FuelInst,       // carbon intensity
    Frequency,      // system frequency
    SystemPrices,   // imbalance price and NIV
    MarketIndex,    // market index price
    SystemWarnings, // the system operator's warnings
};
inline constexpr int kSourceCount = 5;

// How an alert compares its figure: below its threshold, above it, outside a
// band of two, or (the system warning) on each new item.
enum class Rule { Below, Above, Outside, NewItem };

// The source a figure is read from.
Source sourceOf(Figure figure);

// One threshold the user sets, with the editor's range.
struct ThresholdInfo
{
    QString key;   // settings key: "threshold", or "low" / "high" of a band
    QString label; // the editor's label: "Threshold", "Low", "High"
    double defaultValue = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    double step = 1.0;
    int decimals = 0; // shown in the editor and in texts
};

struct KindInfo
{
    AlertKind kind;
    QString id;    // stable: the settings group and the panel's id ("market-index-below")
    QString title; // "Market index price below"
    Rule rule;
    std::optional<Figure> figure; // none for the system warning
    Source source;
    // The threshold compared is the user's value times this: the short alert
    // takes a size of imbalance (500 MWh) and compares NIV with -500.
    double sign = 1.0;
    double margin = 0.0;             // hysteresis, in the figure's unit
    QString unit;                    // "£/MWh", "MWh", "Hz", "gCO₂/kWh"; empty for the warning
    QString destination;             // the screen concerned (a destination's name, screens/destinations.h)
    QList<ThresholdInfo> thresholds; // none, one, or two (low, high) for a band
};

// Every kind, in the panel's order (that of AlertKind).
const std::array<KindInfo, kKindCount> &kinds();
const KindInfo &kindInfo(AlertKind kind);
std::optional<AlertKind> kindOf(QStringView id);

// The decimals a figure is shown (and compared) with.
int figureDecimals(Figure figure);
// `value` rounded as it is shown.
double asShown(Figure figure, double value);
// Whether `value` can be a reading of `figure`: finite and within its
// physical range (format.h).
bool isPhysical(Figure figure, double value);
// "£-12.40/MWh", "-612.0 MWh" (signed: "+540.0 MWh"), "49.780 Hz",
// "157 gCO₂/kWh"; "—" for a value that is not physical.
QString figureText(Figure figure, double value);

// One alert's choice: on or off, and its thresholds in the order of its
// kind's (unused ones are ignored).
struct AlertChoice
{
    bool enabled = false;
    std::array<double, 2> thresholds{};

    friend bool operator==(const AlertChoice &, const AlertChoice &) = default;
};
using AlertChoices = std::array<AlertChoice, kKindCount>;

// Every alert off, at its default thresholds.
AlertChoices defaultChoices();
bool anyEnabled(const AlertChoices &choices);
// Whether `value` may be threshold `index` of `kind`: finite and within the
// editor's range.
bool isValidThreshold(AlertKind kind, int index, double value);

// A threshold as the texts show it: "£0.00/MWh", "500 MWh", "49.80 Hz",
// "100 gCO₂/kWh".
QString thresholdText(AlertKind kind, int index, double value);
// What the alert watches for: "Market index price below £0.00/MWh",
// "System short beyond 500 MWh", "Frequency outside 49.80–50.20 Hz",
// "New system warning".
QString summary(AlertKind kind, const AlertChoice &choice);

} // namespace wattmere::alerts

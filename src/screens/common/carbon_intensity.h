#pragma once

// The carbon intensity of a generation mix, in grams of CO2 per kWh generated:
//
//   intensity = Σ (MW × factor) / Σ MW
//
// over the fuel types (BMRS FUELINST/FUELHH `fuelType` codes) that have an
// emission factor. What is counted:
//   - only generation: a negative value (an interconnector exporting, pumped
//     storage pumping) is in neither sum, nor is a value that is not finite;
//   - interconnector imports at the published factor of the country at the
//     other end (France, the Netherlands, Belgium, Ireland); North Sea Link
//     (Norway) and Viking Link (Denmark), whose countries have no published
//     factor, and any code not in the table are in neither sum;
//   - solar is not in the data (FUELINST and FUELHH carry no solar), so a mix
//     stands for the transmission-metered generation only; a whole-system
//     figure adds the estimated solar outturn (AGWS) with addSolar(),
//     counted at 0 gCO2/kWh like wind; "SOLAR" is no code of the table.
// No counted generation (or a total beyond the physical range of power) is no
// intensity.
//
// The index bands ("very low" … "very high") are published for each year from
// 2017 to 2030 and fall year by year; a value takes the bands of its own year
// (years before 2017 those of 2017, after 2030 those of 2030).

#include "models/fuel_hh_record.h"
#include "models/fuel_inst_record.h"

#include <QList>
#include <QRgb>
#include <QString>
#include <QStringView>

#include <optional>

namespace wattmere::carbon {

// gCO2/kWh of a fuel type code (case-insensitive); none for a code that is not
// counted.
std::optional<double> emissionFactor(QStringView fuelType);

// Sums of one mix, added to one fuel type value at a time.
class IntensitySum
{
public:
    // Adds `megawatts` of `fuelType` when it is counted (see above).
    void add(QStringView fuelType, double megawatts);
    // Adds `megawatts` of estimated solar outturn at 0 gCO2/kWh (a whole-
    // system mix), under the same rule for what is counted.
    void addSolar(double megawatts);
    // gCO2/kWh; none without counted generation or with a total that is not
    // physical.
    std::optional<double> value() const;

private:
    double m_weighted = 0.0; // Σ MW × gCO2/kWh
    double m_megawatts = 0.0;
};

// The intensity of the records taken as one mix.
std::optional<double> intensity(const QList<FuelInstRecord> &records);
std::optional<double> intensity(const QList<FuelHhRecord> &records);

enum class Band { VeryLow, Low, Moderate, High, VeryHigh };

// The band of a whole number of gCO2/kWh in `year`. Each band's upper bound is
// inclusive, so the value the high and very high bands share as an edge
// (270 in 2024) is high.
Band band(long long gramsPerKwh, int year);

struct BandStyle
{
    QString text; // "very low", "low", "moderate", "high", "very high"
    QRgb colour;  // green (very low, low), amber (moderate), red (high, very high)
};
BandStyle bandStyle(Band band);

// What a screen shows of one intensity: the value rounded to a whole number.
struct Shown
{
    std::optional<long long> grams; // none: no intensity
    QString text;                   // "{n} gCO₂/kWh" (en_US grouping) or "—"
    QString bandText;               // "" without an intensity
    QRgb colour;                    // the band's, or grey without an intensity
};
Shown shown(std::optional<double> gramsPerKwh, int year);

} // namespace wattmere::carbon

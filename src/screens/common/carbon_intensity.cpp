// The carbon intensity of a generation mix (see carbon_intensity.h).
#include "carbon_intensity.h"

#include "format.h"
#include "widgets/palette.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

namespace wattmere::carbon {

namespace {

struct Factor
{
    const char *fuelType;
    double gramsPerKwh;
};

// Emission factors (gCO2/kWh): Table 1 of A. R. W. Bruce, L. Ruff,
// J. Kelloway, F. MacMillan and A. Rogers, "Carbon Intensity Forecast
// Methodology", National Grid Electricity System Operator, issue January 2021,
// https://github.com/carbon-intensity/methodology/raw/master/Carbon%20Intensity%20Forecast%20Methodology.pdf
// (the factors the Carbon Intensity API serves at
// https://api.carbonintensity.org.uk/intensity/factors, which lists no
// Belgium); the index bands further down are its Table 2. Each interconnector
// takes the import factor of the country at its far end: IFA, IFA2 and
// ElecLink France, BritNed the Netherlands, Nemo Link Belgium, Moyle, East-West
// and Greenlink Ireland. Norway (North Sea Link) and Denmark (Viking Link)
// have no factor there and are left out. Solar is in the same table at 0; it
// has no FUELINST or FUELHH code, so only a whole-system sum adds it
// (IntensitySum::addSolar).
constexpr Factor kFactors[] = {
    {"BIOMASS", 120}, {"CCGT", 394},   {"COAL", 937},   {"NPSHYD", 0},    {"NUCLEAR", 0},
    {"OCGT", 651},    {"OIL", 935},    {"OTHER", 300},  {"PS", 0},        {"WIND", 0},
    {"INTFR", 53},    {"INTIFA2", 53}, {"INTELEC", 53}, {"INTELE", 53},   {"INTNED", 474},
    {"INTNEM", 179},  {"INTIRL", 458}, {"INTEW", 458},  {"INTGRNL", 458},
};

// Upper bounds (inclusive, gCO2/kWh) of the very low, low, moderate and high
// bands of each year; above the last is very high. Where a year's high and
// very high bands share their edge (270 in 2024), the edge is high.
struct YearBands
{
    int year;
    std::array<long long, 4> upper;
};
constexpr YearBands kBands[] = {
    {2017, {99, 199, 299, 399}}, {2018, {79, 179, 279, 380}}, {2019, {59, 159, 259, 360}}, {2020, {54, 149, 229, 350}},
    {2021, {49, 139, 219, 330}}, {2022, {44, 129, 209, 310}}, {2023, {39, 119, 199, 290}}, {2024, {34, 109, 189, 270}},
    {2025, {29, 99, 179, 250}},  {2026, {24, 89, 169, 230}},  {2027, {19, 79, 159, 210}},  {2028, {14, 69, 149, 190}},
    {2029, {9, 59, 139, 170}},   {2030, {4, 49, 129, 150}},
};

template<typename Record>
std::optional<double> intensityOf(const QList<Record> &records)
{
    IntensitySum sum;
    for (const Record &r : records)
        sum.add(r.fuelType, r.generation);
    return sum.value();
}

} // namespace

std::optional<double> emissionFactor(QStringView fuelType)
{
    for (const Factor &f : kFactors) {
        if (fuelType.compare(QLatin1String(f.fuelType), Qt::CaseInsensitive) == 0)
            return f.gramsPerKwh;
    }
    return std::nullopt;
}

void IntensitySum::add(QStringView fuelType, double megawatts)
{
    // Exports and pumping are not generation; NaN is not > 0 either.
    if (!(megawatts > 0.0) || std::isinf(megawatts))
        return;
    const std::optional<double> factor = emissionFactor(fuelType);
    if (!factor)
        return;
    m_weighted += megawatts * *factor;
    m_megawatts += megawatts;
}

void IntensitySum::addSolar(double megawatts)
{
    if (!(megawatts > 0.0) || std::isinf(megawatts))
        return;
    m_megawatts += megawatts;
}

std::optional<double> IntensitySum::value() const
{
    if (!(m_megawatts > 0.0) || !format::isPhysical(m_megawatts, format::Quantity::Power))
        return std::nullopt;
    return m_weighted / m_megawatts;
}

std::optional<double> intensity(const QList<FuelInstRecord> &records)
{
    return intensityOf(records);
}

std::optional<double> intensity(const QList<FuelHhRecord> &records)
{
    return intensityOf(records);
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): grams a kWh then the year whose bands apply, the year a four-digit number no intensity reaches
Band band(long long gramsPerKwh, int year)
{
    const YearBands *bands = std::begin(kBands);
    for (const YearBands &b : kBands) {
        if (b.year <= year)
            bands = &b;
    }
    const auto &upper = bands->upper;
    if (gramsPerKwh <= upper[0])
        return Band::VeryLow;
    if (gramsPerKwh <= upper[1])
        return Band::Low;
    if (gramsPerKwh <= upper[2])
        return Band::Moderate;
    if (gramsPerKwh <= upper[3])
        return Band::High;
    return Band::VeryHigh;
}

BandStyle bandStyle(Band band)
{
    switch (band) {
    case Band::VeryLow:
        return {QStringLiteral("very low"), palette::kGreen};
    case Band::Low:
        return {QStringLiteral("low"), palette::kGreen};
    case Band::Moderate:
        return {QStringLiteral("moderate"), palette::kAmber};
    case Band::High:
        return {QStringLiteral("high"), palette::kRed};
    case Band::VeryHigh:
        break;
    }
    return {QStringLiteral("very high"), palette::kRed};
}

Shown shown(std::optional<double> gramsPerKwh, int year)
{
    if (!gramsPerKwh || !std::isfinite(*gramsPerKwh))
        return {std::nullopt, QString::fromUtf16(format::kNoValue), QString(), palette::kCoolGrey};
    const long long grams = std::llround(*gramsPerKwh);
    const BandStyle style = bandStyle(band(grams, year));
    return {grams, QLocale(QLocale::English, QLocale::UnitedStates).toString(grams) + QStringLiteral(" gCO₂/kWh"),
            style.text, style.colour};
}

} // namespace wattmere::carbon

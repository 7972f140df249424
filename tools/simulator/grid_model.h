#pragma once

// A deterministic model of a GB-like power system. Every value is a pure
// function of the seed and an instant, so every endpoint tells one story:
// FUELHH sums to the demand that NDF forecasts, WINDFOR tracks FUELHH WIND,
// system prices react to the imbalance volume, and the SIP model and market
// index sit near those prices.

#include "time_util.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wsim {

struct FuelValue
{
    const char *fuelType;
    int generation; // MW, negative for pumping and exports
};

// The generation mix of one half hour (average MW over the period).
struct Mix
{
    std::vector<FuelValue> fuels; // alphabetical by fuel type, as BMRS lists them
    int demand = 0;               // sum of all fuels
    int windPotential = 0;        // wind before curtailment
    int value(const char *fuelType) const;
};

struct Prices
{
    double systemBuyPrice = 0;
    double systemSellPrice = 0;
    double netImbalanceVolume = 0;          // MWh, negative: system short
    std::optional<double> replacementPrice; // absent on some periods
    std::optional<std::string> priceDerivationCode;
    double acceptedOfferVolume = 0;
    double acceptedBidVolume = 0;
    bool dualPriced() const { return systemBuyPrice != systemSellPrice; }
};

struct SipModel
{
    double base = 0;
    double low = 0;
    double high = 0;
};

// The solar and wind outturn of a half hour as the outturn estimates (AGWS)
// give it, in MW.
struct WindSolar
{
    double solar = 0;        // none at night; several GW at a clear summer midday
    double windOnshore = 0;  // the onshore share of metered wind, and the embedded wind
    double windOffshore = 0; // the offshore share of metered wind
};

// A warning the system operator publishes (SYSWARN).
struct SystemWarning
{
    Secs publishTime = 0;
    std::string type; // "IT SYSTEMS OUTAGE", "ELECTRICITY MARGIN NOTICE", ...
    std::string text; // plain text over several lines
};

struct BmUnit
{
    std::string name;
    std::string fuelType; // "-" for supplier units
    int capacity = 0;     // MW
};

struct BmuState
{
    const BmUnit *unit = nullptr;
    std::string status;
    double fpn = 0;
    double mel = 0;
    double forecastOutput = 0;
};

class GridModel
{
public:
    explicit GridModel(std::uint64_t seed);

    std::uint64_t seed() const { return m_seed; }

    // Half-hourly values, keyed by the start of the settlement period.
    Mix mix(Secs periodStart) const;
    int demandForecast(Secs periodStart, Secs publishTime) const; // NDF
    int windForecast(Secs periodStart, Secs publishTime) const;   // WINDFOR
    // Forecasts of issues that revise one another: the error of a period is
    // shared by every issue and shrinks as the period nears. NDF issues differ
    // from one another by a few tens of MW; WINDFOR issues alternate a bias of
    // 190 to 250 MW up and down, so neighbouring issues (issue numbers k and
    // k - 1) differ by some hundreds of MW for the same start time.
    int demandForecastRevised(Secs periodStart, Secs publishTime) const;
    int windForecastRevised(Secs startTime, Secs publishTime, std::int64_t issue) const;
    Prices prices(Secs periodStart) const;
    double marketIndexPrice(Secs periodStart) const;
    double marketIndexVolume(Secs periodStart) const;
    double bsuosTariff(Secs periodStart) const; // £/MWh
    SipModel sipModel(Secs periodStart) const;
    double sipActual(Secs periodStart) const;

    WindSolar windSolar(Secs periodStart) const;
    // The wind farms on the distribution networks (part of AGWS onshore wind,
    // never metered in FUELHH), MW; and their capacities with the solar ones.
    double embeddedWind(Secs periodStart) const;
    static double embeddedWindCapacity();
    static double embeddedSolarCapacity();
    // The warnings published in the UTC day starting at `day`, oldest first:
    // none on most days, one or two on about two days in five.
    std::vector<SystemWarning> systemWarnings(Secs day) const;

    // Instantaneous values.
    Mix instantaneous(Secs t) const; // 5-minute FUELINST reading at t
    double frequency(Secs t) const;  // Hz, 15-second samples

    const std::vector<BmUnit> &fleet() const { return m_fleet; }
    std::vector<BmuState> fleetState(Secs periodStart) const;

    // Uniform in [0, 1) and in [-1, 1), from the seed, a channel and an index.
    double hash01(std::uint64_t channel, std::int64_t index) const;
    double hashSigned(std::uint64_t channel, std::int64_t index) const;
    // Smooth value noise in [-1, 1]; x in lattice units.
    double smooth(std::uint64_t channel, double x) const;

private:
    double demandPotential(Secs periodStart) const;
    double windPotential(Secs periodStart) const;
    double basePrice(Secs periodStart, const Mix &mix) const;

    std::uint64_t m_seed;
    std::vector<BmUnit> m_fleet;
};

} // namespace wsim

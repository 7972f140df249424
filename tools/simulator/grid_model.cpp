// The deterministic GB-like power system of the simulator (see grid_model.h).

#include "grid_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

namespace wsim {

namespace {

// Noise channels. Each quantity draws from its own channel so that changing
// one model never shifts another.
enum Channel : std::uint64_t {
    // These numbers feed the hash. Entries without a value count up from the one before, so
    // inserting one in the middle renumbers those after it and changes their series.
    kDemandSlow = 1,
    kDemandJitter,
    kWindSynoptic,
    kWindFront,
    kWindGust,
    kWindForecastError,
    kNuclear,
    kBiomass,
    kHydro,
    kOther,
    kPumped,
    kInterconnector, // + link index * 16
    kOcgt,
    kNivSlow = 40,
    kNivFast,
    kNivJitter,
    kPriceLevel,
    kPriceJitter,
    kDualPrice,
    kDualSpread,
    kReplacement,
    kReplacementMissing,
    kDerivationMissing,
    kMarketIndex,
    kMarketVolume,
    kBsuos,
    kBsuosJitter,
    kSipModel,
    kSipSpread,
    kDemandForecastError,
    kFrequencySlow,
    kFrequencyFast,
    kFrequencyJitter,
    kFrequencyEvent,
    kOutage = 80,
    kWindUnit,
    kFleetShare,
    kFleetName,
    kNdfRevision = 100,
    kWindIssueError,
    kWindIssueBias,
    kSolarCloud = 120,
    kSolarHaze,
    kEmbeddedWind,
    kWarningDay = 140,
    kWarningTime,
    kWarningKind,
    kWarningDetail,
};

// A stateless mixer: the same input gives the same output, and the products wrap modulo 2^64,
// which unsigned arithmetic defines. The first addition keeps an input of 0 from giving 0.
std::uint64_t splitmix(std::uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

double clampd(double v, double lo, double hi)
{
    return std::max(lo, std::min(hi, v));
}

// Bell-shaped bump of width w hours around hour c, on the 24-hour circle.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): hour, then the bump's centre and width, as a bell curve's variable, mean and spread
double bump(double hour, double centre, double width)
{
    double d = std::fabs(hour - centre);
    // Takes the shorter way round the clock: 23.5 against a centre of 3 is 20.5 hours apart
    // directly but 3.5 across midnight. Without this the night bump would jump at midnight.
    d = std::min(d, 24.0 - d);
    return std::exp(-0.5 * (d / width) * (d / width));
}

double hourOfDay(Secs t)
{
    // Keeps the fraction, so 13:45 gives 13.75 and the daily curves can move between whole hours.
    return static_cast<double>(t - dayStart(t)) / 3600.0;
}

struct Link
{
    const char *code;
    double capacity; // MW
    double bias;     // > 0 tends to import, < 0 tends to export
};

// The order matters twice: mix() lists the links in this order, and a link's position selects its
// noise channel, so a row inserted in the middle changes the flows of the rows after it.
constexpr std::array<Link, 10> kLinks = {{
    {"INTELEC", 1000, 0.35},
    {"INTEW", 500, -0.35},
    {"INTFR", 2000, 0.45},
    {"INTGRNL", 500, -0.30},
    {"INTIFA2", 1000, 0.40},
    {"INTIRL", 500, -0.40},
    {"INTNED", 1000, 0.15},
    {"INTNEM", 1000, 0.25},
    {"INTNSL", 1400, 0.60},
    {"INTVKL", 1400, 0.30},
}};

constexpr double kWindCapacity = 15500; // MW of transmission-connected wind

// Solar: what the fleet gives under a clear sky with the sun at its summer
// noon height over Great Britain (about 60 degrees at 53.5 N).
constexpr double kSolarClearPeak = 11500; // MW
constexpr double kSolarLatitude = 53.5 * std::numbers::pi / 180;
// Wind the transmission meters do not see (onshore, connected to the
// distribution networks) at full wind.
constexpr double kEmbeddedWindCapacity = 4200; // MW
// The offshore share of transmission-metered wind.
constexpr double kOffshoreShare = 0.64;

} // namespace

// Compares the text, not the pointers, since callers pass their own strings. An unlisted fuel
// gives 0, just like a listed fuel with no output.
int Mix::value(const char *fuelType) const
{
    for (const FuelValue &f : fuels)
        if (std::strcmp(f.fuelType, fuelType) == 0)
            return f.generation;
    return 0;
}

// Builds the fleet once, in a fixed order. Names and capacities do not use the seed, so simulators
// with different seeds have the same units; the seed only changes what the units do.
GridModel::GridModel(std::uint64_t seed)
    : m_seed(seed)
{
    // The fleet: fictional unit names in the usual BM unit style.
    struct Group
    {
        // Must be spelled as in mix(), because fleetState looks up each fuel's output by this
        // text. The "-" group has no entry there and is handled as demand.
        const char *fuel;
        const char *prefix;
        std::vector<const char *> sites;
        int unitsPerSite;
        int minCap;
        int maxCap;
    };
    // One fuel may span several groups when prefix, size or units per site differ, as with WIND.
    // New groups belong at the end: an earlier insertion shifts the serial numbers, and with them
    // the capacities and outages of later units.
    const std::vector<Group> groups = {
        {"CCGT",
         "T_",
         {"ALDRB", "BRKHL", "CARNW", "DUNMR", "ELSWK", "FERNB", "GLENM", "HOLMF", "KESTB", "LANGM", "MARSH", "NETHB",
          "ORWEL", "PENRY", "QUARN", "RAVNS"},
         2,
         380,
         880},
        {"OCGT", "E_", {"SALTP", "TARNB", "UPHLD", "VENTR", "WYKEP"}, 2, 20, 140},
        {"NUCLEAR", "T_", {"HARTM", "SIZEB", "TORNS", "HEYSW"}, 2, 450, 620},
        {"NUCLEAR", "T_", {"DUNGE"}, 1, 520, 560},
        {"WIND",
         "T_",
         {"ABRDN", "BLYTH", "CROMR", "DOGGR", "EASTA", "FALLO", "GALLP", "HORNS", "INCHC", "KINCD", "LINCS", "MORAY",
          "NEART", "ORMON", "RAMPN"},
         2,
         180,
         1100},
        {"WIND",
         "E_",
         {"BRYNW", "CLYDE", "DORSW", "FANNA", "GRDNS", "HADYW", "KILGW", "LOCHW", "MINSW", "PNLWW", "STRAW", "WHTLW",
          "ARDRW", "BEINW", "CRYSW"},
         1,
         40,
         350},
        {"BIOMASS", "T_", {"DRAXB", "LYNEM"}, 3, 100, 660},
        {"PS", "T_", {"DINOR", "FFEST", "CRUAC", "FOYRS"}, 2, 150, 300},
        {"NPSHYD", "T_", {"GLNDO", "SLOYH", "ERRCH", "TUMMH", "CLUNH"}, 2, 30, 130},
        {"OIL", "T_", {"LTTLB"}, 2, 40, 60},
        {"OTHER", "E_", {"WTEAB", "WTECR", "WTEDN"}, 2, 20, 80},
        {"COAL", "T_", {"RATCL"}, 1, 480, 500},
        {"INTFR", "I_", {"IEG-IFA1"}, 1, 2000, 2000},
        {"INTIFA2", "I_", {"IEG-IFA2"}, 1, 1000, 1000},
        {"INTNSL", "I_", {"IEG-NSL1"}, 1, 1400, 1400},
        {"INTNED", "I_", {"IEG-BRTN"}, 1, 1000, 1000},
        {"INTELEC", "I_", {"IEG-ELEC"}, 1, 1000, 1000},
        {"INTNEM", "I_", {"IEG-NEMO"}, 1, 1000, 1000},
        {"INTVKL", "I_", {"IEG-VKNG"}, 1, 1400, 1400},
        {"INTEW", "I_", {"IEG-EWIC"}, 1, 500, 500},
        {"-",
         "2__",
         {"AEDF0", "ABGAS", "AOCTP", "ASPOW", "BPOWR", "CGREN", "DTELC", "EHUDS", "FBULB", "GOVOE", "HECOT", "JSHEL"},
         1,
         50,
         400},
    };
    // Runs on across sites and groups, so a unit's serial equals its position in m_fleet.
    int serial = 0;
    for (const Group &g : groups) {
        for (const char *site : g.sites) {
            for (int u = 1; u <= g.unitsPerSite; ++u, ++serial) {
                BmUnit unit;
                unit.fuelType = g.fuel;
                unit.name = std::string(g.prefix) + site;
                // Transmission units are numbered even when a site has just one, giving
                // "T_DUNGE-1", while single units elsewhere keep the bare name, as in "E_BRYNW".
                if (g.unitsPerSite > 1 || std::strcmp(g.prefix, "T_") == 0)
                    unit.name += (std::strcmp(g.prefix, "2__") == 0 ? "" : "-") + std::to_string(u);
                // The shift leaves 53 bits, as many as a double holds exactly, so r is at least 0
                // and below 1.
                const double r = static_cast<double>(splitmix(kFleetName * 7919 + serial) >> 11) * 0x1.0p-53;
                // With r below 1 the upper bound is not reached unless both bounds are equal. The
                // interconnectors use equal bounds to get an exact size, such as 2000 MW.
                unit.capacity = g.minCap + static_cast<int>(r * (g.maxCap - g.minCap));
                m_fleet.push_back(std::move(unit));
            }
        }
    }
}

// Returns a value from 0 up to but not including 1 that depends only on seed, channel and index.
// Nothing is stored, so the order of calls and the calling thread make no difference. A negative
// index wraps on the cast and still gives a steady value.
double GridModel::hash01(std::uint64_t channel, std::int64_t index) const
{
    const std::uint64_t h = splitmix(m_seed ^ splitmix(channel * 0x100000001B3ull + static_cast<std::uint64_t>(index)));
    return static_cast<double>(h >> 11) * 0x1.0p-53;
}

double GridModel::hashSigned(std::uint64_t channel, std::int64_t index) const
{
    return hash01(channel, index) * 2.0 - 1.0;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a channel number then a position along it, as in hash01
double GridModel::smooth(std::uint64_t channel, double x) const
{
    // Floor rather than a plain cast, so that the fraction stays within 0 to 1 for negative x too.
    const double fl = std::floor(x);
    const auto i = static_cast<std::int64_t>(fl);
    const double f = x - fl;
    // Cubic Hermite (Catmull-Rom) through four lattice values: smooth first derivative.
    const double p0 = hashSigned(channel, i - 1), p1 = hashSigned(channel, i), p2 = hashSigned(channel, i + 1),
                 p3 = hashSigned(channel, i + 2);
    // Gives p1 at f = 0 and p2 at f = 1, so neighbouring pieces meet at the lattice points.
    const double v = p1
        + 0.5 * f * (p2 - p0 + f * (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3 + f * (3.0 * (p1 - p2) + p3 - p0)));
    // The cubic can overshoot its points: with -1, 1, 1, -1 it reaches 1.25 halfway. Callers count
    // on the result staying within -1 to 1 when they bound their errors.
    return clampd(v, -1.0, 1.0);
}

double GridModel::demandPotential(Secs ps) const
{
    // National demand shape by UTC hour (GW): night trough, morning plateau, evening peak.
    static constexpr double kShape[25] = {26.0, 24.6, 23.2, 22.2, 21.6, 22.0, 24.2, 27.6, 30.2, 30.9, 30.7, 30.4, 30.1,
                                          29.7, 29.4, 29.9, 31.8, 34.6, 35.4, 34.0, 32.0, 30.1, 28.6, 27.3, 26.0};
    // Samples the middle of the half hour, so a period starting at 17:00 is read at 17.25.
    const double h = hourOfDay(ps + 15 * kMinute);
    const int i = static_cast<int>(h);
    const double f = h - i;
    // Cosine easing makes the curve level at each whole hour. At 17.25 the weight is about 0.146,
    // which moves 34.6 towards 35.4 and gives about 34.72 GW. The table's 25th entry repeats the
    // first, so i + 1 is valid in the last hour and midnight joins up.
    const double w = 0.5 - 0.5 * std::cos(std::numbers::pi * f);
    double gw = kShape[i] * (1 - w) + kShape[i + 1] * w;
    // Is 1 on day 15 and -1 half a year later, which puts demand 6.5 % above and below the plain
    // shape.
    const double season = std::cos(2 * std::numbers::pi * (dayOfYear(ps) - 15) / 365.25);
    gw *= 1.0 + 0.065 * season;
    if (weekday(ps) >= 5)
        gw *= 0.93;
    // The slow term drifts between lattice points five hours apart. The jitter is indexed by half
    // hour, so it is constant within a period.
    double mw = gw * 1000 + 700 * smooth(kDemandSlow, static_cast<double>(ps) / (5 * kHour))
        + 120 * hashSigned(kDemandJitter, ps / kHalfHour);
    return clampd(mw, 20200, 37800);
}

double GridModel::windPotential(Secs ps) const
{
    const double x = static_cast<double>(ps + 15 * kMinute);
    const double season = std::cos(2 * std::numbers::pi * (dayOfYear(ps) - 15) / 365.25);
    // The three noise weights add up to 1, so with the season u stays within -1.15 to 1.15.
    const double u = 0.62 * smooth(kWindSynoptic, x / (40 * kHour)) + 0.30 * smooth(kWindFront, x / (9 * kHour))
        + 0.08 * smooth(kWindGust, x / (2 * kHour)) + 0.15 * season;
    // The S-curve makes middling wind common and the extremes rare: u = 0 gives 0.5, or 7750 MW,
    // and the limits of u give about 950 and 14550 MW.
    const double frac = 1.0 / (1.0 + std::exp(-3.2 * u));
    return 600 + (kWindCapacity - 1200) * frac;
}

Mix GridModel::mix(Secs ps) const
{
    // Every time within a half hour maps to its start, so all callers see the same mix for that
    // period. The other per-period methods do likewise.
    ps = periodStart(ps);
    const double h = hourOfDay(ps + 15 * kMinute);
    const double demand = demandPotential(ps);
    const double wind = windPotential(ps);
    const double windFrac = wind / kWindCapacity;
    // 0 at 21000 MW of demand and 1 at 36000 MW, a measure of how busy the system is.
    const double dayFactor = clampd((demand - 21000) / 15000, 0, 1);
    const double slowT = static_cast<double>(ps);

    const double nuclear = 4300 + 330 * smooth(kNuclear, slowT / (5 * kDay))
        + 15 * hashSigned(kNuclear, ps / kHalfHour);
    const double biomass = 1350 + 950 * dayFactor + 260 * smooth(kBiomass, slowT / (2 * kDay));
    const double hydro = std::max(60.0, 360 + 230 * smooth(kHydro, slowT / (36 * kHour)) + 110 * dayFactor);
    const double other = 260 + 70 * smooth(kOther, slowT / (12 * kHour));

    // Pumped storage: pumps through the night, generates at the morning and evening peaks.
    double ps_mw;
    // Since h is a period's middle, the periods starting from 00:30 to 05:00 pump. The result is
    // negative because pumping consumes power, and more wind makes it pump harder.
    if (h >= 0.5 && h < 5.5)
        ps_mw = -(900 + 450 * (0.5 + 0.5 * smooth(kPumped, slowT / (3 * kHour)))) * (0.6 + 0.4 * windFrac);
    else
        ps_mw = 1350 * bump(h, 7.6, 0.8) + 1900 * bump(h, 17.8, 1.1) + 40 + 30 * hashSigned(kPumped, ps / kHalfHour);

    // Interconnectors import by day and export when the wind is strong or demand is low.
    const double night = bump(h, 3.0, 2.5);
    std::array<double, kLinks.size()> flows{};
    double imports = 0;
    for (std::size_t i = 0; i < kLinks.size(); ++i) {
        // The fraction of capacity that flows, positive for import. By day without noise, INTFR at
        // a wind share of 0.45 imports 0.45 * 2000 = 900 MW; at 0.9 its fraction is 0.45 - 0.495 =
        // -0.045, an export of 90 MW.
        const double u = kLinks[i].bias + 0.4 * smooth(kInterconnector + 16 * i, slowT / (14 * kHour))
            - 1.1 * (windFrac - 0.45) - 0.35 * night;
        flows[i] = kLinks[i].capacity * clampd(u, -1, 1);
        imports += flows[i];
    }

    // Peaking plant idles at a few MW until demand passes 33500 MW, then climbs by 520 MW over the
    // next 4300 MW.
    const double ocgt = std::max(0.0, (demand - 33500) / 4300) * 520 + 3 + 6 * hash01(kOcgt, ps / kHalfHour);

    // Gas covers whatever the other sources leave. Pumping and exports are negative here, so they
    // raise the gas needed.
    double ccgt = demand - (nuclear + biomass + hydro + other + ps_mw + imports + ocgt + wind);
    double windOut = wind;
    if (ccgt < 1900) { // too much wind: curtail it, keeping a minimum of gas on the bars
        // If gas would be 1200 MW with 9000 MW of wind, wind is cut by 700 to 8300 and gas set to
        // 1900, which leaves the total unchanged. Wind cannot go below zero, however large the
        // cut.
        windOut = std::max(0.0, wind - (1900 - ccgt));
        ccgt = 1900;
    }

    Mix m;
    auto add = [&m](const char *fuel, double mw) { m.fuels.push_back({fuel, static_cast<int>(std::lround(mw))}); };
    add("BIOMASS", biomass);
    add("CCGT", ccgt);
    // Fuels without output are listed too, so each mix has the same entries in the same order;
    // instantaneous() pairs two mixes by position.
    add("COAL", 0);
    for (std::size_t i = 0; i < kLinks.size(); ++i) // the links are listed alphabetically
        add(kLinks[i].code, flows[i]);
    add("NPSHYD", hydro);
    add("NUCLEAR", nuclear);
    add("OCGT", ocgt);
    add("OIL", 0);
    add("OTHER", other);
    add("PS", ps_mw);
    add("WIND", windOut);
    // Demand is summed from the rounded entries, so it matches the listed fuels exactly and may
    // differ by a few MW from the modelled figure.
    for (const FuelValue &f : m.fuels)
        m.demand += f.generation;
    // Keeps the wind before curtailment, while the WIND entry holds what is left after it.
    m.windPotential = static_cast<int>(std::lround(wind));
    return m;
}

int GridModel::demandForecast(Secs ps, Secs publishTime) const
{
    ps = periodStart(ps);
    const double leadHours = std::max(0.0, static_cast<double>(ps - publishTime) / kHour);
    // The largest possible error in MW: 250 at no lead, 950 a day ahead and 1650 from two days on.
    // A period that has already started counts as no lead.
    const double spread = 250 + 1400 * std::min(1.0, leadHours / 48.0);
    // The publishing hour is part of the channel, so forecasts from different hours have unrelated
    // errors. The weights 0.7 and 0.3 keep the error within spread.
    const double err = spread
        * (0.7
               * smooth(kDemandForecastError + static_cast<std::uint64_t>(publishTime / kHour) * 131,
                        static_cast<double>(ps) / (6 * kHour))
           + 0.3 * hashSigned(kDemandForecastError, ps / kHalfHour + publishTime));
    return static_cast<int>(std::lround(mix(ps).demand + err));
}

int GridModel::windForecast(Secs ps, Secs publishTime) const
{
    ps = periodStart(ps);
    const double leadHours = std::max(0.0, static_cast<double>(ps - publishTime) / kHour);
    // The error limit grows from 3 % to 12 % of the wind over 36 hours, for example 7.5 % at 18
    // hours. It applies to wind before curtailment.
    const double rel = (0.03 + 0.09 * std::min(1.0, leadHours / 36.0))
        * smooth(kWindForecastError + static_cast<std::uint64_t>(publishTime / kHour) * 17,
                 static_cast<double>(ps) / (5 * kHour));
    return static_cast<int>(std::lround(std::max(0.0, windPotential(ps) * (1 + rel))));
}

int GridModel::demandForecastRevised(Secs ps, Secs publishTime) const
{
    ps = periodStart(ps);
    const double leadHours = std::max(0.0, static_cast<double>(ps - publishTime) / kHour);
    const double spread = 250 + 1400 * std::min(1.0, leadHours / 48.0);
    // Unlike demandForecast, this part ignores the publish time, so successive issues err in the
    // same direction and close in on the outcome as spread shrinks.
    const double shared = 0.7 * smooth(kNdfRevision, static_cast<double>(ps) / (6 * kHour))
        + 0.3 * hashSigned(kNdfRevision, ps / kHalfHour);
    // A small change of its own for each publishing minute, at most 6 % of spread, which is 99 MW
    // at the longest leads.
    const double revision = 0.06 * hashSigned(kNdfRevision + 1, ps / kHalfHour * 7919 + publishTime / kMinute);
    return static_cast<int>(std::lround(mix(ps).demand + spread * (shared + revision)));
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): start then publish time, the order of the records' fields
int GridModel::windForecastRevised(Secs start, Secs publishTime, std::int64_t issue) const
{
    const double leadHours = std::max(0.0, static_cast<double>(start - publishTime) / kHour);
    const double rel = (0.03 + 0.09 * std::min(1.0, leadHours / 36.0))
        * smooth(kWindIssueError, static_cast<double>(start) / (5 * kHour));
    // Odd issues lie 190 to 250 MW high and even ones as much low, so neighbouring issues visibly
    // differ. Testing against 0 rather than 1 also handles negative odd numbers, whose remainder
    // is -1.
    const double bias = (issue % 2 != 0 ? 1.0 : -1.0) * (190 + 60 * hash01(kWindIssueBias, issue));
    return static_cast<int>(std::lround(std::max(0.0, windPotential(periodStart(start)) * (1 + rel) + bias)));
}

double GridModel::basePrice(Secs ps, const Mix &m) const
{
    // Based on wind before curtailment, so cutting wind back does not push the price up.
    const double windFrac = m.windPotential / kWindCapacity;
    const double level = 62 + 14 * smooth(kPriceLevel, static_cast<double>(ps) / (3 * kDay));
    // Demand of 27000 MW and a wind share of 0.4 leave the level as it is. Demand of 38000 MW adds
    // 48, and a wind share of 0.9 takes off 19.
    return level + 48 * (m.demand - 27000) / 11000.0 - 38 * (windFrac - 0.4)
        + 3 * hashSigned(kPriceJitter, ps / kHalfHour);
}

Prices GridModel::prices(Secs ps) const
{
    ps = periodStart(ps);
    const std::int64_t k = ps / kHalfHour;
    const Mix m = mix(ps);
    // Imbalance: a slow walk plus fast moves, pushed long when the wind beats its day-ahead forecast.
    const double dayAheadWind = windForecast(ps, dayStart(ps) - 8 * kHour);
    double niv = 320 * smooth(kNivSlow, double(k) / 7.0) + 170 * smooth(kNivFast, double(k) / 1.7)
        + 45 * hashSigned(kNivJitter, k) + 0.22 * (m.value("WIND") - dayAheadWind);
    // A positive volume means the system is long, which lowers the price below; a negative one
    // means short.
    niv = clampd(niv, -1400, 1400);

    Prices p;
    p.netImbalanceVolume = std::round(niv * 10000) / 10000;
    const double base = basePrice(ps, m);
    // Each unit of imbalance moves the price by 0.048, so 500 long takes 24 off the base. The
    // floor is -25.
    const double sip = std::max(-25.0, base - 0.048 * niv);
    // About one period in eight gets separate buy and sell prices, each 2.5 to 12 away from the
    // middle; in the others both are equal.
    if (hash01(kDualPrice, k) < 0.12) {
        const double spread = 2.5 + 9.5 * hash01(kDualSpread, k);
        p.systemBuyPrice = std::round((sip + spread) * 100) / 100;
        p.systemSellPrice = std::round((sip - spread) * 100) / 100;
    } else {
        p.systemBuyPrice = p.systemSellPrice = std::round(sip * 100) / 100;
    }
    // About 6 % of periods get no replacement price and 5 % no derivation code. Each gap has its
    // own draw, so one can occur without the other.
    if (hash01(kReplacementMissing, k) >= 0.06)
        p.replacementPrice = std::round((base + 4 * hashSigned(kReplacement, k)) * 100) / 100;
    if (hash01(kDerivationMissing, k) >= 0.05)
        p.priceDerivationCode = niv < 0 ? "N" : "P";
    // Offers cover a shortage plus some trade in both directions. For -300 and a draw of 0.5 they
    // are 300 + 250 + 300 = 850.
    p.acceptedOfferVolume = std::round((std::max(0.0, -niv) + 250 + 600 * hash01(kNivJitter + 100, k)) * 100) / 100;
    // Bids are negative and chosen so that offers plus bids equal minus the imbalance: 850 - 550 =
    // 300 for an imbalance of -300.
    p.acceptedBidVolume = std::round((p.acceptedOfferVolume + niv) * -100) / 100;
    return p;
}

double GridModel::sipActual(Secs ps) const
{
    const Prices p = prices(ps);
    // Multiplying the sum by 50 and dividing by 100 averages the two prices and rounds to two
    // decimals in one step.
    return std::round((p.systemBuyPrice + p.systemSellPrice) * 50) / 100;
}

double GridModel::marketIndexPrice(Secs ps) const
{
    ps = periodStart(ps);
    const Mix m = mix(ps);
    const double base = basePrice(ps, m);
    // Moves 35 % of the way from the base to the imbalance price: a base of 80 and an imbalance
    // price of 60 give 73 before the noise.
    return std::round((base + 0.35 * (sipActual(ps) - base) + 2.5 * hashSigned(kMarketIndex, ps / kHalfHour)) * 100)
        / 100;
}

double GridModel::marketIndexVolume(Secs ps) const
{
    const double dayFactor = clampd((mix(ps).demand - 21000) / 15000.0, 0, 1);
    return std::round((420 + 1900 * dayFactor + 500 * hash01(kMarketVolume, periodStart(ps) / kHalfHour)) * 100) / 100;
}

double GridModel::bsuosTariff(Secs ps) const
{
    ps = periodStart(ps);
    const double v = 4.2 + 1.6 * smooth(kBsuos, static_cast<double>(ps) / (2 * kDay))
        + 0.9 * smooth(kBsuos + 1, static_cast<double>(ps) / (4 * kHour))
        + 0.35 * hashSigned(kBsuosJitter, ps / kHalfHour);
    return std::round(std::max(0.8, v) * 100) / 100;
}

SipModel GridModel::sipModel(Secs ps) const
{
    ps = periodStart(ps);
    const std::int64_t k = ps / kHalfHour;
    const double actual = sipActual(ps);
    SipModel s;
    // The modelled price misses the actual one by up to 14 either way.
    s.base = std::round((actual + 11 * smooth(kSipModel, double(k) / 5.0) + 3 * hashSigned(kSipModel, k)) * 100) / 100;
    // The band reaches 7 to 16 below the base and 7 to 19 above, so low < base < high holds, but
    // the actual price can lie outside it.
    s.low = std::round((s.base - 7 - 9 * hash01(kSipSpread, k)) * 100) / 100;
    s.high = std::round((s.base + 7 + 12 * hash01(kSipSpread + 1, k)) * 100) / 100;
    return s;
}

WindSolar GridModel::windSolar(Secs ps) const
{
    ps = periodStart(ps);
    const Secs middle = ps + 15 * kMinute;
    // The sun's height from the declination of the day and the hour angle
    // (solar noon about 12:05 UTC over the middle of Great Britain).
    const double declination = 23.44 * std::numbers::pi / 180
        * std::sin(2 * std::numbers::pi * (284 + dayOfYear(middle)) / 365.0);
    // The sun moves 15 degrees an hour, so the angle is zero at solar noon and negative before it.
    const double hourAngle = (hourOfDay(middle) - 12.08) * 15 * std::numbers::pi / 180;
    // The sine of the sun's height above the horizon, negative at night.
    const double sinHeight = std::sin(kSolarLatitude) * std::sin(declination)
        + std::cos(kSolarLatitude) * std::cos(declination) * std::cos(hourAngle);
    // The same sine at midsummer noon, a height of 59.94 degrees. Dividing by it makes the
    // clear-sky output there equal kSolarClearPeak.
    const double noonSummer = std::sin(std::numbers::pi / 2 - kSolarLatitude + 23.44 * std::numbers::pi / 180);
    // Passing cloud over hours and days takes away up to about half.
    const double clearness = clampd(0.74 + 0.2 * smooth(kSolarCloud, static_cast<double>(middle) / (30 * kHour))
                                        + 0.08 * smooth(kSolarHaze, static_cast<double>(middle) / (3 * kHour)),
                                    0.4, 1.0);
    WindSolar out;
    // Solar starts just over a degree above the horizon. The test also keeps negative values out
    // of pow, which would return NaN for a fractional exponent. Half the midsummer sine gives
    // about 41 % of the peak.
    if (sinHeight > 0.02)
        out.solar = kSolarClearPeak * std::pow(sinHeight / noonSummer, 1.3) * clearness;
    const double metered = mix(ps).value("WIND");
    out.windOffshore = kOffshoreShare * metered;
    // Embedded wind is all counted as onshore, so the two wind figures add up to the metered wind
    // plus the embedded wind.
    out.windOnshore = (1 - kOffshoreShare) * metered + embeddedWind(ps);
    return out;
}

double GridModel::embeddedWind(Secs ps) const
{
    ps = periodStart(ps);
    // Follows wind before curtailment, so cutting back transmission wind leaves this unchanged.
    return kEmbeddedWindCapacity * (mix(ps).windPotential / kWindCapacity)
        * (0.9 + 0.1 * smooth(kEmbeddedWind, static_cast<double>(ps) / (6 * kHour)));
}

double GridModel::embeddedWindCapacity()
{
    return kEmbeddedWindCapacity;
}

double GridModel::embeddedSolarCapacity()
{
    return kSolarClearPeak * 1.6; // panels rarely give more than about 60 %
}

std::vector<SystemWarning> GridModel::systemWarnings(Secs day) const
{
    day = dayStart(day);
    const std::int64_t n = day / kDay;
    std::vector<SystemWarning> out;
    const double draw = hash01(kWarningDay, n);
    // 14 % of days get two warnings, 28 % one and the rest none.
    const int count = draw < 0.14 ? 2 : draw < 0.42 ? 1 : 0;
    for (int i = 0; i < count; ++i) {
        // Each day owns four indices, so the draws of one day never reuse those of the next. The
        // random part of the time spans 6.5 hours of a seven-hour slot, which keeps the second
        // warning at least half an hour after the first.
        const std::int64_t k = n * 4 + i;
        // Published between 06:00 and 20:00 UTC, the second after the first.
        const Secs at = day + 6 * kHour + Secs{i} * 7 * kHour
            + static_cast<Secs>(hash01(kWarningTime, k) * 6.5 * kHour) / kMinute * kMinute + 17;
        // 60 % are outages, 30 % margin notices and 10 % high-risk warnings.
        const double kind = hash01(kWarningKind, k);
        const Civil c = toCivil(at);
        char when[64];
        std::snprintf(when, sizeof when, "%02d/%02d/%04d", c.day, c.month, c.year);
        char text[900];
        SystemWarning w;
        w.publishTime = at;
        if (kind < 0.6) {
            // The next full hour: a notice published at 09:20 names 10:00 to 12:00.
            const Civil from = toCivil(floorTo(at, kHour) + kHour);
            w.type = "IT SYSTEMS OUTAGE";
            std::snprintf(text, sizeof text,
                          "NESO NOTIFICATION of an IT systems outage affecting BMRS publication.\n"
                          "Some datasets may be published late or not at all between %02d:00 and %02d:00 on %s. "
                          "Data will be republished once the systems are restored.",
                          from.hour, (from.hour + 2) % 24, when);
        } else if (kind < 0.9) {
            const Civil from = toCivil(floorTo(at, kHour) + 9 * kHour);
            const int shortfall = 200 + static_cast<int>(hash01(kWarningDetail, k) * 900);
            w.type = "ELECTRICITY MARGIN NOTICE";
            std::snprintf(text, sizeof text,
                          "NESO NOTIFICATION of an ELECTRICITY MARGIN NOTICE for the period %02d:00 to %02d:30 on %s.\n"
                          "The anticipated shortfall against the required operating margin is %d MW.\n"
                          "Market participants are requested to make available any additional generation or demand "
                          "reduction they may have, to notify NESO of any changes to their availability, and to take "
                          "account of this notice in their operational planning. NESO will keep the situation under "
                          "review and will cancel this notice when the margin has been restored.",
                          from.hour, (from.hour + 2) % 24, when, shortfall);
        } else {
            const Civil from = toCivil(floorTo(at, kHour) + 3 * kHour);
            w.type = "HIGH RISK OF DEMAND REDUCTION";
            std::snprintf(text, sizeof text,
                          "NESO NOTIFICATION of a HIGH RISK OF DEMAND REDUCTION for the period %02d:00 to %02d:00 on "
                          "%s.\nDemand control may be instructed if the margin does not improve.",
                          from.hour, (from.hour + 1) % 24, when);
        }
        w.text = text;
        out.push_back(std::move(w));
    }
    return out;
}

Mix GridModel::instantaneous(Secs t) const
{
    // Interpolate between the half-hour values at their mid-points, with a little noise.
    const Secs mid = periodStart(t - 15 * kMinute) + 15 * kMinute;
    // At 10:05 the middle before is 09:45, so f is 20/30 and the result lies two thirds of the way
    // from the 09:30 period to the 10:00 one.
    const double f = static_cast<double>(t - mid) / kHalfHour;
    const Mix a = mix(mid - 15 * kMinute);
    const Mix b = mix(mid + 15 * kMinute);
    Mix m;
    for (std::size_t i = 0; i < a.fuels.size(); ++i) {
        double v = a.fuels[i].generation * (1 - f) + b.fuels[i].generation * f;
        if (v != 0)
            v *= 1 + 0.012 * hashSigned(kFrequencyJitter + 7 + i, t / (5 * kMinute));
        m.fuels.push_back({a.fuels[i].fuelType, static_cast<int>(std::lround(v))});
        m.demand += m.fuels.back().generation;
    }
    // Holds the interpolated metered wind here, not the wind before curtailment that mix()
    // reports.
    m.windPotential = m.value("WIND");
    return m;
}

double GridModel::frequency(Secs t) const
{
    double f = 50 + 0.055 * smooth(kFrequencySlow, static_cast<double>(t) / 900)
        + 0.025 * smooth(kFrequencyFast, static_cast<double>(t) / 75) + 0.006 * hashSigned(kFrequencyJitter, t / 15);
    // Now and then a large unit trips: a dip that recovers over a few minutes.
    const std::int64_t hour = floorTo(t, kHour) / kHour;
    if (hash01(kFrequencyEvent, hour) < 0.04) {
        // The trip falls in the first 3000 seconds and lasts 600, so it ends within its own hour
        // and the hour before need not be checked.
        const Secs at = hour * kHour + static_cast<Secs>(hash01(kFrequencyEvent + 1, hour) * 3000);
        if (t >= at && t < at + 600)
            f -= 0.22 * std::exp(-static_cast<double>(t - at) / 150);
    }
    return std::round(clampd(f, 49.6, 50.4) * 1000) / 1000;
}

// Spreads the period's mix over the units in two passes: dispatchable fuels are filled unit by
// unit, then the other kinds get their levels and every unit its forecast. The states point into
// m_fleet, so they must not outlive the model.
std::vector<BmuState> GridModel::fleetState(Secs ps) const
{
    ps = periodStart(ps);
    const std::int64_t day = dayStart(ps) / kDay;
    const Mix m = mix(ps);
    const double windFrac = m.value("WIND") / kWindCapacity;
    const double dayFactor = clampd((m.demand - 21000) / 15000.0, 0, 1);

    std::vector<BmuState> out;
    out.reserve(m_fleet.size());
    for (const BmUnit &u : m_fleet)
        out.push_back({&u, "Margin", 0, static_cast<double>(u.capacity), 0});

    auto setOffline = [](BmuState &s) {
        s.status = "Offline";
        s.mel = 0;
        s.fpn = 0;
    };

    // Dispatchable fuels: the fleet carries about four fifths of each fuel's output, filled in merit order.
    for (const char *fuel : {"CCGT", "OCGT", "NUCLEAR", "BIOMASS", "NPSHYD", "OIL", "OTHER", "COAL"}) {
        std::vector<std::size_t> idx;
        for (std::size_t i = 0; i < out.size(); ++i) {
            if (out[i].unit->fuelType != fuel)
                continue;
            // Outages come and go in four-hour blocks.
            const std::int64_t block = floorTo(ps, 4 * kHour) / (4 * kHour);
            // Coal is always offline, matching its zero output in mix(). Other units have a 7 %
            // chance of an outage in each block.
            if (std::strcmp(fuel, "COAL") == 0 || hash01(kOutage, static_cast<std::int64_t>(i) * 100003 + block) < 0.07)
                setOffline(out[i]);
            else
                idx.push_back(i);
        }
        // The order comes from a daily draw, so the same units tend to run all day instead of
        // changing every half hour.
        std::stable_sort(idx.begin(), idx.end(), [&](std::size_t a, std::size_t b) {
            return hash01(kFleetShare, static_cast<std::int64_t>(a) * 7 + day)
                < hash01(kFleetShare, static_cast<std::int64_t>(b) * 7 + day);
        });
        double remaining = std::max(0, m.value(fuel)) * 0.8;
        for (std::size_t i : idx) {
            BmuState &s = out[i];
            // A unit runs only at 35 % of its limit or more. With 700 MW to place, a 500 MW unit
            // takes 500; a 600 MW unit would need 210 and stays in margin, but a later 400 MW unit
            // takes the last 200.
            if (remaining >= 0.35 * s.mel) {
                s.fpn = std::min(s.mel, remaining);
                remaining -= s.fpn;
                s.status = "Generating";
            }
        }
    }
    for (BmuState &s : out) {
        const std::string &fuel = s.unit->fuelType;
        const double cap = s.unit->capacity;
        // The position in out, which is the unit's place in the fleet. This relies on out not
        // being resized during the loop.
        const std::int64_t serial = &s - out.data();
        if (fuel == "WIND") {
            s.mel = std::round(cap * (0.93 + 0.07 * hash01(kWindUnit, serial * 31 + day)));
            // Each unit gets the fleet's wind share times 0.8 to 1.2, redrawn every half hour and
            // capped at its limit.
            s.fpn = std::round(
                s.mel * clampd(windFrac * (0.8 + 0.4 * hash01(kWindUnit + 1, serial * 131 + ps / kHalfHour)), 0, 1));
            s.status = s.fpn > 1 ? "Generating" : "Margin";
        } else if (fuel == "PS") {
            // The fleet has eight pumped-storage units, four sites of two, so the divisor must
            // change with that table. A negative share means pumping.
            const double share = m.value("PS") / 8.0;
            s.fpn = std::round(std::max(-cap, std::min(cap, share)));
            s.status = s.fpn < -1 ? "Demand" : (s.fpn > 1 ? "Generating" : "Margin");
        } else if (fuel.rfind("INT", 0) == 0) {
            // Each link has a single unit with the link's code as its fuel, so the unit carries
            // the whole flow; exports show as demand.
            s.fpn = m.value(fuel.c_str());
            s.status = s.fpn < 0 ? "Demand" : "Generating";
        } else if (fuel == "-") {
            s.mel = 0;
            // Consumption is negative, from 35 % of capacity on a quiet system to all of it on a
            // busy one: 200 MW at a day factor of 0.5 gives -135.
            s.fpn = -std::round(cap * (0.35 + 0.65 * dayFactor));
            s.status = "Demand";
        }
        // Runs last because it needs the final status and level. Offline units match no branch and
        // keep a forecast of 0.
        if (s.status == "Generating")
            s.forecastOutput = std::round(std::min(s.mel, s.fpn * (0.97 + 0.06 * hash01(kWindUnit + 2, serial + ps))));
        else if (s.status == "Margin")
            s.forecastOutput = std::round(s.mel * 0.9);
        else if (s.status == "Demand")
            s.forecastOutput = s.fpn;
    }
    return out;
}

} // namespace wsim

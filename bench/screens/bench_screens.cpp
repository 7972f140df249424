// The Generation screen's aggregations over four weeks of half-hourly records
// (29 dates x 48 periods x 20 fuel types, what its four-week load returns) and
// the Prices screen's derivation of one day (cards, the three charts, the table).

#include "screens/generation/generation_state.h"
#include "screens/prices/prices_state.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QTimeZone>

using namespace wattmere;

namespace {

// The order matters only through the index, which also feeds the generation formula in fourWeeks.
// The loop there runs to a literal 20 and generationOneDay cuts by 48 * 20, so adding or removing
// a fuel means changing both.
const char *const kFuels[] = {"BIOMASS", "CCGT",   "COAL",   "INTELEC", "INTEW",  "INTFR",  "INTIFA2",
                              "INTIRL",  "INTNED", "INTNEM", "INTNSL",  "INTVKL", "NPSHYD", "NUCLEAR",
                              "OCGT",    "OIL",    "OTHER",  "PS",      "WIND",   "INTGRNL"};

// A fixed clock keeps the input the same on every run. It is both the end of the data in fourWeeks
// and the reference time for lastSevenDays. At 23:50 the last half hour of the day, starting
// 23:30, has already begun, so no record starts after it.
const QDateTime kNow(QDate(2025, 3, 29), QTime(23, 50), QTimeZone::utc());

// Appends records by ascending day, then period, then fuel, 29 * 48 * 20 = 27,840 in all.
// generationOneDay relies on this order to take the last day off the end.
QList<FuelHhRecord> fourWeeks()
{
    QList<FuelHhRecord> records;
    // Both ends are included, so going back 28 days from 29 March gives 1 to 29 March, which is 29
    // dates.
    const QDate first = kNow.date().addDays(-28);
    for (QDate day = first; day <= kNow.date(); day = day.addDays(1)) {
        const QString date = day.toString(u"yyyy-MM-dd");
        for (int period = 1; period <= 48; ++period) {
            const QDateTime start(day, QTime(0, 0), QTimeZone::utc());
            for (int f = 0; f < 20; ++f) {
                // Repeatable spread of values from -1000 to 13999, so negative generation occurs
                // too. For fuel 0, period 1, day 1: (0 + 104729 + 31) % 15000 - 1000 = 13760.
                const double mw = (f * 7919 + period * 104729 + day.day() * 31) % 15000 - 1000;
                // The first time is five minutes after the second: 00:05 and 00:00 for period 1,
                // 23:35 and 23:30 for period 48.
                records.append(FuelHhRecord(date, period, QString::fromLatin1(kFuels[f]), mw,
                                            start.addSecs((period - 1) * 1800 + 300),
                                            start.addSecs((period - 1) * 1800)));
            }
        }
    }
    return records;
}

// The records are built once outside the timed loop; filtering to seven days is inside it and
// counts towards the result.
void generationFourWeeks(benchmark::State &state)
{
    const QList<FuelHhRecord> records = fourWeeks();
    const bool simplify = state.range(0) != 0;
    for (auto _ : state) {
        // What the screen rebuilds when the four-week load arrives or Simplify changes.
        const QList<FuelHhRecord> last7 = generation::lastSevenDays(records, kNow);
        auto sevenBars = generation::dailyBars(last7, 1, simplify);
        auto sevenTable = generation::periodEntries(last7, simplify);
        auto weekBars = generation::dailyBars(records, 1, simplify);
        auto weekTable = generation::periodEntries(records, simplify);
        benchmark::DoNotOptimize(sevenBars.bars.data());
        benchmark::DoNotOptimize(sevenTable.data());
        benchmark::DoNotOptimize(weekBars.bars.data());
        benchmark::DoNotOptimize(weekTable.data());
    }
    state.counters["records"] = double(records.size());
}

void generationOneDay(benchmark::State &state)
{
    QList<FuelHhRecord> day = fourWeeks();
    // Keeps the last 960 records, which are all of 29 March.
    day.remove(0, day.size() - 48 * 20);
    const bool simplify = state.range(0) != 0;
    for (auto _ : state) {
        auto bars = generation::halfHourlyBars(day, simplify);
        auto table = generation::periodEntries(day, simplify);
        benchmark::DoNotOptimize(bars.data());
        benchmark::DoNotOptimize(table.data());
    }
}

// Market index rows run from period 48 down to 1 with two providers each, the second all zeros,
// while system prices run upwards.
prices::PricesData pricesDay()
{
    prices::PricesData data;
    for (int period = 48; period >= 1; --period) {
        data.marketIndex.append(MarketIndexRecord{.settlementPeriod = period,
                                                  .dataProvider = QStringLiteral("APXMIDP"),
                                                  .price = 60.0 + period % 17,
                                                  .volume = 400});
        data.marketIndex.append(MarketIndexRecord{
            .settlementPeriod = period, .dataProvider = QStringLiteral("N2EXMIDP"), .price = 0, .volume = 0});
    }
    for (int period = 1; period <= 48; ++period)
        data.systemPrices.append(SystemPricesRecord{.settlementPeriod = period,
                                                    .systemSellPrice = 55 + period % 9,
                                                    .systemBuyPrice = 70 + period % 13,
                                                    .netImbalanceVolume = (period * 37) % 900 - 450,
                                                    .replacementPrice = 65});
    return data;
}

void pricesDerivation(benchmark::State &state)
{
    const prices::PricesData data = pricesDay();
    for (auto _ : state) {
        const prices::PricesView view = prices::derive(data);
        // `latest` is dereferenced without a check, so pricesDay must keep supplying data from
        // which derive sets it.
        auto cards = prices::cards(*view.latest);
        auto sip = prices::sipChart(view);
        auto mid = prices::midChart(view);
        auto combined = prices::combinedChart(view);
        auto rows = prices::tableRows(view);
        benchmark::DoNotOptimize(cards.data());
        benchmark::DoNotOptimize(sip);
        benchmark::DoNotOptimize(mid);
        benchmark::DoNotOptimize(combined);
        benchmark::DoNotOptimize(rows.data());
    }
}

} // namespace

// The argument reaches the function as state.range(0): 0 runs with simplify off, 1 with it on.
BENCHMARK(generationFourWeeks)->ArgName("simplify")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(generationOneDay)->ArgName("simplify")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(pricesDerivation)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();

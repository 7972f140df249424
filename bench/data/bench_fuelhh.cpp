// Parsing FUELHH replies: decoding plus building FuelHhRecord values as the client
// does (FuelHhRecord::listFromJsonText), against the same bytes through bare
// simdjson (decode and walk every value).

#include "models/fuel_hh_record.h"
#include "models/json_document.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDate>

namespace {

const char *const kFuels[] = {"BIOMASS", "CCGT",   "COAL",   "INTELEC", "INTEW",  "INTFR",   "INTIFA2",
                              "INTIRL",  "INTNED", "INTNEM", "INTNSL",  "INTVKL", "NPSHYD",  "NUCLEAR",
                              "OCGT",    "OIL",    "OTHER",  "PS",      "WIND",   "INTGRNL", "INTVKL2"};

// A reply as the service sends it: 48 periods x 21 fuel types a day (~1,000 rows).
QByteArray fuelHhReply(int days)
{
    QByteArray body = "{\"data\":[";
    bool first = true;
    const QDate start(2025, 3, 1);
    for (int d = 0; d < days; ++d) {
        const QString date = start.addDays(d).toString(u"yyyy-MM-dd");
        for (int period = 1; period <= 48; ++period) {
            const int minutes = (period - 1) * 30;
            const QString time = QStringLiteral("%1:%2:00Z")
                                     .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                                     .arg(minutes % 60, 2, 10, QLatin1Char('0'));
            for (int f = 0; f < 21; ++f) {
                if (!first)
                    body += ',';
                first = false;
                body +=
                    QStringLiteral(
                        R"({"dataset":"FUELHH","publishTime":"%1T%2","startTime":"%1T%2","settlementDate":"%1","settlementPeriod":%3,"fuelType":"%4","generation":%5})")
                        .arg(date, time)
                        .arg(period)
                        .arg(QLatin1String(kFuels[f]))
                        .arg((f * 7919 + period * 104729) % 15000 - 1000)
                        .toUtf8();
            }
        }
    }
    return body + "]}";
}

void recordsFromReply(benchmark::State &state)
{
    const QByteArray body = fuelHhReply(int(state.range(0)));
    for (auto _ : state) {
        auto records = wattmere::FuelHhRecord::listFromJsonText(body);
        benchmark::DoNotOptimize(records.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * body.size());
    state.counters["rows"] = double(wattmere::FuelHhRecord::listFromJsonText(body).size());
}

// Bare simdjson: decode, then touch every member of every element. The floor:
// one parser reused for every reply and the text already padded.
void bareSimdjson(benchmark::State &state)
{
    const QByteArray body = fuelHhReply(int(state.range(0)));
    const simdjson::padded_string padded(body.constData(), size_t(body.size()));
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root = parser.parse(padded).value();
        size_t sum = 0;
        for (simdjson::dom::object row : root["data"].get_array()) {
            for (auto field : row)
                sum += field.key.size() + size_t(field.value.type());
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * body.size());
}

} // namespace

BENCHMARK(recordsFromReply)->Arg(1)->Arg(28)->Unit(benchmark::kMicrosecond);
BENCHMARK(bareSimdjson)->Arg(1)->Arg(28)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();

// The whole data path of a four-week generation load, next to what an analyst's
// script does with the same service (bench/peer/fuelhh_peer.py):
//
//   fetchParseSum  fetch 28 days + today of FUELHH from the service through the
//                  client (batches of 7 days), build the records, sum the
//                  generation by settlement date and fuel type;
//   parseSum       the same bodies, already in memory: records and sums only;
//   bareParse      the same bodies through simdjson alone (the floor);
//   inflate        the same bodies gzip-compressed as the service sends them,
//                  inflated with zlib (checksum included) as the HTTP stack
//                  does for every compressed reply: the other floor of a fetch.
//
// WATTMERE_BENCH_ORIGIN names the service origin (default the local simulator on
// 127.0.0.1:8765). WATTMERE_BENCH_BODIES names a folder of saved FUELHH replies
// (*.json, written by the peer script) for parseSum and bareParse.

#include "models/fuel_hh_record.h"
#include "models/json_document.h"
#include "services/bmrs_service.h"

#include "coro_wait.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTimeZone>

#include <zlib.h>

#include <optional>
#include <utility>

using namespace wattmere;

namespace {

// Generation summed by settlement date, then by fuel type.
using Sums = QHash<QString, QHash<QString, double>>;

// Adds up the records of `day` (all of them when `day` is empty), as the client
// keeps only the rows of the day it asked for.
void addUp(Sums &sums, const QList<FuelHhRecord> &records, const QString &day = {})
{
    QHash<QString, double> *byFuel = nullptr;
    const QString *byFuelDate = nullptr;
    for (const FuelHhRecord &r : records) {
        // Records share their date texts: compare the texts only when they differ.
        const auto same = [](const QString &a, const QString &b) { return a.constData() == b.constData() || a == b; };
        if (!day.isEmpty() && !same(r.settlementDate, day))
            continue;
        if (!byFuelDate || !same(*byFuelDate, r.settlementDate)) {
            byFuel = &sums[r.settlementDate];
            byFuelDate = &r.settlementDate;
        }
        (*byFuel)[r.fuelType] += r.generation;
    }
}

double total(const Sums &sums)
{
    double t = 0;
    for (const auto &byFuel : sums) {
        for (double v : byFuel)
            t += v;
    }
    return t;
}

// Reads every member's value as the plain type it holds: what any consumer of
// the parsed document does at the least.
size_t touchValues(simdjson::dom::object row)
{
    size_t sum = 0;
    for (auto field : row) {
        sum += field.key.size();
        switch (field.value.type()) {
        case simdjson::dom::element_type::STRING:
            sum += field.value.get_string().value_unsafe().size();
            break;
        case simdjson::dom::element_type::INT64:
            sum += size_t(field.value.get_int64().value_unsafe());
            break;
        case simdjson::dom::element_type::DOUBLE:
            sum += size_t(field.value.get_double().value_unsafe());
            break;
        default:
            ++sum;
        }
    }
    return sum;
}

QString origin()
{
    const QByteArray env = qgetenv("WATTMERE_BENCH_ORIGIN");
    return env.isEmpty() ? QStringLiteral("http://127.0.0.1:8765") : QString::fromUtf8(env);
}

// A saved reply and the settlement date it was asked for.
struct Body
{
    QString day;
    QByteArray bytes;
};

// NN-yyyy-mm-dd.json files, in name order.
QList<Body> savedBodies()
{
    QList<Body> bodies;
    const QDir dir(QString::fromLocal8Bit(qgetenv("WATTMERE_BENCH_BODIES")));
    for (const QString &name : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            bodies.append({name.mid(3, 10), file.readAll()});
    }
    return bodies;
}

void fetchParseSum(benchmark::State &state)
{
    BmrsService service(origin());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    double checksum = 0;
    qsizetype rows = 0;
    for (auto _ : state) {
        auto outcome = test::awaitTask(service.getFuelHhRange(now.addDays(-28), now), std::chrono::seconds(60));
        if (!outcome.succeeded()) {
            state.SkipWithError(outcome.failureText().toStdString().c_str());
            return;
        }
        Sums sums;
        addUp(sums, *outcome.value);
        rows = outcome.value->size();
        checksum = total(sums);
    }
    state.counters["rows"] = double(rows);
    state.counters["sum"] = checksum;
}

// The saved bodies and their size in bytes; skips the benchmark without them.
std::optional<std::pair<QList<Body>, qint64>> bodiesFor(benchmark::State &state)
{
    const QList<Body> bodies = savedBodies();
    if (bodies.isEmpty()) {
        state.SkipWithError("no saved bodies (set WATTMERE_BENCH_BODIES)");
        return std::nullopt;
    }
    qint64 bytes = 0;
    for (const Body &b : bodies)
        bytes += b.bytes.size();
    return std::pair(bodies, bytes);
}

void parseSum(benchmark::State &state)
{
    const auto saved = bodiesFor(state);
    if (!saved)
        return;
    const auto &[bodies, bytes] = *saved;
    double checksum = 0;
    for (auto _ : state) {
        Sums sums;
        for (const Body &body : bodies)
            addUp(sums, FuelHhRecord::listFromJsonText(body.bytes), body.day);
        checksum = total(sums);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    state.counters["sum"] = checksum;
}

void bareParse(benchmark::State &state)
{
    const auto saved = bodiesFor(state);
    if (!saved)
        return;
    const auto &[bodies, bytes] = *saved;
    // The floor: one parser reused, the texts already padded.
    std::vector<simdjson::padded_string> padded;
    for (const Body &body : bodies)
        padded.emplace_back(body.bytes.constData(), size_t(body.bytes.size()));
    simdjson::dom::parser parser;
    for (auto _ : state) {
        size_t sum = 0;
        for (const simdjson::padded_string &text : padded) {
            simdjson::dom::element root = parser.parse(text).value();
            for (simdjson::dom::object row : root["data"].get_array())
                sum += touchValues(row);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}

// `bytes` as a gzip member (zlib's default level, as the service uses).
QByteArray gzipped(const QByteArray &bytes)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    QByteArray out(qsizetype(deflateBound(&stream, uLong(bytes.size())) + 32), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int status = deflate(&stream, Z_FINISH);
    out.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return status == Z_STREAM_END ? out : QByteArray();
}

void inflate(benchmark::State &state)
{
    const auto saved = bodiesFor(state);
    if (!saved)
        return;
    const auto &[bodies, bytes] = *saved;
    QList<QByteArray> compressed;
    for (const Body &body : bodies)
        compressed.append(gzipped(body.bytes));
    QByteArray out(64 * 1024, Qt::Uninitialized);
    qint64 compressedBytes = 0;
    for (const QByteArray &c : compressed)
        compressedBytes += c.size();
    for (auto _ : state) {
        qint64 inflated = 0;
        for (const QByteArray &c : compressed) {
            z_stream stream{};
            inflateInit2(&stream, 15 + 16);
            stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(c.constData()));
            stream.avail_in = uInt(c.size());
            int status = Z_OK;
            while (status == Z_OK) {
                // Into a buffer of the size the HTTP stack reads in; the text
                // is not kept, as the client keeps its own copy anyway.
                stream.next_out = reinterpret_cast<Bytef *>(out.data());
                stream.avail_out = uInt(out.size());
                status = ::inflate(&stream, Z_NO_FLUSH);
            }
            inflated += qint64(stream.total_out);
            inflateEnd(&stream);
        }
        if (inflated != bytes) {
            state.SkipWithError("inflated bodies differ from the saved ones");
            return;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    state.counters["compressed_kb"] = double(compressedBytes) / 1024.0;
}

} // namespace

BENCHMARK(fetchParseSum)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(parseSum)->Unit(benchmark::kMillisecond);
BENCHMARK(bareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(inflate)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The largest replies the clients accept, and the XML row builder on nested
// rows. Each endpoint's reply is built as its service shapes it, grown row by
// row to just under the endpoint's bound (detail::replyBound), then read as the
// client reads it: decoded, parsed and turned into records. Nested rows: 10k,
// 20k and 40k ROW elements in chains as deep as the builder accepts (time
// should double with the rows), and the same counts nested in one chain, which
// the builder refuses at its nesting bound (time should not grow at all).

#include "models/bmu_status_record.h"
#include "models/bsuos_record.h"
#include "models/fuel_hh_record.h"
#include "models/fuel_inst_record.h"
#include "models/json_document.h"
#include "models/sip_model_record.h"
#include "services/http_fetch.h"
#include "services/xml_rows.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>

#include <functional>
#include <utility>

namespace {

using wattmere::detail::replyBound::kMiB;

// head + rows joined by `separator` + tail, as many rows as fit in `bound`.
QByteArray grown(const QByteArray &head, const std::function<QByteArray(int)> &row, const QByteArray &separator,
                 const QByteArray &tail, qint64 bound)
{
    QByteArray body = head;
    for (int i = 0;; ++i) {
        const QByteArray next = (i ? separator : QByteArray()) + row(i);
        if (body.size() + next.size() + tail.size() > bound)
            break;
        body += next;
    }
    return body + tail;
}

QByteArray fuelHhRow(int i)
{
    const int period = i / 21 % 48 + 1;
    return QStringLiteral(
               R"({"dataset":"FUELHH","publishTime":"2025-03-01T00:00:00Z","startTime":"2025-03-01T00:00:00Z",)"
               R"("settlementDate":"2025-03-01","settlementPeriod":%1,"fuelType":"F%2","generation":%3})")
        .arg(period)
        .arg(i % 21)
        .arg((i * 7919) % 15000 - 1000)
        .toUtf8();
}

QByteArray fuelInstRow(int i)
{
    return QStringLiteral(
               R"({"dataset":"FUELINST","publishTime":"2026-12-15T19:40:00Z","startTime":"2026-12-15T19:35:00Z",)"
               R"("settlementDate":"2026-12-15","settlementPeriod":40,"fuelType":"F%1","generation":%2})")
        .arg(i % 21)
        .arg((i * 7919) % 15000)
        .toUtf8();
}

QByteArray bsuosRow(int i)
{
    return QString::fromUtf8(R"j({"_id":%1,"Settlement Date":"2026-12-14T00:00:00","Settlement Period":%2,)j"
                             R"j("Volume (MWh)":13481.50,"Actual BSUoS Cost (\u00a3)":53251.93,)j"
                             R"j("BSUoS Tariff_GBP per MWh":3.95})j")
        .arg(140050 + i)
        .arg(i % 48 + 1)
        .toUtf8();
}

QByteArray sipRow(int i)
{
    return QStringLiteral("    <ROW>\n      <meta:ROW_ID>%1</meta:ROW_ID>\n      <PRD_NUMBER_>%2</PRD_NUMBER_>\n"
                          "      <STLMNT_PRD_ID_DATE>15/12/2026 00:00:00</STLMNT_PRD_ID_DATE>\n"
                          "      <_SIP_BASE>64.45</_SIP_BASE>\n      <___SIP_LOW_>53.26</___SIP_LOW_>\n"
                          "      <_SIP_HIGH>80.12</_SIP_HIGH>\n      <SIP_ACTUAL>%3</SIP_ACTUAL>\n    </ROW>\n")
        .arg(998496 + i)
        .arg(i % 48 + 1)
        .arg(i % 48 > 40 ? QStringLiteral("-") : QStringLiteral("66.10"))
        .toUtf8();
}

QByteArray bmuRow(int i)
{
    return QStringLiteral(
               "    <ROW>\n      <Status>Generating</Status>\n      <Fuel_Type>CCGT</Fuel_Type>\n"
               "      <Bmu><![CDATA[T_UNIT-%1]]></Bmu>\n      <Sum_Fpn>%2</Sum_Fpn>\n"
               "      <Sum_Mel>661</Sum_Mel>\n      <Sum_Forecast_Usable_Output>595</Sum_Forecast_Usable_Output>\n"
               "      <Period>40</Period>\n      <meta:Sp_Date>15/12/2026</meta:Sp_Date>\n    </ROW>\n")
        .arg(i)
        .arg(i % 700)
        .toUtf8();
}

const QByteArray kXmlHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<kx:export xmlns:kx=\"urn:kestrane:export:2\" xmlns:meta=\"urn:kestrane:meta:1\">\n  <ROWSET>\n";
const QByteArray kXmlTail = "  </ROWSET>\n</kx:export>\n";

void report(benchmark::State &state, const QByteArray &body, qsizetype records)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * body.size());
    state.counters["MiB"] = double(body.size()) / double(kMiB);
    state.counters["records"] = double(records);
}

void fuelHhAtBound(benchmark::State &state)
{
    const QByteArray body = grown("{\"data\":[", fuelHhRow, ",", "]}", wattmere::detail::replyBound::kFuelHh);
    qsizetype count = 0;
    for (auto _ : state) {
        auto records = wattmere::FuelHhRecord::tryListFromJsonText(body);
        count = records ? records->size() : 0;
        benchmark::DoNotOptimize(records);
    }
    report(state, body, count);
}

// FUELINST stands for the 4 MiB JSON endpoints (FREQ, market index, system
// prices, NDF, WINDFOR): the same decoder, rows alike in size.
void fuelInstAtBound(benchmark::State &state)
{
    const QByteArray body = grown("{\"data\":[", fuelInstRow, ",", "]}", wattmere::detail::replyBound::kFuelInst);
    qsizetype count = 0;
    for (auto _ : state) {
        const auto document = wattmere::JsonDocument::parse(body, nullptr);
        const auto records = wattmere::recordsFromData<wattmere::FuelInstRecord>(document->data());
        count = records.size();
        benchmark::DoNotOptimize(records.data());
    }
    report(state, body, count);
}

void bsuosDayAtBound(benchmark::State &state)
{
    const QByteArray body = grown(R"({"success":true,"result":{"records":[)", bsuosRow, ",", "]}}",
                                  wattmere::detail::replyBound::kBsuosDay);
    qsizetype count = 0;
    for (auto _ : state) {
        const auto text = wattmere::detail::decodeBody(body, "application/json",
                                                       wattmere::detail::DefaultCharset::Utf8ForJson, nullptr);
        const auto document = wattmere::JsonDocument::parse(text->toUtf8(), nullptr);
        simdjson::dom::object top = document->root().get_object().value();
        simdjson::dom::object result = wattmere::jsonMember(top, "result")->get_object().value();
        const auto records = wattmere::recordsFromData<wattmere::BsuosRecord>(wattmere::jsonMember(result, "records"));
        count = records.size();
        benchmark::DoNotOptimize(records.data());
    }
    report(state, body, count);
}

template<typename Record>
void xmlAtBound(benchmark::State &state, QByteArray (*row)(int), qint64 bound)
{
    const QByteArray body = grown(kXmlHead, row, QByteArray(), kXmlTail, bound);
    qsizetype count = 0;
    for (auto _ : state) {
        const auto text = wattmere::detail::decodeBody(body, "text/xml",
                                                       wattmere::detail::DefaultCharset::XmlDeclaration, nullptr);
        const QList<wattmere::XmlRow> rows = wattmere::parseXmlRows(*text, nullptr);
        QList<Record> records;
        records.reserve(rows.size());
        for (const wattmere::XmlRow &r : rows)
            records.append(Record::fromXml(r));
        count = records.size();
        benchmark::DoNotOptimize(records.data());
    }
    report(state, body, count);
}

void sipModelAtBound(benchmark::State &state)
{
    xmlAtBound<wattmere::SipModelRecord>(state, sipRow, wattmere::detail::replyBound::kSipModel);
}

void bmuStatusAtBound(benchmark::State &state)
{
    xmlAtBound<wattmere::BmuStatusRecord>(state, bmuRow, wattmere::detail::replyBound::kBmuStatus);
}

// `count` rows in chains of `chain` rows, each inside the previous one.
QString nestedRows(int count, int chain)
{
    QString text = QStringLiteral("<ROWSET>");
    for (int done = 0; done < count; done += chain) {
        const int n = std::min(chain, count - done);
        for (int i = 0; i < n; ++i)
            text += QStringLiteral("<ROW><ID>%1</ID><V>12.5</V>").arg(done + i);
        text += QStringLiteral("</ROW>").repeated(n);
    }
    return text + QStringLiteral("</ROWSET>");
}

void nestedRowsAccepted(benchmark::State &state)
{
    const QString text = nestedRows(int(state.range(0)), wattmere::kXmlRowsMaxNestedRows);
    qsizetype count = 0;
    // The rows of the previous pass are freed only after the next pass, so
    // that the allocator does not hand the heap's top back to the system and
    // fault it in again on every pass: on a virtual machine those page faults
    // cost more than the reading and would hide how the reading grows.
    QList<wattmere::XmlRow> previous;
    for (auto _ : state) {
        QString error;
        QList<wattmere::XmlRow> rows = wattmere::parseXmlRows(text, &error);
        count = rows.size();
        benchmark::DoNotOptimize(rows.data());
        std::swap(previous, rows);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size() * 2);
    state.counters["rows"] = double(count);
}

void nestedRowsRefused(benchmark::State &state)
{
    const QString text = nestedRows(int(state.range(0)), int(state.range(0)));
    bool refused = false;
    for (auto _ : state) {
        QString error;
        const QList<wattmere::XmlRow> rows = wattmere::parseXmlRows(text, &error);
        refused = !error.isEmpty();
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["refused"] = refused ? 1 : 0;
}

} // namespace

BENCHMARK(fuelHhAtBound)->Unit(benchmark::kMillisecond);
BENCHMARK(fuelInstAtBound)->Unit(benchmark::kMillisecond);
BENCHMARK(bsuosDayAtBound)->Unit(benchmark::kMillisecond);
BENCHMARK(sipModelAtBound)->Unit(benchmark::kMillisecond);
BENCHMARK(bmuStatusAtBound)->Unit(benchmark::kMillisecond);
BENCHMARK(nestedRowsAccepted)->Arg(10'000)->Arg(20'000)->Arg(40'000)->Unit(benchmark::kMillisecond);
BENCHMARK(nestedRowsRefused)->Arg(10'000)->Arg(20'000)->Arg(40'000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();

// Reading a Kestrane SIP-model reply as the client does: the XML rows
// (parseXmlRows) and the records built from them (SipModelRecord::fromXml), for
// one day and for the two weeks the Kestrane screen asks for at start.

#include "models/sip_model_record.h"
#include "services/xml_rows.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QString>

namespace {

// A reply shaped as the proxy sends it: 48 rows a day, each with a row id,
// the period, the day (with a zero time) and four prices, one of them "-".
QString sipModelReply(int days)
{
    QString text = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<kx:export xmlns:kx=\"urn:kestrane:export:2\" xmlns:meta=\"urn:kestrane:meta:1\" dataset=\"SIP_MODEL\">\n"
        "  <meta:source><![CDATA[Kestrane proxy]]></meta:source>\n  <ROWSET>\n");
    const QDate start(2026, 12, 1);
    int id = 997824;
    for (int d = 0; d < days; ++d) {
        const QString day = start.addDays(d).toString(u"dd/MM/yyyy");
        for (int period = 1; period <= 48; ++period) {
            const double base = 20 + (period * 37 + d * 11) % 60 + 0.13;
            text += QStringLiteral("    <ROW>\n      <meta:ROW_ID>%1</meta:ROW_ID>\n"
                                   "      <PRD_NUMBER_>%2</PRD_NUMBER_>\n"
                                   "      <STLMNT_PRD_ID_DATE>%3 00:00:00</STLMNT_PRD_ID_DATE>\n"
                                   "      <_SIP_BASE>%4</_SIP_BASE>\n      <___SIP_LOW_>%5</___SIP_LOW_>\n"
                                   "      <_SIP_HIGH>%6</_SIP_HIGH>\n      <SIP_ACTUAL>%7</SIP_ACTUAL>\n    </ROW>\n")
                        .arg(id++)
                        .arg(period)
                        .arg(day)
                        .arg(base, 0, 'f', 2)
                        .arg(base - 7.5, 0, 'f', 2)
                        .arg(base + 9.25, 0, 'f', 2)
                        .arg(period > 40 ? QStringLiteral("-") : QString::number(base + 3.5, 'f', 2));
        }
    }
    return text + QStringLiteral("  </ROWSET>\n</kx:export>\n");
}

void xmlRows(benchmark::State &state)
{
    const QString text = sipModelReply(int(state.range(0)));
    for (auto _ : state) {
        QList<wattmere::XmlRow> rows = wattmere::parseXmlRows(text, nullptr);
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size() * 2);
}

void sipModelRecords(benchmark::State &state)
{
    const QString text = sipModelReply(int(state.range(0)));
    qsizetype count = 0;
    for (auto _ : state) {
        const QList<wattmere::XmlRow> rows = wattmere::parseXmlRows(text, nullptr);
        QList<wattmere::SipModelRecord> records;
        records.reserve(rows.size());
        for (const wattmere::XmlRow &row : rows)
            records.append(wattmere::SipModelRecord::fromXml(row));
        count = records.size();
        benchmark::DoNotOptimize(records.data());
    }
    state.counters["rows"] = double(count);
}

} // namespace

BENCHMARK(xmlRows)->Arg(1)->Arg(15)->Unit(benchmark::kMicrosecond);
BENCHMARK(sipModelRecords)->Arg(1)->Arg(15)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();

// The selected day's estimated solar outturn on the Generation screen: the
// computations as tables, then the state with BMRS served from 127.0.0.1 by a
// small fixture worked out by hand (revisions, a night-time zero, a null),
// the solar request failing alone, and a summer day of the live simulator.
#include "screens/common/clock.h"
#include "screens/generation/generation_state.h"
#include "services/services.h"
#include "simulator_process.h"
#include "test_http_server.h"
#include "widgets/fuel_colour.h"
#include "widgets/palette.h"

#include <QTest>
#include <QTimeZone>

#include <algorithm>

using namespace wattmere;
using namespace wattmere::test;

namespace {

const QString kFuelHh = QStringLiteral("/bmrs/api/v1/datasets/FUELHH");
const QString kAgws = QStringLiteral("/bmrs/api/v1/datasets/AGWS");
constexpr int kGuardMs = 30000;

// The clock's day after the fixture's: the screen starts on 2026-07-03.
const QDateTime kNow(QDate(2026, 7, 4), QTime(10, 0), QTimeZone::utc());

QString fuelHhRow(qint64 period, const char *start, const char *fuel, int mw)
{
    return QStringLiteral(R"({"dataset":"FUELHH","publishTime":"%2","startTime":"%2","settlementDate":"2026-07-03",)"
                          R"("settlementPeriod":%1,"fuelType":"%3","generation":%4})")
        .arg(period)
        .arg(QLatin1String(start), QLatin1String(fuel))
        .arg(mw);
}

QString agwsRow(qint64 period, const char *start, const char *quantity, int revision)
{
    return QStringLiteral(R"({"dataset":"AGWS","documentRevisionNumber":%4,"publishTime":"2026-07-03T20:00:00Z",)"
                          R"("businessType":"Solar generation","psrType":"Solar","quantity":%3,"startTime":"%2",)"
                          R"("settlementDate":"2026-07-03","settlementPeriod":%1})")
        .arg(period)
        .arg(QLatin1String(start), QLatin1String(quantity))
        .arg(revision);
}

QByteArray data(const QStringList &rows)
{
    return (QStringLiteral(R"({"data":[)") + rows.join(u',') + QStringLiteral("]}")).toUtf8();
}

// Periods 1 (night) and 26 (noon): CCGT 10 000 and WIND 6 000 MW each.
// Solar: 0 MW in period 1, period 26 sent as 5 200 then revised to 5 000,
// period 27 sent as null.
QByteArray fuelHhJson()
{
    return data(
        {fuelHhRow(1, "2026-07-02T23:00:00Z", "CCGT", 10000), fuelHhRow(1, "2026-07-02T23:00:00Z", "WIND", 6000),
         fuelHhRow(26, "2026-07-03T11:30:00Z", "CCGT", 10000), fuelHhRow(26, "2026-07-03T11:30:00Z", "WIND", 6000)});
}

QByteArray agwsJson()
{
    return data({agwsRow(1, "2026-07-02T23:00:00Z", "0", 1), agwsRow(26, "2026-07-03T11:30:00Z", "5200", 1),
                 agwsRow(26, "2026-07-03T11:30:00Z", "5000", 2), agwsRow(27, "2026-07-03T12:00:00Z", "null", 1)});
}

void serve(TestHttpServer &bmrs, const ScriptedReply &agws)
{
    bmrs.on(kFuelHh, ScriptedReply::json(fuelHhJson()));
    bmrs.on(kAgws, agws);
    bmrs.setHandler([](const RecordedRequest &) { return ScriptedReply::json(R"({"data":[]})"); });
}

// The MW of `key` in a bar; -1 without a segment of its colour.
double segmentOf(const charts::BarGroup &bar, const QString &key)
{
    const QColor colour = QColor::fromRgba(FuelColour::forTypeRgb(key));
    for (const charts::BarSegment &s : bar.segments) {
        if (s.colour == colour)
            return s.value;
    }
    return -1;
}

QStringList tooltipTexts(GenerationState &state, int index)
{
    QStringList texts;
    const auto *builder = static_cast<const charts::TooltipBuilder *>(state.halfHourly()->tooltipBuilder());
    for (const charts::TooltipEntry &e : builder->barEntries(index, state.halfHourly()->bars().at(index)))
        texts.append(e.text);
    return texts;
}

const CsvTable *tableOf(const QList<CsvTable> &tables, const QString &id)
{
    const auto it = std::find_if(tables.begin(), tables.end(), [&id](const CsvTable &t) { return t.id == id; });
    return it != tables.end() ? &*it : nullptr;
}

} // namespace

// Declared before the tests use them in their data tables.
Q_DECLARE_METATYPE(wattmere::test::ScriptedReply)

class TestGenerationSolar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { clock::setNowForTesting({}); }

    void withSolarRecords()
    {
        WindSolarPeriod night{QStringLiteral("2026-07-03"), 1, {}, 0.0, 1200.0, 3000.0};
        WindSolarPeriod noon{QStringLiteral("2026-07-03"), 26, {}, 5000.0, 900.0, 2000.0};
        WindSolarPeriod unknown{QStringLiteral("2026-07-03"), 27, {}, std::nullopt, 900.0, 2000.0};
        const QList<FuelHhRecord> metered{
            FuelHhRecord(QStringLiteral("2026-07-03"), 26, QStringLiteral("CCGT"), 10000, {}, {})};
        const QList<FuelHhRecord> records = generation::withSolar(metered, {night, noon, unknown});
        // The night's 0 is a value; a period without one adds nothing.
        QCOMPARE(records.size(), 3);
        QCOMPARE(records.at(0), metered.first());
        QCOMPARE(records.at(1).fuelType, generation::kSolarKey);
        QCOMPARE(records.at(1).settlementPeriod, 1);
        QCOMPARE(records.at(1).generation, 0.0);
        QCOMPARE(records.at(2).settlementPeriod, 26);
        QCOMPARE(records.at(2).generation, 5000.0);
        QCOMPARE(FuelColour::labelForType(generation::kSolarKey), QStringLiteral("Solar (est.)"));
        QCOMPARE(FuelColour::forTypeRgb(generation::kSolarKey), palette::kSolar);
        // Simplify folds nothing into it.
        QCOMPARE(FuelColour::normalise(generation::kSolarKey, true), generation::kSolarKey);
    }

    void notes_data()
    {
        QTest::addColumn<bool>("withValue");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("note");
        QTest::newRow("estimated") << true << ""
                                   << "Solar (est.): estimated outturn (AGWS), not metered; the other fuels are "
                                      "transmission-metered. The 7-day and 4-week views leave solar out.";
        QTest::newRow("none for the day") << false << ""
                                          << "No solar estimate published for this day.";
        QTest::newRow("failed") << true << "HTTP 500 for /datasets/AGWS"
                                << "Solar (est.) unavailable: HTTP 500 for /datasets/AGWS";
    }
    void notes()
    {
        QFETCH(bool, withValue);
        QFETCH(QString, error);
        WindSolarPeriod p{QStringLiteral("2026-07-03"), 1, {}, std::nullopt, 10.0, 20.0};
        if (withValue)
            p.solar = 0.0;
        QTEST(generation::solarNote({p}, error), "note");
    }

    void solarTooltips()
    {
        charts::BarGroup bar;
        bar.x = 26;
        bar.total = 21000;
        QCOMPARE(generation::halfHourlyTooltip(bar, 5000), QStringLiteral("SP 26\n16.0 GW"));
        QCOMPARE(generation::halfHourlyTooltip(bar), QStringLiteral("SP 26\n21.0 GW"));
        const charts::TooltipEntry entry = generation::solarTooltip(4960);
        QCOMPARE(entry.text, QStringLiteral("Solar (est.): 5.0 GW"));
        QCOMPARE(entry.colour, QColor::fromRgba(palette::kSolar));
    }

    void fixtureByHand()
    {
        TestHttpServer bmrs;
        serve(bmrs, ScriptedReply::json(agwsJson()));
        clock::setNowForTesting([] { return kNow; });
        GenerationState state(Services::allAt(bmrs.origin()));
        QVERIFY(QTest::qWaitFor([&state] { return !state.loading(); }, kGuardMs));
        QVERIFY2(state.selectedDayStatus()->ready(), qPrintable(state.selectedDayStatus()->errorMessage()));
        QCOMPARE(state.day()->key(), QStringLiteral("2026-07-03"));
        QVERIFY(state.solarError().isEmpty());

        // Two bars: period 27's null adds none. The revision's 5 000 MW is
        // period 26's solar; the night's 0 MW draws no segment.
        const QList<charts::BarGroup> &bars = state.halfHourly()->bars();
        QCOMPARE(bars.size(), 2);
        QCOMPARE(bars.at(0).x, 1.0);
        QCOMPARE(segmentOf(bars.at(0), generation::kSolarKey), -1.0);
        QCOMPARE(bars.at(0).total, 16000.0);
        QCOMPARE(bars.at(1).x, 26.0);
        QCOMPARE(segmentOf(bars.at(1), generation::kSolarKey), 5000.0);
        QCOMPARE(bars.at(1).total, 21000.0);

        // The tooltip keeps the metered total and intensity, then the solar
        // (the night's 0 too). CCGT 10 000 × 394 / 16 000 = 246.25 → 246.
        QCOMPARE(tooltipTexts(state, 1),
                 (QStringList{"SP 26\n16.0 GW", "Carbon intensity: 246 gCO₂/kWh", "Solar (est.): 5.0 GW"}));
        QCOMPARE(tooltipTexts(state, 0),
                 (QStringList{"SP 1\n16.0 GW", "Carbon intensity: 246 gCO₂/kWh", "Solar (est.): 0.0 GW"}));

        // The day's table: 0.5 h × MW. CCGT 10.0 GWh, WIND 6.0, solar 2.5 of
        // 18.5: 54 %, 32 %, 14 %.
        QStringList table;
        for (const generation::FuelRowView &row : state.selectedDayTable()->rows())
            table.append(row.name + u' ' + row.value + u' ' + row.share);
        QCOMPARE(table, (QStringList{"CCGT (Gas) 10.0 54%", "Wind 6.0 32%", "Solar (est.) 2.5 14%"}));
        QVERIFY(state.solarNote().contains(QStringLiteral("not metered")));

        // The exports: the half-hourly table keeps its metered columns and
        // total, the estimate in a column of its own; the day's mix has it.
        const QList<CsvTable> tables = state.csvTables();
        const CsvTable *halfHourly = tableOf(tables, QStringLiteral("half-hourly"));
        QVERIFY(halfHourly);
        QCOMPARE(halfHourly->header.mid(3),
                 (QStringList{"CCGT (Gas) (MW)", "Wind (MW)", "Total (MW)", "Solar, estimated (MW)"}));
        QCOMPARE(halfHourly->rows.size(), 2);
        QCOMPARE(halfHourly->rows.at(0).mid(3), (QStringList{"10000", "6000", "16000", "0"}));
        QCOMPARE(halfHourly->rows.at(1).mid(3), (QStringList{"10000", "6000", "16000", "5000"}));
        const CsvTable *mix = tableOf(tables, QStringLiteral("selected-day-mix"));
        QVERIFY(mix);
        QCOMPARE(mix->rows.last(),
                 (QStringList{"SOLAR_EST", "Solar (est.)", "2500", csv::number(2500.0 / 18500 * 100)}));

        // The multi-day views stay metered only.
        for (const generation::FuelRowView &row : state.sevenDayTable()->rows())
            QVERIFY(row.name != QStringLiteral("Solar (est.)"));
    }

    void solarFailsAlone_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("reason");
        QTest::newRow("500") << ScriptedReply::statusOnly(500) << "Solar (est.) unavailable: HTTP 500";
        QTest::newRow("bad JSON") << ScriptedReply::json("{\"data\":") << "Solar (est.) unavailable: ";
        QTest::newRow("time out") << ScriptedReply::never() << "Solar (est.) unavailable: ";
    }
    void solarFailsAlone()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, reason);
        TestHttpServer bmrs;
        serve(bmrs, reply);
        clock::setNowForTesting([] { return kNow; });
        GenerationState state(Services::allAt(bmrs.origin()));
        // The service's own time limit (20 s) ends a request that never answers.
        QVERIFY(QTest::qWaitFor([&state] { return !state.loading(); }, 40000));
        QVERIFY2(state.selectedDayStatus()->ready(), qPrintable(state.selectedDayStatus()->errorMessage()));
        QVERIFY(!state.solarError().isEmpty());
        QVERIFY2(state.solarNote().startsWith(reason), qPrintable(state.solarNote()));
        // The metered day is all there, without a solar segment or row.
        const QList<charts::BarGroup> &bars = state.halfHourly()->bars();
        QCOMPARE(bars.size(), 2);
        QCOMPARE(bars.at(1).total, 16000.0);
        QCOMPARE(segmentOf(bars.at(1), generation::kSolarKey), -1.0);
        QCOMPARE(state.selectedDayTable()->rows().size(), 2);
        const CsvTable *halfHourly = tableOf(state.csvTables(), QStringLiteral("half-hourly"));
        QVERIFY(halfHourly);
        QVERIFY(!halfHourly->header.contains(QStringLiteral("Solar, estimated (MW)")));
    }

    void summerDayOfTheLiveSimulator()
    {
        const std::unique_ptr<SimulatorProcess> sim = SimulatorProcess::live();
        QVERIFY2(sim->isRunning(), qPrintable(sim->errorString()));
        GenerationState state(Services::allAt(sim->origin()));
        QVERIFY(QTest::qWaitFor([&state] { return !state.loading(); }, kGuardMs));
        // A past summer day: a London day of 48 periods, solar by day only.
        state.day()->pick(QDate(2026, 6, 21));
        QVERIFY(state.selectedDayStatus()->loading());
        QVERIFY(QTest::qWaitFor([&state] { return !state.selectedDayStatus()->loading(); }, kGuardMs));
        QVERIFY2(state.selectedDayStatus()->ready(), qPrintable(state.selectedDayStatus()->errorMessage()));
        QVERIFY2(state.solarError().isEmpty(), qPrintable(state.solarError()));
        QCOMPARE(state.selectedDaySolar().size(), 48);
        const QList<charts::BarGroup> &bars = state.halfHourly()->bars();
        QCOMPARE(bars.size(), 48);
        // Night (period 2, 00:30 BST): no solar; midday (period 27, 13:00
        // BST): 5–11 GW.
        QCOMPARE(state.selectedDaySolar().at(1).solar, std::optional<double>(0.0));
        QCOMPARE(segmentOf(bars.at(1), generation::kSolarKey), -1.0);
        const double noon = segmentOf(bars.at(26), generation::kSolarKey);
        QVERIFY2(noon >= 5000 && noon <= 11000, qPrintable(QString::number(noon)));
        QVERIFY(
            std::any_of(state.selectedDayTable()->rows().cbegin(), state.selectedDayTable()->rows().cend(),
                        [](const generation::FuelRowView &row) { return row.name == QStringLiteral("Solar (est.)"); }));
    }
};

QTEST_MAIN(TestGenerationSolar)
#include "tst_generation_solar.moc"

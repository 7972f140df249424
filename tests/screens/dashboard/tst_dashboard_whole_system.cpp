// The Dashboard's solar, whole-system and system warning figures: the
// computations as tables, then the state with BMRS served from 127.0.0.1 by
// a small fixture worked out by hand, and each of the two optional requests
// failing alone.
#include "screens/common/clock.h"
#include "screens/dashboard/dashboard_state.h"
#include "services/services.h"
#include "model_rows.h"
#include "test_http_server.h"
#include "widgets/palette.h"

#include <QTest>
#include <QTimeZone>

using namespace wattmere;
using namespace wattmere::dashboard;
using namespace wattmere::test;

namespace {

const QString kFuelInst = QStringLiteral("/bmrs/api/v1/datasets/FUELINST");
const QString kAgws = QStringLiteral("/bmrs/api/v1/datasets/AGWS");
const QString kWarnings = QStringLiteral("/bmrs/api/v1/system/warnings");
const QString kFreq = QStringLiteral("/bmrs/api/v1/datasets/FREQ");

// The time the state tests put on the clock. It lies two minutes after the fixture's generation
// figures, and the 24 hour request window runs back from it to 12:07 on 2 July.
const QDateTime kNow(QDate(2026, 7, 3), QTime(12, 7), QTimeZone::utc());

// A time on the day of kNow. The date is fixed, so utc(23) is the evening of 3 July, not the night
// before.
QDateTime utc(int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 7, 3), QTime(hour, minute), QTimeZone::utc());
}

// One solar outturn row. The settlement date is fixed while the start time is free, so the caller
// has to keep period and start in step: in British Summer Time period 21 starts at 10:00 local,
// which is 09:00 UTC.
WindSolarOutturnRecord solar(qint64 period, QDateTime start, double mw, qint64 revision = 1)
{
    return {QString(WindSolarOutturnRecord::kSolar), QStringLiteral("2026-07-03"), period, start, mw, revision};
}

// CCGT 10 000 MW at 394 g, WIND 6 000 and NUCLEAR 4 000 at 0: 20 000 MW,
// 3 940 000 / 20 000 = 197 gCO₂/kWh, renewables 6 000 / 20 000 = 30 %.
// With 5 000 MW of solar: 3 940 000 / 25 000 = 157.6 → 158 gCO₂/kWh and
// 11 000 / 25 000 = 44 %.
QList<FuelInstRecord> fixtureMix()
{
    // All three records share one period and one publish time, so they form a single snapshot of
    // the mix. Period 27 starts at 13:00 local time, 12:00 UTC.
    return {FuelInstRecord(27, QStringLiteral("CCGT"), 10000, utc(12, 5), QStringLiteral("2026-07-03")),
            FuelInstRecord(27, QStringLiteral("WIND"), 6000, utc(12, 5), QStringLiteral("2026-07-03")),
            FuelInstRecord(27, QStringLiteral("NUCLEAR"), 4000, utc(12, 5), QStringLiteral("2026-07-03"))};
}

// Writes the records of fixtureMix as the service's JSON, so the table tests and the state tests
// work from the same numbers and expect the same 197 g and 30 %.
QByteArray fuelInstJson()
{
    QStringList rows;
    for (const FuelInstRecord &r : fixtureMix()) {
        rows.append(QStringLiteral(R"({"dataset":"FUELINST","publishTime":"2026-07-03T12:05:00Z",)"
                                   R"("startTime":"2026-07-03T12:00:00Z","settlementDate":"2026-07-03",)"
                                   R"("settlementPeriod":27,"fuelType":"%1","generation":%2})")
                        .arg(r.fuelType)
                        .arg(r.generation));
    }
    return (QStringLiteral(R"({"data":[)") + rows.join(u',') + QStringLiteral("]}")).toUtf8();
}

// The quantity is passed as text and inserted without quotes, so a row can carry a number or a
// JSON null. The markers stand out of order in the text; arg fills the lowest number first, so the
// calls follow %1 to %5 and not the order of the fields.
QString agwsRow(const char *type, qint64 period, const char *start, const char *quantity, int revision)
{
    return QStringLiteral(R"({"dataset":"AGWS","documentRevisionNumber":%5,"publishTime":"2026-07-03T11:58:21Z",)"
                          R"("businessType":"Solar generation","psrType":"%1","quantity":%4,"startTime":"%3",)"
                          R"("settlementDate":"2026-07-03","settlementPeriod":%2})")
        .arg(QLatin1String(type))
        .arg(period)
        .arg(QLatin1String(start), QLatin1String(quantity))
        .arg(revision);
}

// Period 21 (09:00 UTC) twice, 5 200 then revised to 5 000 MW; period 20
// before it; period 22 has no solar value yet (null) and only wind.
QByteArray agwsJson()
{
    // The expected estimate is 5 000 MW of period 21. Reading the null of period 22 as 0 would
    // give 0.0 GW instead, and taking the first revision would give 5.2 GW.
    const QStringList rows{agwsRow("Solar", 20, "2026-07-03T08:30:00Z", "4800", 1),
                           agwsRow("Solar", 21, "2026-07-03T09:00:00Z", "5200", 1),
                           agwsRow("Wind Onshore", 21, "2026-07-03T09:00:00Z", "2100.5", 1),
                           agwsRow("Solar", 21, "2026-07-03T09:00:00Z", "5000", 2),
                           agwsRow("Solar", 22, "2026-07-03T09:30:00Z", "null", 1),
                           agwsRow("Wind Onshore", 22, "2026-07-03T09:30:00Z", "2000", 1)};
    return (QStringLiteral(R"({"data":[)") + rows.join(u',') + QStringLiteral("]}")).toUtf8();
}

// Warnings one hour apart from 02:00, oldest first, numbered from 0: with a count of 7 the last is
// number 6 at 08:00. The hour is 2 + i, so a count above 22 would produce invalid times. The \n in
// the raw string is a JSON escape and becomes a line break only when parsed.
QByteArray warningsJson(int count)
{
    QStringList rows;
    for (int i = 0; i < count; ++i) {
        rows.append(QStringLiteral(R"({"publishTime":"2026-07-03T%1:00:00Z","warningType":"IT SYSTEMS OUTAGE",)"
                                   R"("warningText":"Outage number %2.\nSecond line."})")
                        .arg(2 + i, 2, 10, QLatin1Char('0'))
                        .arg(i));
    }
    return (QStringLiteral(R"({"data":[)") + rows.join(u',') + QStringLiteral("]}")).toUtf8();
}

// Serves the fixture; `agws` and `warnings` replace those two replies.
void serve(TestHttpServer &bmrs, const ScriptedReply &agws, const ScriptedReply &warnings)
{
    // A later call of on() for the same path replaces the reply set here; the failure tests depend
    // on that.
    bmrs.on(kFuelInst, ScriptedReply::json(fuelInstJson()));
    bmrs.on(kAgws, agws);
    bmrs.on(kWarnings, warnings);
    // Paths without a reply of their own get an empty list, so the dashboard's other requests
    // succeed with no records and cannot fail the load.
    bmrs.setHandler([](const RecordedRequest &) { return ScriptedReply::json(R"({"data":[]})"); });
}

// Waits for loading to end and then asks for success, so a failed load returns false at once and
// does not use up the time limit. The tests start no load themselves: they rely on the state doing
// so when it is built.
bool loaded(DashboardState &state, int ms = 20000)
{
    return QTest::qWaitFor([&state] { return !state.status()->loading(); }, ms) && state.status()->ready();
}

// The result has two layers: the outer Optional pairs the value with an error text, and the inner
// one tells whether there is a period at all. An empty error text means the request itself
// succeeded. The start is 09:00 whatever period is passed.
Optional<std::optional<WindSolarPeriod>> solarAt(std::optional<double> mw, qint64 period = 21)
{
    WindSolarPeriod p;
    p.settlementDate = QStringLiteral("2026-07-03");
    p.settlementPeriod = period;
    p.startTime = utc(9);
    p.solar = mw;
    return {p, {}};
}

} // namespace

// Declared before the tests use them in their data tables.
using SolarPart = wattmere::dashboard::Optional<std::optional<wattmere::WindSolarPeriod>>;
// The macro specialises a Qt template, so these lines stand outside the namespaces and spell the
// type names in full.
Q_DECLARE_METATYPE(wattmere::test::ScriptedReply)
Q_DECLARE_METATYPE(SolarPart)
Q_DECLARE_METATYPE(QList<wattmere::dashboard::FuelTotal>)

class TestDashboardWholeSystem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The clock override is shared by the whole program. Dropping it after each test, also after a
    // failed one, keeps the fixed time from reaching the next test.
    void cleanup() { clock::setNowForTesting({}); }

    // ---- the figures -------------------------------------------------------

    void renewableShares_data()
    {
        QTest::addColumn<QList<FuelTotal>>("totals");
        QTest::addColumn<double>("solar");
        QTest::addColumn<double>("share"); // -1: none

        // Renewables are WIND alone: 6 000 / 20 000 = 30 %. Solar counts both in the share and in
        // the total: 11 000 / 25 000 = 44 %.
        const QList<FuelTotal> mix{{"CCGT", 10000}, {"WIND", 6000}, {"NUCLEAR", 4000}};
        QTest::newRow("transmission") << mix << 0.0 << 30.0;
        QTest::newRow("with solar") << mix << 5000.0 << 44.0;
        QTest::newRow("night: solar 0") << mix << 0.0 << 30.0;
        // (500 + 1 500) / 4 000 = 50 %. Were pumped storage counted as renewable, the share would
        // be 100 %.
        QTest::newRow("hydro and biomass count, pumped storage not")
            << QList<FuelTotal>{{"NPSHYD", 500}, {"BIOMASS", 1500}, {"PS", 2000}} << 0.0 << 50.0;
        // The total is 5 000 + 6 000 − 1 000 = 10 000, giving 50 %. Leaving the export out would
        // give about 45 %.
        QTest::newRow("an export lowers the total as on the fuel list")
            << QList<FuelTotal>{{"WIND", 5000}, {"CCGT", 6000}, {"INTFR", -1000}} << 0.0 << 50.0;
        QTest::newRow("solar alone") << QList<FuelTotal>{} << 800.0 << 100.0;
        // With a total of 0 there is nothing to divide by, so the result is empty and not 0 %.
        QTest::newRow("no generation") << QList<FuelTotal>{} << 0.0 << -1.0;
        // A total of −1 000 gives no share either: the total has to be above 0.
        QTest::newRow("exports only") << QList<FuelTotal>{{"INTFR", -1000}} << 0.0 << -1.0;
    }
    void renewableShares()
    {
        QFETCH(QList<FuelTotal>, totals);
        QFETCH(double, solar);
        QFETCH(double, share);
        const std::optional<double> got = renewableShare(totals, solar);
        // The -1 in the table stands for an empty result, as a data column holds a plain double.
        if (share < 0) {
            QVERIFY(!got);
        } else {
            QVERIFY(got);
            QCOMPARE(*got, share);
        }
    }

    void wholeSystemCarbon_data()
    {
        QTest::addColumn<double>("solar");
        QTest::addColumn<double>("grams");
        // The function gives the unrounded 157.6; rounding to 158 belongs to the text in
        // carbonPair.
        QTest::newRow("5 GW of solar") << 5000.0 << 157.6;
        QTest::newRow("night: 0 MW is the transmission figure") << 0.0 << 197.0;
        // Taken as it is, −20 would shrink the total to 19 980 MW and raise the figure to about
        // 197.2, so a negative estimate is counted as 0.
        QTest::newRow("a negative estimate is no generation") << -20.0 << 197.0;
    }
    void wholeSystemCarbon()
    {
        QFETCH(double, solar);
        QFETCH(double, grams);
        const std::optional<double> got = wholeSystemIntensity(fixtureMix(), solar);
        QVERIFY(got);
        QCOMPARE(*got, grams);
    }

    void carbonAndRenewablePairs()
    {
        // renewablesPair works on totals per fuel, whereas carbonPair takes the records
        // themselves, hence the two forms of the same mix.
        const QList<FuelTotal> totals = fuelTotals(fixtureMix());
        // The year selects the limits of the colour bands, so the colours expected below hold for
        // 2026 only.
        const FigurePair carbon = carbonPair(fixtureMix(), solarAt(5000), 2026);
        QCOMPARE(carbon.firstValue, QStringLiteral("197 gCO₂/kWh"));
        QCOMPARE(carbon.firstCaption, QStringLiteral("Transmission"));
        QCOMPARE(carbon.secondValue, QStringLiteral("158 gCO₂/kWh"));
        QCOMPARE(carbon.secondCaption, QStringLiteral("Incl. solar (est.)"));
        // 2026: high above 169, moderate from 90 to 169.
        QCOMPARE(carbon.firstColour, palette::kRed);
        // 197 and 158 lie on different sides of 169, so using one colour for both figures would be
        // noticed.
        QCOMPARE(carbon.secondColour, palette::kAmber);
        QVERIFY2(carbon.detail.contains(QStringLiteral("5.0 GW, not metered")), qPrintable(carbon.detail));

        const FigurePair renewables = renewablesPair(totals, solarAt(5000));
        QCOMPARE(renewables.firstValue, QStringLiteral("30%"));
        QCOMPARE(renewables.secondValue, QStringLiteral("44%"));

        // Without solar the whole-system figures are "—", the others stay.
        const Optional<std::optional<WindSolarPeriod>> failed{std::nullopt,
                                                              QStringLiteral("HTTP 500 for /datasets/AGWS")};
        // An empty error text means the request succeeded but held no solar. Both cases show the
        // same dash; only the failed one has a reason to add to the detail.
        const Optional<std::optional<WindSolarPeriod>> none{std::nullopt, {}};
        for (const auto &missing : {failed, none}) {
            const FigurePair c = carbonPair(fixtureMix(), missing, 2026);
            QCOMPARE(c.firstValue, QStringLiteral("197 gCO₂/kWh"));
            QCOMPARE(c.secondValue, QStringLiteral("—"));
            // Without a figure there is no band to pick, so the colour is a neutral grey.
            QCOMPARE(c.secondColour, palette::kCoolGrey);
            const FigurePair r = renewablesPair(totals, missing);
            QCOMPARE(r.firstValue, QStringLiteral("30%"));
            QCOMPARE(r.secondValue, QStringLiteral("—"));
        }
        QVERIFY(carbonPair(fixtureMix(), failed, 2026).detail.contains(QStringLiteral("HTTP 500 for /datasets/AGWS")));
    }

    // Checks the choice of the estimate in two steps: the latest period that has a solar row, then
    // the highest revision within it. Revision 2 is listed before revision 1, so simply taking the
    // last row would give 5 200.
    void latestSolarEstimate()
    {
        // The highest revision wins, whatever the order; a later period
        // without a solar row (wind only) is passed over.
        const QList<WindSolarOutturnRecord> rows{solar(21, utc(9), 5000, 2),
                                                 solar(20, utc(8, 30), 4800),
                                                 solar(21, utc(9), 5200, 1),
                                                 {QString(WindSolarOutturnRecord::kWindOnshore),
                                                  QStringLiteral("2026-07-03"), 22, utc(9, 30), 2000, 1}};
        const std::optional<WindSolarPeriod> latest = latestSolar(rows);
        QVERIFY(latest);
        QCOMPARE(latest->settlementPeriod, 21);
        QCOMPARE(latest->solar, std::optional<double>(5000));

        // At night the latest estimate is 0: a value, not "no data".
        const std::optional<WindSolarPeriod> night = latestSolar({solar(1, utc(23), 0), solar(48, utc(22, 30), 0)});
        QVERIFY(night);
        // Period 1 at 23:00 follows period 48 at 22:30. With the same settlement date on both
        // rows, the later start decides and not the larger period number.
        QCOMPARE(night->settlementPeriod, 1);
        QCOMPARE(night->solar, std::optional<double>(0));
        // No rows at all give an empty result, which the card shows as a dash.
        QVERIFY(!latestSolar({}));
    }

    void solarCards_data()
    {
        // The detail column holds only the beginning of the expected text, since solarCards
        // compares it with startsWith.
        QTest::addColumn<Optional<std::optional<WindSolarPeriod>>>("input");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("available");
        QTest::addColumn<QString>("detail");

        // 5 040 MW is 5.04 GW, shown with one decimal as 5.0. The time in the label is the start
        // of the period.
        QTest::newRow("day") << solarAt(5040) << "Solar (est.) · 09:00 UTC"
                             << "5.0 GW" << true
                             << "Estimated solar outturn, not metered (AGWS): settlement period 21 of 2026-07-03, "
                                "from 09:00 UTC.";
        // An estimate of 0 is still available: it gets a figure, the time in its label and the
        // solar colour.
        QTest::newRow("night zero") << solarAt(0) << "Solar (est.) · 09:00 UTC"
                                    << "0.0 GW" << true << "Estimated solar outturn, not metered";
        // A default Optional has neither a value nor an error: the request worked but returned no
        // solar estimate.
        QTest::newRow("none in 24 h") << Optional<std::optional<WindSolarPeriod>>{} << "Solar (est.)"
                                      << "—" << false << "No solar estimate was published";
        QTest::newRow("failed") << Optional<std::optional<WindSolarPeriod>>{std::nullopt, "Request timed out"}
                                << "Solar (est.)"
                                << "—" << false << "Solar estimate unavailable: Request timed out";
    }
    void solarCards()
    {
        QFETCH(Optional<std::optional<WindSolarPeriod>>, input);
        const EstimateCard card = solarCard(input);
        QTEST(card.label, "label");
        QTEST(card.value, "value");
        QTEST(card.available, "available");
        QFETCH(QString, detail);
        QVERIFY2(card.detail.startsWith(detail), qPrintable(card.detail));
        // The colour follows availability and not the size of the figure, so a night with 0 MW
        // keeps the solar colour.
        QCOMPARE(card.colour, card.available ? palette::kSolar : palette::kCoolGrey);
    }

    // ---- the warnings ------------------------------------------------------

    void summaries_data()
    {
        // maxChars counts UTF-16 units and includes the ellipsis, so a cut text keeps at most
        // maxChars − 1 units of the original.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxChars");
        QTest::addColumn<QString>("summary");

        QTest::newRow("one short line") << "Margin notice." << 140 << "Margin notice.";
        // The ellipsis also appears when the first line fits, to show that more text follows.
        QTest::newRow("first line of several") << "IT outage.\nSecond line.\nThird." << 140 << "IT outage.…";
        // Lines holding only blanks or a carriage return are skipped, and the blanks around the
        // chosen line are removed.
        QTest::newRow("blank lines before") << "\n  \r\n  Notice  \r\nmore" << 140 << "Notice…";
        QTest::newRow("long line cut") << QString(200, u'a') << 140 << QString(139, u'a') + QChar(0x2026);
        // A limit of 6 leaves 5 units, "abcd " with its blank; the blank is dropped before the
        // ellipsis is added.
        QTest::newRow("cut before a blank") << "abcd efgh" << 6 << "abcd…";
        // The emoji takes two UTF-16 units, and the 5 units left would end between them. The half
        // is dropped too, so the result is 5 units long and not 6.
        QTest::newRow("never inside a surrogate pair")
            << QStringLiteral("abcd\U0001F600xyz") << 6 << QStringLiteral("abcd…");
        QTest::newRow("markup is text") << "<b>Notice</b> &amp; <a href='x'>link</a>" << 140
                                        << "<b>Notice</b> &amp; <a href='x'>link</a>";
        // A text without any visible line gives an empty summary, without an ellipsis.
        QTest::newRow("blank") << " \n\t\n" << 140 << "";
    }
    void summaries()
    {
        QFETCH(QString, text);
        QFETCH(int, maxChars);
        const QString summary = warningSummary(text, maxChars);
        QTEST(summary, "summary");
        // The limit holds for every row of the table, with the ellipsis counted.
        QVERIFY(summary.size() <= maxChars);
    }

    void strips_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("more");
        QTest::newRow("none: nothing") << 0 << false << 0 << "";
        QTest::newRow("one") << 1 << true << 1 << "";
        QTest::newRow("five") << 5 << true << 5 << "";
        // The strip shows five rows at most: 8 − 5 leaves 3 for the count.
        QTest::newRow("eight: five and a count") << 8 << true << 5 << "+3 more";
    }
    void strips()
    {
        QFETCH(int, count);
        // Listed oldest first, as the service lists them.
        QList<SystemWarningRecord> warnings;
        // Each warning is one hour later than the one before, so the number in its text also tells
        // its age.
        for (int i = 0; i < count; ++i)
            warnings.append({utc(2 + i), QStringLiteral("IT SYSTEMS OUTAGE"), QStringLiteral("Outage %1").arg(i)});
        const WarningStrip strip = warningStrip({warnings, {}});
        QTEST(strip.shown, "shown");
        QTEST(int(strip.rows.size()), "rows");
        QTEST(strip.moreText, "more");
        QVERIFY(!strip.unavailable);
        // Newest first.
        for (qsizetype i = 0; i < strip.rows.size(); ++i)
            QCOMPARE(strip.rows.at(i).fullText, QStringLiteral("Outage %1").arg(count - 1 - i));
        // With no warnings there is no first row to read. With eight, the newest was published at
        // 2 + 7 = 09:00.
        if (count > 0)
            QCOMPARE(strip.rows.first().timeText,
                     QStringLiteral("3 Jul %1:00 UTC").arg(2 + count - 1, 2, 10, QLatin1Char('0')));
    }

    void warningRows()
    {
        // The first line has 14 + 300 = 314 characters and a second line follows, so the text has
        // to be shortened. The tags are there to show that they stay plain text.
        const QString longText = QStringLiteral("<i>Margin</i> ") + QString(300, u'x') + QStringLiteral("\nend");
        const WarningRow row = warningRow({utc(14, 5), QStringLiteral("ELECTRICITY MARGIN NOTICE"), longText});
        QCOMPARE(row.warningType, QStringLiteral("ELECTRICITY MARGIN NOTICE"));
        QCOMPARE(row.timeText, QStringLiteral("3 Jul 14:05 UTC"));
        // The cut uses the whole limit, ellipsis included.
        QCOMPARE(row.summary.size(), kWarningSummaryChars);
        QVERIFY(row.summary.startsWith(QStringLiteral("<i>Margin</i> xxx")));
        QVERIFY(row.summary.endsWith(QChar(0x2026)));
        QVERIFY(row.shortened);
        QCOMPARE(row.fullText, longText);
        // The accessible name carries the short summary; the whole text is kept in fullText.
        QCOMPARE(row.accessibleName, QStringLiteral("ELECTRICITY MARGIN NOTICE, 3 Jul 14:05 UTC: ") + row.summary);

        // No type and no time.
        const WarningRow bare = warningRow({QDateTime(), QString(), QStringLiteral("Short.")});
        // An empty type is replaced by "Warning" and an invalid time gives an empty text. The
        // accessible name then leaves out the comma and the time as well.
        QCOMPARE(bare.warningType, QStringLiteral("Warning"));
        QCOMPARE(bare.timeText, QString());
        QVERIFY(!bare.shortened);
        QCOMPARE(bare.accessibleName, QStringLiteral("Warning: Short."));
    }

    void failedStrip()
    {
        // An empty list with an error is not the same as no warnings: the strip stays visible to
        // say that the warnings are unknown.
        const WarningStrip strip = warningStrip({{}, QStringLiteral("HTTP 503 for /system/warnings")});
        QVERIFY(strip.shown);
        QVERIFY(strip.unavailable);
        QVERIFY(strip.rows.isEmpty());
        QCOMPARE(strip.title, QStringLiteral("System warnings: —"));
        QCOMPARE(strip.detail, QStringLiteral("System warnings unavailable: HTTP 503 for /system/warnings"));
    }

    // ---- the state ---------------------------------------------------------

    void fixtureByHand()
    {
        // Declared before the state, so the server outlives it and can still answer while the
        // state exists.
        TestHttpServer bmrs;
        serve(bmrs, ScriptedReply::json(agwsJson()), ScriptedReply::json(warningsJson(7)));
        // Set before the state is built, because the load takes its 24 hour window from this
        // clock.
        clock::setNowForTesting([] { return kNow; });
        DashboardState state(Services::allAt(bmrs.origin()));
        QVERIFY2(loaded(state), qPrintable(state.status()->errorMessage()));

        // The last 24 hours of both.
        for (const QString &path : {kAgws, kWarnings}) {
            // The server's list is copied and the copy cut down to one path, so the next turn of
            // the loop starts from all the requests again.
            QList<RecordedRequest> asked = bmrs.requests();
            asked.removeIf([&path](const RecordedRequest &r) { return r.path != path; });
            QCOMPARE(asked.size(), 1);
            QCOMPARE(asked.first().queryValue(QStringLiteral("publishDateTimeFrom")),
                     QStringLiteral("2026-07-02T12:07:00Z"));
            QCOMPARE(asked.first().queryValue(QStringLiteral("publishDateTimeTo")),
                     QStringLiteral("2026-07-03T12:07:00Z"));
        }

        QCOMPARE(state.solarCard().value, QStringLiteral("5.0 GW")); // revision 2, not 5.2
        QCOMPARE(state.solarCard().label, QStringLiteral("Solar (est.) · 09:00 UTC"));
        // The existing carbon card keeps the transmission figure; solar enters only the second
        // figure of the pair.
        QCOMPARE(state.carbonCard().value, QStringLiteral("197 gCO₂/kWh")); // as before
        QCOMPARE(state.carbonPair().firstValue, state.carbonCard().value);
        QCOMPARE(state.carbonPair().secondValue, QStringLiteral("158 gCO₂/kWh"));
        QCOMPARE(state.renewablesPair().firstValue, QStringLiteral("30%"));
        QCOMPARE(state.renewablesPair().secondValue, QStringLiteral("44%"));

        QVERIFY(state.warningStrip().shown);
        // Seven warnings less the five rows shown.
        QCOMPARE(state.warningStrip().moreText, QStringLiteral("+2 more"));
        const QList<QVariantMap> rows = modelRows(*state.warnings());
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows.first().value("summary").toString(), QStringLiteral("Outage number 6.…"));
        QCOMPARE(rows.first().value("fullText").toString(), QStringLiteral("Outage number 6.\nSecond line."));
        // The rows run from number 6 down to number 2, which was published at 02:00 plus two
        // hours.
        QCOMPARE(rows.last().value("timeText").toString(), QStringLiteral("3 Jul 04:00 UTC"));

        // The exports: the solar with its figures, every warning in full.
        const QList<CsvTable> tables = state.csvTables();
        // An unknown id gives an empty table, so the size check after it fails cleanly and no
        // missing row is read.
        const auto table = [&tables](const QString &id) {
            for (const CsvTable &t : tables) {
                if (t.id == id)
                    return t;
            }
            return CsvTable();
        };
        const CsvTable whole = table(QStringLiteral("whole-system"));
        QCOMPARE(whole.rows.size(), 1);
        // The export keeps the unrounded 157.6 where the screen shows 158. The solar is in MW
        // here, not GW.
        QCOMPARE(whole.rows.first(),
                 (QStringList{"2026-07-03", "21", csv::time(utc(9)), "5000", "30", "44", "197", "157.6"}));
        const CsvTable warnings = table(QStringLiteral("system-warnings"));
        QCOMPARE(warnings.header, (QStringList{"Published (UTC)", "Warning type", "Text"}));
        // The limit of five applies to the strip only; the export holds all seven, newest first.
        QCOMPARE(warnings.rows.size(), 7);
        QCOMPARE(warnings.rows.first(),
                 (QStringList{csv::time(utc(8)), "IT SYSTEMS OUTAGE", "Outage number 6.\nSecond line."}));
    }

    void nightAndNone()
    {
        // At night the estimate is 0 MW: a figure; the whole-system ones equal
        // the transmission ones. No warning: no strip, no table.
        TestHttpServer bmrs;
        // Period 1 of 3 July starts at midnight British Summer Time, which is 23:00 UTC on 2 July,
        // so the start carries the earlier date.
        serve(
            bmrs,
            ScriptedReply::json(
                (QStringLiteral(R"({"data":[)") + agwsRow("Solar", 1, "2026-07-02T23:00:00Z", "0", 1) + "]}").toUtf8()),
            ScriptedReply::json(R"({"data":[]})"));
        clock::setNowForTesting([] { return kNow; });
        DashboardState state(Services::allAt(bmrs.origin()));
        QVERIFY2(loaded(state), qPrintable(state.status()->errorMessage()));
        QCOMPARE(state.solarCard().value, QStringLiteral("0.0 GW"));
        QVERIFY(state.solarCard().available);
        // 3 940 000 / 20 000 stays 197 when 0 MW is added. A dash here would mean that 0 had been
        // taken for a missing value.
        QCOMPARE(state.carbonPair().secondValue, QStringLiteral("197 gCO₂/kWh"));
        QCOMPARE(state.renewablesPair().secondValue, QStringLiteral("30%"));
        QVERIFY(!state.warningStrip().shown);
        QCOMPARE(state.warnings()->count(), 0);
        // With no warnings the table is left out altogether, not exported empty.
        for (const CsvTable &t : state.csvTables())
            QVERIFY(t.id != QStringLiteral("system-warnings"));
    }

    void optionalRequestFailsAlone_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<ScriptedReply>("reply");
        // An empty reason means that only the fixed beginning of the message is checked and its
        // ending is left open.
        QTest::addColumn<QString>("reason");
        QTest::newRow("AGWS 500") << kAgws << ScriptedReply::statusOnly(500) << "HTTP 500";
        QTest::newRow("AGWS bad JSON") << kAgws << ScriptedReply::json("{\"data\":[{") << "";
        // Well-formed JSON whose quantity is a word, so it passes the parser and fails only when
        // the record is read.
        QTest::newRow("AGWS wrong type") << kAgws
                                         << ScriptedReply::json(R"({"data":[{"psrType":"Solar","quantity":"many"}]})")
                                         << "";
        QTest::newRow("warnings 500") << kWarnings << ScriptedReply::statusOnly(500) << "HTTP 500";
        QTest::newRow("warnings bad JSON") << kWarnings << ScriptedReply::json("not json") << "";
        // The server never answers, so this row lasts until the service's time limit ends the
        // request.
        QTest::newRow("warnings time out") << kWarnings << ScriptedReply::never() << "";
    }
    void optionalRequestFailsAlone()
    {
        QFETCH(QString, failing);
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, reason);
        TestHttpServer bmrs;
        serve(bmrs, ScriptedReply::json(agwsJson()), ScriptedReply::json(warningsJson(2)));
        // Replaces the good reply that serve has just set for this path; the other optional
        // request keeps its own.
        bmrs.on(failing, reply);
        clock::setNowForTesting([] { return kNow; });
        DashboardState state(Services::allAt(bmrs.origin()));
        // The service's own time limit (20 s) ends a request that never answers.
        QVERIFY2(loaded(state, 40000), qPrintable(state.status()->errorMessage()));

        // Every required figure is there.
        QVERIFY(state.hasFuel());
        // CCGT, WIND and NUCLEAR from the fixture, 20 000 MW together.
        QCOMPARE(state.fuels()->count(), 3);
        QCOMPARE(state.totalCard().value, QStringLiteral("20.0 GW"));
        QCOMPARE(state.carbonCard().value, QStringLiteral("197 gCO₂/kWh"));
        QCOMPARE(state.renewablesPair().firstValue, QStringLiteral("30%"));

        // Each branch checks both sides: the failed part shows a dash or its error, and the other
        // part keeps its normal figures.
        if (failing == kAgws) {
            QCOMPARE(state.solarCard().value, QStringLiteral("—"));
            QVERIFY(!state.solarCard().available);
            QVERIFY2(state.solarCard().detail.startsWith(QStringLiteral("Solar estimate unavailable: ") + reason),
                     qPrintable(state.solarCard().detail));
            QCOMPARE(state.carbonPair().secondValue, QStringLiteral("—"));
            QCOMPARE(state.renewablesPair().secondValue, QStringLiteral("—"));
            // The warnings are still shown.
            QCOMPARE(state.warnings()->count(), 2);
        } else {
            // The strip is visible here because of the failure, not because it has warnings; the
            // model behind it stays empty.
            QVERIFY(state.warningStrip().shown);
            QVERIFY(state.warningStrip().unavailable);
            QVERIFY2(state.warningStrip().detail.startsWith(QStringLiteral("System warnings unavailable: ") + reason),
                     qPrintable(state.warningStrip().detail));
            QCOMPARE(state.warnings()->count(), 0);
            // The solar is still shown.
            QCOMPARE(state.solarCard().value, QStringLiteral("5.0 GW"));
            QCOMPARE(state.carbonPair().secondValue, QStringLiteral("158 gCO₂/kWh"));
        }
    }

    void requiredFailureStillFailsTheScreen()
    {
        // The optional parts answering changes nothing of the first-failure rule.
        TestHttpServer bmrs;
        serve(bmrs, ScriptedReply::json(agwsJson()), ScriptedReply::json(warningsJson(2)));
        // Set after serve, so it overrides the good generation mix while both optional replies
        // stay good.
        bmrs.on(kFuelInst, ScriptedReply::statusOnly(500));
        clock::setNowForTesting([] { return kNow; });
        DashboardState state(Services::allAt(bmrs.origin()));
        // loaded() is no use here, as it also demands success; this test waits only for the load
        // to end and then expects a failure.
        QVERIFY(QTest::qWaitFor([&state] { return !state.status()->loading(); }, 20000));
        QVERIFY(state.status()->failed());
        QCOMPARE(state.status()->errorMessage(), QStringLiteral("HTTP 500 for /datasets/FUELINST"));
    }
};

// The generated .moc file is included below the class, because a class with Q_OBJECT defined in a
// source file has to be visible to its generated code.
QTEST_MAIN(TestDashboardWholeSystem)
#include "tst_dashboard_whole_system.moc"

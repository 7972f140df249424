// Table tests of everything the demand screen computes from its records:
// de-duplication of forecast publications, the rolling window's slots and
// local-time labels, the actual cut-off, the demand incl. embedded generation,
// the chart's axes and tooltips, the legend and the cards.
#include "screens/demand/demand_state.h"

#include "model_rows.h"

#include <QTest>
#include <QTimeZone>

using namespace wattmere;
using charts::TouchedPoint;

namespace {

// Arguments are UTC fields, so results do not depend on the zone of the machine running the tests.
QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc());
}

// An NDF row of a period on 2025-03-05 (start time follows the period).
NdfRecord ndf(qint64 period, double demand, const QDateTime &published, QString date = "2025-03-05")
{
    // Counts half hours from midnight UTC: period 1 starts at 00:00 and period 5 at 4 * 1800 s,
    // that is 02:00. This matches settlement periods only while British clocks are on GMT, as on
    // the default date; a summer day would be an hour off.
    const QDateTime start =
        QDateTime(QDate::fromString(date, Qt::ISODate), QTime(0, 0), QTimeZone::utc()).addSecs((period - 1) * 1800);
    return NdfRecord{.settlementDate = date,
                     .settlementPeriod = period,
                     .demand = demand,
                     .publishTime = published,
                     .startTime = start};
}

// The reverse of ndf(): date and period are derived from the start time, for rows placed by slot.
// The start is stored as passed, even inside a half hour, so the truncation is left to the code
// under test.
NdfRecord ndfAt(const QDateTime &start, double demand, const QDateTime &published)
{
    // Integer division drops the minutes inside the half hour: 14:00 gives 840 / 30 + 1 = 29, and
    // 15:59 gives 959 / 30 + 1 = 32, the same period as 15:30.
    const qint64 period = (start.time().hour() * 60 + start.time().minute()) / 30 + 1;
    return NdfRecord{.settlementDate = start.date().toString(Qt::ISODate),
                     .settlementPeriod = period,
                     .demand = demand,
                     .publishTime = published,
                     .startTime = start};
}

// Period and start are passed separately and not checked against each other, which lets a test
// build a row whose period lies outside the normal 1 to 48. Use fuelAt() when the two must agree.
FuelHhRecord fuel(qint64 period, const QString &type, double mw, const QDateTime &start)
{
    return FuelHhRecord(start.date().toString(Qt::ISODate), period, type, mw, start.addSecs(300), start);
}

FuelHhRecord fuelAt(const QDateTime &start, const QString &type, double mw)
{
    const qint64 period = (start.time().hour() * 60 + start.time().minute()) / 30 + 1;
    return fuel(period, type, mw, start);
}

// A demand data update row: ND, embedded wind and solar (nothing: not given).
DemandEmbeddedRecord embedded(QDate date, int period, std::optional<double> nd, std::optional<double> wind,
                              std::optional<double> solar, bool forecast = false)
{
    DemandEmbeddedRecord r;
    r.settlementDate = date;
    r.settlementPeriod = period;
    r.forecast = forecast;
    r.nationalDemand = nd;
    r.embeddedWind = wind;
    r.embeddedSolar = solar;
    return r;
}

// Reduces labelled points to bare coordinates, so a whole line can be compared with a list of
// QPointF in one QCOMPARE. Labels are lost here and need a check of their own.
template<typename Point>
QList<QPointF> pointsOf(const QList<Point> &points)
{
    QList<QPointF> out;
    for (const auto &p : points)
        out.append({p.x, p.y});
    return out;
}

// `series` is the position in chart.series(), not a fixed number per line: demand incl. embedded
// is 1 without actuals and 2 with them. `index` is x cut to an integer.
TouchedPoint touched(int series, double x, double y)
{
    TouchedPoint p;
    p.series = series;
    p.index = int(x);
    p.x = x;
    p.y = y;
    return p;
}

// Two publish times for the de-duplication cases, where only their order counts: kTen is strictly
// later than kNine. Other rows use kNine as a filler.
const QDateTime kNine = utc(2025, 3, 5, 9, 0);
const QDateTime kTen = utc(2025, 3, 5, 10, 0);

} // namespace

// Each test calls static functions of DemandState with literal rows and, for the rolling window,
// an explicit `now`, so neither clock nor network is involved. Some tests pass the result on
// through content() into a ForecastChart to check what the view binds to. Qt Test runs a slot
// named x_data before x and then repeats x for each row of its table.
class TestDemandModel : public QObject
{
    Q_OBJECT

    using State = DemandState;

private Q_SLOTS:
    void round30_data()
    {
        QTest::addColumn<QDateTime>("t");
        QTest::addColumn<QDateTime>("expected");
        QTest::newRow("truncates, never rounds up") << utc(2025, 3, 5, 10, 59, 59) << utc(2025, 3, 5, 10, 30);
        QTest::newRow("on the half hour") << utc(2025, 3, 5, 10, 30) << utc(2025, 3, 5, 10, 30);
        QTest::newRow("just before") << utc(2025, 3, 5, 10, 29, 59) << utc(2025, 3, 5, 10, 0);
        QTest::newRow("midnight") << utc(2025, 3, 5, 0, 0) << utc(2025, 3, 5, 0, 0);
        QTest::newRow("last half hour") << utc(2025, 3, 5, 23, 59) << utc(2025, 3, 5, 23, 30);
    }
    void round30()
    {
        QFETCH(QDateTime, t);
        QFETCH(QDateTime, expected);
        QCOMPARE(State::round30(t), expected);
    }

    // Strictly later publication wins, in either order of arrival; on equal
    // publish times the first row stays. Rows come out by period.
    void todayDeduplication_data()
    {
        QTest::addColumn<QList<NdfRecord>>("rows");
        QTest::addColumn<QList<double>>("demands"); // by ascending period
        QTest::newRow("older first") << QList{ndf(5, 900, kNine), ndf(5, 1000, kTen)} << QList<double>{1000};
        QTest::newRow("newer first") << QList{ndf(5, 1000, kTen), ndf(5, 900, kNine)} << QList<double>{1000};
        QTest::newRow("equal: first stays") << QList{ndf(5, 900, kTen), ndf(5, 1000, kTen)} << QList<double>{900};
        // Mixes both rules: period 7 arrives twice and keeps the later 71, while the arrival order
        // 7, 2, 4 must come out as 2, 4, 7.
        QTest::newRow("sorted by period")
            << QList{ndf(7, 70, kNine), ndf(2, 20, kNine), ndf(7, 71, kTen), ndf(4, 40, kNine)}
            << QList<double>{20, 40, 71};
    }
    void todayDeduplication()
    {
        QFETCH(QList<NdfRecord>, rows);
        QFETCH(QList<double>, demands);
        const State::DemandData data = State::todayData(rows, {});
        QList<double> got;
        for (const auto &p : data.forecast)
            got.append(p.y);
        QCOMPARE(got, demands);
        // In the today view x is the position in the sorted list, not the period: periods 2, 4 and
        // 7 are drawn at 0, 1 and 2 with no gap between them.
        for (qsizetype i = 0; i < data.forecast.size(); ++i)
            QCOMPARE(data.forecast[i].x, double(i));
    }

    // The same rule in the rolling window, keyed by settlement date and period.
    void twoDayDeduplication_data()
    {
        QTest::addColumn<QList<NdfRecord>>("rows");
        QTest::addColumn<QList<double>>("demands"); // by slot
        const QDateTime slot = utc(2025, 3, 5, 14, 0);
        const QDateTime nextDay = utc(2025, 3, 6, 14, 0);
        QTest::newRow("older first") << QList{ndfAt(slot, 900, kNine), ndfAt(slot, 1000, kTen)} << QList<double>{1000};
        QTest::newRow("newer first") << QList{ndfAt(slot, 1000, kTen), ndfAt(slot, 900, kNine)} << QList<double>{1000};
        QTest::newRow("equal: first stays")
            << QList{ndfAt(slot, 900, kTen), ndfAt(slot, 1000, kTen)} << QList<double>{900};
        // Both rows are period 29, so a key of the period alone would lose one of them. The later
        // day arrives first and must still come out second.
        QTest::newRow("same period, other day kept")
            << QList{ndfAt(nextDay, 2000, kNine), ndfAt(slot, 1000, kNine)} << QList<double>{1000, 2000};
    }
    void twoDayDeduplication()
    {
        QFETCH(QList<NdfRecord>, rows);
        QFETCH(QList<double>, demands);
        // With this `now` the window runs from 4 March 10:30 to 7 March 10:30, so both days used
        // in the table lie inside it and no row is lost for a reason other than de-duplication.
        const State::DemandData data = State::twoDayData(rows, {}, utc(2025, 3, 5, 10, 47), QTimeZone::utc());
        QList<double> got;
        for (const auto &p : data.forecast)
            got.append(p.y);
        QCOMPARE(got, demands);
    }

    // Forecast periods 1–48, generation of five fuel types up to period 20.
    void todayWithActualsUpToPeriod20()
    {
        QList<NdfRecord> rows;
        for (int sp = 48; sp >= 1; --sp) // arrival order does not matter
            rows.append(ndf(sp, 20000 + 200 * sp, kNine));
        QList<FuelHhRecord> gen;
        const QStringList types{"CCGT", "WIND", "NUCLEAR", "BIOMASS", "INTFR"};
        for (int sp = 1; sp <= 20; ++sp) {
            const QDateTime start = utc(2025, 3, 5, 0, 0).addSecs((sp - 1) * 1800);
            // Makes every sum recognisable: the five types add up to 15000 + 5 * sp, so a missing
            // or doubled type changes the result by at least 1000. Period 20 gives 15100.
            for (int t = 0; t < types.size(); ++t)
                gen.append(fuel(sp, types[t], 1000 * (t + 1) + sp, start));
        }
        // Being the last row by time, it would also turn the "Current Demand" card into 5.0 GW if
        // it were given a point.
        gen.append(fuel(60, "CCGT", 5000, utc(2025, 3, 6, 0, 0))); // no forecast row: no point

        const State::DemandData data = State::todayData(rows, gen);
        QCOMPARE(data.forecast.size(), 48);
        QCOMPARE(data.actual.size(), 20);
        // Today's data carries no slot labels of its own; content() still produces 48 below, taken
        // from the forecast points.
        QVERIFY(data.labels.isEmpty());
        for (int i = 0; i < 20; ++i) {
            QCOMPARE(data.actual[i].x, double(i));
            QCOMPARE(data.actual[i].y, 15000.0 + 5 * (i + 1)); // five types summed
            QCOMPARE(data.actual[i].label, QStringLiteral("SP %1").arg(i + 1));
        }
        QCOMPARE(data.forecast[3].label, QStringLiteral("SP 4"));

        const ForecastChartData content = State::content(data);
        QCOMPARE(content.labels.size(), 48);
        QCOMPARE(content.labels.first(), QStringLiteral("SP 1"));
        QCOMPARE(content.bottomInterval, 8.0);
        // The peak is period 48, 20000 + 200 * 48 = 29600, and the mean period 24.5 gives the
        // average of 24900. Card order is part of the comparison.
        const QList<ChartCard> expected{
            {"Peak Forecast", "29.6 GW", "arrow_upward", QColor::fromRgba(0xFFF43F5E)},
            {"Current Demand", "15.1 GW", "bolt", QColor::fromRgba(0xFFFFAA33)},    // period 20: 15100
            {"Avg Forecast", "24.9 GW", "bar_chart", QColor::fromRgba(0xFF34D399)}, // 24900
        };
        QCOMPARE(content.cards, expected);
    }

    void forecastOnlyCards()
    {
        // Without actuals there is nothing to show as current demand, so the cards are the peak
        // and the minimum instead. 28449 is chosen just below a rounding step: it must read 28.4,
        // not 28.5.
        const State::DemandData data = State::todayData({ndf(1, 31000, kNine), ndf(2, 28449, kNine)}, {});
        const ForecastChartData content = State::content(data);
        QVERIFY(content.actual.isEmpty());
        const QList<ChartCard> expected{
            {"Peak Forecast", "31.0 GW", "arrow_upward", QColor::fromRgba(0xFFF43F5E)},
            {"Min Forecast", "28.4 GW", "arrow_downward", QColor::fromRgba(0xFF34D399)},
        };
        QCOMPARE(content.cards, expected);

        ForecastChart chart(State::chartStyle());
        chart.setData(content);
        QVERIFY(!chart.hasActual()); // no legend
        QCOMPARE(chart.series().size(), 1);
        // The cards row's roles.
        QCOMPARE(chart.cards()->rows(), expected);
        // Reads the same cards through the model's role names, which is how QML delegates reach
        // them. Renaming a role would leave the comparison of rows() above passing and break only
        // this one.
        QCOMPARE(test::modelRows(*chart.cards()),
                 (QList<QVariantMap>{{{"label", "Peak Forecast"},
                                      {"value", "31.0 GW"},
                                      {"icon", "arrow_upward"},
                                      {"colour", QColor::fromRgba(0xFFF43F5E)}},
                                     {{"label", "Min Forecast"},
                                      {"value", "28.4 GW"},
                                      {"icon", "arrow_downward"},
                                      {"colour", QColor::fromRgba(0xFF34D399)}}}));
    }

    void noForecastIsEmptyWhateverTheActuals()
    {
        const QDateTime start = utc(2025, 3, 5, 0, 0);
        ForecastChart chart(State::chartStyle());
        // An actual in the today view is placed by its period's forecast position, so with no
        // forecast the single generation row has nowhere to go: no line and no cards remain.
        chart.setData(State::content(State::todayData({}, {fuel(1, "CCGT", 5000, start)})));
        QVERIFY(chart.empty());
        QCOMPARE(chart.cards()->count(), 0);
    }

    void window_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<QDateTime>("yesterday");
        // `from` is the truncated time less one day and `to` is the same time plus two days: 10:47
        // becomes 10:30, giving 4 March 10:30 to 7 March 10:30.
        QTest::newRow("10:47") << utc(2025, 3, 5, 10, 47) << utc(2025, 3, 4, 10, 30) << utc(2025, 3, 7, 10, 30)
                               << utc(2025, 3, 4, 0, 0);
        // Crosses a month end in a year without a 29 February. Here 00:05 truncates to midnight,
        // so the window's start and yesterday's midnight coincide.
        QTest::newRow("just after midnight")
            << utc(2025, 3, 1, 0, 5) << utc(2025, 2, 28, 0, 0) << utc(2025, 3, 3, 0, 0) << utc(2025, 2, 28, 0, 0);
    }
    void window()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QFETCH(QDateTime, yesterday);
        const State::Window w = State::windowFor(now);
        QCOMPARE(w.from, from);
        QCOMPARE(w.to, to);
        QCOMPARE(w.midnight, yesterday.addDays(1));
        QCOMPARE(w.yesterday, yesterday);
        const State::DemandData data = State::twoDayData({}, {}, now, QTimeZone::utc());
        // Three days are 144 half hours, and counting both ends gives 145 slots. The labels come
        // from the window alone, so they are complete even with no rows at all.
        QCOMPARE(data.labels.size(), 145);
    }

    // Slot labels are local clock times, across both clock changes.
    void slotLabels_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("label");
        // Slot 0 is 29 March 10:30 UTC. Slot 28 is 14 hours later, 00:30 GMT, and slot 29 is 01:00
        // UTC, already 02:00 BST, so neighbouring labels jump by an hour and a half while the
        // slots stay half an hour apart.
        const QDateTime spring = utc(2025, 3, 30, 10, 47); // clocks go forward at 01:00 UTC
        QTest::newRow("first slot, GMT") << spring << QByteArray("Europe/London") << 0 << "29 Mar 10:30";
        QTest::newRow("before the change") << spring << QByteArray("Europe/London") << 28 << "30 Mar 00:30";
        QTest::newRow("after the change") << spring << QByteArray("Europe/London") << 29 << "30 Mar 02:00";
        QTest::newRow("last slot, BST") << spring << QByteArray("Europe/London") << 144 << "01 Apr 11:30";
        const QDateTime autumn = utc(2025, 10, 26, 10, 47); // clocks go back at 01:00 UTC
        QTest::newRow("00:30 UTC is 01:30 BST") << autumn << QByteArray("Europe/London") << 28 << "26 Oct 01:30";
        QTest::newRow("01:00 UTC is 01:00 GMT") << autumn << QByteArray("Europe/London") << 29 << "26 Oct 01:00";
        // Slot 27 is 00:00 UTC and slot 29 is 01:00 UTC, yet both read "26 Oct 01:00". A label
        // therefore does not identify a slot, and points must be matched by slot number or UTC
        // start.
        QTest::newRow("01:00 BST twice") << autumn << QByteArray("Europe/London") << 27 << "26 Oct 01:00";
        // India's zone by the name both Qt's IANA and Windows back ends know
        // (Windows' table has no "Asia/Kolkata").
        QTest::newRow("other zone") << spring << QByteArray("Asia/Calcutta") << 0 << "29 Mar 16:00";
    }
    void slotLabels()
    {
        QFETCH(QDateTime, now);
        QFETCH(QByteArray, zone);
        QFETCH(int, slot);
        QFETCH(QString, label);
        const QTimeZone tz(zone);
        // An identifier the platform's zone database does not know yields an invalid QTimeZone;
        // stopping here tells that apart from a wrong label.
        QVERIFY(tz.isValid());
        const NdfRecord row = ndfAt(State::windowFor(now).from.addSecs(slot * 1800), 30000, kNine);
        const State::DemandData data = State::twoDayData({row}, {}, now, tz);
        QCOMPARE(data.labels.size(), 145);
        QCOMPARE(data.labels.at(slot), label);
        QCOMPARE(data.forecast.size(), 1);
        // Unlike in the today view, x is the slot in the window: the only row given still lands at
        // 28 or 144, not at 0.
        QCOMPARE(data.forecast.first().x, double(slot));
        QCOMPARE(data.forecast.first().label, label);
    }

    // Which forecast and actual rows get a point in the rolling window.
    void twoDayPoints_data()
    {
        QTest::addColumn<QList<NdfRecord>>("ndfRows");
        QTest::addColumn<QList<FuelHhRecord>>("fuelRows");
        QTest::addColumn<QList<QPointF>>("forecast");
        QTest::addColumn<QList<QPointF>>("actual");
        // now = 2025-03-05 10:47: from 03-04 10:30 (slot 0), today 10:30 is slot 48, to = slot 144.
        const QDateTime from = utc(2025, 3, 4, 10, 30);
        // Start of slot j. Values below 0 or above 144 are valid arguments and give times just
        // outside the window.
        auto at = [&](int j) { return from.addSecs(j * 1800); };
        // Slot 49 is inside the window but later than the present half hour, so its generation is
        // left out. The two rows of slot 48 are summed: 200 + 5 = 205.
        QTest::newRow("actual up to the present slot only")
            << QList<NdfRecord>{}
            << QList{fuelAt(at(47), "CCGT", 100), fuelAt(at(48), "CCGT", 200), fuelAt(at(48), "WIND", 5),
                     fuelAt(at(49), "CCGT", 300)}
            << QList<QPointF>{} << QList<QPointF>{{47, 100}, {48, 205}};
        QTest::newRow("actual before the window dropped")
            << QList<NdfRecord>{} << QList{fuelAt(at(-1), "CCGT", 100), fuelAt(at(0), "CCGT", 50)} << QList<QPointF>{}
            << QList<QPointF>{{0, 50}};
        QTest::newRow("forecast inside the window, ends included")
            << QList{ndfAt(at(-1), 1, kNine), ndfAt(at(0), 2, kNine), ndfAt(at(144), 3, kNine),
                     ndfAt(at(145), 4, kNine)}
            << QList<FuelHhRecord>{} << QList<QPointF>{{0, 2}, {144, 3}} << QList<QPointF>{};
        // The forecast row starts at 15:59 and the generation row at 15:31; both belong to slot
        // 10, which starts at 15:30. Without truncation neither would match a slot exactly.
        QTest::newRow("start times inside a half hour are truncated")
            << QList{ndfAt(at(10).addSecs(29 * 60), 7, kNine)} << QList{fuelAt(at(10).addSecs(60), "CCGT", 9)}
            << QList<QPointF>{{10, 7}} << QList<QPointF>{{10, 9}};
    }
    void twoDayPoints()
    {
        QFETCH(QList<NdfRecord>, ndfRows);
        QFETCH(QList<FuelHhRecord>, fuelRows);
        QFETCH(QList<QPointF>, forecast);
        QFETCH(QList<QPointF>, actual);
        const State::DemandData data = State::twoDayData(ndfRows, fuelRows, utc(2025, 3, 5, 10, 47), QTimeZone::utc());
        QList<QPointF> gotForecast, gotActual;
        for (const auto &p : data.forecast)
            gotForecast.append({p.x, p.y});
        for (const auto &p : data.actual)
            gotActual.append({p.x, p.y});
        QCOMPARE(gotForecast, forecast);
        QCOMPARE(gotActual, actual);
        // An actual point carries its slot's label, so the tooltip and the axis show the same
        // text.
        for (const auto &p : data.actual)
            QCOMPARE(p.label, data.labels.at(int(p.x)));
    }

    // The CSV file of the two-day view: one row per slot of the chart, a
    // slot the chart shows as missing (no forecast, no actual) with empty
    // values, the others with their values.
    void twoDayCsvKeepsMissingSlots()
    {
        const QDateTime from = utc(2025, 3, 4, 10, 30);
        auto at = [&](int j) { return from.addSecs(j * 1800); };
        // Covers each combination: slots 0 and 144 have only a forecast, slot 1 only an actual,
        // slot 2 both, and the rest neither.
        const State::DemandData data = State::twoDayData({ndfAt(at(0), 30000, kNine), ndfAt(at(2), 31000.5, kNine),
                                                          ndfAt(at(144), 29000, kNine)},
                                                         {fuelAt(at(1), "CCGT", 250), fuelAt(at(2), "WIND", 100)},
                                                         utc(2025, 3, 5, 10, 47), QTimeZone::utc());
        const CsvTable table = State::csvTable(data, State::Lookahead::TwoDays);
        QCOMPARE(table.rows.size(), data.starts.size());
        QCOMPARE(table.rows.size(), 145);
        // Settlement date, period, start, forecast, actual, demand incl. embedded.
        QCOMPARE(table.rows.at(0), (QStringList{"2025-03-04", "22", "2025-03-04T10:30:00Z", "30000", "", ""}));
        QCOMPARE(table.rows.at(1), (QStringList{"2025-03-04", "23", "2025-03-04T11:00:00Z", "", "250", ""}));
        QCOMPARE(table.rows.at(2), (QStringList{"2025-03-04", "24", "2025-03-04T11:30:00Z", "31000.5", "100", ""}));
        // A slot without values still has its date, period and start, so the file keeps an
        // unbroken half-hourly series. Missing values are empty, not 0, which would read as a
        // measurement.
        QCOMPARE(table.rows.at(3), (QStringList{"2025-03-04", "25", "2025-03-04T12:00:00Z", "", "", ""}));
        QCOMPARE(table.rows.at(144), (QStringList{"2025-03-07", "22", "2025-03-07T10:30:00Z", "29000", "", ""}));
        qsizetype empty = 0;
        for (const QStringList &row : table.rows)
            empty += row.at(3).isEmpty() && row.at(4).isEmpty();
        // Four slots have a value: 0, 1, 2 and 144. Slot 2 counts once although it has both.
        QCOMPARE(empty, 145 - 4);
        // The date in the name is that of the first slot, 4 March, not the day of `now`.
        QCOMPARE(table.fileName, QStringLiteral("wattmere-demand-forecast-2025-03-04.csv"));
    }

    void labelInterval_data()
    {
        QTest::addColumn<int>("labels");
        QTest::addColumn<int>("interval");
        // The expected values follow the label count divided by six and rounded up: 48 gives 8,
        // 145 gives 24.2 and so 25, and 7 gives 2. The result must not fall below 1, as the case
        // of a single label shows.
        QTest::newRow("48 periods") << 48 << 8;
        QTest::newRow("145 slots") << 145 << 25;
        QTest::newRow("6") << 6 << 1;
        QTest::newRow("7") << 7 << 2;
        QTest::newRow("1") << 1 << 1;
    }
    void labelInterval()
    {
        QFETCH(int, labels);
        QFETCH(int, interval);
        QCOMPARE(State::labelInterval(labels), interval);
    }

    // The chart bound by the view: series, value axis and its labels.
    void chart()
    {
        State::DemandData data;
        data.forecast = {{0, 40000, "SP 1"}, {1, 30000, "SP 2"}};
        data.actual = {{0, 38000, "SP 1"}};
        ForecastChart chart(State::chartStyle());
        chart.setData(State::content(data));

        // The axis ends a tenth above the largest value, 40000 * 1.1, leaving room over the line.
        QCOMPARE(chart.yMax(), 44000.0);
        QCOMPARE(chart.leftLabeler()->label(44000), QStringLiteral("44GW"));
        // Axis labels are whole gigawatts with halves going up. C's printf would turn 2.5 into 2,
        // so a change of formatting function can break this.
        QCOMPARE(chart.leftLabeler()->label(2500), QStringLiteral("3GW"));
        QCOMPARE(chart.bottomLabeler()->label(1), QStringLiteral("SP 2"));
        // Positions past either end must give an empty text instead of reading outside the list of
        // two labels.
        QCOMPARE(chart.bottomLabeler()->label(2), QString());
        QCOMPARE(chart.bottomLabeler()->label(-1), QString());
        QVERIFY(chart.labelEnds());
        QVERIFY(!chart.verticalGridLines());
        QCOMPARE(chart.leftReservedSize(), 54.0);
        QVERIFY(chart.hasActual());

        // The order is fixed, forecast first and then actual, and the touched points in the
        // tooltip tests rely on these positions.
        QCOMPARE(chart.series().size(), 2);
        const charts::LineSeries &f = chart.series()[0];
        QCOMPARE(f.colour, QColor::fromRgba(0xFF60A5FA));
        // The fill is the line's colour with alpha 0x19, about a tenth. QColor::fromRgba keeps the
        // alpha byte, while QColor's constructor from a QRgb ignores it.
        QCOMPARE(f.fillColour, QColor::fromRgba(0x1960A5FA));
        QVERIFY(f.dashed);
        QCOMPARE(f.dashPattern, (QList<qreal>{6, 3}));
        QVERIFY(f.curved);
        QCOMPARE(f.width, 2.0);
        QCOMPARE(f.points, (QList<QPointF>{{0, 40000}, {1, 30000}}));
        const charts::LineSeries &a = chart.series()[1];
        QCOMPARE(a.colour, QColor::fromRgba(0xFFFFAA33));
        QCOMPARE(a.fillColour, QColor::fromRgba(0x19FFAA33));
        QVERIFY(!a.dashed);
        QVERIFY(a.curved);
        QCOMPARE(a.points, (QList<QPointF>{{0, 38000}}));
    }

    // Today: ND + embedded wind + embedded solar at the position of its
    // period; a period without all three, or without a forecast position,
    // has no point; an outturn row wins over a forecast one whatever the order.
    void todayCompanion()
    {
        const QDate day(2025, 3, 5);
        const QList<NdfRecord> rows{ndf(1, 30000, kNine), ndf(2, 31000, kNine), ndf(3, 32000, kNine),
                                    ndf(4, 33000, kNine)};
        // Period 1 has zero solar, which counts as given: 20000 + 1500 + 0 = 21500. Period 2 takes
        // the outturn, 21500 + 900 + 300 = 22700, rather than the forecast's 22250, and period 4
        // stays at 23750 instead of 99002.
        const QList<DemandEmbeddedRecord> extra{
            embedded(day, 1, 20000, 1500, 0),
            embedded(day, 2, 21000, 1000, 250, true), // forecast, then its outturn
            embedded(day, 2, 21500, 900, 300),
            embedded(day, 3, 22000, std::nullopt, 100), // no wind: no point
            embedded(day, 4, 23000, 700, 50),
            embedded(day, 4, 99000, 1, 1, true), // a forecast after the outturn gives way
            embedded(day, 9, 25000, 10, 10),     // no forecast position
        };
        const State::DemandData data = State::todayData(rows, {}, extra);
        // Position 2 is absent, not zero, and the later point keeps x = 3, so the line stays
        // aligned with the forecast.
        QCOMPARE(pointsOf(data.embedded), (QList<QPointF>{{0, 21500}, {1, 22700}, {3, 23750}}));
        QCOMPARE(data.embedded.at(1).label, QStringLiteral("SP 2"));

        const ForecastChartData content = State::content(data);
        QCOMPARE(content.companion, (QList<QPointF>{{0, 21500}, {1, 22700}, {3, 23750}}));
        // The peak of the companion joins the cards.
        QCOMPARE(content.cards.last(),
                 (ChartCard{"Peak incl. Embedded", "23.8 GW", "wb_sunny", QColor::fromRgba(0xFFC084FC)}));
        // Peak and minimum forecast, as there are no actuals, plus the companion's peak in last
        // place.
        QCOMPARE(content.cards.size(), 3);

        const CsvTable table = State::csvTable(data, State::Lookahead::Today);
        QCOMPARE(table.header.last(), QStringLiteral("Demand incl. embedded (MW)"));
        QStringList column;
        for (const QStringList &row : table.rows)
            column << row.last();
        // The rows follow the forecast periods, so period 3 keeps its row with an empty cell and
        // period 9 adds none.
        QCOMPARE(column, (QStringList{"21500", "22700", "", "23750"}));
    }

    // Rolling mode: a settlement date and period is placed at its start in
    // Great Britain's time (period 1 of a summer day starts at 23:00 UTC the
    // evening before), and only inside the window.
    void twoDayCompanion()
    {
        const QDateTime now = utc(2025, 6, 10, 10, 47); // window 2025-06-09 10:30 to 06-12 10:30
        const QList<DemandEmbeddedRecord> extra{
            embedded(QDate(2025, 6, 10), 1, 20000, 1000, 0),    // 2025-06-09 23:00 UTC
            embedded(QDate(2025, 6, 10), 28, 24000, 500, 9000), // 2025-06-10 12:30 UTC
            embedded(QDate(2025, 6, 9), 24, 25000, 500, 500),   // 2025-06-09 10:30 UTC: the first slot
            embedded(QDate(2025, 6, 9), 23, 25000, 500, 500),   // 10:00 UTC: before the window
            embedded(QDate(2025, 6, 12), 25, 25000, 500, 500),  // 2025-06-12 11:00 UTC: after it
        };
        // The zone passed here is UTC and serves the labels; the companion must still be placed by
        // British time. Taking this zone for both would move each point by two slots in summer.
        const State::DemandData data = State::twoDayData({}, {}, now, QTimeZone::utc(), extra);
        QCOMPARE(data.starts.first(), utc(2025, 6, 9, 10, 30));
        // Slot 25 is 12.5 hours after 10:30 and slot 52 is 26 hours after it. Slot 52 lies beyond
        // the present slot 48, so this line is not cut off at the present as the actuals are. The
        // points come out in slot order although the rows do not arrive so.
        QCOMPARE(pointsOf(data.embedded), (QList<QPointF>{{0, 26000}, {25, 21000}, {52, 33500}}));
        QCOMPARE(data.starts.at(25), utc(2025, 6, 9, 23, 0));
        QCOMPARE(data.starts.at(52), utc(2025, 6, 10, 12, 30));
    }

    // The third line: drawn solid in its own colour without a fill, in the
    // legend (also without actuals), on the axis and in the tooltips.
    void companionLine()
    {
        State::DemandData data;
        data.forecast = {{0, 30000, "SP 1"}, {1, 31000, "SP 2"}};
        data.embedded = {{0, 40000, "SP 1"}};
        ForecastChart chart(State::chartStyle());
        chart.setData(State::content(data));
        // The companion is the highest line here; an axis scaled by the forecast alone would end
        // at 34100 and cut it off.
        QCOMPARE(chart.yMax(), 44000.0);
        // A line without points is left out rather than added empty, so the companion moves up to
        // index 1.
        QCOMPARE(chart.series().size(), 2);
        const charts::LineSeries &c = chart.series()[1];
        QCOMPARE(c.colour, QColor::fromRgba(0xFFC084FC));
        QCOMPARE(c.fillColour.alpha(), 0);
        QVERIFY(!c.dashed);
        QCOMPARE(c.points, (QList<QPointF>{{0, 40000}}));
        QVERIFY(!chart.hasActual());
        QVERIFY(chart.hasLegend());
        QCOMPARE(chart.legend()->rows(),
                 (QList<ChartLegendEntry>{{"Forecast", QColor::fromRgba(0xFF60A5FA), true},
                                          {"Demand incl. embedded", QColor::fromRgba(0xFFC084FC), false}}));
        QCOMPARE(chart.tooltipBuilder()->lineEntries({touched(0, 0, 30000), touched(1, 0, 40000)}),
                 (QList<charts::TooltipEntry>{{"SP 1\nForecast: 30.00 GW", QColor::fromRgba(0xFF60A5FA)},
                                              {"SP 1\nDemand incl. embedded: 40.00 GW",
                                               QColor::fromRgba(0xFFC084FC)}}));

        // Reuses the same chart on purpose: once actuals arrive, index 1 means the actual line and
        // the companion becomes index 2. The tooltips have to follow the new data, not the mapping
        // of the first setData().
        data.actual = {{0, 29000, "SP 1"}};
        chart.setData(State::content(data));
        QCOMPARE(chart.series().size(), 3);
        QCOMPARE(chart.legend()->count(), 3);
        QCOMPARE(chart.tooltipBuilder()->lineEntries({touched(1, 0, 29000), touched(2, 0, 40000)}),
                 (QList<charts::TooltipEntry>{{"SP 1\nActual: 29.00 GW", QColor::fromRgba(0xFFFFAA33)},
                                              {"SP 1\nDemand incl. embedded: 40.00 GW",
                                               QColor::fromRgba(0xFFC084FC)}}));
    }

    void tooltips_data()
    {
        QTest::addColumn<QList<TouchedPoint>>("points");
        QTest::addColumn<QList<charts::TooltipEntry>>("entries");
        const QColor blue = QColor::fromRgba(0xFF60A5FA);
        const QColor amber = QColor::fromRgba(0xFFFFAA33);
        QTest::newRow("actual at position 3 is SP 4")
            << QList{touched(1, 3, 27346)} << QList<charts::TooltipEntry>{{"SP 4\nActual: 27.35 GW", amber}};
        // Tooltips show two decimals where cards show one: 30994 becomes 30.99 GW.
        QTest::newRow("both lines") << QList{touched(0, 0, 31000), touched(1, 0, 30994)}
                                    << QList<charts::TooltipEntry>{{"SP 1\nForecast: 31.00 GW", blue},
                                                                   {"SP 1\nActual: 30.99 GW", amber}};
        // Only five periods exist, so position 9 has no label. The entry keeps its line break with
        // an empty first line and still shows the value.
        QTest::newRow("beyond the labels")
            << QList{touched(0, 9, 1000)} << QList<charts::TooltipEntry>{{"\nForecast: 1.00 GW", blue}};
    }
    void tooltips()
    {
        QFETCH(QList<TouchedPoint>, points);
        QFETCH(QList<charts::TooltipEntry>, entries);
        // Periods 1, 2, 3 and 5 published; the fourth surviving row is period 5
        // unless period 4 arrives: it does, so position 3 is SP 4.
        const QList<NdfRecord> rows{ndf(1, 31000, kNine), ndf(2, 30000, kNine), ndf(3, 29000, kNine),
                                    ndf(5, 28000, kNine), ndf(4, 28500, kNine)};
        const QDateTime start4 = utc(2025, 3, 5, 1, 30);
        ForecastChart chart(State::chartStyle());
        // The actual is needed for the cases that touch series 1, as the line exists only with at
        // least one point. Period 4 arrives last but sorts to position 3, and its generation row
        // must land there too.
        chart.setData(State::content(State::todayData(rows, {fuel(4, "CCGT", 27346, start4)})));
        QCOMPARE(chart.tooltipBuilder()->lineEntries(points), entries);
    }
};

// Runs with a QCoreApplication, so no display is needed. The tests may use value types such as
// QColor, but a window or a QML view would need a different main macro.
QTEST_GUILESS_MAIN(TestDemandModel)
#include "tst_demand_model.moc"

// Table tests of what the Kestrane screen computes from its records: the SIP
// chart (series, range, labels, tooltips, cards), the BSUoS chart (window,
// daily means, index-based x, labels, tooltips, cards) and the fleet view
// (units, totals, filter, badges and colours).
#include "screens/kestrane/kestrane_state.h"

#include "charts/chart_geometry.h"

#include "model_rows.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include <cmath>

using namespace wattmere;
using namespace wattmere::kestrane;
using charts::LineSeries;
using charts::TooltipEntry;
using charts::TouchedPoint;

namespace {

using OptD = std::optional<double>;

// Local midnight of an arbitrary day, the default date of the rows built by sip(). Tests that
// group by date pass their own day instead.
const QDateTime kDay(QDate(2024, 6, 10), QTime(0, 0), Qt::LocalTime);

// Builds one SIP row. An empty optional means the row has no such price, which is different from a
// price of 0, so tests write {} for a gap and a number for a value.
SipModelRecord sip(qint64 period, OptD base, OptD low, OptD high, OptD actual, QDateTime day = kDay)
{
    return SipModelRecord{.settlementPeriod = period,
                          .settlementDate = day,
                          .sipBase = base,
                          .sipLow = low,
                          .sipHigh = high,
                          .sipActual = actual};
}

// Builds one fleet row. The name comes before the status here, unlike in the record, and the
// numbers follow as fpn, mel, forecast. A row that leaves out the last arguments is a CCGT unit in
// period 17, which is where the "Settlement Period 17" headings below come from.
BmuStatusRecord unit(const QString &name, const QString &status, double fpn = 0, double mel = 0, double forecast = 0,
                     const QString &fuel = QStringLiteral("CCGT"), qint64 period = 17)
{
    return BmuStatusRecord{.status = status,
                           .fuelType = fuel,
                           .bmuName = name,
                           .fpn = fpn,
                           .mel = mel,
                           .forecastOutput = forecast,
                           .settlementPeriod = period};
}

// Keeps the list's order, so comparing the result checks which lines are drawn and also their
// drawing order.
QStringList names(const QList<LineSeries> &series)
{
    QStringList out;
    for (const LineSeries &s : series)
        out.append(s.name);
    return out;
}

// Finds a line by name, so a test need not know its position, which shifts when an earlier line
// has no values. A name that is not there gives an empty list, so expecting no points also covers
// a line that is left out.
QList<QPointF> pointsOf(const QList<LineSeries> &series, const QString &name)
{
    for (const LineSeries &s : series) {
        if (s.name == name)
            return s.points;
    }
    return {};
}

// Joins each card to "label: value", so one list comparison checks the number of cards, their
// order and both texts.
QStringList cardTexts(const QList<ChartCard> &cards)
{
    QStringList out;
    for (const ChartCard &c : cards)
        out.append(c.label + QStringLiteral(": ") + c.value);
    return out;
}

// The same, read from a row model of cards by role name.
QStringList cardTexts(const RowModel &cards)
{
    // Reads through the model's roles, as a view does, so a missing or renamed role shows up as an
    // empty text in the comparison.
    QStringList out;
    for (const QVariantMap &c : test::modelRows(cards))
        out.append(c.value("label").toString() + QStringLiteral(": ") + c.value("value").toString());
    return out;
}

// Builds the touch a chart would report for one point of a line. The index must be inside the
// line's points. Index and x are separate fields, which lets bsuosTooltips() move x alone.
TouchedPoint touch(const LineSeries &s, int index)
{
    TouchedPoint p;
    p.index = index;
    p.x = s.points.at(index).x();
    p.y = s.points.at(index).y();
    p.colour = s.colour;
    p.seriesName = s.name;
    return p;
}

// The labels a chart shows along an axis from `min` to `max` with the given
// interval and both ends, through `label`.
template<typename F>
QStringList axisLabels(double min, double max, double interval, F label)
{
    QStringList out;
    // The last argument asks for the two ends as well as the ticks between them. For 3 to 20 with
    // interval 8 the ticks are 3, 8, 16 and 20.
    for (double v : charts::geometry::tickValues({min, max}, interval, true)) {
        const QString text = label(v);
        // An empty text means no label at that tick, so it is dropped here and the expected lists
        // hold visible labels alone.
        if (!text.isEmpty())
            out.append(text);
    }
    return out;
}

// Pins the time zone to UTC, so expected dates do not depend on the zone of the machine that runs
// the tests.
QDateTime utc(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), QTimeZone::utc());
}

} // namespace

// Each slot ending in _data fills a table, and Qt Test runs the slot of the same name once per
// row, fetching columns by name. A column's name and type must therefore match in both slots.
// Expected texts and numbers are written out by hand rather than computed with the code under
// test.
class TestKestraneModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // --- SIP chart ----------------------------------------------------------

    // Series present, their order, and the y range over every point.
    void sipSeriesAndRange_data()
    {
        // The column type must be one the meta-type system can store, and QFETCH must name exactly
        // the same type, or the test stops at run time.
        QTest::addColumn<QList<SipModelRecord>>("rows");
        QTest::addColumn<QStringList>("drawn");
        QTest::addColumn<double>("minY");
        QTest::addColumn<double>("maxY");
        // The view shows "No SIP data available" in place of the chart.
        QTest::addColumn<bool>("empty");

        // The range comes from the extremes over all lines together: the smallest price 20 gives
        // 0.9 × 20 = 18, the largest 30 gives 1.1 × 30 = 33.
        QTest::newRow("all four") << QList<SipModelRecord>{sip(1, 25, 20, 30, 22), sip(2, 26, 21, 29, 27)}
                                  << QStringList{"Base", "Low", "High", "Actual"} << 18.0 << 33.0 << false;
        // The bounds are rounded outwards to whole pounds: 0.9 × 22 = 19.8 becomes 19. Low and
        // High have no price in either row, so they are not drawn, while Actual is drawn from a
        // single point.
        QTest::newRow("base and actual only") << QList<SipModelRecord>{sip(1, 25, {}, {}, 22), sip(2, 30, {}, {}, {})}
                                              << QStringList{"Base", "Actual"} << 19.0 << 33.0 << false;
        // One point is enough for a line, and the range still has height around it: 0.9 × 40 = 36
        // and 1.1 × 40 = 44.
        QTest::newRow("actual only, one row")
            << QList<SipModelRecord>{sip(5, {}, {}, {}, 40)} << QStringList{"Actual"} << 36.0 << 44.0 << false;
        // No price at all: the range of 0 and 200 (ceil of 1.1 × 200 in
        // floating point is 221). The rows are there, so the chart is shown
        // (with its cards), only without lines.
        QTest::newRow("no prices") << QList<SipModelRecord>{sip(1, {}, {}, {}, {}), sip(2, {}, {}, {}, {})}
                                   << QStringList{} << 0.0 << 221.0 << false;
        // The same fallback range as with rows that have no prices. The empty flag is what tells
        // the two cases apart.
        QTest::newRow("no rows") << QList<SipModelRecord>{} << QStringList{} << 0.0 << 221.0 << true;
        // Negative prices stay inside the range: 1.1 × the smallest below it,
        // 0.9 × a negative largest above it.
        QTest::newRow("negative prices") << QList<SipModelRecord>{sip(1, -10, -50, -20, -30)}
                                         << QStringList{"Base", "Low", "High", "Actual"} << -56.0 << -9.0 << false;
        // Each end is scaled by its own sign. In floating point 1.1 × -50 lies just below -55, so
        // rounding down gives -56, while 1.1 × 30 gives 33 at the top.
        QTest::newRow("negative to positive")
            << QList<SipModelRecord>{sip(1, -50, {}, 30, {})} << QStringList{"Base", "High"} << -56.0 << 33.0 << false;
    }
    void sipSeriesAndRange()
    {
        QFETCH(QList<SipModelRecord>, rows);
        QFETCH(QStringList, drawn);
        QFETCH(double, minY);
        QFETCH(double, maxY);
        QFETCH(bool, empty);

        // The second argument is the current settlement period. It feeds the base card, which
        // sipOrderAndCards() checks, so a fixed 1 will do here.
        const SipContent content = sipContent(rows, 1);
        QCOMPARE(names(content.series), drawn);
        // QCOMPARE compares doubles with a relative tolerance, which gives no slack around zero. A
        // row that expects a minimum of 0 needs exactly 0.
        QCOMPARE(content.range.min, minY);
        QCOMPARE(content.range.max, maxY);
        QCOMPARE(content.empty, empty);
        QCOMPARE(content.bottomInterval, 8.0); // SP1, SP9, SP17, …
        // The legend must list the drawn lines in the same order, so a line without prices has no
        // legend entry either.
        QStringList legend;
        for (const ChartLegendEntry &e : content.legend)
            legend.append(e.label);
        QCOMPARE(legend, drawn);
        // Every point lies inside the range.
        for (const LineSeries &s : content.series) {
            // Checked on the points themselves as well as through the expected numbers, so a new
            // table row with a wrong range fails here even if its minY and maxY were copied from
            // the output.
            for (const QPointF &p : s.points)
                QVERIFY2(p.y() >= content.range.min && p.y() <= content.range.max, qPrintable(s.name));
        }
    }

    // Colours, dashes, widths and the fill of each line and legend entry.
    void sipSeriesStyle()
    {
        // One row with all four prices, so that every line exists and the indexes 0 to 3 below
        // mean Base, Low, High and Actual.
        const SipContent content = sipContent({sip(1, 25, 20, 30, 22)}, 1);
        QCOMPARE(content.series.size(), 4);
        // Alpha comes first in these values, and FF is opaque. The order is that of the lines, and
        // the legend entry at the same index must have the same colour.
        const QList<QRgb> colours{0xFFFBBF24, 0xFF60A5FA, 0xFFF87171, 0xFF34D399};
        for (int i = 0; i < 4; ++i) {
            const LineSeries &s = content.series.at(i);
            QCOMPARE(s.colour.rgba(), colours.at(i));
            QCOMPARE(s.curved, false);
            QCOMPARE(content.legend.at(i).colour.rgba(), colours.at(i));
            // The first three entries are dashed and Actual is solid, in the legend as on the
            // chart, so the two can be matched by more than colour.
            QCOMPARE(content.legend.at(i).dashed, i < 3);
            if (i < 3) {
                QVERIFY(s.dashed);
                QCOMPARE(s.dashPattern, (QList<qreal>{6.0, 3.0}));
                QCOMPARE(s.width, 1.5);
                // A default QColor is invalid, which here stands for a line without a fill. A
                // transparent but valid colour would fail this check.
                QVERIFY(!s.fillColour.isValid());
            } else {
                QVERIFY(!s.dashed);
                QCOMPARE(s.width, 2.0);
                // The line's own green with alpha 0x14, that is 20 of 255, so the area under
                // Actual is a faint tint.
                QCOMPARE(s.fillColour.rgba(), 0x1434D399u);
            }
        }
    }

    // Rows arrive in any order; points are drawn by ascending period and
    // "Latest Actual SIP" is the highest period that has an actual price.
    void sipOrderAndCards_data()
    {
        // Rows are given in arrival order, while actualXs holds the periods of the Actual points
        // in the order they must be drawn.
        QTest::addColumn<QList<SipModelRecord>>("rows");
        QTest::addColumn<int>("currentSp");
        QTest::addColumn<QList<double>>("actualXs");
        QTest::addColumn<QStringList>("cards");

        // Period 3 arrives first but is drawn last, and its 33.333 is the latest actual, shown as
        // £33.33. The current period is 2, whose base of 20.006 rounds to £20.01.
        QTest::newRow("order 3, 1, 2") << QList<SipModelRecord>{sip(3, 30, {}, {}, 33.333), sip(1, 10, {}, {}, 11),
                                                                sip(2, 20.006, {}, {}, 22)}
                                       << 2 << QList<double>{1, 2, 3}
                                       << QStringList{"Latest Actual SIP: £33.33", "Base SIP (SP 2): £20.01"};
        // Period 4 is the highest but has no actual price, so the card goes back to period 2 and
        // its 21.50. The base card still reads period 4, because the two cards choose their rows
        // separately.
        QTest::newRow("latest actual is not the last row")
            << QList<SipModelRecord>{sip(4, 40, {}, {}, {}), sip(2, 20, {}, {}, 21.5), sip(1, 10, {}, {}, 9)} << 4
            << QList<double>{1, 2} << QStringList{"Latest Actual SIP: £21.50", "Base SIP (SP 4): £40.00"};
        // Without a row for period 21 the base card keeps its label and shows a dash. It does not
        // fall back to the base of period 2.
        QTest::newRow("no row for the current period")
            << QList<SipModelRecord>{sip(1, 10, {}, {}, 12), sip(2, 20, {}, {}, 22)} << 21 << QList<double>{1, 2}
            << QStringList{"Latest Actual SIP: £22.00", "Base SIP (SP 21): —"};
        // The row for period 21 exists and has Low and High, but neither replaces the missing
        // base, nor does the base of period 22.
        QTest::newRow("current period without a base price")
            << QList<SipModelRecord>{sip(21, {}, 5, 6, {}), sip(22, 30, {}, {}, {})} << 21 << QList<double>{}
            << QStringList{"Latest Actual SIP: —", "Base SIP (SP 21): —"};
        // Two rows share period 48 and the one that arrived first supplies the base, 1.50 and not
        // 99. Ordering rows by period must not let a later duplicate take its place.
        QTest::newRow("first row of the current period wins")
            << QList<SipModelRecord>{sip(48, 1.5, {}, {}, {}), sip(48, 99, {}, {}, {})} << 48 << QList<double>{}
            << QStringList{"Latest Actual SIP: —", "Base SIP (SP 48): £1.50"};
        // The minus sign stands after the pound sign, and a base price of 0 is a real value shown
        // as £0.00, not as a dash.
        QTest::newRow("negative actual") << QList<SipModelRecord>{sip(1, 0, {}, {}, -12.345)} << 1 << QList<double>{1}
                                         << QStringList{"Latest Actual SIP: £-12.35", "Base SIP (SP 1): £0.00"};
    }
    void sipOrderAndCards()
    {
        QFETCH(QList<SipModelRecord>, rows);
        QFETCH(int, currentSp);
        QFETCH(QList<double>, actualXs);
        QFETCH(QStringList, cards);

        const SipContent content = sipContent(rows, currentSp);
        QList<double> xs;
        // A period without an actual price leaves no point, so the list can be shorter than the
        // rows and is empty when no row has one.
        for (const QPointF &p : pointsOf(content.series, "Actual"))
            xs.append(p.x());
        QCOMPARE(xs, actualXs);
        for (const LineSeries &s : content.series) {
            // Equal neighbours are allowed because two rows may share a period, as in the table
            // row with 48 twice.
            for (qsizetype i = 1; i < s.points.size(); ++i)
                QVERIFY(s.points[i - 1].x() <= s.points[i].x());
        }
        QCOMPARE(cardTexts(content.cards), cards);
        // The actual card comes first and the base card second, each in the colour of its line on
        // the chart, whether or not it has a value.
        QCOMPARE(content.cards.at(0).icon, QStringLiteral("currency_pound"));
        QCOMPARE(content.cards.at(0).colour.rgba(), 0xFF34D399u);
        QCOMPARE(content.cards.at(1).icon, QStringLiteral("show_chart"));
        QCOMPARE(content.cards.at(1).colour.rgba(), 0xFFFBBF24u);
    }

    // Bottom labels "SP{n}" at both ends and every multiple of 8; left
    // labels "£{y}" without decimals.
    void sipAxisLabels_data()
    {
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("last");
        QTest::addColumn<QStringList>("labels");
        // Between the ends the ticks fall on multiples of 8, not on steps of 8 counted from the
        // first period. 48 is both the last period and a multiple, and is labelled once.
        QTest::newRow("1 to 48") << 1.0 << 48.0 << QStringList{"SP1", "SP8", "SP16", "SP24", "SP32", "SP40", "SP48"};
        // Neither end is a multiple of 8, so both are added to 8 and 16.
        QTest::newRow("3 to 20") << 3.0 << 20.0 << QStringList{"SP3", "SP8", "SP16", "SP20"};
        QTest::newRow("1 to 50 (a long day)")
            << 1.0 << 50.0 << QStringList{"SP1", "SP8", "SP16", "SP24", "SP32", "SP40", "SP48", "SP50"};
    }
    void sipAxisLabels()
    {
        QFETCH(double, first);
        QFETCH(double, last);
        QFETCH(QStringList, labels);
        // The chart's own label function is passed in, so the tick positions and the label texts
        // are tested together.
        QCOMPARE(axisLabels(first, last, 8, &sipBottomLabel), labels);
    }

    void valueTexts()
    {
        // A position between two periods is cut down to the lower one, not rounded: 7.9 is still
        // period 7.
        QCOMPARE(sipBottomLabel(7.9), QStringLiteral("SP7"));
        // Pound labels, by contrast, are rounded to the nearest whole number, so 12.6 becomes 13.
        QCOMPARE(poundLabel(12.6), QStringLiteral("£13"));
        // The sign survives rounding to zero. Code that tidies this text would have to change the
        // expected value here and in fpnTexts_data().
        QCOMPARE(poundLabel(-0.4), QStringLiteral("£-0"));
        QCOMPARE(poundLabel(-45), QStringLiteral("£-45"));
        QCOMPARE(poundValue(std::nullopt), QStringLiteral("—"));
        QCOMPARE(poundPerMwh(3.14159), QStringLiteral("£3.14/MWh"));
        // A missing value is the dash alone, without the unit that follows a number.
        QCOMPARE(poundPerMwh(std::nullopt), QStringLiteral("—"));
        // One minute before midnight UTC keeps its own date. Converting to local time first would
        // give 6 June on a machine east of UTC.
        QCOMPARE(apiDate(utc(2024, 6, 5, 23, 59)), QStringLiteral("05-Jun-2024"));
        // The text shown on screen uses spaces where the text for the service uses hyphens, so the
        // two functions cannot stand in for each other.
        QCOMPARE(displayDate(utc(2024, 6, 5, 0, 0)), QStringLiteral("05 Jun 2024"));
    }

    // One entry per touched point, "{series}: £{y}/MWh" in the line's colour.
    void sipTooltips()
    {
        // Two different points are touched below: Base in period 1 and Actual in period 2, so each
        // entry must take its value from its own touched point. The third decimal of 51.254 is
        // rounded away.
        const SipContent content = sipContent({sip(1, 45.5, {}, {}, 50), sip(2, 46, {}, {}, 51.254)}, 1);
        QCOMPARE(names(content.series), (QStringList{"Base", "Actual"}));
        const QList<TooltipEntry> entries = sipTooltip({touch(content.series[0], 0), touch(content.series[1], 1)});
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].text, QStringLiteral("Base: £45.50/MWh"));
        QCOMPARE(entries[0].colour.rgba(), 0xFFFBBF24u);
        QCOMPARE(entries[1].text, QStringLiteral("Actual: £51.25/MWh"));
        QCOMPARE(entries[1].colour.rgba(), 0xFF34D399u);
    }

    // --- BSUoS chart --------------------------------------------------------

    void window_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("weeks");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        // Today counts as one of the days, so one week ending on 10 June starts on 4 June, not on
        // 3 June.
        QTest::newRow("1 week") << utc(2024, 6, 10, 14, 5) << 1 << "04-Jun-2024"
                                << "10-Jun-2024";
        // Exactly midnight still belongs to the day that begins: four days of May and ten of June
        // make the 14.
        QTest::newRow("2 weeks") << utc(2024, 6, 10, 0, 0) << 2 << "28-May-2024"
                                 << "10-Jun-2024";
        // One minute before midnight has the same last day as midnight in the row above, so the
        // time of day does not move the window.
        QTest::newRow("4 weeks") << utc(2024, 6, 10, 23, 59) << 4 << "14-May-2024"
                                 << "10-Jun-2024";
        QTest::newRow("across a year") << utc(2025, 1, 3, 8, 0) << 1 << "28-Dec-2024"
                                       << "03-Jan-2025";
    }
    void window()
    {
        QFETCH(QDateTime, now);
        QFETCH(int, weeks);
        QFETCH(QString, start);
        QFETCH(QString, end);
        const DayWindow w = bsuosWindow(now, weeks);
        QCOMPARE(apiDate(w.start), start);
        QCOMPARE(apiDate(w.today), end);
        // The start is the beginning of its day, whatever time now has.
        QCOMPARE(w.start.time(), QTime(0, 0));
        // Both ends are part of the window, hence one less than the number of days: two weeks span
        // 13 steps from the first day to the last.
        QCOMPARE(w.start.daysTo(w.today), 7 * weeks - 1);
    }

    // Daily means by calendar date, zero tariffs included and records
    // without a tariff left out, SIP rows without an actual price left out,
    // days the union of both.
    void dailyMeans()
    {
        // For 9 June the mean is (2 + 0 + 4) / 3 = 2. Leaving out the zero would give 3, and
        // counting the missing tariff as zero would give 1.5, so this data tells the three apart.
        const QList<BsuosRecord> bsuos{
            {QDateTime(QDate(2024, 6, 9), QTime(0, 0), Qt::LocalTime), 2.0},
            {QDateTime(QDate(2024, 6, 9), QTime(0, 0), Qt::LocalTime), 0.0},          // a zero tariff counts
            {QDateTime(QDate(2024, 6, 9), QTime(0, 0), Qt::LocalTime), std::nullopt}, // no tariff does not
            {QDateTime(QDate(2024, 6, 9), QTime(0, 0), Qt::LocalTime), 4.0},
            // A UTC instant late in the day keeps its calendar date.
            {utc(2024, 6, 11, 23, 30), 5.0},
            {utc(2024, 6, 11, 23, 30), std::nullopt},
            // A day whose records have no tariff has no BSUoS value.
            {utc(2024, 6, 12), std::nullopt},
            {utc(2024, 6, 12), std::nullopt},
        };
        // The rows are not in date order. For 10 June the mean is (60 + 70) / 2 = 65, because the
        // third row has no actual price. The base of 50 plays no part.
        const QList<SipModelRecord> sipRows{
            sip(1, 50, {}, {}, 60, QDateTime(QDate(2024, 6, 10), QTime(0, 0), Qt::LocalTime)),
            sip(2, 50, {}, {}, 70, QDateTime(QDate(2024, 6, 10), QTime(0, 0), Qt::LocalTime)),
            sip(3, 50, {}, {}, {}, QDateTime(QDate(2024, 6, 10), QTime(0, 0), Qt::LocalTime)),
            sip(1, 50, {}, {}, {}, QDateTime(QDate(2024, 6, 12), QTime(0, 0), Qt::LocalTime)), // no actual: no day
            sip(1, 50, {}, {}, 80, QDateTime(QDate(2024, 6, 9), QTime(0, 0), Qt::LocalTime)),
        };
        const QList<DailyPoint> days = dailyPoints(bsuos, sipRows);
        // Days come back in ascending order, dated at midnight UTC even where the input was local
        // midnight or 23:30 UTC. 12 June is absent, since its tariffs and its actual price are all
        // missing.
        const QList<DailyPoint> expected{
            {utc(2024, 6, 9), 2.0, 80.0},
            {utc(2024, 6, 10), std::nullopt, 65.0},
            {utc(2024, 6, 11), 5.0, std::nullopt},
        };
        QCOMPARE(days, expected);

        // Without a tariff the day is no point of the BSUoS series and does
        // not pull the average card down.
        const BsuosContent content = bsuosContent(bsuos, {});
        // Without the SIP rows 10 June has no value either, so 11 June moves up to index 1. The
        // average card is then (2 + 5) / 2 = 3.50.
        QCOMPARE(pointsOf(content.series, "BSUoS"), (QList<QPointF>{{0, 2}, {1, 5}}));
        QCOMPARE(cardTexts(content.cards),
                 (QStringList{"Latest BSUoS: £5.00/MWh", "Avg BSUoS: £3.50/MWh", "Latest Avg SIP: —"}));
    }

    // What could not be loaded, under the chart: failed BSUoS days, then the
    // SIP actuals; nothing when all loaded.
    void bsuosNotes_data()
    {
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("failed");
        QTest::addColumn<bool>("sipFailed");
        QTest::addColumn<QStringList>("notes");
        QTest::newRow("all loaded") << 14 << 0 << false << QStringList{};
        QTest::newRow("3 of 14 days") << 14 << 3 << false << QStringList{"3 of 14 days could not be loaded"};
        QTest::newRow("1 of 7 days") << 7 << 1 << false << QStringList{"1 of 7 days could not be loaded"};
        // When no day loads, the sentence stays the same, with both numbers equal.
        QTest::newRow("every day") << 28 << 28 << false << QStringList{"28 of 28 days could not be loaded"};
        QTest::newRow("SIP") << 14 << 0 << true << QStringList{"SIP actuals could not be loaded"};
        // The order is fixed: the count of days first, the SIP line second.
        QTest::newRow("both") << 7 << 2 << true
                              << QStringList{"2 of 7 days could not be loaded", "SIP actuals could not be loaded"};
    }
    void bsuosNotes()
    {
        QFETCH(int, requested);
        QFETCH(int, failed);
        QFETCH(bool, sipFailed);
        QFETCH(QStringList, notes);
        // Filled by position: days requested, days failed, then whether the SIP actuals failed.
        const BsuosGaps gaps{requested, failed, sipFailed};
        // The namespace is needed because this slot has the same name as the function and would
        // hide it.
        QCOMPARE(kestrane::bsuosNotes(gaps), notes);
        // The content carries the same notes. There is one record here whatever the row requests,
        // so the counts must come from the gaps and not from the data.
        QCOMPARE(bsuosContent({{utc(2024, 6, 1), 3}}, {}, gaps).notes, notes);
    }

    // x is the day's index, shared by both series; a day with only one of
    // the two gets a point in that series only.
    void indexBasedSeries()
    {
        // No source has 3 or 4 June, so those days take no room and 5 June gets index 2. On 2 June
        // there is a tariff but no SIP price, so SIP goes from x = 0 straight to x = 2.
        const QList<BsuosRecord> bsuos{{utc(2024, 6, 1), 3}, {utc(2024, 6, 2), 4}, {utc(2024, 6, 5), 6}};
        const QList<SipModelRecord> sipRows{sip(1, {}, {}, {}, 70, utc(2024, 6, 1)),
                                            sip(1, {}, {}, {}, 90, utc(2024, 6, 5))};
        const BsuosContent content = bsuosContent(bsuos, sipRows);
        QCOMPARE(names(content.series), (QStringList{"BSUoS", "SIP"}));
        QCOMPARE(pointsOf(content.series, "BSUoS"), (QList<QPointF>{{0, 3}, {1, 4}, {2, 6}}));
        QCOMPARE(pointsOf(content.series, "SIP"), (QList<QPointF>{{0, 70}, {2, 90}}));
        // Both lines share one axis, so the lower bound here comes from BSUoS and the upper one
        // from SIP.
        QCOMPARE(content.range.min, 2.0);   // floor(0.9 × 3)
        QCOMPARE(content.range.max, 104.0); // ceil(1.15 × 90)
        for (const LineSeries &s : content.series) {
            QVERIFY(s.curved);
            QVERIFY(!s.dashed);
            QCOMPARE(s.width, 2.0);
            QCOMPARE(s.fillColour.alpha(), 20);
            // rgb() leaves alpha out, so this says the fill is the line's colour while the line
            // above checks how faint it is.
            QCOMPARE(s.fillColour.rgb(), s.colour.rgb());
        }
        QCOMPARE(content.series[0].colour.rgba(), 0xFFFBBF24u);
        QCOMPARE(content.series[1].colour.rgba(), 0xFF34D399u);
        // The accessible description names the span of the days.
        QCOMPARE(content.rangeText, QStringLiteral("01 Jun 2024 to 05 Jun 2024"));
        QVERIFY(!content.empty);
    }

    void labelStep_data()
    {
        // The rows fit a fifth of the days, rounded up and at least 1: 14 / 5 = 2.8 gives 3, and
        // 28 / 5 = 5.6 gives 6.
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("step");
        // No days still gives 1, so the axis interval is not zero on an empty chart.
        QTest::newRow("none") << 0 << 1;
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("5") << 5 << 1;
        // The first count past five, where labelling each day gives way to every second one.
        QTest::newRow("6") << 6 << 2;
        QTest::newRow("7") << 7 << 2;
        QTest::newRow("14") << 14 << 3;
        QTest::newRow("28") << 28 << 6;
    }
    void labelStep()
    {
        QFETCH(int, days);
        QFETCH(int, step);
        QCOMPARE(bsuosLabelStep(days), step);
    }

    // Labels at the first and last index and every multiple of the step,
    // "dd MMM"; an index outside the list gets none.
    void bsuosLabels_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<QStringList>("labels");
        // With a step of 3 the indexes are 0, 3, 6, 9 and 12. The last index, 13, is added because
        // it is an end of the axis.
        QTest::newRow("14 days") << 14 << QStringList{"01 Jun", "04 Jun", "07 Jun", "10 Jun", "13 Jun", "14 Jun"};
        // Here the last index, 6, is itself a multiple of the step 2, so it is labelled once.
        QTest::newRow("7 days") << 7 << QStringList{"01 Jun", "03 Jun", "05 Jun", "07 Jun"};
        // First and last index are both 0 and must give one label, not two.
        QTest::newRow("1 day") << 1 << QStringList{"01 Jun"};
    }
    void bsuosLabels()
    {
        QFETCH(int, days);
        QFETCH(QStringList, labels);
        QList<BsuosRecord> bsuos;
        // Days count up from 1 June, so a table row may ask for at most 30 before the date becomes
        // invalid.
        for (int i = 0; i < days; ++i)
            bsuos.append({utc(2024, 6, 1 + i), 1.0});
        const BsuosContent content = bsuosContent(bsuos, {});
        QCOMPARE(content.bottomInterval, bsuosLabelStep(days));
        // The axis runs over indexes, from 0 to days - 1. The label function needs the content's
        // list of days to turn an index back into a date.
        QCOMPARE(axisLabels(0, days - 1, content.bottomInterval,
                            [&](double x) { return bsuosBottomLabel(content.days, x); }),
                 labels);
        QCOMPARE(bsuosBottomLabel(content.days, -1), QString());
        QCOMPARE(bsuosBottomLabel(content.days, days), QString());
        // A position between two days belongs to neither and gets no label. It is not cut down to
        // the day before, unlike sipBottomLabel().
        QCOMPARE(bsuosBottomLabel(content.days, 0.5), QString());
    }

    // Cards: the latest day's tariff mean, the mean of the daily means (each
    // day weighs the same) and the latest day's SIP mean.
    void bsuosCards_data()
    {
        QTest::addColumn<QList<BsuosRecord>>("bsuos");
        QTest::addColumn<QList<SipModelRecord>>("sipRows");
        QTest::addColumn<QStringList>("cards");

        // The daily means are 1 and 4, so the average is 2.50. Averaging the four records directly
        // would give 7 / 4 = 1.75 and let the day with more records weigh more.
        QTest::newRow("both") << QList<BsuosRecord>{{utc(2024, 6, 1), 1},
                                                    {utc(2024, 6, 1), 1},
                                                    {utc(2024, 6, 1), 1},
                                                    {utc(2024, 6, 2), 4}}
                              << QList<SipModelRecord>{sip(1, {}, {}, {}, 60, utc(2024, 6, 1)),
                                                       sip(1, {}, {}, {}, 80.555, utc(2024, 6, 2)),
                                                       sip(2, {}, {}, {}, 80.555, utc(2024, 6, 2))}
                              << QStringList{"Latest BSUoS: £4.00/MWh", "Avg BSUoS: £2.50/MWh",
                                             "Latest Avg SIP: £80.56/MWh"};
        // Latest is decided for each source alone: the last day has no tariff, so the BSUoS card
        // shows 1 June while the SIP card shows 2 June.
        QTest::newRow("latest day has SIP only")
            << QList<BsuosRecord>{{utc(2024, 6, 1), 3.456}}
            << QList<SipModelRecord>{sip(1, {}, {}, {}, 40, utc(2024, 6, 2))}
            << QStringList{"Latest BSUoS: £3.46/MWh", "Avg BSUoS: £3.46/MWh", "Latest Avg SIP: £40.00/MWh"};
        // Without tariffs the two BSUoS cards show dashes, and the SIP card keeps its value.
        QTest::newRow("BSUoS failed") << QList<BsuosRecord>{}
                                      << QList<SipModelRecord>{sip(1, {}, {}, {}, 40, utc(2024, 6, 2))}
                                      << QStringList{"Latest BSUoS: —", "Avg BSUoS: —", "Latest Avg SIP: £40.00/MWh"};
        // All three cards remain when there is nothing to show, so the row of cards does not
        // change its shape.
        QTest::newRow("no days") << QList<BsuosRecord>{} << QList<SipModelRecord>{}
                                 << QStringList{"Latest BSUoS: —", "Avg BSUoS: —", "Latest Avg SIP: —"};
    }
    void bsuosCards()
    {
        QFETCH(QList<BsuosRecord>, bsuos);
        QFETCH(QList<SipModelRecord>, sipRows);
        QFETCH(QStringList, cards);
        const BsuosContent content = bsuosContent(bsuos, sipRows);
        QCOMPARE(cardTexts(content.cards), cards);
        QCOMPARE(content.cards[0].icon, QStringLiteral("currency_pound"));
        QCOMPARE(content.cards[1].icon, QStringLiteral("bar_chart"));
        QCOMPARE(content.cards[2].icon, QStringLiteral("show_chart"));
        QCOMPARE(content.cards[0].colour.rgba(), 0xFFFBBF24u);
        QCOMPARE(content.cards[1].colour.rgba(), 0xFFFBBF24u);
        QCOMPARE(content.cards[2].colour.rgba(), 0xFF34D399u);
        // The legend always has both entries.
        QCOMPARE(content.legend.size(), 2);
        QCOMPARE(content.legend[0].label, QStringLiteral("BSUoS (daily avg)"));
        QCOMPARE(content.legend[1].label, QStringLiteral("SIP Actual (daily avg)"));
        QVERIFY(!content.legend[0].dashed && !content.legend[1].dashed);
    }

    // Neither source yields a day: no series, range 0 to 115 (1.15 × 100),
    // a usable label step and no labels.
    // The legend and cards the views bind: those of the content on show,
    // replaced with it.
    void chartRows()
    {
        KestraneSipChart sipChart;
        // Before the first setRows() the SIP chart has neither legend nor cards. The BSUoS chart
        // further down starts differently.
        QCOMPARE(sipChart.legend()->count(), 0);
        QCOMPARE(sipChart.cards()->count(), 0);
        // The spy has to exist before setRows(), since it records signals from the moment it is
        // connected.
        QSignalSpy changed(&sipChart, &LineChartPart::changed);
        // No row has a High price, so the legend goes from Low to Actual. Period 2 is current.
        sipChart.setRows({sip(1, 10, 9, {}, 12), sip(2, 20, 19, {}, {})}, 2);
        // One load gives one signal, although the lines, legend and cards all change with it.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(sipChart.legend()->rows(), sipChart.content().legend);
        // Whole role maps are compared, so a role added to the legend has to be added here too.
        QCOMPARE(
            test::modelRows(*sipChart.legend()),
            (QList<QVariantMap>{{{"label", "Base"}, {"colour", QColor::fromRgba(0xFFFBBF24)}, {"dashed", true}},
                                {{"label", "Low"}, {"colour", QColor::fromRgba(0xFF60A5FA)}, {"dashed", true}},
                                {{"label", "Actual"}, {"colour", QColor::fromRgba(0xFF34D399)}, {"dashed", false}}}));
        // The actual comes from period 1, as period 2 has none, while the base is that of the
        // current period 2.
        QCOMPARE(cardTexts(*sipChart.cards()), (QStringList{"Latest Actual SIP: £12.00", "Base SIP (SP 2): £20.00"}));
        QCOMPARE(test::rowRoles(*sipChart.cards(), 0).value("icon").toString(), QStringLiteral("currency_pound"));
        QCOMPARE(test::rowRoles(*sipChart.cards(), 0).value("colour").value<QColor>().rgba(), 0xFF34D399u);
        // Loading no rows clears the legend but leaves both cards with dashes, which is not the
        // same as the state before the first load, where there were no cards.
        sipChart.setRows({}, 2);
        QCOMPARE(changed.size(), 2);
        QCOMPARE(sipChart.legend()->count(), 0);
        QCOMPARE(cardTexts(*sipChart.cards()), (QStringList{"Latest Actual SIP: —", "Base SIP (SP 2): —"}));

        // Before any load the BSUoS view shows both legend entries and its
        // cards without values.
        KestraneBsuosChart bsuosChart;
        QCOMPARE(test::modelRows(*bsuosChart.legend()).size(), 2);
        QCOMPARE(test::rowRoles(*bsuosChart.legend(), 1).value("label").toString(),
                 QStringLiteral("SIP Actual (daily avg)"));
        QCOMPARE(cardTexts(*bsuosChart.cards()), (QStringList{"Latest BSUoS: —", "Avg BSUoS: —", "Latest Avg SIP: —"}));
        // SIP prices without a single tariff are enough to fill the third card.
        bsuosChart.setData({}, {sip(1, 40, {}, {}, 50, utc(2024, 6, 1))});
        QCOMPARE(cardTexts(*bsuosChart.cards()), cardTexts(bsuosChart.content().cards));
        QCOMPARE(cardTexts(*bsuosChart.cards()).at(2), QStringLiteral("Latest Avg SIP: £50.00/MWh"));
    }

    // The one SIP row has a base price but no actual, and so yields no day. This covers input that
    // is present but unusable, not just empty lists.
    void bsuosNoDays()
    {
        const BsuosContent content = bsuosContent({}, {sip(1, 40, {}, {}, {}, utc(2024, 6, 1))});
        QVERIFY(content.days.isEmpty());
        QVERIFY(content.series.isEmpty());
        QCOMPARE(content.range, (ChartRange{0, 115}));
        QCOMPARE(content.bottomInterval, 1);
        QCOMPARE(bsuosBottomLabel(content.days, 0), QString());
        // With no first or last day there is no span to describe, so the text is empty.
        QCOMPARE(content.rangeText, QString());
        QVERIFY(content.empty);
    }

    // The tooltip takes its colour and value from the touched point and its date from the list of
    // days, which must be the list of the same content.
    void bsuosTooltips()
    {
        // Only the SIP series: its points read "Avg SIP" in green.
        BsuosContent content = bsuosContent({}, {sip(1, {}, {}, {}, 70.125, utc(2024, 6, 9))});
        QCOMPARE(names(content.series), QStringList{"SIP"});
        // 70.125 is held exactly in binary and lies halfway between two results, so the expected
        // £70.13 also fixes that such a half is rounded up.
        QList<TooltipEntry> entries = bsuosTooltip({touch(content.series[0], 0)}, content.days);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].text, QStringLiteral("09 Jun\nAvg SIP: £70.13/MWh"));
        QCOMPARE(entries[0].colour.rgba(), 0xFF34D399u);

        content = bsuosContent({{utc(2024, 6, 9), 3.25}}, {sip(1, {}, {}, {}, 70, utc(2024, 6, 9))});
        // Each touched point gets its own entry, and each entry repeats the date on its first
        // line.
        entries = bsuosTooltip({touch(content.series[0], 0), touch(content.series[1], 0)}, content.days);
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].text, QStringLiteral("09 Jun\nBSUoS: £3.25/MWh"));
        QCOMPARE(entries[0].colour.rgba(), 0xFFFBBF24u);
        QCOMPARE(entries[1].text, QStringLiteral("09 Jun\nAvg SIP: £70.00/MWh"));

        // An index outside the list: no date.
        TouchedPoint outside = touch(content.series[0], 0);
        // Only x is moved and the index stays 0, so the missing date below shows that the day is
        // looked up by x.
        outside.x = 5;
        // The line break stays even without a date, so the value is still on the second line.
        QCOMPARE(bsuosTooltip({outside}, content.days).at(0).text, QStringLiteral("\nBSUoS: £3.25/MWh"));
    }

    // --- Fleet --------------------------------------------------------------

    void statusColours_data()
    {
        // The colour is chosen by the whole status text, while the badge drops the word
        // "Expected". A status such as "Margin Expected" therefore reads like "Margin" but has the
        // red of "Offline".
        QTest::addColumn<QString>("status");
        QTest::addColumn<uint>("colour");
        QTest::addColumn<QString>("badge");
        QTest::newRow("Generating") << "Generating" << 0xFF34D399u << "Generating";
        QTest::newRow("Margin") << "Margin" << 0xFFFBBF24u << "Margin";
        QTest::newRow("Demand") << "Demand" << 0xFF60A5FAu << "Demand";
        QTest::newRow("Offline") << "Offline" << 0xFFF87171u << "Offline";
        QTest::newRow("Margin Expected") << "Margin Expected" << 0xFFF87171u << "Margin";
        QTest::newRow("Generating Expected") << "Generating Expected" << 0xFFF87171u << "Generating";
        // Matching is case-sensitive: "generating" falls to the same red as any unknown status,
        // and its text is shown as it came.
        QTest::newRow("lower case") << "generating" << 0xFFF87171u << "generating";
        QTest::newRow("empty") << "" << 0xFFF87171u << "";
        // The suffix is removed wherever it repeats, not just once.
        QTest::newRow("twice") << "Offline Expected Expected" << 0xFFF87171u << "Offline";
    }
    void statusColours()
    {
        QFETCH(QString, status);
        QFETCH(uint, colour);
        QFETCH(QString, badge);
        QCOMPARE(statusColour(status), QRgb(colour));
        QCOMPARE(badgeText(status), badge);
    }

    void dotColours_data()
    {
        // Unlike a status, the fuel is matched without regard to case, as the WIND and wind rows
        // show. An unknown fuel shares the grey of "-".
        QTest::addColumn<QString>("fuel");
        QTest::addColumn<uint>("colour");
        QTest::newRow("no fuel") << "-" << 0xFF9CA3AFu;
        QTest::newRow("WIND") << "WIND" << 0xFF34D399u;
        QTest::newRow("wind") << "wind" << 0xFF34D399u;
        QTest::newRow("CCGT") << "CCGT" << 0xFFFF8C42u;
        QTest::newRow("unknown") << "SOLAR" << 0xFF9CA3AFu;
    }
    void dotColours()
    {
        QFETCH(QString, fuel);
        QFETCH(uint, colour);
        QCOMPARE(dotColour(fuel), QRgb(colour));
    }

    // Heading, shown units and totals under each filter; totals never
    // depend on the filter and never count aggregate rows.
    void fleet_data()
    {
        QTest::addColumn<QList<BmuStatusRecord>>("rows");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QStringList>("cards");

        // The rows that start with "Total" are aggregates. The first of them carries period 23
        // while the units have 17, and the heading shows 23, so the period is read from the first
        // row before aggregates are removed.
        const QList<BmuStatusRecord> mixed{
            unit("Total Generation", "Generating", 30000, 40000, 35000, "-", 23),
            unit("A", "Generating", 500, 600, 550),
            unit("B", "Generating Expected", 100, 200, 150),
            unit("C", "Margin", 0, 300, 10),
            unit("D", "Margin Expected", 0, 400, 20),
            unit("E", "Offline", 0, 0, 0),
            unit("F", "Offline Expected", 0, 50, 5),
            unit("G", "Demand", -200, 0, 0),
            unit("Total Demand", "Demand", -9000, 0, 0),
        };
        // FPN adds up units whose status is exactly "Generating", so A alone gives 500, or 0.5 GW.
        // The other two add up every unit: MEL is 600 + 200 + 300 + 400 + 50 = 1550, shown as 1.6,
        // and forecast is 735, shown as 0.7.
        const QStringList totals{"Generating FPN: 0.5 GW", "Available (MEL): 1.6 GW", "Forecast: 0.7 GW"};
        QTest::newRow("All") << mixed << "All" << QStringList{"A", "B", "C", "D", "E", "F", "G"}
                             << "Settlement Period 23  \u2022  7 units" << totals;
        // "Generating Expected" does not pass this filter, so B is left out.
        QTest::newRow("Generating") << mixed << "Generating" << QStringList{"A"}
                                    << "Settlement Period 23  \u2022  1 units" << totals;
        QTest::newRow("Margin") << mixed << "Margin" << QStringList{"C"} << "Settlement Period 23  \u2022  1 units"
                                << totals;
        // Offline is the exception among the filters: it also takes in "Offline Expected", so F is
        // shown beside E.
        QTest::newRow("Offline") << mixed << "Offline" << QStringList{"E", "F"}
                                 << "Settlement Period 23  \u2022  2 units" << totals;

        // The aggregates hold a million each, so counting even one of them would be plain in the
        // totals: ten units of 1000 must give exactly 10.0 GW.
        QList<BmuStatusRecord> ten{unit("Total Generation", "Generating", 1e6, 1e6, 1e6, "-", 9),
                                   unit("Total Demand", "Demand", 1e6, 1e6, 1e6, "-", 9)};
        for (int i = 0; i < 10; ++i)
            ten.append(unit(QStringLiteral("U%1").arg(i), "Margin", 0, 1000, 100));
        QStringList tenNames;
        for (int i = 0; i < 10; ++i)
            tenNames.append(QStringLiteral("U%1").arg(i));
        QTest::newRow("aggregates and 10 units")
            << ten << "All" << tenNames << "Settlement Period 9  \u2022  10 units"
            << QStringList{"Generating FPN: 0.0 GW", "Available (MEL): 10.0 GW", "Forecast: 1.0 GW"};

        // The sum is 2049.9, shown as 2.0 GW. The heading shows period 17, the default of unit().
        QTest::newRow("three generating units")
            << QList<BmuStatusRecord>{unit("A", "Generating", 500), unit("B", "Generating", 700),
                                      unit("C", "Generating", 849.9)}
            << "All" << QStringList{"A", "B", "C"} << "Settlement Period 17  \u2022  3 units"
            << QStringList{"Generating FPN: 2.0 GW", "Available (MEL): 0.0 GW", "Forecast: 0.0 GW"};

        // "Totals" is an aggregate too, because the name has to start with "Total" and need not
        // continue with a space. The heading still has a period, from the first row, and the cards
        // show zeros rather than dashes.
        QTest::newRow("aggregates only") << QList<BmuStatusRecord>{unit("Total Generation", "Generating", 500, 500, 500,
                                                                        "-", 31),
                                                                   unit("Totals", "Margin", 1, 1, 1, "-", 32)}
                                         << "All" << QStringList{} << "Settlement Period 31  \u2022  0 units"
                                         << QStringList{"Generating FPN: 0.0 GW", "Available (MEL): 0.0 GW",
                                                        "Forecast: 0.0 GW"};

        // Readings no unit gives, and sums that overflow, are shown as "—".
        QTest::newRow("values no unit gives")
            << QList<BmuStatusRecord>{unit("A", "Generating", 1e308, 1e308, 500),
                                      unit("B", "Generating", 1e308, 2e6, 700)}
            << "All" << QStringList{"A", "B"} << "Settlement Period 17  \u2022  2 units"
            << QStringList{"Generating FPN: —", "Available (MEL): —", "Forecast: 1.2 GW"};

        // "T_TOTAL" and "total x" are units: the prefix test is exact.
        QTest::newRow("names that are not aggregates")
            << QList<BmuStatusRecord>{unit("T_TOTAL", "Generating", 1000), unit("total x", "Generating", 1000)}
            << "Generating" << QStringList{"T_TOTAL", "total x"} << "Settlement Period 17  \u2022  2 units"
            << QStringList{"Generating FPN: 2.0 GW", "Available (MEL): 0.0 GW", "Forecast: 0.0 GW"};
    }
    // In the row with values no unit gives, 1e308 + 1e308 overflows to infinity, whereas 1e308 +
    // 2e6 stays finite, and both are shown as a dash. A card judges its own sum, so the forecast
    // of 500 + 700 still reads 1.2 GW.
    void fleet()
    {
        QFETCH(QList<BmuStatusRecord>, rows);
        QFETCH(QString, filter);
        QFETCH(QStringList, shown);
        QFETCH(QString, heading);
        QFETCH(QStringList, cards);

        const FleetContent content = fleetContent(rows, filter);
        QStringList shownNames;
        // Names are collected in the order shown, which is the order the rows arrived in.
        for (const BmuStatusRecord &r : content.shown)
            shownNames.append(r.bmuName);
        QCOMPARE(shownNames, shown);
        QCOMPARE(content.heading, heading);
        QCOMPARE(cardTexts(content.cards), cards);
        QCOMPARE(content.cards[0].icon, QStringLiteral("bolt"));
        QCOMPARE(content.cards[0].colour.rgba(), 0xFF34D399u);
        QCOMPARE(content.cards[1].icon, QStringLiteral("battery_full"));
        QCOMPARE(content.cards[1].colour.rgba(), 0xFF60A5FAu);
        QCOMPARE(content.cards[2].icon, QStringLiteral("bar_chart"));
        QCOMPARE(content.cards[2].colour.rgba(), 0xFFFBBF24u);
    }

    // The same rounding as the pound labels, but with a limit: a number too large for a unit is
    // shown as a dash even though it is finite.
    void fpnTexts_data()
    {
        QTest::addColumn<double>("fpn");
        QTest::addColumn<QString>("text");
        QTest::newRow("negative") << -12.4 << "FPN: -12";
        QTest::newRow("rounds up") << 849.5 << "FPN: 850";
        QTest::newRow("small negative keeps its minus") << -0.3 << "FPN: -0";
        // No thousands separator is put in, whatever the size.
        QTest::newRow("large") << 123456.0 << "FPN: 123456";
        QTest::newRow("past any unit") << 1e308 << "FPN: —";
        // Infinity is tested with a minus sign, so the limit has to hold on the negative side as
        // well.
        QTest::newRow("infinite") << -qInf() << "FPN: —";
    }
    void fpnTexts()
    {
        QFETCH(double, fpn);
        QFETCH(QString, text);
        QCOMPARE(fpnText(fpn), text);
    }

    // The list model behind the fleet list: the filter survives a reload and
    // each row carries its badge and dot colours.
    void fleetModel()
    {
        KestraneFleet fleet;
        QVERIFY(fleet.empty());
        // Three records give two rows, because the aggregate is dropped before the model is
        // filled.
        fleet.setRecords({unit("Total Generation", "Generating", 0, 0, 0, "-", 5), unit("A", "Margin Expected", -12.4),
                          unit("B", "Margin", 3, 0, 0, "-")});
        QVERIFY(!fleet.empty());
        QCOMPARE(fleet.rowsModel()->rowCount(), 2);

        // B passes the filter and A does not, since "Margin Expected" is not "Margin".
        fleet.setFilter(QStringLiteral("Margin"));
        fleet.setFilter(QStringLiteral("Unknown")); // not a chip: ignored
        QCOMPARE(fleet.filter(), QStringLiteral("Margin"));
        // Held as a reference over the filter changes and loads that follow. The fleet must update
        // this same model in place, because a view bound to it would otherwise keep showing old
        // rows.
        const RowModel &rows = *fleet.rowsModel();
        QCOMPARE(rows.rowCount(), 1);
        QCOMPARE(test::rowRoles(rows, 0).value("bmuName").toString(), QStringLiteral("B"));
        // B was built with the fuel "-", which gives the grey dot.
        QCOMPARE(test::rowRoles(rows, 0).value("dotColour").value<QColor>().rgba(), 0xFF9CA3AFu);

        // A fresh load keeps the filter.
        fleet.setRecords({unit("A", "Margin Expected", -12.4), unit("C", "Margin", 3)});
        QCOMPARE(fleet.filter(), QStringLiteral("Margin"));
        QCOMPARE(rows.rowCount(), 1);
        QCOMPARE(test::rowRoles(rows, 0).value("bmuName").toString(), QStringLiteral("C"));

        // Returning to All brings A back without a new load, so the records that a filter hides
        // have to be kept.
        fleet.setFilter(QStringLiteral("All"));
        const QVariantMap a = test::rowRoles(rows, 0);
        // Seven roles, checked one by one below. A new role on the rows means a new number here.
        QCOMPARE(a.size(), 7);
        QCOMPARE(a.value("bmuName").toString(), QStringLiteral("A"));
        QCOMPARE(a.value("badgeText").toString(), QStringLiteral("Margin"));
        QCOMPARE(a.value("statusColour").value<QColor>().rgba(), 0xFFF87171u);
        // Fill and border are the status red with a lower alpha: 0x28 is 40 and 0x64 is 100 of
        // 255, so the border is stronger than the fill.
        QCOMPARE(a.value("badgeFill").value<QColor>().rgba(), 0x28F87171u);
        QCOMPARE(a.value("badgeBorder").value<QColor>().rgba(), 0x64F87171u);
        QCOMPARE(a.value("fpnText").toString(), QStringLiteral("FPN: -12"));
        // A has the default fuel CCGT, so its dot is orange although its status is red.
        QCOMPARE(a.value("dotColour").value<QColor>().rgba(), 0xFFFF8C42u);
        // The cards above the list: the totals of every unit.
        QCOMPARE(test::rowRoles(*fleet.cards(), 0),
                 (QVariantMap{{"label", "Generating FPN"},
                              {"value", "0.0 GW"},
                              {"icon", "bolt"},
                              {"colour", QColor::fromRgba(0xFF34D399)}}));

        // An empty load: "No fleet data available" (empty), no rows.
        fleet.setRecords({});
        // Empty again after a load without records, even though the filter is All and rows were
        // there before.
        QVERIFY(fleet.empty());
        QCOMPARE(rows.rowCount(), 0);
        // No records means no cards at all, while a load with nothing but aggregates gives three
        // cards with zeros in fleet_data().
        QCOMPARE(fleet.cards()->count(), 0);
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. Colours and points are plain
// values and work without a GUI application. The moc file is included below because the class with
// Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestKestraneModel)
#include "tst_kestrane_model.moc"

/*
 * Pins down the numbers that the chart geometry functions must return, from axis scaling and tick
 * choice to curves, bars, ring sections and tooltips. Many checks are table-driven: a slot ending
 * in _data declares columns and rows, and Qt Test then runs the slot of the same name once per
 * row, which reads the columns back with QFETCH. Column names and types must therefore match in
 * both. The remaining slots hold their inputs themselves. No state is shared between slots, so
 * they can run alone or in any order.
 */
#include "charts/chart_geometry.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace wattmere::charts::geometry;

namespace {

// Stands for a gap in the data. NaN is unequal even to itself, so results that may hold it are
// tested with std::isnan or by their sizes instead.
const double NaN = std::numeric_limits<double>::quiet_NaN();

// Evaluates the segment in Bernstein form, independently of the code under test. At t = 0 only the
// from term is left and at t = 1 only the to term.
QPointF bezier(const CubicSegment &s, double t)
{
    const double u = 1 - t;
    return u * u * u * s.from + 3 * u * u * t * s.control1 + 3 * u * t * t * s.control2 + t * t * t * s.to;
}

// Reduces points to their y values so that a whole list can be compared in one go.
QList<double> ys(const QList<QPointF> &points)
{
    QList<double> out;
    for (const QPointF &p : points)
        out.append(p.y());
    return out;
}

} // namespace

// Qt Test finds the tests as private slots, and pairs them with their tables by name alone. Slots
// named like the function they test hide it inside the class, which is why those calls spell out
// the full namespace.
class TestChartGeometry : public QObject
{
    Q_OBJECT

private slots:
    void axisMap_data();
    void axisMap();
    void ranges();
    void niceStep_data();
    void niceStep();
    void intervalWithLabels_data();
    void intervalWithLabels();
    void tickValues_data();
    void tickValues();
    void tickValuesAreThinnedOut();
    void nonOverlappingKeepsEnds();
    void labelRows_data();
    void labelRows();
    void decimalsForStep_data();
    void decimalsForStep();
    void splitRuns_data();
    void splitRuns();
    void monotoneCubicDoesNotOvershoot_data();
    void monotoneCubicDoesNotOvershoot();
    void monotoneCubicKeepsStraightLinesStraight();
    void flattenRun();
    void dashPieces_data();
    void dashPieces();
    void nearestByX_data();
    void nearestByX();
    void stackSpans_data();
    void stackSpans();
    void barLayout();
    void barAt_data();
    void barAt();
    void ringSweeps_data();
    void ringSweeps();
    void fitRing();
    void ringSectionPath();
    void placeTooltip_data();
    void placeTooltip();
    void pixelSnapping_data();
    void pixelSnapping();
    void interpolation();
};

void TestChartGeometry::axisMap_data()
{
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("pixel");
    // 24.5 lies halfway between 1 and 48, so it lands 235 of the 470 pixels after 52.
    QTest::newRow("horizontal") << 1.0 << 48.0 << 52.0 << 52.0 + 470.0 << 24.5 << 52.0 + 235.0;
    // Pixel y grows downwards, so from is larger than to: a quarter of the range moves 50 up from
    // 200 to 150.
    QTest::newRow("vertical is flipped") << 0.0 << 44000.0 << 200.0 << 0.0 << 11000.0 << 150.0;
    // Values outside the range are extrapolated, not clamped: 12 of 10 gives 120 of 100 pixels.
    QTest::newRow("beyond the range") << 0.0 << 10.0 << 0.0 << 100.0 << 12.0 << 120.0;
    // Zero is 50 of 200 into the range, a quarter of the way from 100 up to 0.
    QTest::newRow("negative range") << -50.0 << 150.0 << 100.0 << 0.0 << 0.0 << 75.0;
}

void TestChartGeometry::axisMap()
{
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(double, value);
    QFETCH(double, pixel);
    const AxisMap map{{min, max}, from, to};
    QCOMPARE(map.toPixel(value), pixel);
    // The inverse must lead back to the value. QCOMPARE compares doubles relatively, so the row
    // whose value is 0 needs an exact zero here.
    QCOMPARE(map.toValue(pixel), value);
}

void TestChartGeometry::ranges()
{
    // Gaps are not data.
    QCOMPARE(finiteRange({3.0, NaN, -2.0, std::numeric_limits<double>::infinity(), 7.0}), (Range{-2.0, 7.0}));
    // With no finite value there is no range, and isValid() is how a caller can tell.
    QVERIFY(!finiteRange({NaN}).isValid());
    // An invalid range is neutral in a union, so empty series can be folded in without special
    // treatment.
    QCOMPARE(unite(finiteRange({}), Range{1, 2}), (Range{1, 2}));
    QCOMPARE(unite(Range{0, 3}, Range{-1, 2}), (Range{-1, 3}));
    // A single value still gives a usable axis; nothing at all gives the fallback.
    QCOMPARE(ensureSpan({50, 50}), (Range{45, 55}));
    // The single value 50 was widened by a tenth of itself on both sides. A tenth of 0 would leave
    // no span, so zero gets a fixed 1 each way.
    QCOMPARE(ensureSpan({0, 0}), (Range{-1, 1}));
    // The second argument replaces an invalid range only.
    QCOMPARE(ensureSpan(finiteRange({}), {0, 200}), (Range{0, 200}));
    // The lower end goes down and the upper end up to a multiple of 20, so the data stays inside.
    QCOMPARE(roundOutwards({37.4, 118.2}, 20), (Range{20, 120}));
    QCOMPARE(roundOutwards({0, 40000}, 10000), (Range{0, 40000}));
    // Values already on a multiple stay there despite rounding errors.
    const Range tenths = roundOutwards({-0.3, 0.7}, 0.1);
    // Multiples of 0.1 are not exact in binary, hence the tolerance. A slip to the next multiple
    // would be off by 0.1 and still be caught.
    QVERIFY(std::abs(tenths.min + 0.3) < 1e-12 && std::abs(tenths.max - 0.7) < 1e-12);
}

void TestChartGeometry::niceStep_data()
{
    QTest::addColumn<double>("span");
    QTest::addColumn<int>("maxTicks");
    QTest::addColumn<bool>("whole");
    // The step is the smallest nice number that is at least span / maxTicks. 44000 / 6 is about
    // 7333, for example, and gives 10000.
    QTest::addColumn<double>("step");
    QTest::newRow("100 in 5") << 100.0 << 5 << false << 20.0;
    QTest::newRow("44000 in 6") << 44000.0 << 6 << false << 10000.0;
    QTest::newRow("25 in 10") << 25.0 << 10 << false << 2.5;
    // The plain answer 2.5 is not a whole number, so the next nice step, 5, is taken.
    QTest::newRow("25 in 10, whole") << 25.0 << 10 << true << 5.0;
    // Only the fraction rules out 2.5 above; 25 has the same leading digits but is whole and
    // stays.
    QTest::newRow("250 in 10, whole keeps 25") << 250.0 << 10 << true << 25.0;
    QTest::newRow("1 in 10") << 1.0 << 10 << false << 0.1;
    // 0.1 would do for the span, but a whole step cannot be smaller than 1.
    QTest::newRow("1 in 10, whole") << 1.0 << 10 << true << 1.0;
    QTest::newRow("exact fit") << 50.0 << 5 << false << 10.0;
    // 50.5 / 5 is 10.1, just too much for 10, so the step jumps to 20.
    QTest::newRow("just above a nice step") << 50.5 << 5 << false << 20.0;
    // Without a usable span the step is still positive, so code that divides by it or counts with
    // it keeps working.
    QTest::newRow("no span") << 0.0 << 5 << false << 1.0;
    QTest::newRow("not a number") << NaN << 5 << false << 1.0;
    // Zero ticks are treated as one: 8 / 1 rounds up to 10.
    QTest::newRow("no ticks asked") << 8.0 << 0 << false << 10.0;
}

void TestChartGeometry::niceStep()
{
    QFETCH(double, span);
    QFETCH(int, maxTicks);
    QFETCH(bool, whole);
    QFETCH(double, step);
    QCOMPARE(wattmere::charts::geometry::niceStep(span, maxTicks, whole), step);
}

// A value axis keeps three labels where they can be 22 px apart; labels
// are otherwise 36 px apart at least.
void TestChartGeometry::intervalWithLabels_data()
{
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("pixels");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<double>("interval");
    // 50 units take 50 / 105 * 81, about 38.6 pixels, and put labels at 0, 50 and 100.
    QTest::newRow("short: 0, 50, 100 instead of 0, 100") << 0.0 << 105.0 << 81.0 << true << 50.0;
    QTest::newRow("tall: labels 36 px apart") << 0.0 << 105.0 << 300.0 << true << 20.0;
    QTest::newRow("room for two labels only") << 0.0 << 105.0 << 50.0 << true << 100.0;
    QTest::newRow("no room for a second label: unchanged") << 0.0 << 105.0 << 40.0 << true << 200.0;
    // The multiples of 50 give one label here, at 50. Steps of 25 are 25 / 94 * 110, about 29
    // pixels, and give three.
    QTest::newRow("off the multiples: 25, 50, 75") << 3.0 << 97.0 << 110.0 << false << 25.0;
    // Same range on 81 pixels: steps of 25 would be only about 21.5 pixels apart, under the 22
    // allowed, so 50 stays.
    QTest::newRow("off the multiples, no room: one label") << 3.0 << 97.0 << 81.0 << false << 50.0;
    QTest::newRow("three already") << 0.0 << 2.0 << 81.0 << true << 1.0;
    QTest::newRow("whole numbers cannot go below 1") << 0.0 << 1.0 << 200.0 << true << 1.0;
    QTest::newRow("fractions can") << 0.0 << 1.0 << 81.0 << false << 0.5;
    // Only 0 and 50 fall inside the range. Steps of 25 would give more labels but lie 20.25 pixels
    // apart.
    QTest::newRow("negative to positive") << -40.0 << 60.0 << 81.0 << false << 50.0;
    // 20000 labels 0, 20000 and 40000, about 41 pixels apart.
    QTest::newRow("megawatts") << 0.0 << 44000.0 << 90.0 << false << 20000.0;
}

void TestChartGeometry::intervalWithLabels()
{
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(double, pixels);
    QFETCH(bool, whole);
    QFETCH(double, interval);
    using namespace wattmere::charts::geometry;
    // The arguments after the pixels are the preferred spacing, the tighter spacing accepted to
    // gain labels, and the number of labels wanted. The check below also accepts the plain
    // chooseInterval result, which is kept when tightening does not help.
    const double got = chooseIntervalWithLabels(Range{min, max}, pixels, 36.0, 22.0, 3, whole);
    QCOMPARE(got, interval);
    // Never closer than 22 px.
    QVERIFY2(got / (max - min) * pixels >= 22.0 || got == chooseInterval(max - min, pixels, 36.0, whole),
             qPrintable(QString::number(got)));
}

void TestChartGeometry::tickValues_data()
{
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("interval");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<QList<double>>("expected");
    // Ticks lie on multiples of the interval, not at offsets from min: after 1 comes 8, not 9. 48
    // is both a multiple and an end, and appears once.
    QTest::newRow("periods 1-48 by 8 with ends")
        << 1.0 << 48.0 << 8.0 << true << QList<double>{1, 8, 16, 24, 32, 40, 48};
    // 12 and 13 both stay although they are close. Ticks know nothing of text widths; dropping
    // colliding labels is left to nonOverlapping and labelRows.
    QTest::newRow("14 days by 3 with ends") << 0.0 << 13.0 << 3.0 << true << QList<double>{0, 3, 6, 9, 12, 13};
    QTest::newRow("145 slots by 25 with ends")
        << 0.0 << 144.0 << 25.0 << true << QList<double>{0, 25, 50, 75, 100, 125, 144};
    // The first multiple of 2.5 not below -3.2 is -2.5, and the last not above 7 is 5.
    QTest::newRow("without ends") << -3.2 << 7.0 << 2.5 << false << QList<double>{-2.5, 0, 2.5, 5};
    // Three times 0.1 comes out slightly above 0.3, so the upper limit needs some tolerance or the
    // last tick would be lost.
    QTest::newRow("fractions hit their ends")
        << 0.0 << 0.3 << 0.1 << false << QList<double>{0, 0.1, 0.2, 0.30000000000000004};
    QTest::newRow("no interval, ends only") << 2.0 << 5.0 << 0.0 << true << QList<double>{2, 5};
    QTest::newRow("no interval, no ends") << 2.0 << 5.0 << 0.0 << false << QList<double>{};
    // No multiple of 8 lies between 1 and 3, which leaves just the ends.
    QTest::newRow("interval wider than range") << 1.0 << 3.0 << 8.0 << true << QList<double>{1, 3};
    // With min above max there are no ticks, not even the requested ends.
    QTest::newRow("invalid range") << 5.0 << 2.0 << 1.0 << true << QList<double>{};
}

void TestChartGeometry::tickValues()
{
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(double, interval);
    QFETCH(bool, ends);
    QFETCH(QList<double>, expected);
    const QList<double> ticks = wattmere::charts::geometry::tickValues({min, max}, interval, ends);
    // QCOMPARE leaves the slot on failure, so the loop below never indexes past the expected list.
    // It uses an absolute tolerance because a relative one is useless around an expected 0.
    QCOMPARE(ticks.size(), expected.size());
    for (qsizetype i = 0; i < ticks.size(); ++i)
        QVERIFY2(std::abs(ticks[i] - expected[i]) < 1e-9, qPrintable(QString::number(ticks[i])));
}

void TestChartGeometry::tickValuesAreThinnedOut()
{
    // A tiny interval over a huge range must not produce millions of labels.
    const QList<double> ticks = wattmere::charts::geometry::tickValues({0, 1e9}, 1, false, 100);
    QVERIFY(!ticks.isEmpty());
    // The limit of 100 bounds the steps, and a range cut into 100 steps has 101 ticks.
    QVERIFY(ticks.size() <= 101);
    QCOMPARE(ticks.front(), 0.0);
}

void TestChartGeometry::nonOverlappingKeepsEnds()
{
    // Labels at 0, 3, 6, 9, 12 and the end 13 with 40-pixel-wide texts 25
    // pixels apart per position: 12 collides with the end label and goes.
    QList<LabelSpan> labels;
    // The fields are centre, half the width and whether the label must stay. Position 12 covers
    // 280 to 320 and 13 covers 305 to 345, so they overlap, and 13 is the one marked to stay.
    for (double v : {0.0, 3.0, 6.0, 9.0, 12.0, 13.0})
        labels.append({v * 25, 20, v == 0.0 || v == 13.0});
    QCOMPARE(nonOverlapping(labels, 4), (QList<int>{0, 1, 2, 3, 5}));
    // Wide enough apart: everything stays.
    for (LabelSpan &l : labels)
        l.centre *= 4;
    // Now 12 ends at 1220 and 13 starts at 1280, well over the required 4 apart.
    QCOMPARE(nonOverlapping(labels, 4).size(), 6);
    // Empty labels take no room.
    QCOMPARE(nonOverlapping({{0, 0, false}, {1, 0, false}}, 0), (QList<int>{0, 1}));
}

void TestChartGeometry::labelRows_data()
{
    QTest::addColumn<QList<double>>("centres");
    QTest::addColumn<double>("halfExtent");
    QTest::addColumn<QList<bool>>("keep");
    QTest::addColumn<int>("maxRows");
    // Holds one entry per label in input order: 0 for the first row, 1 for the second and -1 for a
    // label that is left out.
    QTest::addColumn<QList<int>>("rows");

    // 28-pixel labels 22 pixels apart (eight daily bars): every other one
    // moves to the second row.
    QTest::newRow("staggered") << QList<double>{11, 33, 55, 77, 99} << 14.0 << QList<bool>(5, false) << 2
                               << QList<int>{0, 1, 0, 1, 0};
    // Room enough: one row, whatever the limit.
    QTest::newRow("one row") << QList<double>{0, 40, 80} << 14.0 << QList<bool>(3, false) << 2 << QList<int>{0, 0, 0};
    // Only the last pair collides (the end label next to a multiple): the
    // end label alone goes down.
    QTest::newRow("end beside a multiple")
        << QList<double>{0, 100, 200, 300, 320} << 12.0 << QList<bool>{true, false, false, false, true} << 2
        << QList<int>{0, 0, 0, 0, 1};
    // Given in any order, placed by centre.
    QTest::newRow("unsorted") << QList<double>{33, 11, 55} << 14.0 << QList<bool>(3, false) << 2 << QList<int>{1, 0, 0};
    // Three labels on top of each other and two rows: the end labels stay.
    QTest::newRow("too many, ends kept") << QList<double>{0, 5, 10} << 14.0 << QList<bool>{true, false, true} << 2
                                         << QList<int>{0, -1, 1};
    // The label at 20 reaches back to 6 and collides with the first, which ends at 14. Once
    // dropped it takes no room, so the one at 40, starting at 26, fits again.
    QTest::newRow("one row allowed") << QList<double>{0, 20, 40} << 14.0 << QList<bool>(3, false) << 1
                                     << QList<int>{0, -1, 0};
}

void TestChartGeometry::labelRows()
{
    QFETCH(QList<double>, centres);
    QFETCH(double, halfExtent);
    QFETCH(QList<bool>, keep);
    QFETCH(int, maxRows);
    QFETCH(QList<int>, rows);
    QList<LabelSpan> labels;
    for (qsizetype i = 0; i < centres.size(); ++i)
        labels.append({centres[i], halfExtent, keep[i]});
    // The gap is 4. In the staggered row the first label ends at 25 and the second starts at 19,
    // so it moves down; the third starts at 41 and fits beside the first.
    QCOMPARE(wattmere::charts::geometry::labelRows(labels, 4, maxRows), rows);
}

void TestChartGeometry::decimalsForStep_data()
{
    QTest::addColumn<double>("step");
    QTest::addColumn<int>("decimals");
    QTest::newRow("1000") << 1000.0 << 0;
    QTest::newRow("1") << 1.0 << 0;
    QTest::newRow("0.5") << 0.5 << 1;
    QTest::newRow("2.5") << 2.5 << 1;
    QTest::newRow("0.25") << 0.25 << 2;
    // This product is one rounding step away from 0.1. Counting its digits literally would give
    // many decimals instead of one.
    QTest::newRow("0.1 as computed") << 0.1 * 3 / 3 << 1;
    QTest::newRow("zero") << 0.0 << 0;
}

void TestChartGeometry::decimalsForStep()
{
    QFETCH(double, step);
    QFETCH(int, decimals);
    QCOMPARE(wattmere::charts::geometry::decimalsForStep(step), decimals);
}

void TestChartGeometry::splitRuns_data()
{
    QTest::addColumn<QList<QPointF>>("points");
    QTest::addColumn<bool>("join");
    QTest::addColumn<QList<int>>("runSizes");
    // The NaN at x = 2 leaves two points before it and three after it.
    const QList<QPointF> gapped{{0, 1}, {1, 2}, {2, NaN}, {3, 4}, {4, 5}, {5, 6}};
    QTest::newRow("gap splits") << gapped << false << QList<int>{2, 3};
    // Joining drops the gap but keeps its neighbours together: 2 + 3 points in a single run.
    QTest::newRow("gap joined") << gapped << true << QList<int>{5};
    QTest::newRow("leading and trailing gaps")
        << QList<QPointF>{{0, NaN}, {1, 1}, {2, 2}, {3, NaN}} << false << QList<int>{2};
    // Neighbouring gaps must not produce an empty run between them.
    QTest::newRow("two gaps in a row") << QList<QPointF>{{0, 1}, {1, NaN}, {2, NaN}, {3, 1}} << false
                                       << QList<int>{1, 1};
    // Only a NaN y counts as a gap; a jump in x from 1 to 5 or, as here, from 0 to 5 does not.
    QTest::newRow("skipped position is no gap") << QList<QPointF>{{0, 1}, {5, 1}} << false << QList<int>{2};
    QTest::newRow("only gaps") << QList<QPointF>{{0, NaN}} << false << QList<int>{};
}

void TestChartGeometry::splitRuns()
{
    QFETCH(QList<QPointF>, points);
    QFETCH(bool, join);
    QFETCH(QList<int>, runSizes);
    QList<int> sizes;
    for (const auto &run : wattmere::charts::geometry::splitRuns(points, join))
        sizes.append(int(run.size()));
    QCOMPARE(sizes, runSizes);
}

void TestChartGeometry::monotoneCubicDoesNotOvershoot_data()
{
    QTest::addColumn<QList<QPointF>>("points");
    QTest::newRow("spike") << QList<QPointF>{{0, 10}, {1, 10}, {2, 60}, {3, 10}, {4, 10}};
    QTest::newRow("step") << QList<QPointF>{{0, 0}, {1, 0}, {2, 100}, {3, 100}};
    // Steep and nearly flat pieces of very different widths meet here, where tangents that ignore
    // the spacing would easily overshoot.
    QTest::newRow("uneven spacing") << QList<QPointF>{{0, 5}, {0.2, 40}, {3, 42}, {3.1, -8}, {9, 0}};
    QTest::newRow("flat run") << QList<QPointF>{{0, 3}, {1, 3}, {2, 3}};
    // Two points share x = 1, so a plain slope between them would divide by zero.
    QTest::newRow("repeated x") << QList<QPointF>{{0, 1}, {1, 5}, {1, 9}, {2, 2}};
}

void TestChartGeometry::monotoneCubicDoesNotOvershoot()
{
    QFETCH(QList<QPointF>, points);
    const QList<CubicSegment> segments = monotoneCubic(points);
    // One segment joins each pair of neighbours, so segment k runs from point k to point k + 1.
    QCOMPARE(segments.size(), points.size() - 1);
    for (qsizetype k = 0; k < segments.size(); ++k) {
        const CubicSegment &s = segments[k];
        QCOMPARE(s.from, points[k]);
        QCOMPARE(s.to, points[k + 1]);
        // The curve must stay between the two end values of its segment, which also rules out
        // false peaks. The 1e-9 only allows for rounding.
        const double low = std::min(s.from.y(), s.to.y()) - 1e-9;
        const double high = std::max(s.from.y(), s.to.y()) + 1e-9;
        double previousX = s.from.x();
        for (int i = 1; i <= 50; ++i) {
            const QPointF p = bezier(s, i / 50.0);
            // A NaN fails these comparisons too, so a broken slope at the repeated x would be
            // noticed.
            QVERIFY2(p.y() >= low && p.y() <= high,
                     qPrintable(
                         QStringLiteral("segment %1 leaves [%2, %3] at y %4").arg(k).arg(low).arg(high).arg(p.y())));
            // x must not run backwards, or the curve would show two values at one position.
            QVERIFY(p.x() >= previousX - 1e-9);
            previousX = p.x();
        }
    }
}

void TestChartGeometry::monotoneCubicKeepsStraightLinesStraight()
{
    // The points lie on y = 2x. A cubic is straight if its control points lie on the same line, so
    // checking those is enough.
    const QList<CubicSegment> segments = monotoneCubic({{0, 0}, {2, 4}, {4, 8}});
    for (const CubicSegment &s : segments) {
        QCOMPARE(s.control1.y(), 2 * s.control1.x());
        QCOMPARE(s.control2.y(), 2 * s.control2.x());
    }
    // A single point has no neighbour to be joined to.
    QVERIFY(monotoneCubic({{1, 1}}).isEmpty());
}

void TestChartGeometry::flattenRun()
{
    const QList<QPointF> run{{0, 0}, {30, 60}, {60, 0}, {90, 10}};
    // Straight runs are drawn as given.
    QCOMPARE(wattmere::charts::geometry::flattenRun(run, false, 3), run);
    // Curves pass through every data point, in short pieces that stay on the curve.
    const QList<QPointF> drawn = wattmere::charts::geometry::flattenRun(run, true, 3);
    for (const QPointF &p : run)
        QVERIFY(drawn.contains(p));
    // The same segments are computed again to have a reference for the curve points.
    const QList<CubicSegment> segments = monotoneCubic(run);
    for (qsizetype i = 1; i < drawn.size(); ++i) {
        // The pieces are cut evenly in t, not in length, so some come out longer than the 3 asked
        // for. Half as much again is tolerated.
        QVERIFY(QLineF(drawn[i - 1], drawn[i]).length() <= 3.0 * 1.5);
        // Strictly growing x also shows that the point shared by two segments is not added twice.
        QVERIFY(drawn[i].x() > drawn[i - 1].x());
    }
    // The chord from (0, 0) to (30, 60) is about 67.1 long, which makes 23 pieces, so the first
    // ends at t = 1 / 23.
    QCOMPARE(drawn[1], bezier(segments[0], 1.0 / std::ceil(QLineF(run[0], run[1]).length() / 3)));
}

void TestChartGeometry::dashPieces_data()
{
    QTest::addColumn<QList<QPointF>>("polyline");
    QTest::addColumn<QList<double>>("pattern");
    QTest::addColumn<QList<QLineF>>("pieces");
    // The path is 20 long and turns at 10. With 6 drawn and 3 blank, the second dash runs from 9
    // to 15 and is split in two by the corner.
    const QList<QPointF> corner{{0, 0}, {10, 0}, {10, 10}};
    // The pattern runs on around the corner: 6 drawn, 3 blank, 1 + 5 drawn, 3 blank, 1 drawn.
    QTest::newRow("6/3 around a corner") << corner << QList<double>{6, 3}
                                         << QList<QLineF>{{0, 0, 6, 0}, {9, 0, 10, 0}, {10, 0, 10, 5}, {10, 8, 10, 10}};
    // Many short pieces, as a flattened curve gives: still dashed.
    QList<QPointF> fine;
    for (int x = 0; x <= 18; x += 2)
        fine.append({double(x), 0});
    // The position in the pattern carries over from segment to segment; restarting it at each
    // point would draw a solid line, since 2 is shorter than 6. Dashes are 0 to 6 and 9 to 15, cut
    // at the points.
    QTest::newRow("short pieces") << fine << QList<double>{6, 3}
                                  << QList<QLineF>{{0, 0, 2, 0},   {2, 0, 4, 0},   {4, 0, 6, 0},  {9, 0, 10, 0},
                                                   {10, 0, 12, 0}, {12, 0, 14, 0}, {14, 0, 15, 0}};
    // An unusable pattern falls back to one piece per segment. For the zero pattern this matters
    // most, as dashes of no length would never advance along the line.
    QTest::newRow("no pattern: solid") << corner << QList<double>{} << QList<QLineF>{{0, 0, 10, 0}, {10, 0, 10, 10}};
    QTest::newRow("odd pattern: solid") << corner << QList<double>{4} << QList<QLineF>{{0, 0, 10, 0}, {10, 0, 10, 10}};
    QTest::newRow("zero pattern: solid") << corner << QList<double>{0, 0}
                                         << QList<QLineF>{{0, 0, 10, 0}, {10, 0, 10, 10}};
}

void TestChartGeometry::dashPieces()
{
    QFETCH(QList<QPointF>, polyline);
    QFETCH(QList<double>, pattern);
    QFETCH(QList<QLineF>, pieces);
    QCOMPARE(wattmere::charts::geometry::dashPieces(polyline, pattern), pieces);
}

void TestChartGeometry::nearestByX_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("threshold");
    QTest::addColumn<int>("index");
    // Pixel points at 10, 30, (gap at 50), 70.
    QTest::newRow("exact") << 30.0 << 10.0 << 1;
    // 21 is 9 from the second point and 11 from the first.
    QTest::newRow("nearer to the second") << 21.0 << 10.0 << 1;
    // Both neighbours are exactly 10 away, so the threshold itself still counts as a hit.
    QTest::newRow("halfway: first wins") << 20.0 << 10.0 << 0;
    // The neighbours at 30 and 70 are 20 away, beyond the threshold of 10.
    QTest::newRow("gap is never touched") << 50.0 << 10.0 << -1;
    // 70 is 18 away and 30 is 22. The result 3 counts the gap as a position, so it indexes the
    // original list.
    QTest::newRow("gap skipped to a neighbour") << 52.0 << 20.0 << 3;
    QTest::newRow("beyond the threshold") << 95.0 << 10.0 << -1;
}

void TestChartGeometry::nearestByX()
{
    QFETCH(double, x);
    QFETCH(double, threshold);
    QFETCH(int, index);
    const QList<QPointF> pixels{{10, 5}, {30, 5}, {50, NaN}, {70, 5}};
    QCOMPARE(wattmere::charts::geometry::nearestByX(pixels, x, threshold), index);
}

void TestChartGeometry::stackSpans_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QList<Span>>("spans");
    QTest::newRow("positive") << QList<double>{3, 2} << QList<Span>{{0, 3}, {3, 5}};
    // Positive and negative values pile up separately: 2 continues from 3 although -1 came
    // between, and -2 continues from -1.
    QTest::newRow("negative goes down from zero")
        << QList<double>{3, -1, 2, -2} << QList<Span>{{0, 3}, {0, -1}, {3, 5}, {-1, -3}};
    // Such values get an empty span at the current top, so the spans still match the values by
    // index.
    QTest::newRow("zero and not a number take no room")
        << QList<double>{1, 0, NaN, 1} << QList<Span>{{0, 1}, {1, 1}, {1, 1}, {1, 2}};
}

void TestChartGeometry::stackSpans()
{
    QFETCH(QList<double>, values);
    QFETCH(QList<Span>, spans);
    QCOMPARE(wattmere::charts::geometry::stackSpans(values), spans);
}

void TestChartGeometry::barLayout()
{
    // 48 bars given slots of 944 / 48 pixels (72 % bar, 28 % space) need
    // exactly the 944 pixels plus the 40 of the label band.
    const double slot = 944.0 / 48;
    // Each bar brings its own share of space, so 48 bars take 48 whole slots.
    QCOMPARE(barContentWidth(48, 0.72 * slot, 0.28 * slot, 40), 984.0);
    // Without bars only the label band is left.
    QCOMPARE(barContentWidth(0, 12, 4, 50), 50.0);
    // In a plot of that width each bar is centred in its slot.
    const BarPlace first = barPlace(0, 48, 40, 944, 0.72 * slot);
    QCOMPARE(first.slotLeft, 40.0);
    QCOMPARE(first.centre(), 40 + slot / 2);
    const BarPlace last = barPlace(47, 48, 40, 944, 0.72 * slot);
    QCOMPARE(last.slotLeft + last.slotWidth, 984.0);
    // A bar never gets wider than its slot.
    const BarPlace squeezed = barPlace(2, 4, 0, 40, 30);
    // The slots are 40 / 4 = 10 wide, so the wanted 30 is cut to 10 and bar 2 fills its slot from
    // 20.
    QCOMPARE(squeezed.width, 10.0);
    QCOMPARE(squeezed.left, 20.0);
}

void TestChartGeometry::barAt_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("index");
    // 4 bars in a plot from 40 to 440.
    QTest::newRow("left edge") << 40.0 << 0;
    QTest::newRow("first slot") << 139.9 << 0;
    // Slots are 100 wide and a shared boundary belongs to the slot on its right.
    QTest::newRow("second slot") << 140.0 << 1;
    QTest::newRow("last slot") << 439.0 << 3;
    QTest::newRow("label band") << 39.0 << -1;
    // The right edge is excluded, otherwise it would give index 4 with only 4 bars.
    QTest::newRow("right of the plot") << 440.0 << -1;
}

void TestChartGeometry::barAt()
{
    QFETCH(double, x);
    QFETCH(int, index);
    QCOMPARE(wattmere::charts::geometry::barAt(x, 4, 40, 400), index);
    // With no bars there is no slot width to divide by, and the answer is -1 for the same
    // positions.
    QCOMPARE(wattmere::charts::geometry::barAt(x, 0, 40, 400), -1);
}

void TestChartGeometry::ringSweeps_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QList<int>>("indices");
    QTest::addColumn<QList<double>>("starts");
    QTest::addColumn<QList<double>>("sweeps");
    // Angles are in degrees: 3 of 4 parts make 270, and the next section starts where that one
    // ends.
    QTest::newRow("shares") << QList<double>{3, 1} << QList<int>{0, 1} << QList<double>{0, 270}
                            << QList<double>{270, 90};
    // Only the two positive values form the total of 4. The indices point into the input, so
    // colours or names can still be looked up by them.
    QTest::newRow("zero, negative and NaN take nothing")
        << QList<double>{2, 0, -1, NaN, 2} << QList<int>{0, 4} << QList<double>{0, 180} << QList<double>{180, 180};
    // A total of zero gives no sections rather than a division by zero.
    QTest::newRow("nothing positive") << QList<double>{0, -4} << QList<int>{} << QList<double>{} << QList<double>{};
    QTest::newRow("one section") << QList<double>{-2, 5} << QList<int>{1} << QList<double>{0} << QList<double>{360};
}

void TestChartGeometry::ringSweeps()
{
    QFETCH(QList<double>, values);
    QFETCH(QList<int>, indices);
    QFETCH(QList<double>, starts);
    QFETCH(QList<double>, sweeps);
    const QList<Sweep> result = wattmere::charts::geometry::ringSweeps(values);
    QCOMPARE(result.size(), indices.size());
    for (qsizetype i = 0; i < result.size(); ++i) {
        QCOMPARE(result[i].index, indices[i]);
        QCOMPARE(result[i].start, starts[i]);
        QCOMPARE(result[i].sweep, sweeps[i]);
    }
}

void TestChartGeometry::fitRing()
{
    // Hole 60 and thickness 55 in a 220-high box: both shrink to fit.
    const RingRadii fitted = wattmere::charts::geometry::fitRing(60, 55, QSizeF(400, 220));
    // The ring wants a radius of 60 + 55 = 115, but half the smaller side allows 110.
    QCOMPARE(fitted.outer, 110.0);
    // Hole and thickness shrink by the same factor, which keeps the look of the ring; the hole
    // becomes about 57.4.
    QCOMPARE(fitted.inner, 60.0 * 110 / 115);
    const RingRadii roomy = wattmere::charts::geometry::fitRing(60, 55, QSizeF(400, 300));
    // Room for a radius of 150 does not enlarge the ring.
    QCOMPARE(roomy.inner, 60.0);
    QCOMPARE(roomy.outer, 115.0);
    QCOMPARE(wattmere::charts::geometry::fitRing(60, 55, QSizeF(0, 0)).outer, 0.0);
}

void TestChartGeometry::ringSectionPath()
{
    const QPointF c(100, 100);
    const RingRadii radii{50, 90};
    // A quarter from twelve to three o'clock with a gap of 4.
    const QPainterPath quarter = wattmere::charts::geometry::ringSectionPath(c, radii, 0, 90, 4);
    // 49 right and 49 up is about 69 from the centre at 45 degrees. Angles run clockwise from
    // twelve o'clock.
    QVERIFY(quarter.contains(QPointF(100 + 49, 100 - 49)));  // middle of the section
    // The gap is shared between neighbours, so this section keeps 2 pixels clear of the line; 1 is
    // inside that strip and 3.5 is past it.
    QVERIFY(!quarter.contains(QPointF(101, 100 - 70)));      // inside the gap along twelve o'clock
    QVERIFY(quarter.contains(QPointF(103.5, 100 - 70)));     // just past the gap
    QVERIFY(!quarter.contains(QPointF(100 + 20, 100 - 20))); // the hole
    QVERIFY(!quarter.contains(QPointF(100 - 49, 100 - 49))); // another quarter
    // A whole ring has no gap and keeps its hole.
    const QPainterPath whole = wattmere::charts::geometry::ringSectionPath(c, radii, 0, 360, 4);
    // This point lies on the seam where 0 and 360 degrees meet, where a gap would show first.
    QVERIFY(whole.contains(QPointF(100, 100 - 70)));
    QVERIFY(whole.contains(QPointF(100, 100 + 70)));
    QVERIFY(!whole.contains(c));
    // A sliver thinner than the gap vanishes instead of drawing garbage.
    QVERIFY(wattmere::charts::geometry::ringSectionPath(c, radii, 10, 1, 4).isEmpty());
    // Thinner than the gap at the hole but not outside: a wedge ending in a point.
    const QPainterPath wedge = wattmere::charts::geometry::ringSectionPath(c, radii, 0, 6, 8);
    // Six degrees are about 5.2 long at radius 50 and 9.4 at radius 90, so a gap of 8 uses up the
    // inside but not the outside.
    QVERIFY(!wedge.isEmpty());
    // The hole reaches up to y = 50, so the tip must end above that, before the inner radius is
    // reached.
    QVERIFY(wedge.boundingRect().bottom() < 100 - 50);
    QVERIFY(wattmere::charts::geometry::ringSectionPath(c, radii, 0, 0, 1).isEmpty());
}

void TestChartGeometry::placeTooltip_data()
{
    QTest::addColumn<QPointF>("anchor");
    QTest::addColumn<QRectF>("expected");
    // A 60 x 30 box in a 300 x 200 item, 8 from the anchor.
    QTest::newRow("above, centred") << QPointF(150, 100) << QRectF(120, 62, 60, 30);
    // Centring would put the left edge at 10 - 30 = -20, so it is moved to 0.
    QTest::newRow("above, kept inside on the left") << QPointF(10, 100) << QRectF(0, 62, 60, 30);
    QTest::newRow("above, kept inside on the right") << QPointF(295, 100) << QRectF(240, 62, 60, 30);
    // Above would start at 20 - 8 - 30 = -18. The box goes beside the anchor instead, 8 away and
    // vertically centred on it.
    QTest::newRow("no room above: to the right") << QPointF(150, 20) << QRectF(158, 5, 60, 30);
    // To the right it would end at 348, past 300, so it goes left: 280 - 8 - 60 = 212. Its top
    // would be -10 and is moved to 0.
    QTest::newRow("no room above or right: left") << QPointF(280, 5) << QRectF(212, 0, 60, 30);
}

void TestChartGeometry::placeTooltip()
{
    QFETCH(QPointF, anchor);
    QFETCH(QRectF, expected);
    QCOMPARE(wattmere::charts::geometry::placeTooltip(QSizeF(60, 30), anchor, QRectF(0, 0, 300, 200), 8), expected);
}

void TestChartGeometry::pixelSnapping_data()
{
    QTest::addColumn<double>("logical");
    QTest::addColumn<double>("dpr");
    QTest::addColumn<double>("centre");
    QTest::addColumn<double>("edge");
    QTest::newRow("ratio 1") << 10.3 << 1.0 << 10.5 << 10.0;
    // 10.3 is 20.6 device pixels. The centre of that pixel is 20.5 and the nearest edge 21, halved
    // again for logical units.
    QTest::newRow("ratio 2") << 10.3 << 2.0 << 10.25 << 10.5;
    // 15 device pixels: the centre is 15.5 / 1.5, the edge stays at 15 / 1.5.
    QTest::newRow("ratio 1.5") << 10.0 << 1.5 << 10.0 + 1.0 / 3 << 10.0;
    QTest::newRow("no ratio counts as 1") << 4.7 << 0.0 << 4.5 << 5.0;
}

void TestChartGeometry::pixelSnapping()
{
    QFETCH(double, logical);
    QFETCH(double, dpr);
    QFETCH(double, centre);
    QFETCH(double, edge);
    QCOMPARE(snapToPixelCentre(logical, dpr), centre);
    QCOMPARE(snapToPixelEdge(logical, dpr), edge);
}

void TestChartGeometry::interpolation()
{
    // Point 1 moves, point 2 is new and rises from the baseline, the gap stays.
    const QList<QPointF> from{{0, 10}, {1, NaN}};
    const QList<QPointF> to{{0, 20}, {1, 40}, {2, NaN}};
    const QList<QPointF> half = lerpPoints(from, to, 0.5, 0);
    // The target decides the number of points, so the new third one is there from the start.
    QCOMPARE(half.size(), 3);
    QCOMPARE(half[0], QPointF(0, 15));
    // The old y is a gap, so the point starts from the baseline 0 and is halfway to 40.
    QCOMPARE(half[1], QPointF(1, 20));
    QVERIFY(std::isnan(half[2].y()));
    // The third value is still NaN and would not compare equal, so it is cut off.
    QCOMPARE(ys(lerpPoints(from, to, 1.0, 0)).mid(0, 2), (QList<double>{20, 40}));
    // At a quarter of the way 4 becomes 5 and 8 becomes 6. The value without a predecessor starts
    // from 0 and reaches 1.5.
    QCOMPARE(lerpValues({4, 8}, {8, 0, 6}, 0.25), (QList<double>{5, 6, 1.5}));
}

// Runs the tests without creating an application object, which suffices for plain geometry types.
// The moc include has to follow because a Q_OBJECT class is declared in this source file.
QTEST_APPLESS_MAIN(TestChartGeometry)
#include "tst_chart_geometry.moc"

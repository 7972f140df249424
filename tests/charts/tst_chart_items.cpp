/*
 * Exercises the line, stacked bar and ring charts from outside: data goes in through setters or
 * QML bindings, and results come back as properties, tooltip entries, label rectangles, the
 * current frame or painted pixels. Small helpers build series, paint an item into an image without
 * a window, and strip a chart down so that pixels map directly to data. Tests of settled results
 * set the animation duration to 0, while those about animation or change detection let the event
 * loop run until the chart stops. One test shows a real window, because counting repaints needs
 * the scene graph.
 */
#include "charts/bar_chart.h"
#include "charts/line_chart.h"
#include "charts/ring_chart.h"

#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <functional>
#include <limits>
#include <memory>

// Pulls the statically linked QML plugin into this executable; without it "import Wattmere.Charts"
// in the inline QML would not resolve.
Q_IMPORT_QML_PLUGIN(Wattmere_ChartsPlugin)

using namespace wattmere::charts;

namespace {

// Opaque colours, so a fully covered pixel can be compared for equality with the colour that was
// set.
const QColor kRed(0xfff43f5e);
const QColor kGreen(0xff34d399);
const QColor kBlue(0xff60a5fa);

// Sets just points, colour and name; width and gap joining keep their defaults, and a test that
// needs others changes the returned value.
LineSeries series(QList<QPointF> points, QColor colour, QString name = {})
{
    LineSeries s;
    s.points = std::move(points);
    s.colour = colour;
    s.name = std::move(name);
    return s;
}

// Paints synchronously on the calling thread. The image has size times ratio device pixels, while
// the painter keeps working in item coordinates: a 200 by 106 item at ratio 2 gives 400 by 212
// pixels. Give the item its size first, or the image is empty. The black fill marks pixels the
// chart left alone.
QImage render(ChartItem &item, double dpr = 1.0)
{
    QImage image((item.size() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::black);
    QPainter painter(&image);
    item.paint(&painter);
    return image;
}

// A chart without axis bands or paddings: the plot is the whole item.
void bare(AxisChartItem &chart)
{
    // Callers that want a padding of their own must set it after this call, since both paddings
    // are overwritten here.
    chart.leftAxis()->setProperty("showLabels", false);
    chart.bottomAxis()->setProperty("showLabels", false);
    chart.setProperty("topPadding", 0);
    chart.setProperty("rightPadding", 0);
}

// What a screen's state exposes to its QML.
class ScreenState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<wattmere::charts::LineSeries> lines MEMBER m_lines NOTIFY changed)
    Q_PROPERTY(QList<wattmere::charts::BarGroup> bars MEMBER m_bars NOTIFY changed)
    Q_PROPERTY(QList<wattmere::charts::RingSection> sections MEMBER m_sections NOTIFY changed)
    Q_PROPERTY(wattmere::charts::AxisLabeler *labels READ labels CONSTANT)
    Q_PROPERTY(wattmere::charts::TooltipBuilder *tooltips READ tooltips CONSTANT)

public:
    // Hands out the address of a member, which stays the same for the object's lifetime; hence the
    // properties are CONSTANT. The state must therefore outlive whatever QML uses these pointers.
    AxisLabeler *labels() { return &m_labels; }
    TooltipBuilder *tooltips() { return &m_tooltips; }
    void set(QList<LineSeries> lines, QList<BarGroup> bars, QList<RingSection> sections)
    {
        m_lines = std::move(lines);
        m_bars = std::move(bars);
        m_sections = std::move(sections);
        // One signal notifies all three list properties, so it is emitted after the last
        // assignment; emitted earlier, a binding could read a mix of new and old lists.
        emit changed();
    }

signals:
    void changed();

private:
    QList<LineSeries> m_lines;
    QList<BarGroup> m_bars;
    QList<RingSection> m_sections;
    FunctionAxisLabeler m_labels{[](double v) { return QStringLiteral("SP%1").arg(int(v)); }};
    FunctionTooltipBuilder m_tooltips;
};

// Counts calls of paintChart and then forwards to the real drawing, so the chart behaves as usual
// while a test watches for repaints.
class CountingLineChart : public LineChart
{
public:
    int paints = 0;

protected:
    void paintChart(QPainter *painter, double dpr) override
    {
        ++paints;
        LineChart::paintChart(painter, dpr);
    }
};

} // namespace

// Qt Test runs the private slots as test functions, and a slot with a matching _data function runs
// once for each row added there. There are no members: each test builds its own charts, so the
// order of the tests does not matter. Helpers stay free functions so that they are not taken for
// tests.
class TestChartItems : public QObject
{
    Q_OBJECT

private slots:
    void qmlBindsScreenState();
    void lineTooltipComesFromBuilder();
    void lineTooltipDefault();
    void barTooltipAndContentWidth();
    void descriptionNamesEveryTooltip();
    void animationStartsFromShownDataAndStops();
    void unchangedDataIsIgnored();
    void idleChartDoesNotRepaint();
    void gapsAreNotJoined_data();
    void gapsAreNotJoined();
    void gridLinesAreCrisp_data();
    void gridLinesAreCrisp();
    void ringSections_data();
    void ringSections();
    void axisLabelsComeFromLabeler();
    void bottomLabelsAllShownApart_data();
    void bottomLabelsAllShownApart();
    void leftLabelsShowTheirTicksExactly_data();
    void leftLabelsShowTheirTicksExactly();
    void flatDataGivesNoRepeatedLabels();
};

// Loads a small QML scene whose charts are bound to a ScreenState, then reads the values back
// through the C++ getters. This covers type registration, grouped axis properties and list
// conversion in one go.
void TestChartItems::qmlBindsScreenState()
{
    // Declared before the engine and the root object, so it is destroyed after them and the
    // bindings do not outlive their source.
    ScreenState state;
    // The bar's total (3) deliberately differs from its one segment (4), and the second ring
    // section is negative; both must arrive unaltered.
    state.set({series({{1, 2}, {2, 3}}, kRed, QStringLiteral("A"))}, {BarGroup{{{4, kGreen}}, 3, 1}},
              {{5, kBlue}, {-1, kRed}});
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("screen"), &state);
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import Wattmere.Charts
        Item {
            LineChart {
                objectName: "line"; series: screen.lines; tooltipBuilder: screen.tooltips
                leftAxis { min: 0; reservedSize: 52 }
                bottomAxis { interval: 8; includeEnds: true; labeler: screen.labels }
            }
            StackedBarChart { objectName: "bars"; bars: screen.bars; barWidth: 20 }
            RingChart { objectName: "ring"; sections: screen.sections; thickness: 55; holeRadius: 60 }
        })",
                      QUrl());
    // create() returns null when the QML has an error, and the check below then prints the
    // component's messages. The caller owns the root object.
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    auto *line = root->findChild<LineChart *>(QStringLiteral("line"));
    auto *bars = root->findChild<StackedBarChart *>(QStringLiteral("bars"));
    auto *ring = root->findChild<RingChart *>(QStringLiteral("ring"));
    QVERIFY(line && bars && ring);
    // Reads the list back through the meta-object system, the same way the binding gets it, and
    // relies on LineSeries being comparable.
    QCOMPARE(line->series(), state.property("lines").value<QList<LineSeries>>());
    QCOMPARE(line->tooltipBuilder(), state.tooltips());
    QCOMPARE(line->bottomAxis()->labeler(), state.labels());
    QCOMPARE(line->leftAxis()->min(), 0.0);
    QCOMPARE(line->leftAxis()->reservedSize(), 52.0);
    QCOMPARE(bars->bars().size(), 1);
    QCOMPARE(bars->bars().front().total, 3.0);
    QCOMPARE(bars->barWidth(), 20.0);
    QCOMPARE(ring->sections().size(), 2);
    QCOMPARE(ring->sections()[1].value, -1.0);

    // A change of the state reaches the charts through the bindings.
    state.set({series({{1, 9}}, kGreen), series({{1, 1}}, kBlue)}, {}, {{1, kRed}});
    // No waiting is needed: the signal is delivered directly, so the bindings have been evaluated
    // by the time set() returns.
    QCOMPARE(line->series().size(), 2);
    QCOMPARE(line->series()[1].colour, kBlue);
    QVERIFY(bars->bars().isEmpty());
    QCOMPARE(ring->sections().size(), 1);
}

// Points at chosen x positions and checks both sides of the builder: which points it is handed,
// and that its entries come back as the tooltip.
void TestChartItems::lineTooltipComesFromBuilder()
{
    LineChart chart;
    chart.setSize(QSizeF(400, 200));
    // Without an animation the new points are in place at once, so pointer positions can be tested
    // straight after setSeries.
    chart.setAnimationDuration(0);
    QList<QPointF> a;
    for (int x = 0; x <= 10; ++x)
        a.append({double(x), 10.0 * x});
    // In the second series index and x agree, with a gap at x = 3 and the last point at x = 5.
    // That provides one position where it has no value and several beyond its end.
    chart.setSeries(
        {series(a, kRed, QStringLiteral("Forecast")),
         series({{0, 1}, {1, 2}, {2, 3}, LineSeries::gap(3), {4, 5}, {5, 6}}, kBlue, QStringLiteral("Actual"))});
    QList<TouchedPoint> seen;
    FunctionTooltipBuilder builder;
    // Keeps a copy of the touched points for the checks below and makes one line of text per
    // point.
    builder.setLineFunction([&](const QList<TouchedPoint> &touched) {
        seen = touched;
        QList<TooltipEntry> out;
        for (const TouchedPoint &p : touched)
            out.append({p.seriesName + QStringLiteral(": ") + QString::number(p.y), p.colour});
        return out;
    });
    chart.setTooltipBuilder(&builder);

    const QRectF plot = chart.plotRect();
    // The data runs from x = 0 to 10 over the plot's full width, so x = 3 lies three tenths of the
    // way across.
    const auto pixelX = [&](double x) { return plot.left() + x / 10.0 * plot.width(); };

    // Over x = 1 both series have a point.
    chart.pointAt(QPointF(pixelX(1) + 3, 50));
    // The pointer was 3 pixels to the right of x = 1. One step of x is a tenth of the plot, far
    // more than that, so the nearest position must still be chosen.
    QVERIFY(chart.tooltipVisible());
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen[0].series, 0);
    QCOMPARE(seen[0].index, 1);
    QCOMPARE(seen[0].y, 10.0);
    QCOMPARE(seen[0].colour, kRed);
    QCOMPARE(seen[1].seriesName, QStringLiteral("Actual"));
    QCOMPARE(seen[1].y, 2.0);
    QCOMPARE(chart.tooltipEntries(),
             (QList<TooltipEntry>{{QStringLiteral("Forecast: 10"), kRed}, {QStringLiteral("Actual: 2"), kBlue}}));

    // Over the gap of the second series only the first is touched.
    chart.pointAt(QPointF(pixelX(3), 50));
    // The gap is left out altogether, rather than being handed to the builder as a point without a
    // value.
    QCOMPARE(chart.tooltipEntries(), (QList<TooltipEntry>{{QStringLiteral("Forecast: 30"), kRed}}));
    // Beyond the second series' last point likewise.
    chart.pointAt(QPointF(pixelX(9), 50));
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].x, 9.0);

    // Leaving the chart must hide the tooltip and also empty its entries, so nothing stale can be
    // read afterwards.
    chart.clearPointer();
    QVERIFY(!chart.tooltipVisible());
    QVERIFY(chart.tooltipEntries().isEmpty());
}

// What a screen reader reads: the summary, then each position's tooltip
// (lines joined by ", ", tooltips by "; "), following data, builder and
// summary.
void TestChartItems::descriptionNamesEveryTooltip()
{
    // The two series share just x = 1, so the description has to walk the union of their
    // positions, 0 to 3, and not the indices of one series.
    LineChart line;
    line.setSize(QSizeF(300, 150));
    line.setAnimationDuration(0);
    QSignalSpy changed(&line, &ChartItem::descriptionChanged);
    line.setSeries({series({{0, 10}, {1, 20}, {2, 30}}, kRed, QStringLiteral("Forecast")),
                    series({{1, 2}, LineSeries::gap(2), {3, 4}}, kBlue, QStringLiteral("Actual"))});
    // The number of signals is left open here, since setting data may announce the description
    // more than once; the summary further down must announce it exactly once.
    QVERIFY(changed.size() > 0);
    // The default tooltips: plain numbers, every series at each x.
    QCOMPARE(line.description(), QStringLiteral("10; 20, 2; 30; 4"));
    FunctionTooltipBuilder builder;
    builder.setLineFunction([](const QList<TouchedPoint> &touched) {
        // The heading ends in a line break on purpose. In the description it must turn into a
        // single ", " as in "Position 0, Forecast: 10", with no empty item between.
        QList<TooltipEntry> out{{QStringLiteral("Position %1\n").arg(touched.front().x), QColor(Qt::white)}};
        for (const TouchedPoint &p : touched)
            out.append({p.seriesName + QStringLiteral(": ") + QString::number(p.y), p.colour});
        return out;
    });
    changed.clear();
    line.setTooltipBuilder(&builder);
    QVERIFY(changed.size() > 0);
    changed.clear();
    line.setSummary(QStringLiteral("00:00 to 01:30"));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(line.description(),
             QStringLiteral("00:00 to 01:30. Position 0, Forecast: 10; Position 1, Forecast: 20, "
                            "Actual: 2; Position 2, Forecast: 30; Position 3, Actual: 4"));
    line.setSeries({});
    // With no data left, the summary stands alone, without the ". " that otherwise joins it to the
    // tooltips.
    QCOMPARE(line.description(), QStringLiteral("00:00 to 01:30"));

    StackedBarChart bars;
    bars.setAnimationDuration(0);
    // The first bar gives no total and is read as the sum of its segments, 2. The second states 7,
    // which wins over its segment sum of 4 + 5 = 9.
    bars.setBars({BarGroup{{{2, kRed}}}, BarGroup{{{4, kRed}, {5, kGreen}}, 7, 2}});
    QCOMPARE(bars.description(), QStringLiteral("2; 7"));
    bars.setProperty("tooltipsEnabled", false);
    // These bars have no summary, so with the tooltips off nothing remains to describe.
    QCOMPARE(bars.description(), QString());
}

// Without a builder the chart makes the entries itself. The left edge of the plot is the smallest
// x, 1, where both series have a point.
void TestChartItems::lineTooltipDefault()
{
    LineChart chart;
    chart.setSize(QSizeF(300, 150));
    chart.setAnimationDuration(0);
    chart.setSeries({series({{1, 75.5}, {2, -3}}, kGreen), series({{1, 0.25}}, kBlue)});
    chart.pointAt(QPointF(chart.plotRect().left(), 10));
    // Plain numbers in the line's colour.
    QCOMPARE(chart.tooltipEntries(),
             (QList<TooltipEntry>{{QStringLiteral("75.5"), kGreen}, {QStringLiteral("0.25"), kBlue}}));
    chart.setProperty("tooltipsEnabled", false);
    // The pointer has not moved: switching tooltips off must also withdraw the one already
    // showing.
    QVERIFY(chart.tooltipEntries().isEmpty());
    QVERIFY(!chart.tooltipVisible());
}

// Covers the width a bar chart asks for, finding the bar under a position, and the tooltip with
// and without a builder.
void TestChartItems::barTooltipAndContentWidth()
{
    StackedBarChart chart;
    chart.setAnimationDuration(0);
    chart.setBarWidth(10);
    chart.setBarSpacing(5);
    // The middle bar's total (7) is below the top of its segments (9).
    chart.setBars({BarGroup{{{2, kRed}}}, BarGroup{{{4, kRed}, {5, kGreen}}, 7, 2}, BarGroup{{{3, kBlue}}}});
    // Each bar takes its width plus one spacing, beside a fixed 40: 40 + 3 * (10 + 5) = 85. After
    // the width changes to 20 it is 40 + 3 * (20 + 5) = 115.
    QCOMPARE(chart.contentWidth(), 40.0 + 3 * 15);
    QCOMPARE(chart.implicitWidth(), chart.contentWidth());
    QSignalSpy layout(&chart, &StackedBarChart::layoutChanged);
    chart.setBarWidth(20);
    QCOMPARE(chart.implicitWidth(), 40.0 + 3 * 25);
    // The spy was created after the first width and spacing were set, so it sees just the change
    // from 10 to 20, which must be announced once.
    QCOMPARE(layout.size(), 1);

    chart.setSize(QSizeF(340, 200));
    const QRectF plot = chart.plotRect();
    // With three bars, the centre of the plot falls on the middle one, whatever the exact bar
    // positions are.
    const QPointF overMiddle(plot.left() + plot.width() / 2, plot.center().y());
    QCOMPARE(chart.barAt(overMiddle), 1);
    // One pixel outside the plot belongs to no bar, which is reported as -1.
    QCOMPARE(chart.barAt(QPointF(plot.left() - 1, plot.center().y())), -1);
    chart.pointAt(overMiddle);
    QCOMPARE(chart.tooltipEntries(), (QList<TooltipEntry>{{QStringLiteral("7"), QColor(Qt::white)}}));

    FunctionTooltipBuilder builder;
    int seenIndex = -1;
    BarGroup seenBar;
    builder.setBarFunction([&](int index, const BarGroup &bar) {
        seenIndex = index;
        seenBar = bar;
        return QList<TooltipEntry>{{QStringLiteral("SP %1").arg(bar.resolvedX(index)), QColor(Qt::white)}};
    });
    chart.setTooltipBuilder(&builder);
    // The pointer still rests on the middle bar, so a new builder must rebuild the visible tooltip
    // without another pointAt. The bar carries x = 2 at index 1, which shows that its own x is
    // used and not the index.
    QCOMPARE(chart.tooltipEntries().front().text, QStringLiteral("SP 2"));
    QCOMPARE(seenIndex, 1);
    QCOMPARE(seenBar, chart.bars()[1]);

    // The value range reaches the highest segment top and includes zero.
    const StackedBarChart::Frame frame = chart.currentFrame();
    // A range taken from the total of 7 would cut off the bar, whose segments reach 4 + 5 = 9.
    QVERIFY(frame.y.min <= 0 && frame.y.max >= 9);
}

// For all three charts: new data starts from the values on screen, ends exactly on the new ones,
// and the animation then stops by itself.
void TestChartItems::animationStartsFromShownDataAndStops()
{
    LineChart chart;
    chart.setSize(QSizeF(300, 150));
    const QList<LineSeries> first{series({{0, 10}, {1, 20}}, kRed)};
    const QList<LineSeries> second{series({{0, 30}, {1, 40}}, kRed)};
    chart.setSeries(first);
    QVERIFY(chart.isAnimating());
    QTRY_VERIFY(!chart.isAnimating());
    QCOMPARE(chart.currentFrame().points.front(), first.front().points);

    chart.setSeries(second);
    QVERIFY(chart.isAnimating());
    // No events are processed between setSeries and this check, so the animation has not advanced
    // and the frame must still hold the old points, without a jump.
    QCOMPARE(chart.currentFrame().points.front(), first.front().points);
    QTRY_VERIFY(!chart.isAnimating());
    QCOMPARE(chart.currentFrame().points.front(), second.front().points);

    StackedBarChart bars;
    bars.setSize(QSizeF(300, 150));
    bars.setBars({BarGroup{{{2, kRed}}}});
    QTRY_VERIFY(!bars.isAnimating());
    bars.setBars({BarGroup{{{6, kRed}}}});
    // The first bar's first segment: it still reads 2 directly after the change and reaches 6 once
    // the animation is over.
    QCOMPARE(bars.currentFrame().values.front().front(), 2.0);
    QTRY_VERIFY(!bars.isAnimating());
    QCOMPARE(bars.currentFrame().values.front().front(), 6.0);

    RingChart ring;
    ring.setSections({{1, kRed}, {3, kBlue}});
    QTRY_VERIFY(!ring.isAnimating());
    ring.setSections({{3, kRed}, {-2, kBlue}});
    // currentValues keeps the raw numbers, negative ones included: the second section goes from 3
    // to -2 and is not clamped at 0.
    QCOMPARE(ring.currentValues(), (QList<double>{1, 3}));
    QTRY_VERIFY(!ring.isAnimating());
    QCOMPARE(ring.currentValues(), (QList<double>{3, -2}));

    // Without a duration there is no animation at all.
    ring.setAnimationDuration(0);
    // The number of sections drops from two to one as well, so no value of the old second section
    // may linger.
    ring.setSections({{5, kRed}});
    QVERIFY(!ring.isAnimating());
    QCOMPARE(ring.currentValues(), (QList<double>{5}));
}

// Sets an equal but separately built list, and expects neither a change signal nor a new
// animation.
void TestChartItems::unchangedDataIsIgnored()
{
    LineChart chart;
    const QList<LineSeries> data{series({{0, 1}, LineSeries::gap(1), {2, 3}}, kRed)};
    chart.setSeries(data);
    QTRY_VERIFY(!chart.isAnimating());
    // Attached after the first data has settled, so the count starts at 0 and covers the second
    // call alone.
    QSignalSpy changed(&chart, &LineChart::seriesChanged);
    // Gap points compare equal to gap points, so an equal list is no change.
    chart.setSeries(QList<LineSeries>{series({{0, 1}, LineSeries::gap(1), {2, 3}}, kRed)});
    QCOMPARE(changed.size(), 0);
    QVERIFY(!chart.isAnimating());

    StackedBarChart bars;
    bars.setBars({BarGroup{{{2, kRed}}}});
    QTRY_VERIFY(!bars.isAnimating());
    QSignalSpy barsChanged(&bars, &StackedBarChart::barsChanged);
    bars.setBars({BarGroup{{{2, kRed}}}});
    QCOMPARE(barsChanged.size(), 0);
    QVERIFY(!bars.isAnimating());
}

// Guards against a chart that keeps scheduling frames while nothing changes, which would cost
// power on a screen left open.
void TestChartItems::idleChartDoesNotRepaint()
{
    QQuickWindow window;
    window.resize(320, 200);
    auto *chart = new CountingLineChart;
    chart->setParentItem(window.contentItem());
    chart->setSize(QSizeF(300, 180));
    const QList<LineSeries> data{series({{0, 1}, {1, 2}, {2, 1}}, kRed)};
    chart->setSeries(data);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Both conditions matter: an exposed window may not have painted yet, and a paint during the
    // animation is not the settled state.
    QTRY_VERIFY(chart->paints > 0 && !chart->isAnimating());
    QTest::qWait(100); // let the last animation frame reach the screen
    const int settled = chart->paints;

    QTest::qWait(300);
    // Any paint during the 300 ms wait would raise the count. The same must hold after setting
    // equal data, while different data at the end has to paint again, proving that the counter
    // still works.
    QCOMPARE(chart->paints, settled);
    chart->setSeries(data);
    QTest::qWait(100);
    QCOMPARE(chart->paints, settled);

    chart->setSeries({series({{0, 3}, {1, 2}, {2, 1}}, kRed)});
    QTRY_VERIFY(chart->paints > settled);
}

// The expected result is given per row: a gap point breaks the line unless joining is asked for,
// whereas a position that is simply missing from the list does not.
void TestChartItems::gapsAreNotJoined_data()
{
    QTest::addColumn<QList<QPointF>>("points");
    QTest::addColumn<bool>("join");
    QTest::addColumn<bool>("drawnAcross");
    QTest::newRow("gap") << QList<QPointF>{{0, 5}, {1, 5}, LineSeries::gap(2), {3, 5}, {4, 5}} << false << false;
    QTest::newRow("gap joined on request")
        << QList<QPointF>{{0, 5}, {1, 5}, LineSeries::gap(2), {3, 5}, {4, 5}} << true << true;
    QTest::newRow("left-out position") << QList<QPointF>{{0, 5}, {1, 5}, {3, 5}, {4, 5}} << false << true;
}

void TestChartItems::gapsAreNotJoined()
{
    QFETCH(QList<QPointF>, points);
    QFETCH(bool, join);
    QFETCH(bool, drawnAcross);
    LineChart chart;
    bare(chart);
    // The line runs at y = 5, halfway up the axis, so a grid line there could change the sampled
    // pixels.
    chart.setProperty("horizontalGridLines", false);
    chart.leftAxis()->setProperty("min", 0);
    chart.leftAxis()->setProperty("max", 10);
    // x runs from 0 to 4 over 400 pixels, so 100 pixels make one unit; y = 5 on an axis of 0 to 10
    // lies at row 50 of 100.
    chart.setSize(QSizeF(400, 100));
    chart.setAnimationDuration(0);
    LineSeries s = series(points, kRed);
    // Four pixels thick around row 50, so the sampled row lies well inside the line and has its
    // pure colour, free of blended edges.
    s.width = 4;
    s.joinGaps = join;
    chart.setSeries({s});
    const QImage image = render(chart);
    QCOMPARE(image.pixelColor(50, 50), kRed);                 // x = 0.5
    QCOMPARE(image.pixelColor(350, 50), kRed);                // x = 3.5
    // Compared as a yes or no, because the rows differ in whether red is expected here; the two
    // checks above first prove that the line is drawn on both sides.
    QCOMPARE(image.pixelColor(200, 50) == kRed, drawnAcross); // x = 2
}

void TestChartItems::gridLinesAreCrisp_data()
{
    QTest::addColumn<double>("dpr");
    QTest::newRow("ratio 1") << 1.0;
    QTest::newRow("ratio 2") << 2.0;
}

// Takes one column through the middle of an image with grid lines and no series, and examines it
// row by row.
void TestChartItems::gridLinesAreCrisp()
{
    QFETCH(double, dpr);
    LineChart chart;
    bare(chart);
    chart.leftAxis()->setProperty("min", 0);
    chart.leftAxis()->setProperty("max", 100);
    chart.leftAxis()->setProperty("interval", 25);
    chart.setProperty("topPadding", 5.3); // grid lines off the pixel grid
    // The plot runs from 5.3 to 106, so the lines fall 25.175 apart, at 5.3, 30.475, 55.65, 80.825
    // and 106. Unless they are snapped to device pixels they would blend over two rows. The last
    // one sits on the bottom edge and must still be inside the image to be counted.
    chart.setSize(QSizeF(200, 106));
    chart.setAnimationDuration(0);
    const QImage image = render(chart, dpr);
    // Every touched row is the full grid colour: lines of whole device pixels.
    const QColor grid(0xff30363d);
    int rows = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QColor c = image.pixelColor(image.width() / 2, y);
        if (c == QColor(Qt::black))
            continue;
        QCOMPARE(c, grid);
        ++rows;
    }
    QCOMPARE(rows, 5); // 0, 25, 50, 75 and 100, one device pixel each
}

// The columns are the colours expected at three points of the ring. Sections start at the top and
// run clockwise, so of two equal ones the first fills the right half.
void TestChartItems::ringSections_data()
{
    QTest::addColumn<QList<RingSection>>("sections");
    QTest::addColumn<QColor>("right");
    QTest::addColumn<QColor>("left");
    QTest::addColumn<QColor>("top");
    const QColor empty(0xff30363d);
    QTest::newRow("halves") << QList<RingSection>{{1, kRed}, {1, kBlue}} << kRed << kBlue << QColor(Qt::black);
    QTest::newRow("negative and zero take nothing")
        << QList<RingSection>{{-3, kGreen}, {2, kRed}, {0, kGreen}, {2, kBlue}} << kRed << kBlue << QColor(Qt::black);
    // A single visible section has no neighbour, so no gap is cut and the top shows its colour
    // too.
    QTest::newRow("one positive section is a whole ring")
        << QList<RingSection>{{-3, kGreen}, {5, kBlue}} << kBlue << kBlue << kBlue;
    QTest::newRow("nothing positive: empty ring")
        << QList<RingSection>{{-3, kGreen}, {0, kRed}} << empty << empty << empty;
    // A value that is not a number must count as nothing, or it would spoil the sum that the
    // angles depend on.
    QTest::newRow("not a number") << QList<RingSection>{{qQNaN(), kGreen}} << empty << empty << empty;
}

void TestChartItems::ringSections()
{
    QFETCH(QList<RingSection>, sections);
    QFETCH(QColor, right);
    QFETCH(QColor, left);
    QFETCH(QColor, top);
    RingChart ring;
    ring.setSize(QSizeF(120, 120));
    ring.setAnimationDuration(0);
    // The ring reaches from radius 20 to 20 + 30 = 50 around the centre (60, 60), within the 120
    // pixel item. The samples at radius 35 lie in the middle of that band, away from both edges.
    ring.setProperty("holeRadius", 20);
    ring.setProperty("thickness", 30);
    ring.setProperty("sectionGap", 4);
    ring.setSections(sections);
    const QImage image = render(ring);
    QCOMPARE(image.pixelColor(60 + 35, 60), right);
    QCOMPARE(image.pixelColor(60 - 35, 60), left);
    QCOMPARE(image.pixelColor(60, 60 - 35), top);          // in the gap between two sections
    QCOMPARE(image.pixelColor(60, 60), QColor(Qt::black)); // the hole
}

// The labelers record the values they are asked for, which reveals the chosen ticks without
// reading any text from the image.
void TestChartItems::axisLabelsComeFromLabeler()
{
    LineChart chart;
    chart.setSize(QSizeF(600, 200));
    chart.setAnimationDuration(0);
    QList<double> bottomAsked;
    QList<double> leftAsked;
    FunctionAxisLabeler bottom([&](double v) {
        bottomAsked.append(v);
        return QStringLiteral("SP%1").arg(int(v));
    });
    FunctionAxisLabeler left([&](double v) {
        leftAsked.append(v);
        return QStringLiteral("%1GW").arg(v / 1000);
    });
    chart.bottomAxis()->setLabeler(&bottom);
    chart.bottomAxis()->setProperty("interval", 8);
    chart.bottomAxis()->setProperty("includeEnds", true);
    chart.leftAxis()->setLabeler(&left);
    chart.leftAxis()->setProperty("min", 0);
    chart.leftAxis()->setProperty("max", 44000);
    QList<QPointF> points;
    for (int sp = 1; sp <= 48; ++sp)
        points.append({double(sp), 20000.0});
    chart.setSeries({series(points, kRed)});
    render(chart);
    // The ends 1 and 48 join the multiples of 8. As 48 is both, it must appear once; comparing the
    // whole list also fixes the order and rules out repeated questions.
    QCOMPARE(bottomAsked, (QList<double>{1, 8, 16, 24, 32, 40, 48}));
    // The chart chooses a round interval for the value axis.
    QVERIFY(leftAsked.size() >= 3);
    QCOMPARE(leftAsked.front(), 0.0);
    const double step = leftAsked[1] - leftAsked[0];
    // A round step is one that niceStep returns unchanged, so this accepts whichever round
    // interval the chart picked for its height.
    QCOMPARE(step, wattmere::charts::geometry::niceStep(step, 1));
    for (qsizetype i = 1; i < leftAsked.size(); ++i)
        QCOMPARE(leftAsked[i] - leftAsked[i - 1], step);
}

namespace {

// Fails unless every label lies inside the item, below the plot, and clear
// of every other label.
void verifyApart(const AxisChartItem &chart, const QList<AxisLabel> &labels)
{
    // A failed check leaves this function alone and not the calling test, which is still marked as
    // failed but runs on.
    const QRectF item(0, 0, chart.width(), chart.height());
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const QRectF &r = labels[i].rect;
        QVERIFY2(item.contains(r), qPrintable(labels[i].text));
        QVERIFY2(r.top() >= chart.plotRect().bottom(), qPrintable(labels[i].text));
        // Starting after i compares each pair once. Rectangles that merely touch along an edge do
        // not count as intersecting.
        for (qsizetype k = i + 1; k < labels.size(); ++k) {
            QVERIFY2(!r.intersects(labels[k].rect),
                     qPrintable(labels[i].text + QStringLiteral(" hits ") + labels[k].text));
        }
    }
}

QStringList texts(const QList<AxisLabel> &labels)
{
    QStringList out;
    for (const AxisLabel &l : labels)
        out.append(l.text);
    return out;
}

} // namespace

using Labels = std::function<QString(double)>;

// The rows cover the crowded cases: an end label directly beside a regular one, narrow charts, and
// bars with a label under each.
void TestChartItems::bottomLabelsAllShownApart_data()
{
    QTest::addColumn<bool>("bars"); // a bar chart (else a line chart)
    QTest::addColumn<int>("count"); // points or bars at x = first, first + 1, …
    QTest::addColumn<int>("first");
    QTest::addColumn<double>("width"); // of the chart; 0 = a bar chart's content width
    QTest::addColumn<double>("interval");
    QTest::addColumn<double>("fontSize");
    QTest::addColumn<QStringList>("texts"); // position → label text
    QTest::addColumn<QStringList>("expected");

    QStringList periods; // "SP1" … "SP48" for x = 1 … 48
    // Starts at 0 so that the list index equals the position: entry 8 is "SP8".
    for (int sp = 0; sp <= 48; ++sp)
        periods.append(QStringLiteral("SP%1").arg(sp));
    QStringList days; // one a day from 01 Dec
    QStringList slashed;
    for (int d = 0; d < 28; ++d) {
        const QDate date(2026, 12, 1 + d);
        days.append(QLocale::c().toString(date, QStringLiteral("dd MMM")));
        slashed.append(date.toString(QStringLiteral("dd/MM")));
    }

    // A day's prices up to period 33: multiples of 8 and both ends.
    const QStringList prices{"SP1", "SP8", "SP16", "SP24", "SP32", "SP33"};
    // SP32 and SP33 are neighbours. With 52 of the 480 pixels reserved for the left axis, 32 steps
    // share at most 428 pixels, about 13 each, so these two labels have very little room.
    for (double width : {480.0, 1100.0}) {
        QTest::addRow("prices to SP33, %g px", width) << false << 33 << 1 << width << 8.0 << 9.0 << periods << prices;
    }
    QTest::newRow("prices, whole day, 480 px") << false << 48 << 1 << 480.0 << 8.0 << 9.0 << periods
                                               << QStringList{"SP1", "SP8", "SP16", "SP24", "SP32", "SP40", "SP48"};
    // Two weeks of BSUoS: every third day and both ends (12 beside 13).
    const QStringList fortnight{days[0], days[3], days[6], days[9], days[12], days[13]};
    for (double width : {480.0, 1100.0}) {
        QTest::addRow("bsuos 14 days, %g px", width) << false << 14 << 0 << width << 3.0 << 9.0 << days << fortnight;
    }
    QTest::newRow("bsuos 28 days, 480 px") << false << 28 << 0 << 480.0 << 6.0 << 9.0 << days
                                           << QStringList{days[0], days[6], days[12], days[18], days[24], days[27]};
    // Daily generation bars at 100 %: 18 wide, 4 apart, a date under each.
    QTest::newRow("7 days of bars") << true << 8 << 0 << 0.0 << 1.0 << 8.0 << slashed << slashed.mid(0, 8);
    QTest::newRow("4 weeks of bars") << true << 5 << 0 << 0.0 << 1.0 << 8.0 << slashed << slashed.mid(0, 5);
}

// Builds the chart a row describes, asks it for its label layout without painting, and checks
// texts, positions and font sizes. All expected labels must be there, so a chart short of room
// cannot simply drop some.
void TestChartItems::bottomLabelsAllShownApart()
{
    QFETCH(bool, bars);
    QFETCH(int, count);
    QFETCH(int, first);
    QFETCH(double, width);
    QFETCH(double, interval);
    QFETCH(double, fontSize);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, expected);

    // A position outside the list or between two whole numbers gets an empty text, so a misplaced
    // tick cannot pass for an expected label: 8 gives entry 8, while 8.5 gives nothing.
    FunctionAxisLabeler labeler([&](double v) {
        const int i = int(v);
        return i >= 0 && i < texts.size() && v == i ? texts[i] : QString();
    });
    std::unique_ptr<AxisChartItem> chart;
    if (bars) {
        auto barChart = std::make_unique<StackedBarChart>();
        barChart->setBarWidth(18);
        barChart->setBarSpacing(4);
        QList<BarGroup> groups;
        for (int i = 0; i < count; ++i)
            groups.append(BarGroup{{{100.0 + i, kRed}}, std::numeric_limits<double>::quiet_NaN(), double(first + i)});
        barChart->setBars(groups);
        // Data is set through the concrete type before this move; from here on the shared axis
        // interface is enough for both kinds.
        chart = std::move(barChart);
    } else {
        auto lineChart = std::make_unique<LineChart>();
        QList<QPointF> points;
        for (int i = 0; i < count; ++i)
            points.append({double(first + i), 50.0 + i});
        lineChart->setSeries({series(points, kRed)});
        lineChart->leftAxis()->setProperty("name", QStringLiteral("£/MWh"));
        chart = std::move(lineChart);
    }
    chart->setAnimationDuration(0);
    chart->leftAxis()->setProperty("reservedSize", bars ? 40 : 52);
    chart->bottomAxis()->setProperty("interval", interval);
    chart->bottomAxis()->setProperty("includeEnds", !bars);
    chart->bottomAxis()->setProperty("fontSize", fontSize);
    chart->bottomAxis()->setLabeler(&labeler);
    // For bars the implicit width is the content width, so it is read after the bars, their sizes
    // and the axis settings are in place.
    const double itemWidth = width > 0 ? width : chart->implicitWidth();
    chart->setSize(QSizeF(itemWidth, 160));

    const QList<AxisLabel> labels = chart->bottomLabels();
    // The qualified name reaches the helper function, which the fetched variable of the same name
    // hides here.
    QCOMPARE(::texts(labels), expected);
    verifyApart(*chart, labels);
    // Still readable: never below 6 pixels.
    for (const AxisLabel &l : labels)
        QVERIFY(l.pixelSize >= 6 && l.pixelSize <= fontSize);
}

// Four heights, each with four axis tops for either number of decimals. Different heights make
// room for different numbers of ticks, and so for different intervals. Each top is 1.1 times a
// round value, such as 44000 for 40000.
void TestChartItems::leftLabelsShowTheirTicksExactly_data()
{
    QTest::addColumn<int>("decimals");  // of the labels, in thousands
    QTest::addColumn<double>("top");    // of the axis
    QTest::addColumn<double>("height"); // of the chart

    // Demand: whole gigawatts; wind: tenths of a gigawatt.
    for (double height : {120.0, 240.0, 400.0, 700.0}) {
        for (double top : {44000.0, 27500.0, 6600.0, 1100.0})
            QTest::addRow("0 decimals, top %g, %g px", top, height) << 0 << top << height;
        for (double top : {6600.0, 16500.0, 2200.0, 550.0})
            QTest::addRow("1 decimal, top %g, %g px", top, height) << 1 << top << height;
    }
}

// Parses each label back into a number and compares it with its tick. A tick at 2500 labelled
// without decimals would read as 2 or 3 GW, off by 500, and fail.
void TestChartItems::leftLabelsShowTheirTicksExactly()
{
    QFETCH(int, decimals);
    QFETCH(double, top);
    QFETCH(double, height);

    LineChart chart;
    chart.setAnimationDuration(0);
    FunctionAxisLabeler gigawatts(
        [&](double mw) { return QLocale::c().toString(mw / 1000.0, 'f', decimals) + QStringLiteral("GW"); });
    chart.leftAxis()->setLabeler(&gigawatts);
    chart.leftAxis()->setProperty("min", 0);
    chart.leftAxis()->setProperty("max", top);
    // setProperty returns false for a name the class does not declare, so this check proves that
    // the property exists and was not merely added dynamically.
    QVERIFY(chart.leftAxis()->setProperty("intervalUnit", decimals == 0 ? 1000.0 : 100.0));
    // Undoes the headroom: for a top of 44000 the highest point is 40000.
    chart.setSeries({series({{0, top / 1.1}, {10, top / 2}}, kBlue)});
    chart.setSize(QSizeF(600, height));

    const QList<AxisLabel> labels = chart.leftLabels();
    // Makes sure that the loop below has labels to examine, as an empty list would pass it
    // unnoticed.
    QVERIFY(labels.size() >= 2);
    for (const AxisLabel &l : labels) {
        QVERIFY(l.text.endsWith(QStringLiteral("GW")));
        bool ok = false;
        const double shown = l.text.chopped(2).toDouble(&ok) * 1000.0;
        QVERIFY2(ok, qPrintable(l.text));
        QVERIFY2(std::abs(shown - l.value) < 1e-6, qPrintable(QStringLiteral("%1 at %2 MW").arg(l.text).arg(l.value)));
    }
    // Grid lines lie at the labelled values: the ticks are whole multiples
    // of the label interval.
    const LineChart::Frame frame = chart.currentFrame();
    const double unit = decimals == 0 ? 1000.0 : 100.0;
    // The ratio must be a whole number within rounding: an interval of 5000 is 5 units of 1000,
    // whereas 2500 would give 2.5 and fail.
    QVERIFY(std::abs(frame.yInterval / unit - std::round(frame.yInterval / unit)) < 1e-9);
}

// When all values are equal the range has no height of its own, and a small invented one would
// print the same rounded label on several ticks.
void TestChartItems::flatDataGivesNoRepeatedLabels()
{
    // Bars of nothing, labelled in whole thousands (MW as GW).
    StackedBarChart bars;
    bars.setAnimationDuration(0);
    // Without decimals, values such as 0, 200 and 400 would all read "0", which is the repetition
    // looked for here.
    FunctionAxisLabeler thousands([](double v) { return QLocale::c().toString(v / 1000.0, 'f', 0); });
    bars.leftAxis()->setLabeler(&thousands);
    bars.setBars({BarGroup{{{0.0, kRed}}}, BarGroup{{{0.0, kRed}}}});
    bars.setSize(QSizeF(300, 180));
    QStringList shown = texts(bars.leftLabels());
    // removeDuplicates returns how many entries it removed, so 0 means that the labels were
    // distinct. The check for an empty list is needed as well, since no labels would also give 0.
    QVERIFY2(shown.removeDuplicates() == 0, qPrintable(shown.join(' ')));
    QVERIFY(!shown.isEmpty());
    // With the labels' unit, the range is one unit: "0" and "1".
    bars.leftAxis()->setProperty("intervalUnit", 1000.0);
    QCOMPARE(texts(bars.leftLabels()), (QStringList{"0", "1"}));

    // A line of zeros on an axis fixed at 0 to 0: from 0 upwards.
    LineChart line;
    line.setAnimationDuration(0);
    line.leftAxis()->setLabeler(&thousands);
    line.leftAxis()->setProperty("min", 0);
    // An explicit range of no height: the chart has to widen it upwards, as the labels "0" and "1"
    // below require ticks at 0 and 1000.
    line.leftAxis()->setProperty("max", 0);
    line.setSeries({series({{0, 0}, {1, 0}, {2, 0}}, kBlue)});
    line.setSize(QSizeF(300, 180));
    shown = texts(line.leftLabels());
    QVERIFY2(shown.removeDuplicates() == 0, qPrintable(shown.join(' ')));
    line.leftAxis()->setProperty("intervalUnit", 1000.0);
    QCOMPARE(texts(line.leftLabels()), (QStringList{"0", "1"}));
}

// Creates the application object that items and windows need, then runs the slots. The moc output
// included below is required because classes with Q_OBJECT are defined in this source file.
QTEST_MAIN(TestChartItems)
#include "tst_chart_items.moc"

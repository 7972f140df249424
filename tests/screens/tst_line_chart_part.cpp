// The line chart part the wind, demand, SIP and BSUoS charts are made of: what
// its properties (the names the views bind) give for a content, that a new
// content makes the chart read its bottom labels and tooltips again, and what
// the forecast chart's content is for its data.
#include "screens/common/forecast_chart.h"
#include "screens/common/line_chart_part.h"
#include "model_rows.h"

#include <QSignalSpy>
#include <QTest>

using namespace wattmere;
using charts::LineSeries;
using charts::TooltipEntry;
using charts::TouchedPoint;

namespace {

// A chart part whose bottom labels and tooltips read the position labels it
// keeps, as the screens' charts read their days or periods.
class LabelledPart : public LineChartPart
{
public:
    // The lambdas capture this and touch m_labels only when called; while the base constructor
    // runs, that member does not exist yet. QList::value gives an empty string for a position
    // outside the list, so a part without labels can still be asked for one.
    explicit LabelledPart(const LineChartSettings &settings)
        : LineChartPart(
            settings, [](double v) { return QStringLiteral("%1 left").arg(v); },
            [this](double x) { return m_labels.value(qsizetype(x)); },
            [this](const QList<TouchedPoint> &touched) {
                // One entry for each touched point, in the order given and in the point's colour.
                // The position is cut to an index, so x = 2 reads the third label.
                QList<TooltipEntry> out;
                for (const TouchedPoint &p : touched)
                    out.append({m_labels.value(qsizetype(p.x)), p.colour});
                return out;
            },
            nullptr)
    {
    }

    // Both members are replaced before contentReplaced() announces the change, because whoever
    // listens may read the new content and labels at once.
    void show(LineChartContent content, QStringList labels)
    {
        m_content = std::move(content);
        m_labels = std::move(labels);
        contentReplaced();
    }

protected:
    // Returns a reference to the member, so the base class sees whatever show() stored last.
    const LineChartContent &shown() const override { return m_content; }

private:
    LineChartContent m_content;
    // Indexed by the x position of a point, and replaced together with the content.
    QStringList m_labels;
};

LineSeries line(const QString &name, QList<QPointF> points)
{
    LineSeries s;
    s.name = name;
    s.points = std::move(points);
    return s;
}

// Sets just the fields the tooltip lambda reads; the fixed red lets a test tell that the colour
// was passed on.
TouchedPoint touchedAt(double x)
{
    TouchedPoint p;
    p.x = x;
    p.colour = QColor(Qt::red);
    return p;
}

} // namespace

// Properties are read by name through the meta-object, as a binding would read them, so renaming
// one shows up here even though the C++ still compiles.
class TestLineChartPart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every property the views bind, read as QML reads it.
    void propertiesShowTheContent()
    {
        LineChartSettings settings;
        settings.leftReservedSize = 47;
        settings.leftIntervalUnit = 100;
        settings.verticalGridLines = true;
        settings.labelEnds = true;
        LabelledPart part(settings);

        LineChartContent content;
        // The points run from -3 to 7 while the range below is -4 to 120, so the yMin and yMax
        // checks can pass only if the part takes the given range and does not work one out from
        // the points.
        content.series = {line("a", {{0, 5}, {1, 7}}), line("b", {{0, -3}})};
        content.range = {-4, 120};
        content.legend = {{"Base", QColor(0xFF112233), true}, {"Actual", QColor(0xFF445566), false}};
        content.cards = {{"Latest", "£4.00", "bolt", QColor(0xFF778899)}};
        content.bottomInterval = 6;
        content.rangeText = QStringLiteral("00:00 to 23:30");
        part.show(content, {});

        QCOMPARE(part.property("series").value<QList<LineSeries>>(), content.series);
        QCOMPARE(part.property("empty").toBool(), false);
        QCOMPARE(part.property("yMin").toDouble(), -4.0);
        QCOMPARE(part.property("yMax").toDouble(), 120.0);
        QCOMPARE(part.property("bottomInterval").toDouble(), 6.0);
        QCOMPARE(part.property("rangeText").toString(), QStringLiteral("00:00 to 23:30"));
        // The legend is checked twice: as typed rows through the C++ accessor, then as a model
        // with the role names that delegates use.
        QCOMPARE(part.legend()->rows(), content.legend);
        QCOMPARE(test::modelRows(*part.property("legend").value<RowModel *>()),
                 (QList<QVariantMap>{
                     {{"label", QStringLiteral("Base")}, {"colour", QColor(0xFF112233)}, {"dashed", true}},
                     {{"label", QStringLiteral("Actual")}, {"colour", QColor(0xFF445566)}, {"dashed", false}}}));
        QCOMPARE(test::modelRows(*part.property("cards").value<RowModel *>()),
                 (QList<QVariantMap>{{{"label", QStringLiteral("Latest")},
                                      {"value", QStringLiteral("£4.00")},
                                      {"icon", QStringLiteral("bolt")},
                                      {"colour", QColor(0xFF778899)}}}));
        QCOMPARE(part.property("leftReservedSize").toDouble(), 47.0);
        QCOMPARE(part.property("leftIntervalUnit").toDouble(), 100.0);
        QCOMPARE(part.property("verticalGridLines").toBool(), true);
        QCOMPARE(part.property("labelEnds").toBool(), true);
        // Calls the labeler behind the property, which shows that the left axis received the first
        // lambda and not the one for the bottom labels.
        QCOMPARE(part.property("leftLabeler").value<charts::AxisLabeler *>()->label(40), QStringLiteral("40 left"));

        // A misspelt property name would also read as false, so the true case is what proves that
        // the property follows the content.
        content.empty = true;
        part.show(content, {});
        QCOMPARE(part.property("empty").toBool(), true);
    }

    // A new content is announced to the bindings, and to the chart's bottom
    // labels and tooltips, which then read the new positions.
    void newContentIsReadAgain()
    {
        LabelledPart part{LineChartSettings{}};
        part.show({}, {"SP1", "SP2"});
        QCOMPARE(part.bottomLabeler()->label(1), QStringLiteral("SP2"));

        // The spies are made after the first show(), so they count the second one alone. A count
        // of exactly 1 also rules out a repeated announcement, which would make the chart rebuild
        // its labels for nothing.
        QSignalSpy changed(&part, &LineChartPart::changed);
        QSignalSpy labelsChanged(part.bottomLabeler(), &charts::AxisLabeler::changed);
        QSignalSpy tooltipsChanged(part.tooltipBuilder(), &charts::TooltipBuilder::changed);
        part.show({}, {"01 Jun", "02 Jun", "03 Jun"});
        QCOMPARE(changed.count(), 1);
        QCOMPARE(labelsChanged.count(), 1);
        QCOMPARE(tooltipsChanged.count(), 1);
        QCOMPARE(part.bottomLabeler()->label(1), QStringLiteral("02 Jun"));
        // Position 2 did not exist in the first set of labels, so this text can come only from the
        // new one.
        QCOMPARE(part.bottomLabeler()->label(2), QStringLiteral("03 Jun"));
        QCOMPARE(part.tooltipBuilder()->lineEntries({touchedAt(2)}),
                 (QList<TooltipEntry>{{QStringLiteral("03 Jun"), QColor(Qt::red)}}));
    }

    // The forecast chart's content: the value axis from 0, the legend only
    // with actual data, nothing to show without forecast points, and the
    // span of the times where the labels leave some out.
    void forecastContent_data()
    {
        // In these rows the expected yMax is the highest value of both series plus a tenth, and
        // the range text joins the first and last time, or the first and last label where no times
        // are given.
        QTest::addColumn<QList<QPointF>>("forecast");
        QTest::addColumn<QList<QPointF>>("actual");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("times");
        QTest::addColumn<bool>("legend"); // "Forecast" and "Actual"
        QTest::addColumn<double>("yMax");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QString>("rangeText");

        // The actual value of 31000 is higher than the forecast's 30000, so the top is 31000 * 1.1
        // = 34100: the actual series counts towards the axis too.
        QTest::newRow("forecast and actual")
            << QList<QPointF>{{0, 20000}, {1, 30000}} << QList<QPointF>{{0, 31000}} << QStringList{"SP 1", "SP 2"}
            << QStringList{} << true << 34100.0 << false << "SP 1 to SP 2";
        // The last label is blank, so the span has to come from the times: "00:00 to 01:00". The
        // top is 2000 * 1.1 = 2200.
        QTest::newRow("forecast only") << QList<QPointF>{{0, 1000}, {1, 2000}, {2, 1500}} << QList<QPointF>{}
                                       << QStringList{"00:00", "", ""} << QStringList{"00:00", "00:30", "01:00"}
                                       << false << 2200.0 << false << "00:00 to 01:00";
        // Emptiness depends on the forecast alone: the chart counts as empty although the legend
        // is there and the axis reaches 5000 * 1.1 = 5500. A single label is both start and end of
        // the span.
        QTest::newRow("actual without forecast") << QList<QPointF>{} << QList<QPointF>{{0, 5000}} << QStringList{"SP 1"}
                                                 << QStringList{} << true << 5500.0 << true << "SP 1 to SP 1";
        // With no points the top stays at 0, and with no labels or times the span is an empty
        // string rather than a lone "to".
        QTest::newRow("nothing") << QList<QPointF>{} << QList<QPointF>{} << QStringList{} << QStringList{} << false
                                 << 0.0 << true << QString();
    }
    void forecastContent()
    {
        QFETCH(QList<QPointF>, forecast);
        QFETCH(QList<QPointF>, actual);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, times);
        QFETCH(bool, legend);
        QFETCH(double, yMax);
        QFETCH(bool, empty);
        QFETCH(QString, rangeText);

        ForecastChartStyle style;
        style.forecastColour = QColor(0xFF60A5FA);
        style.actualColour = QColor(0xFFFFAA33);
        ForecastChartData data;
        data.forecast = forecast;
        data.actual = actual;
        data.labels = labels;
        data.times = times;
        data.bottomInterval = 4;
        data.cards = {{"Peak Forecast", "2.0 GW", "arrow_upward", QColor(0xFFF43F5E)}};

        // The local variable forecast does not hide the namespace here, because a name before ::
        // is looked up among namespaces and types only.
        const LineChartContent content = forecast::content(data, style);
        const QList<ChartLegendEntry> entries{{"Forecast", style.forecastColour, true},
                                              {"Actual", style.actualColour, false}};
        QCOMPARE(content.legend, legend ? entries : QList<ChartLegendEntry>{});
        QCOMPARE(content.range.min, 0.0);
        // QCOMPARE on doubles allows a tiny relative difference, so the rounding in a product such
        // as 31000 * 1.1 does not matter.
        QCOMPARE(content.range.max, yMax);
        QCOMPARE(content.empty, empty);
        QCOMPARE(content.rangeText, rangeText);
        QCOMPARE(content.bottomInterval, 4.0);
        QCOMPARE(content.cards, data.cards);
        QCOMPARE(content.series, forecast::series(data, style));

        // The chart binds the same.
        ForecastChart chart(style);
        // The style goes in with the constructor and the data afterwards; the chart must then
        // report what the free function returned for the same pair.
        chart.setData(data);
        QCOMPARE(chart.legend()->rows(), content.legend);
        // Follows the actual series alone, so it is true even in the row where the chart is empty
        // for want of a forecast.
        QCOMPARE(chart.property("hasActual").toBool(), !actual.isEmpty());
        QCOMPARE(chart.yMax(), yMax);
        QCOMPARE(chart.empty(), empty);
    }
};

// No window is opened, and QColor is a plain value type, so a core application is enough.
QTEST_GUILESS_MAIN(TestLineChartPart)
#include "tst_line_chart_part.moc"

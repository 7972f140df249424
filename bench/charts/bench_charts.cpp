// Paint time of one frame of each chart kind at the largest data sizes the
// screens use, at device pixel ratio 1 and 2, with the pointer over the chart
// (so the tooltip is painted too). One frame has 16 ms.

#include "charts/bar_chart.h"
#include "charts/line_chart.h"
#include "charts/ring_chart.h"
#include "gallery_data.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace wattmere::charts;

namespace {

void paintLoop(benchmark::State &state, ChartItem &chart)
{
    const double dpr = double(state.range(0));
    QImage image((chart.size() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    for (auto _ : state) {
        image.fill(Qt::black);
        QPainter painter(&image);
        chart.paint(&painter);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_LineChart145x4(benchmark::State &state)
{
    LineChart chart;
    chart.setSize(QSizeF(900, 300));
    chart.setAnimationDuration(0);
    chart.setSeries(GalleryData::bigLineSeries());
    chart.setProperty("verticalGridLines", true);
    chart.pointAt(QPointF(450, 150));
    paintLoop(state, chart);
}

// Grid, axis labels and nothing else, for comparison.
void BM_LineAxesOnly(benchmark::State &state)
{
    LineChart chart;
    chart.setSize(QSizeF(900, 300));
    chart.setAnimationDuration(0);
    chart.setProperty("verticalGridLines", true);
    chart.bottomAxis()->setProperty("min", 0);
    chart.bottomAxis()->setProperty("max", 144);
    chart.leftAxis()->setProperty("min", 0);
    chart.leftAxis()->setProperty("max", 44000);
    paintLoop(state, chart);
}

// What each line style costs: the 145 x 4 chart at ratio 2 with every series
// dashed (arg 0), filled (arg 1) or curved (arg 2) set to 0 or 1.
void BM_LineStyles(benchmark::State &state)
{
    LineChart chart;
    chart.setSize(QSizeF(900, 300));
    chart.setAnimationDuration(0);
    QList<LineSeries> series = GalleryData::bigLineSeries();
    for (LineSeries &s : series) {
        s.dashed = state.range(0) != 0;
        s.fillColour = state.range(1) != 0 ? QColor(0x19, 0x60, 0xa5, 0x19) : QColor();
        s.curved = state.range(2) != 0;
    }
    chart.setSeries(series);
    QImage image((chart.size() * 2).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    for (auto _ : state) {
        image.fill(Qt::black);
        QPainter painter(&image);
        chart.paint(&painter);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_StackedBarChart48x20(benchmark::State &state)
{
    StackedBarChart chart;
    chart.setSize(QSizeF(1400, 180));
    chart.setAnimationDuration(0);
    chart.setBars(GalleryData::bigBars());
    chart.pointAt(QPointF(700, 90));
    paintLoop(state, chart);
}

void BM_RingChart10(benchmark::State &state)
{
    RingChart chart;
    chart.setSize(QSizeF(400, 220));
    chart.setAnimationDuration(0);
    QList<RingSection> sections;
    for (int i = 0; i < 10; ++i)
        sections.append({double(10 - i), QColor::fromHsv(i * 36, 200, 230)});
    chart.setSections(sections);
    paintLoop(state, chart);
}

} // namespace

BENCHMARK(BM_LineChart145x4)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineAxesOnly)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineStyles)->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StackedBarChart48x20)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RingChart10)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

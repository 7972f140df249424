// Renders every chart kind with representative data to PNG files, so anyone
// can look at them: <name>.png through the QML scene graph (software
// renderer, device pixel ratio 1) and <name>@2x.png painted at ratio 2.
// Usage: chart_gallery [output folder]. Fails when a chart draws nothing.

#include "charts/bar_chart.h"
#include "charts/line_chart.h"
#include "charts/ring_chart.h"
#include "gallery_data.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>

// A statically linked QML module is registered only if something refers to its plugin class. This
// macro makes that reference; without it the import of Wattmere.Charts in kScene could fail to
// resolve at run time.
Q_IMPORT_QML_PLUGIN(Wattmere_ChartsPlugin)

namespace {

// Must stay the same colour as the Window in kScene. drawsSomething() treats every other colour as
// drawing, so if the two differed an empty chart would pass the check.
const QColor kBackground(0xff0d1117);

// Each chart's objectName is the key by which main() finds it and the name of its PNG. The half
// hour chart can be wider than its 680 pixel Flickable, which clips it.
const char *kScene = R"QML(
import QtQuick
import Wattmere.Charts

Window {
    width: 1400; height: 1100
    color: "#0D1117"

    Flow {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 10

        LineChart {
            objectName: "demand"
            width: 680; height: 260
            series: gallery.demandSeries
            leftAxis { min: 0; max: 44000; reservedSize: 54; labeler: gallery.gigawatts; name: "MW" }
            bottomAxis { interval: 25; includeEnds: true; labeler: gallery.slotLabels }
            tooltipBuilder: gallery.demandTooltips
        }
        LineChart {
            objectName: "prices"
            width: 680; height: 200
            series: gallery.priceSeries
            leftAxis { reservedSize: 52; labeler: gallery.pounds }
            bottomAxis { interval: 8; includeEnds: true; labeler: gallery.periods }
        }
        LineChart {
            objectName: "wind"
            width: 680; height: 240
            series: gallery.windSeries
            verticalGridLines: true
            leftAxis { min: 0; max: 16000; reservedSize: 50; labeler: gallery.gigawatts; name: "MW" }
            bottomAxis { interval: 4; labeler: gallery.periods }
        }
        LineChart {
            objectName: "sip"
            width: 680; height: 240
            series: gallery.sipSeries
            leftAxis { min: 52; max: 140; reservedSize: 52; labeler: gallery.pounds; name: "£/MWh" }
            bottomAxis { interval: 8; includeEnds: true; labeler: gallery.periods }
            tooltipBuilder: gallery.sipTooltips
        }
        LineChart {
            objectName: "daily"
            width: 680; height: 220
            series: gallery.dailySeries
            leftAxis { niceRange: true; reservedSize: 52; labeler: gallery.pounds; name: "£/MWh" }
            bottomAxis { interval: 3; includeEnds: true; labeler: gallery.dayLabels }
        }
        Flickable {
            objectName: "halfHourStrip"
            width: 680; height: 180
            contentWidth: halfHour.width
            clip: true
            StackedBarChart {
                id: halfHour
                objectName: "halfHour"
                width: Math.max(implicitWidth, 680); height: 180
                bars: gallery.halfHourBars
                barWidth: 20; barSpacing: 8
                leftAxis { reservedSize: 40; labeler: gallery.gigawatts }
                bottomAxis { interval: 4; fontSize: 8; labeler: gallery.barPeriods }
                tooltipBuilder: gallery.barTooltips
            }
        }
        StackedBarChart {
            objectName: "weeks"
            width: 200; height: 160
            bars: gallery.weekBars
            barWidth: 18; barSpacing: 4
        }
        RingChart {
            objectName: "ring"
            width: 240; height: 220
            sections: gallery.ringSections
        }
        RingChart {
            objectName: "emptyRing"
            width: 240; height: 220
            sections: gallery.emptyRing
        }
    }
}
)QML";

// Stops at the first pixel whose colour differs from the background. The mask drops the alpha
// byte, so only red, green and blue count. An image without pixels gives false, so a chart of zero
// size is reported as a failure.
bool drawsSomething(const QImage &image)
{
    const QRgb background = kBackground.rgb();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) & 0xffffff) != (background & 0xffffff))
                return true;
        }
    }
    return false;
}

// Calls the item's paint() directly, without the window or its scene graph. The image is sized in
// device pixels and then told its ratio, so the painter scales the item's own coordinates: a 680
// by 260 chart at ratio 2 fills 1360 by 520 pixels.
QImage paintAt(wattmere::charts::ChartItem *item, double dpr)
{
    QImage image((item->size() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(kBackground);
    QPainter painter(&image);
    item->paint(&painter);
    return image;
}

} // namespace

// A missing folder, scene or chart ends the run at once with exit code 1. A chart that fails later
// is only counted, so the remaining pictures are still written.
int main(int argc, char **argv)
{
    // Both variables are read while Qt starts up, so they are set before the application object
    // exists. The platform is only a default: a value already in the environment wins, while the
    // renderer is always forced to software.
    qputenv("QT_QUICK_BACKEND", "software");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(WATTMERE_GALLERY_DIR);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(folder));
        return 1;
    }

    // Declared before the engine and the scene so that it is destroyed after them; the scene's
    // bindings point into it. The context property also has to be set before create(), which
    // evaluates those bindings.
    GalleryData data;
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("gallery"), &data);
    QQmlComponent component(&engine);
    component.setData(kScene, QUrl(QStringLiteral("qrc:/gallery.qml")));
    std::unique_ptr<QObject> root(component.create());
    // The cast gives null both when creation failed and when the root is not a window, so one
    // check covers the two cases.
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    window->show();

    // The order matters: charts is filled in parallel with this list, and the tooltip code below
    // picks charts 0, 3 and 5 by position. Even emptyRing must paint something to pass.
    const QStringList names{QStringLiteral("demand"), QStringLiteral("prices"), QStringLiteral("wind"),
                            QStringLiteral("sip"),    QStringLiteral("daily"),  QStringLiteral("halfHour"),
                            QStringLiteral("weeks"),  QStringLiteral("ring"),   QStringLiteral("emptyRing")};
    QList<wattmere::charts::ChartItem *> charts;
    for (const QString &name : names) {
        auto *chart = window->findChild<wattmere::charts::ChartItem *>(name);
        if (!chart) {
            std::fprintf(stderr, "missing chart %s\n", qPrintable(name));
            return 1;
        }
        charts.append(chart);
    }
    // Let the change animations run out before taking pictures.
    for (int i = 0; i < 200 && std::any_of(charts.cbegin(), charts.cend(), [](auto *c) { return c->isAnimating(); });
         ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10), QThread::msleep(5);

    // Pointers over a few charts, to show their tooltips.
    auto *demand = charts[0];
    demand->pointAt(QPointF(demand->width() * 0.3, 100));
    auto *sip = charts[3];
    sip->pointAt(QPointF(sip->width() * 0.55, 100));
    auto *bars = charts[5];
    // x is 362: the 40 pixels reserved for the left axis plus 11.5 steps of 28, a step being
    // barWidth 20 and barSpacing 8. Changing those sizes in kScene moves the target.
    bars->pointAt(QPointF(40 + 11.5 * 28, 120));

    // Grabbed after the pointAt() calls so that the picture includes the tooltips.
    const QImage frame = window->grabWindow();
    const double windowDpr = frame.devicePixelRatio();
    int failures = 0;
    for (qsizetype i = 0; i < names.size(); ++i) {
        wattmere::charts::ChartItem *chart = charts[i];
        // The chart's parent is the Flickable's content item, and the parent of that is the
        // Flickable itself. Its rectangle is the visible strip; the @2x picture shows the whole
        // chart instead.
        QQuickItem *shown = names[i] == QStringLiteral("halfHour") ? chart->parentItem()->parentItem() : chart;
        const QRectF rect = shown->mapRectToScene(QRectF(0, 0, shown->width(), shown->height()));
        // Scene coordinates are logical but copy() works in device pixels, hence the factor. The
        // demand chart at (10, 10) would be cut from (20, 20) if the window had ratio 2.
        const QImage scene = frame.copy(QRectF(rect.topLeft() * windowDpr, rect.size() * windowDpr).toRect());
        const QImage doubled = paintAt(chart, 2.0);
        // The order of the operands means nothing is saved unless both renderings drew something,
        // and a failed first save skips the second.
        const bool ok = drawsSomething(scene) && drawsSomething(doubled)
            && scene.save(folder + QLatin1Char('/') + names[i] + QStringLiteral(".png"))
            && doubled.save(folder + QLatin1Char('/') + names[i] + QStringLiteral("@2x.png"));
        if (!ok) {
            std::fprintf(stderr, "chart %s drew nothing or could not be saved\n", qPrintable(names[i]));
            ++failures;
        }
    }
    std::printf("gallery written to %s\n", qPrintable(folder));
    return failures == 0 ? 0 : 1;
}

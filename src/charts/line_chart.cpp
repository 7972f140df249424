/*
 * Paints the line chart and finds the points under the pointer from the same Frame: the series'
 * points in data coordinates and the two axis scales. A change of the series keeps the frame shown
 * at that moment, and currentFrame then blends it with the frame of the new data until the
 * animation ends. Painting, hit testing and label layout each ask for that blended frame, so they
 * agree while the chart moves. Pixels come from an AxisMap per axis; the one for y runs from the
 * plot's bottom to its top, because pixel y grows downwards.
 */
#include "line_chart.h"

#include <QMap>
#include <QPainter>

#include <cmath>

namespace wattmere::charts {

namespace {

// True as soon as one point has both coordinates finite; a list holding nothing but gaps counts as
// empty.
bool hasPoints(const QList<QList<QPointF>> &series)
{
    for (const auto &points : series) {
        for (const QPointF &p : points) {
            if (std::isfinite(p.x()) && std::isfinite(p.y()))
                return true;
        }
    }
    return false;
}

// Gives one pixel point for each data point, gaps included, so an index found in the result is
// also valid in the series' own list.
QList<QPointF> toPixels(const QList<QPointF> &points, const geometry::AxisMap &x, const geometry::AxisMap &y)
{
    QList<QPointF> out;
    out.reserve(points.size());
    for (const QPointF &p : points)
        out.append({x.toPixel(p.x()), y.toPixel(p.y())});
    return out;
}

constexpr double kCurvePiece = 3.0; // pixels per straight piece of a curve

// Lines are drawn as straight pieces, dashes cut out beforehand: the raster
// engine's fast line rasteriser takes those, and not a path of the same
// shape. Square caps close the joints between the pieces of a solid line.
QPen linePen(const LineSeries &series)
{
    // A pen of width 0 is cosmetic in Qt and ignores scaling, so widths that are not positive fall
    // back to 1.
    const double width = series.width > 0 ? series.width : 1.0;
    // Square caps add half the width at both ends of a piece. On dashes of 6 drawn and 3 blank
    // with width 2 that would give 8 and 1, so dashes get flat caps.
    return QPen(series.colour, width, Qt::SolidLine, series.dashed ? Qt::FlatCap : Qt::SquareCap, Qt::MiterJoin);
}

QList<double> dashPattern(const LineSeries &series)
{
    // A pattern set on a series that is not dashed has no effect.
    if (!series.dashed)
        return {};
    return QList<double>(series.dashPattern.cbegin(), series.dashPattern.cend());
}

} // namespace

LineChart::LineChart(QQuickItem *parent)
    : AxisChartItem(12.0, parent)
{
}

void LineChart::setSeries(const QList<LineSeries> &series)
{
    // Setting equal data again neither restarts a running animation nor replaces its starting
    // frame.
    if (series == m_series)
        return;
    // Must come before the assignment: currentFrame() reads m_series, so afterwards it would
    // already hold the new data. During an animation it returns the blended frame, so a second
    // change goes on from what is on screen.
    m_transition.start(currentFrame());
    m_series = series;
    emit seriesChanged();
    startTransition();
}

void LineChart::transitionFinished()
{
    m_transition.finish();
}

LineChart::Frame LineChart::targetFrame() const
{
    Frame frame;
    QList<double> xs;
    QList<double> ys;
    for (const LineSeries &s : m_series) {
        frame.points.append(s.points);
        for (const QPointF &p : s.points) {
            // The scales ignore gaps, though the frame keeps them so that indexes match m_series.
            // Points (0, 1), (5, 2) and a gap at 6 pass on the x values 0 and 5 only.
            if (std::isfinite(p.x()) && std::isfinite(p.y())) {
                xs.append(p.x());
                ys.append(p.y());
            }
        }
    }
    const QRectF plot = plotRect();
    const Scale x = horizontalScale(geometry::finiteRange(xs), plot.width());
    const Scale y = verticalScale(geometry::finiteRange(ys), plot.height());
    frame.x = x.range;
    frame.y = y.range;
    frame.xInterval = x.interval;
    frame.yInterval = y.interval;
    return frame;
}

LineChart::Frame LineChart::Frame::between(const Frame &from, const Frame &to, double t)
{
    // Starting from a copy of `to` means the tick intervals switch at once; only the ranges and
    // the points move.
    Frame frame = to;
    // Without a finite point the old scale stood for no data, so the new scale applies from the
    // start instead of sliding in.
    if (hasPoints(from.points)) {
        frame.x = geometry::lerp(from.x, to.x, t);
        frame.y = geometry::lerp(from.y, to.y, t);
    }
    // New points rise from the bottom of the new scale.
    frame.points = geometry::lerpEach(from.points, to.points, t,
                                      [&](const QList<QPointF> &a, const QList<QPointF> &b, double at) {
                                          return geometry::lerpPoints(a, b, at, to.y.min);
                                      });
    return frame;
}

LineChart::Frame LineChart::currentFrame() const
{
    return m_transition.at(targetFrame(), progress());
}

QList<TouchedPoint> LineChart::touchedAt(const QPointF &position) const
{
    QList<TouchedPoint> touched;
    const QRectF plot = plotRect();
    // The height tested is the item's, not the plot's, so a pointer over the bottom labels still
    // touches the points above it. Horizontally the threshold below sets the limit.
    if (plot.isEmpty() || position.y() < 0 || position.y() > height())
        return touched;
    const Frame frame = currentFrame();
    const geometry::AxisMap x{frame.x, plot.left(), plot.right()};
    const geometry::AxisMap y{frame.y, plot.bottom(), plot.top()};
    for (qsizetype i = 0; i < m_series.size(); ++i) {
        // Frame and m_series are read with the same index, so a blended frame must keep the series
        // and point counts of the new data.
        const QList<QPointF> pixels = toPixels(frame.points[i], x, y);
        // With points 40 pixels apart and the default of 10, half the spacing wins: a pointer 15
        // pixels away still touches.
        const double threshold = geometry::touchThreshold(pixels, m_touchThreshold);
        const int index = geometry::nearestByX(pixels, position.x(), threshold);
        if (index < 0)
            continue;
        const LineSeries &s = m_series[i];
        // The values reported are those of the new data, not the blended ones, so tooltip numbers
        // do not run along with the animation.
        touched.append({int(i), index, s.points[index].x(), s.points[index].y(), s.colour, s.name});
    }
    return touched;
}

ChartItem::Hit LineChart::hitAt(const QPointF &position) const
{
    const QList<TouchedPoint> touched = touchedAt(position);
    if (touched.isEmpty())
        return {};
    const QRectF plot = plotRect();
    const Frame frame = currentFrame();
    const geometry::AxisMap x{frame.x, plot.left(), plot.right()};
    const geometry::AxisMap y{frame.y, plot.bottom(), plot.top()};
    // The smallest pixel y is the highest point: for touched points at 80 and 45 the tooltip goes
    // above 45.
    double top = plot.bottom();
    for (const TouchedPoint &p : touched)
        top = std::min(top, y.toPixel(frame.points[p.series][p.index].y()));
    const double anchorX = x.toPixel(frame.points[touched.front().series][touched.front().index].x());
    // A point above a fixed scale end would put the anchor outside the plot, so it is held at the
    // plot's top.
    return {effectiveTooltipBuilder().lineEntries(touched), QPointF(anchorX, std::max(plot.top(), top))};
}

QList<QList<TooltipEntry>> LineChart::everyTooltip() const
{
    // The map sorts by x, which puts the tooltips in ascending order across all series; within one
    // x the points stay in series order.
    QMap<double, QList<TouchedPoint>> byX;
    for (qsizetype i = 0; i < m_series.size(); ++i) {
        const LineSeries &s = m_series[i];
        for (qsizetype j = 0; j < s.points.size(); ++j) {
            const QPointF &p = s.points[j];
            // Besides skipping gaps, this keeps NaN out of the map's keys, where it would break
            // the ordering.
            if (std::isfinite(p.x()) && std::isfinite(p.y()))
                byX[p.x()].append({int(i), int(j), p.x(), p.y(), s.colour, s.name});
        }
    }
    QList<QList<TooltipEntry>> out;
    for (const QList<TouchedPoint> &touched : std::as_const(byX)) {
        QList<TooltipEntry> entries = effectiveTooltipBuilder().lineEntries(touched);
        if (!entries.isEmpty())
            out.append(std::move(entries));
    }
    return out;
}

// Paints from back to front: grid, fills, lines, the touched position, then labels.
void LineChart::paintChart(QPainter *painter, double dpr)
{
    const QRectF plot = plotRect();
    if (plot.width() <= 0 || plot.height() <= 0)
        return;
    const Frame frame = currentFrame();
    const geometry::AxisMap x{frame.x, plot.left(), plot.right()};
    const geometry::AxisMap y{frame.y, plot.bottom(), plot.top()};

    const QList<double> yGrid = geometry::tickValues(frame.y, frame.yInterval, false);
    const QList<double> xGrid = geometry::tickValues(frame.x, frame.xInterval, false);
    QList<double> xGridPixels;
    for (double v : xGrid)
        xGridPixels.append(x.toPixel(v));
    paintHorizontalGrid(painter, dpr, y, yGrid);
    paintVerticalGrid(painter, dpr, xGridPixels);

    // Runs of each series in pixels.
    QList<QList<QList<QPointF>>> runs;
    double widest = 0.0;
    for (qsizetype i = 0; i < m_series.size(); ++i) {
        runs.append(geometry::splitRuns(toPixels(frame.points[i], x, y), m_series[i].joinGaps));
        widest = std::max(widest, double(m_series[i].width));
    }

    painter->save();
    // A line along the plot's edge reaches half its width outside, so the clip is let out by the
    // widest line. It still cuts off what lies beyond a fixed or moving scale.
    painter->setClipRect(plot.adjusted(-widest, -widest, widest, widest));
    painter->setPen(Qt::NoPen);
    // The fills' top edges lie under their lines, so they need no smoothing,
    // which saves a good part of their cost.
    painter->setRenderHint(QPainter::Antialiasing, false);
    for (qsizetype i = 0; i < m_series.size(); ++i) {
        const QColor fill = m_series[i].fillColour;
        if (!fill.isValid() || fill.alpha() == 0)
            continue;
        painter->setBrush(fill);
        for (const QList<QPointF> &run : runs[i]) {
            if (run.size() < 2)
                continue;
            QPolygonF area(geometry::flattenRun(run, m_series[i].curved, kCurvePiece));
            // The outline drops from the last point to the plot's bottom and runs back under the
            // first; drawPolygon closes it. The area thus ends at the plot's bottom, not at the
            // value 0.
            area.append(QPointF(run.back().x(), plot.bottom()));
            area.append(QPointF(run.front().x(), plot.bottom()));
            painter->drawPolygon(area);
        }
    }
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(Qt::NoBrush);
    // Lines get a loop of their own after all fills, so that no series' fill covers another's
    // line.
    for (qsizetype i = 0; i < m_series.size(); ++i) {
        const LineSeries &s = m_series[i];
        const QPen pen = linePen(s);
        for (const QList<QPointF> &run : runs[i]) {
            if (run.size() == 1) {
                // A point alone between gaps is shown as a dot.
                painter->setPen(Qt::NoPen);
                painter->setBrush(s.colour);
                painter->drawEllipse(run.front(), pen.widthF(), pen.widthF());
                painter->setBrush(Qt::NoBrush);
                continue;
            }
            painter->setPen(pen);
            // Flattening comes before dashing, so dashes are measured along the curve. The fill
            // uses the same piece length, which keeps its edge under the line.
            painter->drawLines(geometry::dashPieces(geometry::flattenRun(run, s.curved, kCurvePiece), dashPattern(s)));
        }
    }
    // Lifts the clip: the markers may overlap the plot's edge, and the labels lie outside it.
    painter->restore();

    if (hasPointer() && tooltipsEnabled()) {
        const QList<TouchedPoint> touched = touchedAt(pointer());
        if (!touched.isEmpty()) {
            // The indicator stands at the first touched series' point, the same x that hitAt gives
            // the tooltip, and not at the pointer itself.
            const QPointF first = frame.points[touched.front().series][touched.front().index];
            painter->fillRect(QRectF(geometry::snapToPixelEdge(x.toPixel(first.x()), dpr) - 0.5, plot.top(), 1.0,
                                     plot.height()),
                              m_indicatorColour);
            for (const TouchedPoint &p : touched) {
                const QPointF point = frame.points[p.series][p.index];
                painter->setPen(QPen(QColor(0xff0d1117), 1.5));
                painter->setBrush(p.colour);
                painter->drawEllipse(QPointF(x.toPixel(point.x()), y.toPixel(point.y())), 4.0, 4.0);
            }
        }
    }

    paintLabels(painter, leftLabelsOn(frame.y, frame.yInterval), left(), Qt::AlignRight | Qt::AlignVCenter);
    paintLabels(painter, bottomLabelsOf(frame), bottom(), Qt::AlignCenter);
    paintAxisNames(painter);
}

QList<AxisLabel> LineChart::leftLabels() const
{
    const Frame frame = currentFrame();
    return leftLabelsOn(frame.y, frame.yInterval);
}

QList<AxisLabel> LineChart::bottomLabels() const
{
    return bottomLabelsOf(currentFrame());
}

QList<AxisLabel> LineChart::bottomLabelsOf(const Frame &frame) const
{
    const QRectF plot = plotRect();
    const geometry::AxisMap x{frame.x, plot.left(), plot.right()};
    const QList<double> values = geometry::tickValues(frame.x, frame.xInterval, bottom().includeEnds());
    QList<double> pixels;
    QList<bool> ends;
    for (double v : values) {
        pixels.append(x.toPixel(v));
        // For values 0, 4, 8 and 10 on a range of 0 to 10, the first and last are marked. When the
        // axis does not include its ends, no label gets preference.
        ends.append(bottom().includeEnds() && (v == frame.x.min || v == frame.x.max));
    }
    return layoutBottomLabels(pixels, values, ends, geometry::decimalsForStep(frame.xInterval));
}

} // namespace wattmere::charts

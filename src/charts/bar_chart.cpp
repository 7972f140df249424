#include "bar_chart.h"

#include <QPainter>

#include <cmath>

namespace wattmere::charts {

namespace {

bool isMultiple(double value, double interval)
{
    if (!(interval > 0))
        return true;
    const double q = value / interval;
    return std::abs(q - std::round(q)) < 1e-6;
}

QList<double> segmentValues(const BarGroup &bar)
{
    QList<double> values;
    values.reserve(bar.segments.size());
    for (const BarSegment &s : bar.segments)
        values.append(s.value);
    return values;
}

// Lowest and highest value a bar reaches: its stacked segments and its total.
geometry::Range barExtent(const QList<double> &values, double total)
{
    QList<double> ends{0.0, total};
    for (const geometry::Span &s : geometry::stackSpans(values)) {
        ends.append(s.from);
        ends.append(s.to);
    }
    return geometry::finiteRange(ends);
}

} // namespace

StackedBarChart::StackedBarChart(QQuickItem *parent)
    : AxisChartItem(0.0, parent)
{
    leftAxis()->setProperty("niceRange", true);
    bottomAxis()->setProperty("wholeNumbers", true);
    connect(leftAxis(), &ChartAxis::changed, this, &StackedBarChart::updateImplicitWidth);
    connect(this, &ChartItem::styleChanged, this, &StackedBarChart::updateImplicitWidth);
    updateImplicitWidth();
}

void StackedBarChart::setBars(const QList<BarGroup> &bars)
{
    if (bars == m_bars)
        return;
    m_transition.start(currentFrame());
    const bool countChanged = bars.size() != m_bars.size();
    m_bars = bars;
    emit barsChanged();
    if (countChanged)
        updateImplicitWidth();
    startTransition();
}

void StackedBarChart::setBarWidth(qreal width)
{
    width = std::max<qreal>(0.0, width);
    if (width == m_barWidth)
        return;
    m_barWidth = width;
    updateImplicitWidth();
    update();
}

void StackedBarChart::setBarSpacing(qreal spacing)
{
    spacing = std::max<qreal>(0.0, spacing);
    if (spacing == m_barSpacing)
        return;
    m_barSpacing = spacing;
    updateImplicitWidth();
    update();
}

qreal StackedBarChart::contentWidth() const
{
    return geometry::barContentWidth(int(m_bars.size()), m_barWidth, m_barSpacing, left().band() + rightPadding());
}

void StackedBarChart::updateImplicitWidth()
{
    const qreal width = contentWidth();
    if (width != implicitWidth()) {
        setImplicitWidth(width);
        emit layoutChanged();
    }
}

void StackedBarChart::transitionFinished()
{
    m_transition.finish();
}

StackedBarChart::Frame StackedBarChart::targetFrame() const
{
    Frame frame;
    geometry::Range data{0.0, 0.0};
    for (const BarGroup &bar : m_bars) {
        frame.values.append(segmentValues(bar));
        frame.totals.append(bar.resolvedTotal());
        data = geometry::unite(data, barExtent(frame.values.back(), frame.totals.back()));
    }
    if (data.span() <= 0)
        data = {0.0, 1.0};
    const Scale y = verticalScale(data, plotRect().height());
    frame.y = y.range;
    frame.yInterval = y.interval;
    return frame;
}

StackedBarChart::Frame StackedBarChart::Frame::between(const Frame &from, const Frame &to, double t)
{
    Frame frame = to;
    if (!from.values.isEmpty())
        frame.y = geometry::lerp(from.y, to.y, t);
    frame.values = geometry::lerpEach(from.values, to.values, t, geometry::lerpValues);
    frame.totals = geometry::lerpValues(from.totals, to.totals, t);
    return frame;
}

StackedBarChart::Frame StackedBarChart::currentFrame() const
{
    return m_transition.at(targetFrame(), progress());
}

int StackedBarChart::barAt(const QPointF &position) const
{
    const QRectF plot = plotRect();
    if (position.y() < plot.top() || position.y() > plot.bottom())
        return -1;
    return geometry::barAt(position.x(), int(m_bars.size()), plot.left(), plot.width());
}

ChartItem::Hit StackedBarChart::hitAt(const QPointF &position) const
{
    const int index = barAt(position);
    if (index < 0)
        return {};
    const QRectF plot = plotRect();
    const Frame frame = currentFrame();
    const geometry::AxisMap y{frame.y, plot.bottom(), plot.top()};
    const geometry::Range extent = barExtent(frame.values[index], frame.totals[index]);
    const geometry::BarPlace place = geometry::barPlace(index, int(m_bars.size()), plot.left(), plot.width(),
                                                        m_barWidth);
    return {effectiveTooltipBuilder().barEntries(index, m_bars[index]),
            QPointF(place.centre(), std::max(plot.top(), y.toPixel(extent.max)))};
}

QList<QList<TooltipEntry>> StackedBarChart::everyTooltip() const
{
    QList<QList<TooltipEntry>> out;
    for (qsizetype i = 0; i < m_bars.size(); ++i) {
        QList<TooltipEntry> entries = effectiveTooltipBuilder().barEntries(int(i), m_bars[i]);
        if (!entries.isEmpty())
            out.append(std::move(entries));
    }
    return out;
}

void StackedBarChart::paintChart(QPainter *painter, double dpr)
{
    const QRectF plot = plotRect();
    if (plot.width() <= 0 || plot.height() <= 0)
        return;
    const Frame frame = currentFrame();
    const geometry::AxisMap y{frame.y, plot.bottom(), plot.top()};
    paintHorizontalGrid(painter, dpr, y, geometry::tickValues(frame.y, frame.yInterval, false));

    const int count = int(m_bars.size());
    const int hovered = hasPointer() && tooltipsEnabled() ? barAt(pointer()) : -1;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false); // edges are on device pixels
    for (int i = 0; i < count; ++i) {
        const geometry::BarPlace place = geometry::barPlace(i, count, plot.left(), plot.width(), m_barWidth);
        const double left = geometry::snapToPixelEdge(place.left, dpr);
        const double right = std::max(left + 1.0 / dpr, geometry::snapToPixelEdge(place.left + place.width, dpr));
        const QList<geometry::Span> spans = geometry::stackSpans(frame.values[i]);
        for (qsizetype k = 0; k < spans.size(); ++k) {
            const double a = geometry::snapToPixelEdge(y.toPixel(spans[k].from), dpr);
            const double b = geometry::snapToPixelEdge(y.toPixel(spans[k].to), dpr);
            if (a == b)
                continue;
            painter->fillRect(QRectF(left, std::min(a, b), right - left, std::abs(b - a)),
                              m_bars[i].segments[k].colour);
        }
        if (i == hovered) {
            const geometry::Range extent = barExtent(frame.values[i], frame.totals[i]);
            const double top = geometry::snapToPixelEdge(y.toPixel(extent.max), dpr);
            const double bottom = geometry::snapToPixelEdge(y.toPixel(extent.min), dpr);
            painter->fillRect(QRectF(left, top, right - left, bottom - top), m_highlightColour);
        }
    }
    painter->restore();

    paintLabels(painter, leftLabelsOn(frame.y, frame.yInterval), left(), Qt::AlignRight | Qt::AlignVCenter);
    paintLabels(painter, bottomLabels(), bottom(), Qt::AlignCenter);
    paintAxisNames(painter);
}

QList<AxisLabel> StackedBarChart::leftLabels() const
{
    const Frame frame = currentFrame();
    return leftLabelsOn(frame.y, frame.yInterval);
}

QList<AxisLabel> StackedBarChart::bottomLabels() const
{
    const QRectF plot = plotRect();
    const int count = int(m_bars.size());
    const double interval = bottom().interval();
    QList<double> pixels;
    QList<double> values;
    QList<bool> ends;
    for (int i = 0; i < count; ++i) {
        const double x = m_bars[i].resolvedX(i);
        const bool end = bottom().includeEnds() && (i == 0 || i == count - 1);
        if (!end && !isMultiple(x, interval))
            continue;
        pixels.append(geometry::barPlace(i, count, plot.left(), plot.width(), m_barWidth).centre());
        values.append(x);
        ends.append(end);
    }
    return layoutBottomLabels(pixels, values, ends, 0);
}

} // namespace wattmere::charts

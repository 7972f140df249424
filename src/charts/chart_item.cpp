#include "chart_item.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

namespace wattmere::charts {

namespace {

const TooltipBuilder &defaultTooltipBuilder()
{
    // Stateless: the base class implementation is the default tooltip.
    static const struct : TooltipBuilder
    {
    } builder;
    return builder;
}

constexpr double kLabelGap = 4.0;            // between labels and the plot area
constexpr double kMinLabelSpacing = 8.0;     // between neighbouring labels in a row
constexpr double kMinLabelFontSize = 6.0;    // smallest font of staggered labels
constexpr double kMinUprightSpacing = 1.0;   // between neighbouring labels read upwards
constexpr double kClosestValueLabels = 22.0; // least distance of value labels kept for a third one
constexpr double kTooltipPaddingX = 8.0;
constexpr double kTooltipPaddingY = 6.0;
constexpr double kTooltipOffset = 8.0;
constexpr double kTooltipEntrySpacing = 2.0;

// Fills a line `widthLogical` thick along x (vertical == false) or y, snapped
// to whole device pixels so it is crisp at any ratio, and kept inside 0 to
// `limit` across its direction so lines on the item's edge stay visible.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): position across, then start and end along the line
void fillGridLine(QPainter *painter, double dpr, bool vertical, double at, double from, double to, double widthLogical,
                  const QColor &colour, double limit)
{
    const double devicePixels = std::max(1.0, std::round(widthLogical * dpr));
    const double thickness = devicePixels / dpr;
    double start = std::round(at * dpr - devicePixels / 2.0) / dpr;
    start = std::max(0.0, std::min(start, std::floor(limit * dpr - devicePixels) / dpr));
    const QRectF rect = vertical ? QRectF(start, from, thickness, to - from)
                                 : QRectF(from, start, to - from, thickness);
    painter->fillRect(rect, colour);
}

// The tooltip's box, drawn by an item of its own on the window's content
// item (above everything else), so that it can reach beyond the chart.
class TooltipLayer : public QQuickPaintedItem
{
public:
    explicit TooltipLayer(QObject *owner)
    {
        setParent(owner); // deleted with its chart
        setAntialiasing(true);
        setAcceptedMouseButtons(Qt::NoButton);
        setAcceptHoverEvents(false);
        // Below the popups' overlay (a menu opened over a chart hides it).
        setZ(999999);
        setVisible(false);
    }

    struct Content
    {
        QList<TooltipEntry> entries;
        QList<QSizeF> sizes;
        double contentWidth = 0.0;
        QFont font;
        QColor colour;
        qreal radius = 0.0;
    };

    void setContent(Content content)
    {
        m_content = std::move(content);
        update();
    }

    void paint(QPainter *painter) override
    {
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setRenderHint(QPainter::TextAntialiasing, true);
        painter->setPen(Qt::NoPen);
        painter->setBrush(m_content.colour);
        painter->drawRoundedRect(QRectF(0, 0, width(), height()), m_content.radius, m_content.radius);
        painter->setFont(m_content.font);
        const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
        double y = kTooltipPaddingY;
        for (qsizetype i = 0; i < m_content.entries.size(); ++i) {
            painter->setPen(m_content.entries[i].colour);
            const QRectF rect(kTooltipPaddingX, y, m_content.contentWidth, m_content.sizes[i].height());
            painter->drawText(rect, flags, m_content.entries[i].text);
            y += m_content.sizes[i].height() + kTooltipEntrySpacing;
        }
    }

private:
    Content m_content;
};

} // namespace

// ---- ChartItem ------------------------------------------------------------

ChartItem::ChartItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);
    setAntialiasing(true);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setDuration(150);
    m_animation.setEasingCurve(QEasingCurve::Linear);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toDouble();
        update();
        if (m_hasPointer)
            updateTooltipLayer();
    });
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        m_progress = 1.0;
        transitionFinished();
        refreshTooltip();
        update();
    });
    connect(&m_animation, &QVariantAnimation::stateChanged, this, &ChartItem::animatingChanged);
    connect(this, &ChartItem::styleChanged, this, [this] {
        refreshTooltip();
        update();
    });
    connect(this, &ChartItem::styleChanged, this, &ChartItem::descriptionChanged);
}

void ChartItem::setSummary(const QString &summary)
{
    if (summary == m_summary)
        return;
    m_summary = summary;
    emit descriptionChanged();
}

QString ChartItem::description() const
{
    QStringList tooltips;
    if (m_tooltipsEnabled) {
        for (const QList<TooltipEntry> &entries : everyTooltip()) {
            QStringList lines;
            for (const TooltipEntry &entry : entries)
                lines.append(entry.text.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
            if (!lines.isEmpty())
                tooltips.append(lines.join(QStringLiteral(", ")));
        }
    }
    QStringList parts;
    if (!m_summary.isEmpty())
        parts.append(m_summary);
    if (!tooltips.isEmpty())
        parts.append(tooltips.join(QStringLiteral("; ")));
    return parts.join(QStringLiteral(". "));
}

void ChartItem::setAnimationDuration(int ms)
{
    ms = std::max(0, ms);
    if (ms == m_animation.duration())
        return;
    m_animation.setDuration(ms);
    emit animationDurationChanged();
}

bool ChartItem::isAnimating() const
{
    return m_animation.state() == QAbstractAnimation::Running;
}

void ChartItem::setTooltipBuilder(TooltipBuilder *builder)
{
    if (m_tooltipBuilder == builder)
        return;
    disconnect(m_builderConnection);
    m_tooltipBuilder = builder;
    if (builder)
        m_builderConnection = connect(builder, &TooltipBuilder::changed, this, &ChartItem::styleChanged);
    emit styleChanged();
}

const TooltipBuilder &ChartItem::effectiveTooltipBuilder() const
{
    return m_tooltipBuilder ? *m_tooltipBuilder : defaultTooltipBuilder();
}

void ChartItem::pointAt(const QPointF &position)
{
    m_hasPointer = true;
    m_pointer = position;
    refreshTooltip();
    update();
}

void ChartItem::clearPointer()
{
    if (!m_hasPointer)
        return;
    m_hasPointer = false;
    refreshTooltip();
    update();
}

QList<TooltipEntry> ChartItem::tooltipEntries() const
{
    if (!m_hasPointer || !m_tooltipsEnabled)
        return {};
    return hitAt(m_pointer).entries;
}

void ChartItem::refreshTooltip()
{
    const bool visible = !tooltipEntries().isEmpty();
    if (visible != m_tooltipVisible) {
        m_tooltipVisible = visible;
        emit tooltipVisibleChanged();
    }
    updateTooltipLayer();
}

QRectF ChartItem::tooltipRectInWindow() const
{
    if (!m_tooltipLayer || !m_tooltipLayer->isVisible())
        return {};
    return m_tooltipLayer->mapRectToScene(QRectF(0, 0, m_tooltipLayer->width(), m_tooltipLayer->height()));
}

void ChartItem::updateTooltipLayer()
{
    QQuickItem *host = window() ? window()->contentItem() : nullptr;
    const Hit hit = (m_tooltipsEnabled && m_hasPointer && host && isVisible()) ? hitAt(m_pointer) : Hit();
    if (hit.entries.isEmpty()) {
        if (m_tooltipLayer)
            m_tooltipLayer->setVisible(false);
        return;
    }
    if (!m_tooltipLayer)
        m_tooltipLayer = new TooltipLayer(this);
    auto *layer = static_cast<TooltipLayer *>(m_tooltipLayer.data());
    if (layer->parentItem() != host)
        layer->setParentItem(host);

    TooltipLayer::Content content;
    content.font = labelFont(m_tooltipFontSize);
    content.font.setWeight(QFont::Medium);
    content.colour = m_tooltipColour;
    content.radius = m_tooltipRadius;
    const QFontMetricsF metrics(content.font);
    const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    const double maxWidth = std::max(1.0, double(m_tooltipMaxWidth));
    double contentHeight = 0.0;
    for (const TooltipEntry &entry : hit.entries) {
        const QSizeF size = metrics.boundingRect(QRectF(0, 0, maxWidth, 1e6), flags, entry.text).size();
        content.sizes.append(size);
        content.contentWidth = std::max(content.contentWidth, std::min(size.width(), maxWidth));
        contentHeight += size.height();
    }
    contentHeight += kTooltipEntrySpacing * double(hit.entries.size() - 1);
    content.entries = hit.entries;
    const QSizeF boxSize(content.contentWidth + 2 * kTooltipPaddingX, contentHeight + 2 * kTooltipPaddingY);
    // Placed as before, but within the window rather than the chart.
    const QRectF window = mapRectFromItem(host, QRectF(0, 0, host->width(), host->height()));
    const QRectF box = mapRectToItem(host, geometry::placeTooltip(boxSize, hit.anchor, window, kTooltipOffset));
    layer->setContent(std::move(content));
    layer->setPosition(box.topLeft());
    layer->setSize(box.size());
    layer->setVisible(true);
}

void ChartItem::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemSceneChange || change == ItemVisibleHasChanged) {
        if (change == ItemSceneChange && m_tooltipLayer)
            m_tooltipLayer->setParentItem(nullptr);
        if (change == ItemVisibleHasChanged && !isVisible())
            m_hasPointer = false;
        refreshTooltip();
    }
}

void ChartItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (m_hasPointer)
        updateTooltipLayer();
}

void ChartItem::startTransition()
{
    emit descriptionChanged();
    m_animation.stop();
    if (m_animation.duration() <= 0) {
        m_progress = 1.0;
        transitionFinished();
    } else {
        m_progress = 0.0;
        m_animation.start();
    }
    refreshTooltip();
    update();
}

double ChartItem::devicePixelRatio(const QPainter *painter)
{
    double dpr = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    const double scale = std::abs(painter->worldTransform().m11());
    if (scale > 0)
        dpr *= scale;
    return dpr > 0 ? dpr : 1.0;
}

QFont ChartItem::labelFont(qreal pixelSize) const
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    return font;
}

void ChartItem::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    paintChart(painter, devicePixelRatio(painter));
}

void ChartItem::hoverEnterEvent(QHoverEvent *event)
{
    pointAt(event->position());
}

void ChartItem::hoverMoveEvent(QHoverEvent *event)
{
    pointAt(event->position());
}

void ChartItem::hoverLeaveEvent(QHoverEvent *)
{
    clearPointer();
}

void ChartItem::mousePressEvent(QMouseEvent *event)
{
    if (!m_tooltipsEnabled) {
        event->ignore();
        return;
    }
    pointAt(event->position());
    event->accept();
}

void ChartItem::mouseMoveEvent(QMouseEvent *event)
{
    pointAt(event->position());
}

void ChartItem::mouseReleaseEvent(QMouseEvent *event)
{
    // A finger lifted leaves nothing to point at; a mouse still hovers.
    if (event->pointingDevice() && event->pointingDevice()->type() == QInputDevice::DeviceType::TouchScreen)
        clearPointer();
}

void ChartItem::mouseUngrabEvent()
{
    if (!isUnderMouse())
        clearPointer();
}

// ---- AxisChartItem --------------------------------------------------------

AxisChartItem::AxisChartItem(qreal rightPadding, QQuickItem *parent)
    : ChartItem(parent)
    , m_leftAxis(40.0)
    , m_bottomAxis(22.0)
    , m_rightPadding(rightPadding)
{
    connect(&m_leftAxis, &ChartAxis::changed, this, &ChartItem::styleChanged);
    connect(&m_bottomAxis, &ChartAxis::changed, this, &ChartItem::styleChanged);
}

QRectF AxisChartItem::plotRect() const
{
    const double left = m_leftAxis.band();
    const double top = m_topPadding;
    const double right = width() - m_rightPadding;
    const double bottom = height() - m_bottomAxis.band();
    return QRectF(left, top, std::max(0.0, right - left), std::max(0.0, bottom - top));
}

namespace {

geometry::Range resolveRange(const ChartAxis &axis, const geometry::Range &data)
{
    const bool fixedMin = std::isfinite(axis.min());
    const bool fixedMax = std::isfinite(axis.max());
    geometry::Range r = data;
    if (!r.isValid()) {
        r = {0.0, 1.0};
        if (fixedMin && !fixedMax)
            r = {axis.min(), axis.min() + 1.0};
        else if (fixedMax && !fixedMin)
            r = {axis.max() - 1.0, axis.max()};
    }
    if (fixedMin)
        r.min = axis.min();
    if (fixedMax)
        r.max = axis.max();
    if (r.min > r.max)
        std::swap(r.min, r.max);
    const double unit = axis.intervalUnit();
    if (r.isValid() && r.min == r.max && (unit > 0 || fixedMin || fixedMax)) {
        // No span (say all values 0): one label unit (or the usual margin),
        // away from a fixed end.
        const double pad = unit > 0 ? unit : (r.min == 0 ? 1.0 : std::abs(r.min) * 0.1);
        if (fixedMin || !fixedMax)
            r.max = r.min + pad;
        else
            r.min = r.max - pad;
    }
    return geometry::ensureSpan(r);
}

// Labels `minPixelsPerLabel` apart; at least `minLabels` of them where
// they can be `closestPixels` apart (0: no such least number).
AxisChartItem::Scale scaleFor(const ChartAxis &axis, const geometry::Range &data, double pixels,
                              double minPixelsPerLabel, double closestPixels = 0.0, int minLabels = 0)
{
    const geometry::Range r = resolveRange(axis, data);
    const double unit = axis.intervalUnit();
    double interval = axis.interval();
    if (!(interval > 0)) {
        interval = unit > 0 ? unit
                * geometry::chooseIntervalWithLabels({r.min / unit, r.max / unit}, pixels, minPixelsPerLabel,
                                                     closestPixels, minLabels, true)
                            : geometry::chooseIntervalWithLabels(r, pixels, minPixelsPerLabel, closestPixels, minLabels,
                                                                 axis.wholeNumbers());
    }
    geometry::Range shown = r;
    if (axis.niceRange()) {
        const geometry::Range nice = geometry::roundOutwards(r, interval);
        if (!std::isfinite(axis.min()))
            shown.min = nice.min;
        if (!std::isfinite(axis.max()))
            shown.max = nice.max;
    }
    return {shown, interval};
}

} // namespace

AxisChartItem::Scale AxisChartItem::verticalScale(const geometry::Range &data, double pixelHeight) const
{
    // Three values at least, so that a short chart still reads as a scale.
    return scaleFor(m_leftAxis, data, pixelHeight, 36.0, kClosestValueLabels, 3);
}

AxisChartItem::Scale AxisChartItem::horizontalScale(const geometry::Range &data, double pixelWidth) const
{
    return scaleFor(m_bottomAxis, data, pixelWidth, 64.0);
}

void AxisChartItem::paintHorizontalGrid(QPainter *painter, double dpr, const geometry::AxisMap &y,
                                        const QList<double> &values) const
{
    if (!m_horizontalGrid || m_gridWidth <= 0)
        return;
    const QRectF plot = plotRect();
    for (double v : values)
        fillGridLine(painter, dpr, false, y.toPixel(v), plot.left(), plot.right(), m_gridWidth, m_gridColour, height());
}

void AxisChartItem::paintVerticalGrid(QPainter *painter, double dpr, const QList<double> &pixels) const
{
    if (!m_verticalGrid || m_gridWidth <= 0)
        return;
    const QRectF plot = plotRect();
    for (double x : pixels)
        fillGridLine(painter, dpr, true, x, plot.top(), plot.bottom(), m_gridWidth, m_gridColour, width());
}

QList<AxisLabel> AxisChartItem::leftLabelsOn(const geometry::Range &y, double interval) const
{
    const QRectF plot = plotRect();
    return layoutLeftLabels(geometry::AxisMap{y, plot.bottom(), plot.top()},
                            geometry::tickValues(y, interval, left().includeEnds()),
                            geometry::decimalsForStep(interval));
}

QList<AxisLabel> AxisChartItem::layoutLeftLabels(const geometry::AxisMap &y, const QList<double> &values,
                                                 int decimals) const
{
    QList<AxisLabel> out;
    if (!m_leftAxis.showLabels() || values.isEmpty())
        return out;
    const qreal pixelSize = m_leftAxis.fontSize();
    const double textHeight = QFontMetricsF(labelFont(pixelSize)).height();
    const QRectF plot = plotRect();
    QList<QString> texts;
    QList<geometry::LabelSpan> spans;
    for (double v : values) {
        texts.append(m_leftAxis.labelFor(v, decimals));
        const bool end = m_leftAxis.includeEnds() && (v == y.values.min || v == y.values.max);
        spans.append({y.toPixel(v), texts.back().isEmpty() ? 0.0 : textHeight / 2.0, end});
    }
    const double bandLeft = plot.left() - m_leftAxis.reservedSize();
    for (int i : geometry::nonOverlapping(spans, 0.0)) {
        // A text equal to the one below says nothing new (a range too small
        // for the labels' precision).
        if (texts[i].isEmpty() || (!out.isEmpty() && out.back().text == texts[i]))
            continue;
        const double top = std::clamp(spans[i].centre - textHeight / 2.0, 0.0, std::max(0.0, height() - textHeight));
        out.append({values[i], texts[i], QRectF(bandLeft, top, m_leftAxis.reservedSize() - kLabelGap, textHeight),
                    pixelSize, 0});
    }
    return out;
}

QList<AxisLabel> AxisChartItem::layoutBottomLabels(const QList<double> &pixels, const QList<double> &values,
                                                   const QList<bool> &ends, int decimals) const
{
    QList<AxisLabel> out;
    if (!m_bottomAxis.showLabels() || values.isEmpty())
        return out;
    QList<int> shown; // indices of the values with a text
    QList<QString> texts;
    for (qsizetype i = 0; i < values.size(); ++i) {
        texts.append(m_bottomAxis.labelFor(values[i], decimals));
        if (!texts.back().isEmpty())
            shown.append(int(i));
    }
    const auto spansAt = [&](qreal pixelSize) {
        const QFontMetricsF metrics(labelFont(pixelSize));
        QList<geometry::LabelSpan> spans;
        for (int i : shown) {
            const double w = metrics.horizontalAdvance(texts[i]);
            // Labels are kept inside the item, so the span is where it lands.
            const double left = std::clamp(pixels[i] - w / 2.0, 0.0, std::max(0.0, width() - w));
            spans.append({left + w / 2.0, w / 2.0, i < ends.size() && ends[i]});
        }
        return spans;
    };
    const double band = m_bottomAxis.reservedSize();
    qreal pixelSize = m_bottomAxis.fontSize();
    QList<geometry::LabelSpan> spans = spansAt(pixelSize);
    QList<int> rows = geometry::labelRows(spans, kMinLabelSpacing, 1);
    if (rows.contains(-1)) {
        // Two rows, in the largest font of which two rows fit the band.
        while (pixelSize > kMinLabelFontSize && 2.0 * QFontMetricsF(labelFont(pixelSize)).height() > band)
            pixelSize = std::max(kMinLabelFontSize, pixelSize - 1.0);
        spans = spansAt(pixelSize);
        rows = geometry::labelRows(spans, kMinLabelSpacing, 2);
    }
    if (rows.contains(-1)) {
        if (QList<AxisLabel> upright = uprightBottomLabels(pixels, values, texts, shown); !upright.isEmpty())
            return upright;
    }
    const double textHeight = QFontMetricsF(labelFont(pixelSize)).height();
    const bool twoRows = rows.contains(1);
    const double gap = twoRows ? std::clamp(band - 2.0 * textHeight, 0.0, kLabelGap) : kLabelGap;
    const QRectF plot = plotRect();
    for (qsizetype k = 0; k < shown.size(); ++k) {
        const int i = shown[k];
        if (rows[k] < 0 || (!out.isEmpty() && out.back().text == texts[i]))
            continue;
        const QRectF rect(spans[k].centre - spans[k].halfExtent, plot.bottom() + gap + rows[k] * textHeight,
                          2.0 * spans[k].halfExtent, textHeight);
        out.append({values[i], texts[i], rect, pixelSize, rows[k]});
    }
    return out;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): pixels then values, the order of the axis' tick lists it is given
QList<AxisLabel> AxisChartItem::uprightBottomLabels(const QList<double> &pixels, const QList<double> &values,
                                                    const QList<QString> &texts, const QList<int> &shown) const
{
    // The largest font in which the longest label, read upwards, fits the band.
    const double room = m_bottomAxis.reservedSize() - kLabelGap;
    qreal pixelSize = m_bottomAxis.fontSize();
    const auto longest = [&](qreal size) {
        const QFontMetricsF metrics(labelFont(size));
        double w = 0.0;
        for (int i : shown)
            w = std::max(w, metrics.horizontalAdvance(texts[i]));
        return w;
    };
    while (pixelSize > kMinLabelFontSize && longest(pixelSize) > room)
        pixelSize = std::max(kMinLabelFontSize, pixelSize - 1.0);
    const QFontMetricsF metrics(labelFont(pixelSize));
    const double across = metrics.height();
    QList<geometry::LabelSpan> spans;
    for (int i : shown) {
        const double centre = std::clamp(pixels[i], across / 2.0, std::max(across / 2.0, width() - across / 2.0));
        spans.append({centre, across / 2.0, false});
    }
    if (geometry::labelRows(spans, kMinUprightSpacing, 1).contains(-1))
        return {};
    QList<AxisLabel> out;
    const double top = plotRect().bottom() + kLabelGap;
    for (qsizetype k = 0; k < shown.size(); ++k) {
        const int i = shown[k];
        if (!out.isEmpty() && out.back().text == texts[i])
            continue;
        const double along = std::min(metrics.horizontalAdvance(texts[i]), room);
        out.append(
            {values[i], texts[i], QRectF(spans[k].centre - across / 2.0, top, across, along), pixelSize, 0, true});
    }
    return out;
}

void AxisChartItem::paintLabels(QPainter *painter, const QList<AxisLabel> &labels, const ChartAxis &axis,
                                Qt::Alignment alignment) const
{
    if (labels.isEmpty())
        return;
    painter->save();
    painter->setPen(axis.labelColour());
    qreal fontSize = -1.0;
    for (const AxisLabel &label : labels) {
        if (label.pixelSize != fontSize) {
            fontSize = label.pixelSize;
            painter->setFont(labelFont(fontSize));
        }
        if (label.vertical) {
            // Read upwards, its end next to the plot.
            painter->save();
            painter->translate(label.rect.center());
            painter->rotate(-90);
            const QRectF box(-label.rect.height() / 2.0, -label.rect.width() / 2.0, label.rect.height(),
                             label.rect.width());
            painter->drawText(box, int(Qt::AlignRight | Qt::AlignVCenter) | Qt::TextDontClip, label.text);
            painter->restore();
            continue;
        }
        painter->drawText(label.rect, int(alignment) | Qt::TextDontClip, label.text);
    }
    painter->restore();
}

void AxisChartItem::paintAxisNames(QPainter *painter) const
{
    const QRectF plot = plotRect();
    painter->save();
    if (!m_leftAxis.name().isEmpty()) {
        painter->setFont(labelFont(m_leftAxis.nameFontSize()));
        painter->setPen(m_leftAxis.labelColour());
        painter->translate(m_leftAxis.nameSize() / 2.0, plot.center().y());
        painter->rotate(-90);
        painter->drawText(QRectF(-plot.height() / 2.0, -m_leftAxis.nameSize() / 2.0, plot.height(),
                                 m_leftAxis.nameSize()),
                          Qt::AlignCenter, m_leftAxis.name());
    }
    painter->restore();
    if (!m_bottomAxis.name().isEmpty()) {
        painter->save();
        painter->setFont(labelFont(m_bottomAxis.nameFontSize()));
        painter->setPen(m_bottomAxis.labelColour());
        painter->drawText(QRectF(plot.left(), height() - m_bottomAxis.nameSize(), plot.width(),
                                 m_bottomAxis.nameSize()),
                          Qt::AlignCenter, m_bottomAxis.name());
        painter->restore();
    }
}

} // namespace wattmere::charts

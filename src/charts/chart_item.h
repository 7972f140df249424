#pragma once

// Common base of the chart items: painting at device resolution, the change
// animation, the pointer and the tooltip; and of the charts with axes: plot
// area, grid lines and axis labels.

#include "chart_axis.h"
#include "chart_callbacks.h"
#include "chart_geometry.h"
#include "chart_types.h"

#include <QColor>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace wattmere::charts {

class ChartItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ANONYMOUS
    // Length of the animation that follows a change of the data, in ms
    // (linear); 0 switches it off.
    Q_PROPERTY(int animationDuration READ animationDuration WRITE setAnimationDuration NOTIFY animationDurationChanged)
    Q_PROPERTY(bool animating READ isAnimating NOTIFY animatingChanged)
    Q_PROPERTY(wattmere::charts::TooltipBuilder *tooltipBuilder READ tooltipBuilder WRITE setTooltipBuilder NOTIFY
                   styleChanged)
    Q_PROPERTY(bool tooltipsEnabled MEMBER m_tooltipsEnabled NOTIFY styleChanged)
    Q_PROPERTY(QColor tooltipColour MEMBER m_tooltipColour NOTIFY styleChanged)
    Q_PROPERTY(qreal tooltipFontSize MEMBER m_tooltipFontSize NOTIFY styleChanged)
    Q_PROPERTY(qreal tooltipMaxWidth MEMBER m_tooltipMaxWidth NOTIFY styleChanged)
    Q_PROPERTY(qreal tooltipRadius MEMBER m_tooltipRadius NOTIFY styleChanged)
    Q_PROPERTY(bool tooltipVisible READ tooltipVisible NOTIFY tooltipVisibleChanged)
    // What a screen reader reads for the chart (bind Accessible.description
    // to `description`): `summary`, set by the screen (the span drawn), then
    // the text of every tooltip the chart can show, in order, its lines
    // joined by ", ", tooltips by "; ".
    Q_PROPERTY(QString summary READ summary WRITE setSummary NOTIFY descriptionChanged)
    Q_PROPERTY(QString description READ description NOTIFY descriptionChanged)

public:
    explicit ChartItem(QQuickItem *parent = nullptr);

    int animationDuration() const { return m_animation.duration(); }
    void setAnimationDuration(int ms);
    bool isAnimating() const;

    TooltipBuilder *tooltipBuilder() const { return m_tooltipBuilder; }
    void setTooltipBuilder(TooltipBuilder *builder);
    // The builder in use: the one set, or the default one.
    const TooltipBuilder &effectiveTooltipBuilder() const;

    // Pointer handling, also used by hover, mouse and touch events.
    Q_INVOKABLE void pointAt(const QPointF &position);
    Q_INVOKABLE void clearPointer();
    bool tooltipVisible() const { return m_tooltipVisible; }
    bool tooltipsEnabled() const { return m_tooltipsEnabled; }
    // The tooltip for the current pointer (empty without one).
    QList<TooltipEntry> tooltipEntries() const;
    QString summary() const { return m_summary; }
    void setSummary(const QString &summary);
    QString description() const;
    // Every tooltip the chart can show now, in order (one per position).
    virtual QList<QList<TooltipEntry>> everyTooltip() const { return {}; }

    // Where the tooltip is drawn, in the window's coordinates (empty without
    // one). It is drawn above every item of the window, inside the window,
    // so that neither a short chart nor the view it scrolls in cuts it.
    QRectF tooltipRectInWindow() const;

    void paint(QPainter *painter) final;

    // Device pixels per logical pixel of what `painter` paints on.
    static double devicePixelRatio(const QPainter *painter);

signals:
    void animationDurationChanged();
    void animatingChanged();
    void styleChanged();
    void tooltipVisibleChanged();
    void descriptionChanged();

protected:
    struct Hit
    {
        QList<TooltipEntry> entries;
        QPointF anchor; // the tooltip goes above this point
    };

    virtual void paintChart(QPainter *painter, double dpr) = 0;
    // What the pointer at `position` touches in the chart as now displayed.
    virtual Hit hitAt(const QPointF &position) const = 0;
    // Called when the change animation ends (or is skipped): drop snapshots.
    virtual void transitionFinished() {}

    // To be called by subclasses after they replaced their data (having kept
    // a snapshot of what was displayed): runs the animation and repaints.
    void startTransition();
    // Progress of the change animation, 0 to 1 (1 when idle).
    double progress() const { return m_progress; }

    bool hasPointer() const { return m_hasPointer; }
    QPointF pointer() const { return m_pointer; }
    void refreshTooltip();

    QFont labelFont(qreal pixelSize) const;

    void hoverEnterEvent(QHoverEvent *event) override;
    void hoverMoveEvent(QHoverEvent *event) override;
    void hoverLeaveEvent(QHoverEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    // Places (or hides) the tooltip's own item for the current pointer.
    void updateTooltipLayer();

    QVariantAnimation m_animation;
    double m_progress = 1.0;
    QPointer<TooltipBuilder> m_tooltipBuilder;
    QMetaObject::Connection m_builderConnection;
    bool m_tooltipsEnabled = true;
    QColor m_tooltipColour{0xff1c2128};
    qreal m_tooltipFontSize = 11.0;
    qreal m_tooltipMaxWidth = 120.0;
    qreal m_tooltipRadius = 4.0;
    bool m_hasPointer = false;
    QPointF m_pointer;
    bool m_tooltipVisible = false;
    QString m_summary;
    // The item that draws the tooltip: on the window's content item, above
    // the rest; made when first needed.
    QPointer<QQuickItem> m_tooltipLayer;
};

// The frame a chart draws across a change of its data: the frame shown when
// the data changed, kept until the change animation ends, on its way to the
// frame of the new data. `Frame::between(from, to, t)` interpolates.
template<typename Frame>
class FrameTransition
{
public:
    // Starts from `shown`, the frame drawn just before the change.
    void start(Frame shown) { m_from = std::move(shown); }
    void finish() { m_from.reset(); }
    // `target` when no change is under way or at its end (`t` 1), else the
    // frame between the kept one and `target` at `t`.
    Frame at(Frame target, double t) const
    {
        if (!m_from || t >= 1.0)
            return target;
        return Frame::between(*m_from, target, t);
    }

private:
    std::optional<Frame> m_from;
};

// One axis label as drawn: the axis value it stands for, its text, its box in
// item coordinates and its font's pixel size.
struct AxisLabel
{
    double value = 0.0;
    QString text;
    QRectF rect;
    qreal pixelSize = 0.0;
    int row = 0; // bottom labels: 0 next to the plot, 1 under it
    // Bottom labels: drawn reading upwards, their box (`rect`) upright.
    bool vertical = false;
};

// A chart with a plot area, a left (value) axis, a bottom axis and grid lines.
//
// Left labels that would overlap are thinned out (end labels kept first), and
// a label with the same text as the one below it is left out. Bottom labels
// that do not fit side by side are staggered onto two rows, in a smaller font
// when two rows of the axis' font do not fit its reserved band. When two rows
// cannot hold them either, they are turned to read upwards (in the largest
// font whose longest label fits the band), side by side; only when even that
// does not fit are labels left out (end labels kept first).
class AxisChartItem : public wattmere::charts::ChartItem
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(wattmere::charts::ChartAxis *leftAxis READ leftAxis CONSTANT)
    Q_PROPERTY(wattmere::charts::ChartAxis *bottomAxis READ bottomAxis CONSTANT)
    Q_PROPERTY(bool horizontalGridLines MEMBER m_horizontalGrid NOTIFY styleChanged)
    Q_PROPERTY(bool verticalGridLines MEMBER m_verticalGrid NOTIFY styleChanged)
    Q_PROPERTY(QColor gridColour MEMBER m_gridColour NOTIFY styleChanged)
    Q_PROPERTY(qreal gridWidth MEMBER m_gridWidth NOTIFY styleChanged)
    // Room kept free above and right of the plot area (for end labels).
    Q_PROPERTY(qreal topPadding MEMBER m_topPadding NOTIFY styleChanged)
    Q_PROPERTY(qreal rightPadding MEMBER m_rightPadding NOTIFY styleChanged)

public:
    explicit AxisChartItem(qreal rightPadding, QQuickItem *parent = nullptr);

    ChartAxis *leftAxis() { return &m_leftAxis; }
    ChartAxis *bottomAxis() { return &m_bottomAxis; }
    const ChartAxis &left() const { return m_leftAxis; }
    const ChartAxis &bottom() const { return m_bottomAxis; }

    qreal topPadding() const { return m_topPadding; }
    qreal rightPadding() const { return m_rightPadding; }

    // The plot area inside the item, after the axis bands and paddings.
    QRectF plotRect() const;

    // The labels the chart draws now (as animated) along each axis.
    virtual QList<AxisLabel> leftLabels() const = 0;
    virtual QList<AxisLabel> bottomLabels() const = 0;

    // An axis' shown range and label interval.
    struct Scale
    {
        geometry::Range range;
        double interval = 1.0;
    };

protected:
    // The left (vertical) or bottom (horizontal) axis' scale for a plot of
    // `pixels` when the data spans `data` (an invalid range when there is no
    // data): the axis' fixed ends or the data's, widened when degenerate,
    // rounded to whole intervals when the axis asks for a nice range.
    Scale verticalScale(const geometry::Range &data, double pixels) const;
    Scale horizontalScale(const geometry::Range &data, double pixels) const;

    void paintHorizontalGrid(QPainter *painter, double dpr, const geometry::AxisMap &y,
                             const QList<double> &values) const;
    void paintVerticalGrid(QPainter *painter, double dpr, const QList<double> &pixels) const;
    // Left labels of the value scale `y` as drawn, one every `interval`.
    QList<AxisLabel> leftLabelsOn(const geometry::Range &y, double interval) const;
    // Left labels for `values` on the scale `y`.
    QList<AxisLabel> layoutLeftLabels(const geometry::AxisMap &y, const QList<double> &values, int decimals) const;
    // Bottom labels: `values[i]` labelled at pixel `pixels[i]`; `ends` marks
    // labels kept before others when not all fit.
    QList<AxisLabel> layoutBottomLabels(const QList<double> &pixels, const QList<double> &values,
                                        const QList<bool> &ends, int decimals) const;
    // The labels `texts[i]` (i in `shown`) read upwards at `pixels[i]`, side
    // by side; none when they do not fit so.
    QList<AxisLabel> uprightBottomLabels(const QList<double> &pixels, const QList<double> &values,
                                         const QList<QString> &texts, const QList<int> &shown) const;
    void paintLabels(QPainter *painter, const QList<AxisLabel> &labels, const ChartAxis &axis,
                     Qt::Alignment alignment) const;
    void paintAxisNames(QPainter *painter) const;

private:
    ChartAxis m_leftAxis;
    ChartAxis m_bottomAxis;
    bool m_horizontalGrid = true;
    bool m_verticalGrid = false;
    QColor m_gridColour{0xff30363d};
    qreal m_gridWidth = 0.5;
    qreal m_topPadding = 8.0;
    qreal m_rightPadding;
};

} // namespace wattmere::charts

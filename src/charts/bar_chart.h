#pragma once

#include "chart_item.h"

namespace wattmere::charts {

// A stacked bar chart: one bar per BarGroup, left to right, each in an equal
// slot of the plot width with its segments stacked in order. The value range
// is chosen from the data (0 always included) and rounded to whole label
// intervals unless `leftAxis.min`/`max` fix it. `contentWidth` (also the
// implicit width) is the width that gives every bar `barWidth` plus
// `barSpacing`: put the chart in a Flickable when it is wider than the view.
class StackedBarChart : public wattmere::charts::AxisChartItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QList<wattmere::charts::BarGroup> bars READ bars WRITE setBars NOTIFY barsChanged)
    Q_PROPERTY(qreal barWidth READ barWidth WRITE setBarWidth NOTIFY layoutChanged)
    Q_PROPERTY(qreal barSpacing READ barSpacing WRITE setBarSpacing NOTIFY layoutChanged)
    Q_PROPERTY(qreal contentWidth READ contentWidth NOTIFY layoutChanged)
    // Colour laid over the bar under the pointer.
    Q_PROPERTY(QColor highlightColour MEMBER m_highlightColour NOTIFY styleChanged)

public:
    explicit StackedBarChart(QQuickItem *parent = nullptr);

    const QList<BarGroup> &bars() const { return m_bars; }
    void setBars(const QList<BarGroup> &bars);
    qreal barWidth() const { return m_barWidth; }
    void setBarWidth(qreal width);
    qreal barSpacing() const { return m_barSpacing; }
    void setBarSpacing(qreal spacing);
    qreal contentWidth() const;

    // Index of the bar under a pointer at `position`, or -1.
    int barAt(const QPointF &position) const;

    // What is drawn at this moment: segment values per bar, totals and the
    // value scale, between the previous and the current data while animating.
    struct Frame
    {
        QList<QList<double>> values;
        QList<double> totals;
        geometry::Range y;
        double yInterval = 1.0;

        // `to` with its values and scale moved from `from` by `t` (0 to 1).
        static Frame between(const Frame &from, const Frame &to, double t);
    };
    Frame currentFrame() const;

    QList<AxisLabel> leftLabels() const override;
    QList<AxisLabel> bottomLabels() const override;
    // One tooltip per bar, in order.
    QList<QList<TooltipEntry>> everyTooltip() const override;

signals:
    void barsChanged();
    void layoutChanged();

protected:
    void paintChart(QPainter *painter, double dpr) override;
    Hit hitAt(const QPointF &position) const override;
    void transitionFinished() override;

private:
    Frame targetFrame() const;
    void updateImplicitWidth();

    QList<BarGroup> m_bars;
    FrameTransition<Frame> m_transition;
    qreal m_barWidth = 12.0;
    qreal m_barSpacing = 4.0;
    QColor m_highlightColour{255, 255, 255, 40};
};

} // namespace wattmere::charts

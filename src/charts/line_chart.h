#pragma once

#include "chart_item.h"

namespace wattmere::charts {

// A line chart of several series (see LineSeries) over a left value axis and a
// bottom axis. Hovering or touching shows one tooltip entry per series that
// has a point near the pointer's x; the entries come from `tooltipBuilder`.
class LineChart : public wattmere::charts::AxisChartItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QList<wattmere::charts::LineSeries> series READ series WRITE setSeries NOTIFY seriesChanged)
    // Least horizontal distance, in pixels, at which a point counts as touched
    // (a series with wider spacing uses half its spacing).
    Q_PROPERTY(qreal touchThreshold MEMBER m_touchThreshold NOTIFY styleChanged)
    // Colour of the vertical line marking the touched position.
    Q_PROPERTY(QColor indicatorColour MEMBER m_indicatorColour NOTIFY styleChanged)

public:
    explicit LineChart(QQuickItem *parent = nullptr);

    const QList<LineSeries> &series() const { return m_series; }
    void setSeries(const QList<LineSeries> &series);

    // The points under a pointer at `position`, one per touched series.
    QList<TouchedPoint> touchedAt(const QPointF &position) const;

    // What is drawn at this moment: the series' points and the axis scales,
    // between the previous and the current data while animating.
    struct Frame
    {
        QList<QList<QPointF>> points;
        geometry::Range x;
        geometry::Range y;
        double xInterval = 1.0;
        double yInterval = 1.0;

        // `to` with its values and scale moved from `from` by `t` (0 to 1).
        static Frame between(const Frame &from, const Frame &to, double t);
    };
    Frame currentFrame() const;

    QList<AxisLabel> leftLabels() const override;
    QList<AxisLabel> bottomLabels() const override;
    // One tooltip per x that a series has a point at: the points of every
    // series at that x, as the pointer there would touch them.
    QList<QList<TooltipEntry>> everyTooltip() const override;

signals:
    void seriesChanged();

protected:
    void paintChart(QPainter *painter, double dpr) override;
    Hit hitAt(const QPointF &position) const override;
    void transitionFinished() override;

private:
    Frame targetFrame() const;
    QList<AxisLabel> bottomLabelsOf(const Frame &frame) const;

    QList<LineSeries> m_series;
    FrameTransition<Frame> m_transition;
    qreal m_touchThreshold = 10.0;
    QColor m_indicatorColour{0x8b, 0x94, 0x9e, 0x80};
};

} // namespace wattmere::charts

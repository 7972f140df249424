#pragma once

#include "chart_item.h"

#include <optional>

namespace wattmere::charts {

// A ring (doughnut) chart: one section per RingSection, clockwise from twelve
// o'clock in list order, each taking its share of the sum of the positive
// values. A section whose value is zero, negative or not a number takes no
// room and is not drawn (it still keeps its place in the list, so the
// animation matches sections by index). When no value is positive the ring is
// drawn whole in `emptyColour`. The ring is centred; when the hole and the
// thickness do not fit, both shrink together. No labels, no tooltips.
class RingChart : public wattmere::charts::ChartItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QList<wattmere::charts::RingSection> sections READ sections WRITE setSections NOTIFY sectionsChanged)
    Q_PROPERTY(qreal thickness MEMBER m_thickness NOTIFY styleChanged)
    Q_PROPERTY(qreal holeRadius MEMBER m_holeRadius NOTIFY styleChanged)
    // Distance between neighbouring sections, in pixels.
    Q_PROPERTY(qreal sectionGap MEMBER m_sectionGap NOTIFY styleChanged)
    Q_PROPERTY(QColor emptyColour MEMBER m_emptyColour NOTIFY styleChanged)

public:
    explicit RingChart(QQuickItem *parent = nullptr);

    const QList<RingSection> &sections() const { return m_sections; }
    void setSections(const QList<RingSection> &sections);

    // Section values as drawn at this moment (between the previous and the
    // current values while animating).
    QList<double> currentValues() const;

signals:
    void sectionsChanged();

protected:
    void paintChart(QPainter *painter, double dpr) override;
    Hit hitAt(const QPointF &) const override { return {}; }
    void transitionFinished() override;

private:
    QList<RingSection> m_sections;
    std::optional<QList<double>> m_from;
    qreal m_thickness = 55.0;
    qreal m_holeRadius = 60.0;
    qreal m_sectionGap = 1.0;
    QColor m_emptyColour{0xff30363d};
};

} // namespace wattmere::charts

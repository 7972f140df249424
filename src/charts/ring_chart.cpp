/*
 * Paints a ring of coloured sections and animates it from one set of values to the next. A change
 * keeps the values drawn at that moment in m_from, and currentValues blends from them to the new
 * ones until the animation ends. Painting turns the blend into sweeps and takes colours straight
 * from the new sections, so colours switch at once.
 */
#include "ring_chart.h"

#include <QPainter>

namespace wattmere::charts {

namespace {

QList<double> valuesOf(const QList<RingSection> &sections)
{
    QList<double> values;
    values.reserve(sections.size());
    for (const RingSection &s : sections)
        values.append(s.value);
    return values;
}

} // namespace

RingChart::RingChart(QQuickItem *parent)
    : ChartItem(parent)
{
    // hitAt finds nothing here, so the pointer is left to the items underneath.
    setAcceptHoverEvents(false);
    setAcceptedMouseButtons(Qt::NoButton);
}

void RingChart::setSections(const QList<RingSection> &sections)
{
    if (sections == m_sections)
        return;
    // Read before m_sections is replaced, since currentValues() depends on it.
    QList<double> from = currentValues();
    m_sections = sections;
    m_from = std::move(from);
    emit sectionsChanged();
    startTransition();
}

void RingChart::transitionFinished()
{
    m_from.reset();
}

QList<double> RingChart::currentValues() const
{
    QList<double> target = valuesOf(m_sections);
    if (!m_from || progress() >= 1.0)
        return target;
    // Negative values animate from or to nothing, like the section they draw.
    auto clamp = [](QList<double> values) {
        for (double &v : values)
            v = std::isfinite(v) && v > 0 ? v : 0.0;
        return values;
    };
    // Halfway from -4 to 10 this gives 5, not 3, because -4 counts as 0.
    return geometry::lerpValues(clamp(*m_from), clamp(target), progress());
}

void RingChart::paintChart(QPainter *painter, double)
{
    const geometry::RingRadii radii = geometry::fitRing(m_holeRadius, m_thickness, size());
    if (!(radii.outer > 0))
        return;
    const QPointF centre(width() / 2.0, height() / 2.0);
    const QList<geometry::Sweep> sweeps = geometry::ringSweeps(currentValues());
    painter->setPen(Qt::NoPen);
    if (sweeps.isEmpty()) {
        if (m_emptyColour.alpha() > 0) {
            painter->setBrush(m_emptyColour);
            painter->drawPath(geometry::ringSectionPath(centre, radii, 0.0, 360.0, 0.0));
        }
        return;
    }
    // A lone section has no neighbour, and a gap would slit the full ring.
    const double gap = sweeps.size() > 1 ? m_sectionGap : 0.0;
    for (const geometry::Sweep &s : sweeps) {
        // Sections without a sweep are skipped, so the colour is looked up by the section's index,
        // not the sweep's position.
        painter->setBrush(m_sections[s.index].colour);
        painter->drawPath(geometry::ringSectionPath(centre, radii, s.start, s.sweep, gap));
    }
}

} // namespace wattmere::charts

/*
 * Decides the text of an axis label and the room the axis takes, and passes a labeler's change
 * signal on as the axis's own.
 */
#include "chart_axis.h"

#include <QLocale>

namespace wattmere::charts {

ChartAxis::ChartAxis(qreal reservedSize, QObject *parent)
    : QObject(parent)
    , m_reservedSize(reservedSize)
{
}

void ChartAxis::setLabeler(AxisLabeler *labeler)
{
    if (m_labeler == labeler)
        return;
    // Without this, a replaced labeler that lives on would still trigger this axis's changed().
    disconnect(m_labelerConnection);
    m_labeler = labeler;
    if (labeler)
        m_labelerConnection = connect(labeler, &AxisLabeler::changed, this, &ChartAxis::changed);
    emit changed();
}

QString ChartAxis::labelFor(double value, int decimals) const
{
    if (m_labeler)
        return m_labeler->label(value);
    return QLocale::c().toString(value, 'f', decimals);
}

qreal ChartAxis::band() const
{
    qreal size = m_showLabels ? m_reservedSize : 0.0;
    if (!m_name.isEmpty())
        size += m_nameSize;
    return size;
}

} // namespace wattmere::charts

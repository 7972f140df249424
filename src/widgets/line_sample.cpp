#include "line_sample.h"

#include <QPainter>

#include <algorithm>

namespace wattmere {

LineSample::LineSample(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void LineSample::setColour(const QColor &colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    Q_EMIT sampleChanged();
    update();
}

void LineSample::setDashed(bool dashed)
{
    if (dashed == m_dashed)
        return;
    m_dashed = dashed;
    Q_EMIT sampleChanged();
    update();
}

void LineSample::setStrokeWidth(qreal width)
{
    if (qFuzzyCompare(width, m_strokeWidth))
        return;
    m_strokeWidth = width;
    Q_EMIT sampleChanged();
    update();
}

QList<QPair<qreal, qreal>> LineSample::segments(qreal width, bool dashed)
{
    QList<QPair<qreal, qreal>> result;
    if (width <= 0)
        return result;
    if (!dashed) {
        result.append({0.0, width});
        return result;
    }
    for (qreal x = 0; x < width; x += 8)
        result.append({x, std::min(x + 5, width)});
    return result;
}

void LineSample::paint(QPainter *painter)
{
    QPen pen(m_colour, m_strokeWidth);
    pen.setCapStyle(Qt::FlatCap);
    painter->setPen(pen);
    const qreal y = height() / 2;
    for (const auto &[x0, x1] : segments(width(), m_dashed))
        painter->drawLine(QPointF(x0, y), QPointF(x1, y));
}

} // namespace wattmere

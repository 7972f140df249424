#pragma once

#include <QColor>
#include <QList>
#include <QPair>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace wattmere {

// The short line sample of a legend entry: solid, or dashes of 5 separated
// by gaps of 3 starting at the left edge, the last one cut at the right edge.
class LineSample : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor colour READ colour WRITE setColour NOTIFY sampleChanged)
    Q_PROPERTY(bool dashed READ dashed WRITE setDashed NOTIFY sampleChanged)
    Q_PROPERTY(qreal strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY sampleChanged)

public:
    explicit LineSample(QQuickItem *parent = nullptr);

    QColor colour() const { return m_colour; }
    void setColour(const QColor &colour);
    bool dashed() const { return m_dashed; }
    void setDashed(bool dashed);
    qreal strokeWidth() const { return m_strokeWidth; }
    void setStrokeWidth(qreal width);

    void paint(QPainter *painter) override;

    // Horizontal extents [start, end] of the strokes of a sample `width` wide.
    static QList<QPair<qreal, qreal>> segments(qreal width, bool dashed);

Q_SIGNALS:
    void sampleChanged();

private:
    QColor m_colour = Qt::white;
    bool m_dashed = false;
    qreal m_strokeWidth = 2.0;
};

} // namespace wattmere

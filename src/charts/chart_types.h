#pragma once

// Value types that feed the chart items. A screen's state builds them in C++
// and exposes them as properties (for example
// `Q_PROPERTY(QList<wattmere::charts::LineSeries> series ...)`); the QML only
// binds them to the chart.

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <limits>

namespace wattmere::charts {

// One line of a line chart. A point whose y (or x) is NaN is a gap: the line
// and its fill stop before it and start again after it, unless `joinGaps`.
// A position that is simply left out is joined across like any other step.
struct LineSeries
{
    Q_GADGET
    QML_VALUE_TYPE(lineSeries)
    Q_PROPERTY(QList<QPointF> points MEMBER points)
    Q_PROPERTY(QColor colour MEMBER colour)
    Q_PROPERTY(qreal width MEMBER width)
    Q_PROPERTY(bool dashed MEMBER dashed)
    Q_PROPERTY(QList<qreal> dashPattern MEMBER dashPattern)
    Q_PROPERTY(bool curved MEMBER curved)
    Q_PROPERTY(QColor fillColour MEMBER fillColour)
    Q_PROPERTY(bool joinGaps MEMBER joinGaps)
    Q_PROPERTY(QString name MEMBER name)

public:
    QList<QPointF> points; // data coordinates, ascending x
    QColor colour{0xff, 0xff, 0xff};
    qreal width = 2.0; // logical pixels
    bool dashed = false;
    QList<qreal> dashPattern{6.0, 3.0}; // drawn, blank, ... in logical pixels
    bool curved = false;                // monotone cubic smoothing
    QColor fillColour;                  // area below the line; invalid: none
    bool joinGaps = false;
    QString name; // handed to tooltip builders

    // A gap at position `x`.
    static QPointF gap(double x) { return {x, std::numeric_limits<double>::quiet_NaN()}; }

    // Equal when every field is; gap points compare equal to gap points.
    bool operator==(const LineSeries &other) const;
};

// One coloured part of a stacked bar.
struct BarSegment
{
    Q_GADGET
    QML_VALUE_TYPE(barSegment)
    Q_PROPERTY(qreal value MEMBER value)
    Q_PROPERTY(QColor colour MEMBER colour)

public:
    qreal value = 0.0;
    QColor colour;

    bool operator==(const BarSegment &) const = default;
};

// One bar of a stacked bar chart. Segments stack in order: positive values
// upwards from 0, negative ones downwards. `total` is the bar's own value
// (shown by tooltips and included in the value range); it may differ from the
// top of the segments, and NaN means "the sum of the segments".
struct BarGroup
{
    Q_GADGET
    QML_VALUE_TYPE(barGroup)
    Q_PROPERTY(QList<wattmere::charts::BarSegment> segments MEMBER segments)
    Q_PROPERTY(qreal total MEMBER total)
    Q_PROPERTY(qreal x MEMBER x)

public:
    QList<BarSegment> segments;
    qreal total = std::numeric_limits<double>::quiet_NaN();
    // The bar's value on the bottom axis (handed to the labeler and used for
    // the label interval); NaN means "the bar's index".
    qreal x = std::numeric_limits<double>::quiet_NaN();

    double resolvedTotal() const;
    double resolvedX(int index) const;
    bool operator==(const BarGroup &other) const;
};

// One section of a ring chart.
struct RingSection
{
    Q_GADGET
    QML_VALUE_TYPE(ringSection)
    Q_PROPERTY(qreal value MEMBER value)
    Q_PROPERTY(QColor colour MEMBER colour)

public:
    qreal value = 0.0;
    QColor colour;

    bool operator==(const RingSection &) const = default;
};

// One entry of a tooltip: text (may hold line breaks) drawn in one colour.
struct TooltipEntry
{
    Q_GADGET
    QML_VALUE_TYPE(tooltipEntry)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QColor colour MEMBER colour)

public:
    QString text;
    QColor colour{0xff, 0xff, 0xff};

    bool operator==(const TooltipEntry &) const = default;
};

// A point of a line chart under the pointer, one per touched series.
struct TouchedPoint
{
    Q_GADGET
    QML_VALUE_TYPE(touchedPoint)
    Q_PROPERTY(int series MEMBER series)
    Q_PROPERTY(int index MEMBER index)
    Q_PROPERTY(qreal x MEMBER x)
    Q_PROPERTY(qreal y MEMBER y)
    Q_PROPERTY(QColor colour MEMBER colour)
    Q_PROPERTY(QString seriesName MEMBER seriesName)

public:
    int series = -1; // index in the chart's series list
    int index = -1;  // index in that series' points
    qreal x = 0.0;   // data coordinates of the point
    qreal y = 0.0;
    QColor colour;
    QString seriesName;

    bool operator==(const TouchedPoint &) const = default;
};

} // namespace wattmere::charts

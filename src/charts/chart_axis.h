#pragma once

#include "chart_callbacks.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <limits>

namespace wattmere::charts {

// Settings of one axis of a line or bar chart, used as a grouped property:
// `leftAxis { reservedSize: 52; labeler: state.priceLabels }`.
class ChartAxis : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    // Range of the axis; NaN (the default) follows the data.
    Q_PROPERTY(qreal min MEMBER m_min NOTIFY changed)
    Q_PROPERTY(qreal max MEMBER m_max NOTIFY changed)
    // Round a data-following range outwards to whole label intervals.
    Q_PROPERTY(bool niceRange MEMBER m_niceRange NOTIFY changed)
    Q_PROPERTY(bool showLabels MEMBER m_showLabels NOTIFY changed)
    // Size of the label band: its width for the left axis, height for the bottom.
    Q_PROPERTY(qreal reservedSize MEMBER m_reservedSize NOTIFY changed)
    // Distance between labels in axis values; 0 lets the chart choose.
    Q_PROPERTY(qreal interval MEMBER m_interval NOTIFY changed)
    // When the chart chooses the interval: whole numbers only.
    Q_PROPERTY(bool wholeNumbers MEMBER m_wholeNumbers NOTIFY changed)
    // When the chart chooses the interval: a whole multiple of this (0 = any
    // nice step). Use the value one unit of the labels' last digit stands
    // for, so that every label shows its value exactly: 1000 for labels in
    // whole thousands, 100 for thousands with one decimal. A range without
    // span is widened by one unit.
    Q_PROPERTY(qreal intervalUnit MEMBER m_intervalUnit NOTIFY changed)
    // Also label both ends of the axis (kept before any label they would hit).
    Q_PROPERTY(bool includeEnds MEMBER m_includeEnds NOTIFY changed)
    Q_PROPERTY(wattmere::charts::AxisLabeler *labeler READ labeler WRITE setLabeler NOTIFY changed)
    Q_PROPERTY(qreal fontSize MEMBER m_fontSize NOTIFY changed)
    Q_PROPERTY(QColor labelColour MEMBER m_labelColour NOTIFY changed)
    // Axis name, drawn outside the labels in a band of `nameSize`.
    Q_PROPERTY(QString name MEMBER m_name NOTIFY changed)
    Q_PROPERTY(qreal nameSize MEMBER m_nameSize NOTIFY changed)
    Q_PROPERTY(qreal nameFontSize MEMBER m_nameFontSize NOTIFY changed)

public:
    explicit ChartAxis(qreal reservedSize, QObject *parent = nullptr);

    qreal min() const { return m_min; }
    qreal max() const { return m_max; }
    bool niceRange() const { return m_niceRange; }
    bool showLabels() const { return m_showLabels; }
    qreal reservedSize() const { return m_reservedSize; }
    qreal interval() const { return m_interval; }
    bool wholeNumbers() const { return m_wholeNumbers; }
    qreal intervalUnit() const { return m_intervalUnit; }
    bool includeEnds() const { return m_includeEnds; }
    qreal fontSize() const { return m_fontSize; }
    QColor labelColour() const { return m_labelColour; }
    QString name() const { return m_name; }
    qreal nameSize() const { return m_nameSize; }
    qreal nameFontSize() const { return m_nameFontSize; }

    AxisLabeler *labeler() const { return m_labeler; }
    void setLabeler(AxisLabeler *labeler);

    // The label text for `value`: the labeler's, or the value with `decimals`.
    QString labelFor(double value, int decimals) const;
    // Room the axis takes across the plot: labels (when shown) and name.
    qreal band() const;

signals:
    void changed();

private:
    qreal m_min = std::numeric_limits<double>::quiet_NaN();
    qreal m_max = std::numeric_limits<double>::quiet_NaN();
    bool m_niceRange = false;
    bool m_showLabels = true;
    qreal m_reservedSize;
    qreal m_interval = 0.0;
    bool m_wholeNumbers = false;
    qreal m_intervalUnit = 0.0;
    bool m_includeEnds = false;
    QPointer<AxisLabeler> m_labeler;
    QMetaObject::Connection m_labelerConnection;
    qreal m_fontSize = 9.0;
    QColor m_labelColour{0xff9e9e9e};
    QString m_name;
    qreal m_nameSize = 16.0;
    qreal m_nameFontSize = 10.0;
};

} // namespace wattmere::charts

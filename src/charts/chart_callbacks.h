#pragma once

// Callbacks through which the screens' C++ state decides the texts a chart
// shows: axis labels and tooltips. A chart holds a pointer and never owns it.

#include "chart_types.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace wattmere::charts {

// Turns an axis value into its label. An empty text means "no label here".
class AxisLabeler : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    using QObject::QObject;
    virtual QString label(double value) const = 0;

signals:
    // Emitted by implementations when their texts change; charts repaint.
    void changed();
};

// An AxisLabeler backed by a function.
class FunctionAxisLabeler : public wattmere::charts::AxisLabeler
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    using Function = std::function<QString(double)>;

    explicit FunctionAxisLabeler(QObject *parent = nullptr);
    explicit FunctionAxisLabeler(Function function, QObject *parent = nullptr);

    // Replaces the function and emits changed().
    void setFunction(Function function);
    QString label(double value) const override;

private:
    Function m_function;
};

// Builds tooltip texts. The defaults are the charts' own tooltips: for a line
// chart one entry per touched point with its y as a plain number in the
// series' colour; for a bar chart the bar's total as a plain number in white.
class TooltipBuilder : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    using QObject::QObject;

    // `touched` holds one point per series under the pointer, in series order.
    virtual QList<TooltipEntry> lineEntries(const QList<TouchedPoint> &touched) const;
    // The bar at `index` of the chart's bars.
    virtual QList<TooltipEntry> barEntries(int index, const BarGroup &bar) const;

    static QList<TooltipEntry> defaultLineEntries(const QList<TouchedPoint> &touched);
    static QList<TooltipEntry> defaultBarEntries(int index, const BarGroup &bar);
    // A number as its shortest exact decimal text ("75.5", "-3", "0.25").
    static QString plainNumber(double value);

signals:
    void changed();
};

// A TooltipBuilder backed by functions; an unset function uses the default.
class FunctionTooltipBuilder : public wattmere::charts::TooltipBuilder
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    using LineFunction = std::function<QList<TooltipEntry>(const QList<TouchedPoint> &)>;
    using BarFunction = std::function<QList<TooltipEntry>(int, const BarGroup &)>;

    explicit FunctionTooltipBuilder(QObject *parent = nullptr);

    // Each replaces its function and emits changed().
    void setLineFunction(LineFunction function);
    void setBarFunction(BarFunction function);

    QList<TooltipEntry> lineEntries(const QList<TouchedPoint> &touched) const override;
    QList<TooltipEntry> barEntries(int index, const BarGroup &bar) const override;

private:
    LineFunction m_line;
    BarFunction m_bar;
};

} // namespace wattmere::charts

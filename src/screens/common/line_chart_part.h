#pragma once

// The line chart part of the screens that draw lines over a value axis (wind,
// demand, the HALD screen's SIP and BSUoS views): the drawn series, the left
// axis range and labels, the bottom labels, the tooltips, the legend, the
// value cards and the span the chart covers, as one bindable object that a
// LineChart, its legend and its cards bind to.
//
// A screen's chart derives from LineChartPart: it turns its records into a
// LineChartContent, keeps it (with whatever else of its own the texts need),
// gives the part the functions that make its label and tooltip texts, and
// calls contentReplaced() after each new content. Everything in which the
// screens' charts differ is in that content, those functions and the
// LineChartSettings the part is made with.

#include "charts/chart_callbacks.h"
#include "charts/chart_types.h"
#include "widgets/row_list.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace wattmere {

// A value card (StatCard) under a chart, or above a list.
struct ChartCard
{
    Q_GADGET
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString value MEMBER value)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QColor colour MEMBER colour)

public:
    QString label;
    QString value;
    QString icon;  // Material icon ligature name
    QColor colour; // the icon's colour

    bool operator==(const ChartCard &) const = default;
};

// One entry of a line legend: a sample of the line and its label.
struct ChartLegendEntry
{
    Q_GADGET
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QColor colour MEMBER colour)
    Q_PROPERTY(bool dashed MEMBER dashed)

public:
    QString label;
    QColor colour;
    bool dashed = false;

    bool operator==(const ChartLegendEntry &) const = default;
};

// The value range of a chart's left axis.
struct ChartRange
{
    double min = 0;
    double max = 0;

    bool operator==(const ChartRange &) const = default;
};

// What a line chart part shows at a time.
struct LineChartContent
{
    QList<charts::LineSeries> series;
    ChartRange range;
    QList<ChartLegendEntry> legend;
    QList<ChartCard> cards;
    double bottomInterval = 1; // bottom-axis units between bottom labels
    // The span the chart covers, for its accessible description ("" when
    // the view names it otherwise).
    QString rangeText;
    bool empty = false; // nothing to draw: the view shows its empty text
};

// The settings a chart part keeps for its whole life.
struct LineChartSettings
{
    qreal leftReservedSize = 54; // width of the left label band
    // What one unit of the left labels' last digit stands for: the left
    // axis' ticks are multiples of it, so that each label is exact (0 = any).
    qreal leftIntervalUnit = 0;
    bool verticalGridLines = false;
    bool labelEnds = false; // bottom labels also at both ends
};

// The bindable line chart part. `changed` is emitted whenever the content is
// replaced.
class LineChartPart : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A chart part belongs to its state")
    Q_PROPERTY(QList<wattmere::charts::LineSeries> series READ series NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(qreal yMin READ yMin NOTIFY changed)
    Q_PROPERTY(qreal yMax READ yMax NOTIFY changed)
    Q_PROPERTY(qreal bottomInterval READ bottomInterval NOTIFY changed)
    // The legend's entries (roles: ChartLegendEntry's) and the cards (roles:
    // ChartCard's) of the content on show.
    Q_PROPERTY(wattmere::RowModel *legend READ legend CONSTANT)
    Q_PROPERTY(wattmere::RowModel *cards READ cards CONSTANT)
    // "{first} to {last}" of what the chart covers (accessible description).
    Q_PROPERTY(QString rangeText READ rangeText NOTIFY changed)
    Q_PROPERTY(wattmere::charts::AxisLabeler *leftLabeler READ leftLabeler CONSTANT)
    Q_PROPERTY(wattmere::charts::AxisLabeler *bottomLabeler READ bottomLabeler CONSTANT)
    Q_PROPERTY(wattmere::charts::TooltipBuilder *tooltipBuilder READ tooltipBuilder CONSTANT)
    Q_PROPERTY(qreal leftReservedSize READ leftReservedSize CONSTANT)
    Q_PROPERTY(qreal leftIntervalUnit READ leftIntervalUnit CONSTANT)
    Q_PROPERTY(bool verticalGridLines READ verticalGridLines CONSTANT)
    Q_PROPERTY(bool labelEnds READ labelEnds CONSTANT)

public:
    using LabelFunction = charts::FunctionAxisLabeler::Function;
    using TooltipFunction = charts::FunctionTooltipBuilder::LineFunction;

    const QList<charts::LineSeries> &series() const { return shown().series; }
    bool empty() const { return shown().empty; }
    qreal yMin() const { return shown().range.min; }
    qreal yMax() const { return shown().range.max; }
    qreal bottomInterval() const { return shown().bottomInterval; }
    RowList<ChartLegendEntry> *legend() const { return m_legend; }
    RowList<ChartCard> *cards() const { return m_cards; }
    QString rangeText() const { return shown().rangeText; }
    charts::AxisLabeler *leftLabeler() { return &m_leftLabeler; }
    charts::AxisLabeler *bottomLabeler() { return &m_bottomLabeler; }
    charts::TooltipBuilder *tooltipBuilder() { return &m_tooltips; }
    qreal leftReservedSize() const { return m_settings.leftReservedSize; }
    qreal leftIntervalUnit() const { return m_settings.leftIntervalUnit; }
    bool verticalGridLines() const { return m_settings.verticalGridLines; }
    bool labelEnds() const { return m_settings.labelEnds; }

Q_SIGNALS:
    void changed();

protected:
    // `leftLabel`, `bottomLabel` and `tooltip` make the texts of the content
    // on show; they may read what the deriving chart keeps.
    LineChartPart(const LineChartSettings &settings, LabelFunction leftLabel, LabelFunction bottomLabel,
                  TooltipFunction tooltip, QObject *parent);

    // The content on show, kept by the chart that derives from this one.
    virtual const LineChartContent &shown() const = 0;
    // To be called after the content on show was replaced: the legend and
    // the cards take its rows, and the bindings, the bottom labels and the
    // tooltips read it again.
    void contentReplaced();

private:
    LineChartSettings m_settings;
    RowList<ChartLegendEntry> *m_legend;
    RowList<ChartCard> *m_cards;
    charts::FunctionAxisLabeler m_leftLabeler;
    charts::FunctionAxisLabeler m_bottomLabeler;
    charts::FunctionTooltipBuilder m_tooltips;
};

} // namespace wattmere

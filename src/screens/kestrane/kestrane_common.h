#pragma once

// What the Kestrane ("HALD") screen's views share: the value card, legend
// entry and axis range types, the Kestrane query and display dates, the "£"
// texts, the price axis range, and KestraneLineChart, the bindable base of
// the SIP and BSUoS charts.

#include "charts/chart_callbacks.h"
#include "charts/chart_types.h"
#include "widgets/row_list.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace wattmere {

namespace kestrane {

// A value card (StatCard) under a chart or above the fleet list; its
// properties are the roles of a row of cards.
struct ValueCard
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
    bool operator==(const ValueCard &) const = default;
};

// One line legend entry; its properties are the roles of a legend.
struct LegendEntry
{
    Q_GADGET
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QColor colour MEMBER colour)
    Q_PROPERTY(bool dashed MEMBER dashed)

public:
    QString label;
    QColor colour;
    bool dashed = false;
    bool operator==(const LegendEntry &) const = default;
};

// The value range of a chart's left axis.
struct YRange
{
    double min = 0;
    double max = 0;
    bool operator==(const YRange &) const = default;
};

// What a line chart of the screen shows: its drawn series, left axis range,
// legend and value cards.
struct ChartContent
{
    QList<charts::LineSeries> series;
    YRange range;
    QList<LegendEntry> legend;
    QList<ValueCard> cards;
};

// "dd-MMM-yyyy" (05-Jun-2024) of the UTC date of `day`: the Kestrane query form.
QString apiDate(const QDateTime &day);
// "dd MMM yyyy" (05 Jun 2024) of the UTC date of `day`: the SIP view's date line.
QString displayDate(const QDateTime &day);

// The left axis label "£{y}" with no decimals.
QString poundLabel(double y);
// "£{value}" with 2 decimals, or "—".
QString poundValue(std::optional<double> value);
// "£{value}/MWh" with 2 decimals, or "—".
QString poundPerMwh(std::optional<double> value);

// Range of a price axis over the y values of `series`: floor(0.9 × smallest)
// to ceil(topFactor × largest), with smallest 0 and largest `emptyTop` when
// there are no points. A negative smallest is widened to 1.1 × it and a
// negative largest to (2 − topFactor) × it, so negative prices stay inside.
YRange priceRange(const QList<charts::LineSeries> &series, double topFactor, double emptyTop);

// A straight (not curved) line series without points: `name`, `colour`,
// `width`, and a 6–3 dash pattern drawn when `dashed`.
charts::LineSeries priceLine(const QString &name, QRgb colour, qreal width, bool dashed);

} // namespace kestrane

// The bindable part the SIP and BSUoS charts share: the drawn series, the
// left axis range, legend and cards (row models) of the content on show, "£"
// left labels, and the bottom labels and tooltips each chart sets up.
// `changed` is emitted whenever the content is replaced.
class KestraneLineChart : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QList<wattmere::charts::LineSeries> series READ series NOTIFY changed)
    Q_PROPERTY(qreal yMin READ yMin NOTIFY changed)
    Q_PROPERTY(qreal yMax READ yMax NOTIFY changed)
    Q_PROPERTY(wattmere::RowModel *legend READ legend CONSTANT)
    Q_PROPERTY(wattmere::RowModel *cards READ cards CONSTANT)
    Q_PROPERTY(wattmere::charts::AxisLabeler *leftLabeler READ leftLabeler CONSTANT)
    Q_PROPERTY(wattmere::charts::AxisLabeler *bottomLabeler READ bottomLabeler CONSTANT)
    Q_PROPERTY(wattmere::charts::TooltipBuilder *tooltipBuilder READ tooltipBuilder CONSTANT)

public:
    const QList<charts::LineSeries> &series() const { return chartContent().series; }
    qreal yMin() const { return chartContent().range.min; }
    qreal yMax() const { return chartContent().range.max; }
    RowList<kestrane::LegendEntry> *legend() const { return m_legend; }
    RowList<kestrane::ValueCard> *cards() const { return m_cards; }
    charts::AxisLabeler *leftLabeler() { return &m_leftLabeler; }
    charts::AxisLabeler *bottomLabeler() { return &m_bottomLabeler; }
    charts::TooltipBuilder *tooltipBuilder() { return &m_tooltips; }

Q_SIGNALS:
    void changed();

protected:
    explicit KestraneLineChart(QObject *parent = nullptr);

    // The content on show, kept by the chart that derives from this one.
    virtual const kestrane::ChartContent &chartContent() const = 0;
    // After the content is replaced: its legend and cards, then changed().
    void contentReplaced();

    charts::FunctionAxisLabeler m_leftLabeler;
    charts::FunctionAxisLabeler m_bottomLabeler;
    charts::FunctionTooltipBuilder m_tooltips;

private:
    RowList<kestrane::LegendEntry> *m_legend;
    RowList<kestrane::ValueCard> *m_cards;
};

} // namespace wattmere

#pragma once

// The forecast-against-actual view shared by the demand and wind screens: a
// dashed forecast line and a solid actual line over positions 0, 1, 2, …, a
// left axis in gigawatts, position labels along the bottom, tooltips in
// gigawatts, a legend shown only with actual data, and a row of value cards.
//
// A screen computes a ForecastChartData from its records and hands it to its
// ForecastChart (owned by the screen's state and exposed as a property); the
// screen's QML binds a LineChart, the legend and the cards to that object
// (see ForecastContent.qml in the Wattmere.Screens.Demand module).

#include "charts/chart_callbacks.h"
#include "charts/chart_types.h"
#include "widgets/row_list.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace wattmere {

// One value card under the chart; its properties are the roles of
// ForecastChart::cards.
struct ForecastCard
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

    bool operator==(const ForecastCard &) const = default;
};

// What one successful load shows.
struct ForecastChartData
{
    QList<QPointF> forecast; // (position, MW), ascending position
    QList<QPointF> actual;   // (position, MW), ascending position; may be empty
    // Bottom-axis text per position ("" for none); also the first tooltip
    // line when the chart's style asks for one.
    QStringList labels;
    // The time of every position, where `labels` leaves some out: the span
    // the accessible description names (empty: that of `labels`).
    QStringList times;
    double bottomInterval = 1; // positions between bottom labels
    QList<ForecastCard> cards;
};

// The settings in which the two screens differ.
struct ForecastChartStyle
{
    QColor forecastColour;
    QColor actualColour;
    int axisDecimals = 0;        // decimals of the left labels "{GW}GW"
    qreal leftReservedSize = 54; // width of the left label band
    bool verticalGridLines = false;
    bool labelEnds = false;        // bottom labels also at both ends
    bool tooltipLabelLine = false; // tooltips start with the position's label
};

// Statistics of the forecast values.
struct ForecastStats
{
    double max = 0;
    double min = 0;
    double sum = 0;
    int count = 0;
    double average() const { return count > 0 ? sum / count : 0.0; }
};

namespace forecast {

// max, min, sum and count of the y values; nothing for no points.
std::optional<ForecastStats> stats(const QList<QPointF> &points);
// Top of the value axis: 1.1 × the largest y of both lists (0 without points).
double axisTop(const QList<QPointF> &forecast, const QList<QPointF> &actual);
// "{mw ÷ 1000 with `decimals` decimals} GW", as on the cards and tooltips.
QString gigawatts(double mw, int decimals);
// The left axis label "{mw ÷ 1000 with `decimals` decimals}GW" (no space).
QString axisGigawatts(double mw, int decimals);
// The MW of one unit of the last digit of such a label: 1000 for 0 decimals,
// 100 for 1; the axis ticks are multiples of it, so labels are exact.
double axisUnit(int decimals);
// The label at position `value` (truncated to a whole number); "" outside.
QString labelAt(const QStringList &labels, double value);
// The span the chart covers, for its accessible description: "{first
// label} to {last label}" of the non-empty labels; "" without any.
QString rangeText(const QStringList &labels);
// The line series drawn for `data`: the forecast, then the actual when it
// has points.
QList<charts::LineSeries> series(const ForecastChartData &data, const ForecastChartStyle &style);
// The tooltip of the touched points: one entry per point,
// "[{label}\n]{Forecast|Actual}: {GW with 2 decimals} GW" in the line's colour.
QList<charts::TooltipEntry> tooltip(const QList<charts::TouchedPoint> &touched, const QStringList &labels,
                                    const ForecastChartStyle &style);

} // namespace forecast

// The bindable form of one screen's chart, legend and cards.
class ForecastChart : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QList<wattmere::charts::LineSeries> series READ series NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(bool hasActual READ hasActual NOTIFY changed)
    Q_PROPERTY(qreal yMax READ yMax NOTIFY changed)
    Q_PROPERTY(qreal bottomInterval READ bottomInterval NOTIFY changed)
    // The data's cards (roles: ForecastCard's).
    Q_PROPERTY(wattmere::RowModel *cards READ cards CONSTANT)
    Q_PROPERTY(wattmere::charts::AxisLabeler *leftLabeler READ leftLabeler CONSTANT)
    Q_PROPERTY(wattmere::charts::AxisLabeler *bottomLabeler READ bottomLabeler CONSTANT)
    Q_PROPERTY(wattmere::charts::TooltipBuilder *tooltipBuilder READ tooltipBuilder CONSTANT)
    Q_PROPERTY(QColor forecastColour READ forecastColour CONSTANT)
    Q_PROPERTY(QColor actualColour READ actualColour CONSTANT)
    Q_PROPERTY(qreal leftReservedSize READ leftReservedSize CONSTANT)
    // MW that one unit of the left labels' last digit stands for (1000 for
    // whole GW): the left axis' ticks are multiples of it.
    Q_PROPERTY(qreal leftIntervalUnit READ leftIntervalUnit CONSTANT)
    Q_PROPERTY(bool verticalGridLines READ verticalGridLines CONSTANT)
    Q_PROPERTY(bool labelEnds READ labelEnds CONSTANT)
    // "{first label} to {last label}" (accessible description).
    Q_PROPERTY(QString rangeText READ rangeText NOTIFY changed)

public:
    explicit ForecastChart(ForecastChartStyle style, QObject *parent = nullptr);

    void setData(ForecastChartData data);
    const ForecastChartData &data() const { return m_data; }
    const ForecastChartStyle &style() const { return m_style; }

    const QList<charts::LineSeries> &series() const { return m_series; }
    bool empty() const { return m_data.forecast.isEmpty(); }
    bool hasActual() const { return !m_data.actual.isEmpty(); }
    qreal yMax() const { return m_yMax; }
    qreal bottomInterval() const { return m_data.bottomInterval; }
    RowList<ForecastCard> *cards() const { return m_cards; }
    charts::AxisLabeler *leftLabeler() { return &m_leftLabeler; }
    charts::AxisLabeler *bottomLabeler() { return &m_bottomLabeler; }
    charts::TooltipBuilder *tooltipBuilder() { return &m_tooltips; }
    QColor forecastColour() const { return m_style.forecastColour; }
    QColor actualColour() const { return m_style.actualColour; }
    qreal leftReservedSize() const { return m_style.leftReservedSize; }
    qreal leftIntervalUnit() const { return forecast::axisUnit(m_style.axisDecimals); }
    bool verticalGridLines() const { return m_style.verticalGridLines; }
    QString rangeText() const { return forecast::rangeText(m_data.times.isEmpty() ? m_data.labels : m_data.times); }
    bool labelEnds() const { return m_style.labelEnds; }

Q_SIGNALS:
    void changed();

private:
    ForecastChartStyle m_style;
    ForecastChartData m_data;
    QList<charts::LineSeries> m_series;
    qreal m_yMax = 0;
    RowList<ForecastCard> *m_cards;
    charts::FunctionAxisLabeler m_leftLabeler;
    charts::FunctionAxisLabeler m_bottomLabeler;
    charts::FunctionTooltipBuilder m_tooltips;
};

} // namespace wattmere

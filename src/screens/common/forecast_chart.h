#pragma once

// The forecast-against-actual chart of the demand and wind screens, a line
// chart part: a dashed forecast line and a solid actual line over positions
// 0, 1, 2, …, a left axis in gigawatts from 0, position labels along the
// bottom, tooltips in gigawatts, a legend only with actual data, and a row of
// value cards.
//
// A screen computes a ForecastChartData from its records and hands it to its
// ForecastChart (owned by the screen's state and exposed as a property); the
// screen's QML binds a LineChart, the legend and the cards to that object
// (see ForecastContent.qml in the Wattmere.Screens.Demand module).

#include "line_chart_part.h"

#include <QStringList>

#include <optional>

namespace wattmere {

// What one successful load shows.
struct ForecastChartData
{
    QList<QPointF> forecast; // (position, MW), ascending position
    QList<QPointF> actual;   // (position, MW), ascending position; may be empty
    // A third, solid line beside the two (the demand screen's demand with
    // embedded generation), ascending position; may be empty.
    QList<QPointF> companion;
    // Bottom-axis text per position ("" for none); also the first tooltip
    // line when the chart's style asks for one.
    QStringList labels;
    // The time of every position, where `labels` leaves some out: the span
    // the accessible description names (empty: that of `labels`).
    QStringList times;
    double bottomInterval = 1; // positions between bottom labels
    QList<ChartCard> cards;
};

// The settings in which the two screens differ.
struct ForecastChartStyle
{
    QColor forecastColour;
    QColor actualColour;
    QColor companionColour;
    QString companionName;       // its legend label and tooltip name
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
// Top of the value axis: 1.1 × the largest y of the lists (0 without points).
double axisTop(const QList<QPointF> &forecast, const QList<QPointF> &actual, const QList<QPointF> &companion = {});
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
// The line series drawn for `data`: the forecast, then the actual and the
// companion, each when it has points.
QList<charts::LineSeries> series(const ForecastChartData &data, const ForecastChartStyle &style);
// What the chart part shows for `data`: its series, the left axis from 0 to
// axisTop, the legend "Forecast" (dashed) and "Actual" when there is actual
// data, then the companion's name when it has points (the legend is empty
// with neither), the cards, the bottom interval, the range text of `times` (or of
// `labels` without them); empty without forecast points.
LineChartContent content(const ForecastChartData &data, const ForecastChartStyle &style);
// The tooltip of the touched points of the series drawn for `data`: one entry
// per point, "[{label}\n]{Forecast|Actual|companion name}: {GW with 2
// decimals} GW" in the line's colour.
QList<charts::TooltipEntry> tooltip(const QList<charts::TouchedPoint> &touched, const ForecastChartData &data,
                                    const ForecastChartStyle &style);

} // namespace forecast

// The bindable form of one screen's chart, legend and cards.
class ForecastChart : public wattmere::LineChartPart
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A chart part belongs to its state")
    Q_PROPERTY(bool hasActual READ hasActual NOTIFY changed)
    // The legend has entries (actual data or a companion line).
    Q_PROPERTY(bool hasLegend READ hasLegend NOTIFY changed)

public:
    explicit ForecastChart(const ForecastChartStyle &style, QObject *parent = nullptr);

    void setData(ForecastChartData data);
    const ForecastChartData &data() const { return m_data; }
    const ForecastChartStyle &style() const { return m_style; }

    bool hasActual() const { return !m_data.actual.isEmpty(); }
    bool hasLegend() const { return !m_content.legend.isEmpty(); }

protected:
    const LineChartContent &shown() const override { return m_content; }

private:
    ForecastChartStyle m_style;
    ForecastChartData m_data;
    LineChartContent m_content;
};

} // namespace wattmere

#pragma once

// What the Kestrane ("HALD") screen's views share: the Kestrane query and
// display dates, the "£" texts, the price axis range and the price lines.
// The SIP and BSUoS charts are line chart parts (screens/common).

#include "screens/common/line_chart_part.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace wattmere {

namespace kestrane {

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
ChartRange priceRange(const QList<charts::LineSeries> &series, double topFactor, double emptyTop);

// The axes of the price charts (SIP and BSUoS): a left label band 52 wide,
// no vertical grid lines, bottom labels also at both ends.
LineChartSettings priceChartSettings();

// A straight (not curved) line series without points: `name`, `colour`,
// `width`, and a 6–3 dash pattern drawn when `dashed`.
charts::LineSeries priceLine(const QString &name, QRgb colour, qreal width, bool dashed);

} // namespace kestrane

} // namespace wattmere

// What the Kestrane screen's views share: dates, "£" texts, the price axis
// range and the price lines.

#include "kestrane_common.h"

#include "screens/common/format.h"

#include <algorithm>
#include <cmath>

namespace wattmere {

namespace kestrane {

namespace {

const QString kDash = QStringLiteral("—");

} // namespace

QString apiDate(const QDateTime &day)
{
    return format::date(day.toUTC(), QStringLiteral("dd-MMM-yyyy"));
}

QString displayDate(const QDateTime &day)
{
    return format::date(day.toUTC(), format::kShownDate);
}

QString poundLabel(double y)
{
    return format::pounds(y, 0);
}

QString poundValue(std::optional<double> value)
{
    return value ? format::pounds(*value) : kDash;
}

QString poundPerMwh(std::optional<double> value)
{
    return value ? format::poundsPerMwh(*value) : kDash;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a factor near 1 then a top in GBP/MWh, far apart in size
ChartRange priceRange(const QList<charts::LineSeries> &series, double topFactor, double emptyTop)
{
    bool any = false;
    double smallest = 0;
    double largest = 0;
    for (const charts::LineSeries &s : series) {
        for (const QPointF &p : s.points) {
            if (!std::isfinite(p.y()))
                continue;
            smallest = any ? std::min(smallest, p.y()) : p.y();
            largest = any ? std::max(largest, p.y()) : p.y();
            any = true;
        }
    }
    if (!any) {
        smallest = 0;
        largest = emptyTop;
    }
    const double low = smallest >= 0 ? 0.9 * smallest : 1.1 * smallest;
    const double high = largest >= 0 ? topFactor * largest : (2.0 - topFactor) * largest;
    return {std::floor(low), std::ceil(high)};
}

LineChartSettings priceChartSettings()
{
    LineChartSettings settings;
    settings.leftReservedSize = 52;
    settings.verticalGridLines = false;
    settings.labelEnds = true;
    return settings;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a colour (an ARGB word) then a line width in pixels
charts::LineSeries priceLine(const QString &name, QRgb colour, qreal width, bool dashed)
{
    charts::LineSeries s;
    s.name = name;
    s.colour = QColor::fromRgba(colour);
    s.width = width;
    s.dashed = dashed;
    s.dashPattern = {6.0, 3.0};
    s.curved = false;
    return s;
}

} // namespace kestrane

} // namespace wattmere

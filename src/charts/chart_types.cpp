/*
 * Comparison and fallback rules for chart data in which NaN is a legitimate value: it marks a gap
 * in a line, or a bar's total or x that has to be derived.
 */
#include "chart_types.h"

#include <cmath>

namespace wattmere::charts {

namespace {

// Plain == is false for NaN against NaN, so without the second test a series with a gap would
// differ from its own copy and LineChart::setSeries would restart the animation for unchanged
// data.
bool sameValue(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

bool samePoints(const QList<QPointF> &a, const QList<QPointF> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!sameValue(a[i].x(), b[i].x()) || !sameValue(a[i].y(), b[i].y()))
            return false;
    }
    return true;
}

} // namespace

bool LineSeries::operator==(const LineSeries &other) const
{
    return colour == other.colour && width == other.width && dashed == other.dashed && dashPattern == other.dashPattern
        && curved == other.curved && fillColour == other.fillColour && joinGaps == other.joinGaps && name == other.name
        && samePoints(points, other.points);
}

double BarGroup::resolvedTotal() const
{
    if (!std::isnan(total))
        return total;
    double sum = 0.0;
    for (const BarSegment &s : segments) {
        // NaN and infinite segments are left out of the sum: 3, NaN and -1 give 2, and no segments
        // give 0.
        if (std::isfinite(s.value))
            sum += s.value;
    }
    return sum;
}

double BarGroup::resolvedX(int index) const
{
    return std::isnan(x) ? double(index) : x;
}

bool BarGroup::operator==(const BarGroup &other) const
{
    return segments == other.segments && sameValue(total, other.total) && sameValue(x, other.x);
}

} // namespace wattmere::charts

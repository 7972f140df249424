/*
 * Pure layout maths for charts: every function computes its result from its arguments alone, with
 * no shared state, so calls may come in any order. For an axis, the extent of the data from
 * finiteRange and unite gets a usable span from ensureSpan, a step from niceStep or its callers,
 * then tick positions, and labelRows or nonOverlapping picks the labels that fit. For a line,
 * splitRuns removes the gaps, flattenRun turns a run into a polyline through monotoneCubic, and
 * dashPieces cuts it into strokes. Bars, ring sections, tooltips and animation each have their own
 * small group. Bad input such as NaN, empty lists or zero sizes mostly yields a neutral result
 * instead of an error.
 */
#include "chart_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace wattmere::charts::geometry {

namespace {

// One bad coordinate is enough to make the whole point a gap.
bool finite(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// NaN fails both comparisons and so gives 0.
double sign(double v)
{
    return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0);
}

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}
double degrees(double radians)
{
    return radians * 180.0 / std::numbers::pi;
}

// Point at `radius` and `angle` degrees clockwise from twelve o'clock.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): radius then angle, the order of polar coordinates
QPointF polar(const QPointF &centre, double radius, double angle)
{
    // Pixel y grows downwards, hence the minus before the cosine: angle 0 lies straight above the
    // centre and 90 to its right.
    const double a = radians(angle);
    return {centre.x() + radius * std::sin(a), centre.y() - radius * std::cos(a)};
}

QRectF circleRect(const QPointF &centre, double radius)
{
    return {centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius};
}

// QPainterPath::arcTo counts counter-clockwise from three o'clock.
double qtAngle(double clockwiseFromTop)
{
    // Twelve o'clock (0) becomes 90 and three o'clock (90) becomes 0. The direction flips as well,
    // so a clockwise sweep must be passed to arcTo as a negative one.
    return 90.0 - clockwiseFromTop;
}

} // namespace

bool Range::isValid() const
{
    // A single value (min == max) is valid although its span is 0, so code that divides by the
    // span needs its own check or ensureSpan first.
    return std::isfinite(min) && std::isfinite(max) && min <= max;
}

double AxisMap::toPixel(double value) const
{
    const double span = values.span();
    // Written as a negation so that a NaN span is caught too. A range without span puts its value
    // in the middle of the axis instead of dividing by zero.
    if (!(span > 0))
        return (pixelFrom + pixelTo) / 2.0;
    // Because pixelTo may be smaller than pixelFrom, the same formula serves vertical axes: value
    // 25 of 0..100 from pixel 200 to 0 gives 150.
    return pixelFrom + (value - values.min) / span * (pixelTo - pixelFrom);
}

double AxisMap::toValue(double pixel) const
{
    const double length = pixelTo - pixelFrom;
    // An axis of no length has no inverse; the lower end stands in for it.
    if (length == 0)
        return values.min;
    return values.min + (pixel - pixelFrom) / length * values.span();
}

Range finiteRange(const QList<double> &values)
{
    // Starting from infinity and minus infinity lets the first finite value replace both ends.
    // With no finite value the range stays infinite and reversed, which isValid rejects and unite
    // ignores.
    Range r{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (double v : values) {
        if (!std::isfinite(v))
            continue;
        r.min = std::min(r.min, v);
        r.max = std::max(r.max, v);
    }
    return r;
}

Range unite(const Range &a, const Range &b)
{
    // When both are invalid, the result is b and therefore still invalid.
    if (!a.isValid())
        return b;
    if (!b.isValid())
        return a;
    return {std::min(a.min, b.min), std::max(a.max, b.max)};
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the range then its fallback, which has a default that every chart uses
Range ensureSpan(const Range &r, const Range &fallback)
{
    if (!r.isValid())
        return fallback;
    if (r.max > r.min)
        return r;
    // The absolute value keeps the padding positive for negative numbers: 50 becomes 45..55 and
    // -50 becomes -55..-45. Zero needs a fixed pad, as 10 % of it would leave no span.
    const double pad = r.min == 0 ? 1.0 : std::abs(r.min) * 0.1;
    return {r.min - pad, r.max + pad};
}

double niceStep(double span, int maxTicks, bool wholeNumbers)
{
    if (!(span > 0) || !std::isfinite(span))
        return 1.0;
    const double raw = span / std::max(1, maxTicks);
    // The power of ten at or below the raw step, which leaves a normalised step between 1 and 10.
    // A span of 100 with 3 ticks gives raw 33.3, magnitude 10 and normalised 3.33, so the step
    // becomes 50.
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    // A raw step below 1 is already covered by the smallest whole step.
    if (wholeNumbers && magnitude < 1.0)
        return 1.0;
    const double normalised = raw / magnitude;
    for (double nice : std::array{1.0, 2.0, 2.5, 5.0}) {
        // 2.5 times a magnitude of 1 is not whole, but 25 and 250 are, so the candidate is skipped
        // only below a magnitude of 10.
        if (wholeNumbers && nice == 2.5 && magnitude < 10.0)
            continue;
        // The small tolerance keeps a normalised step that rounding left just above a candidate,
        // such as 2.0000000001, from jumping to the next one.
        if (nice >= normalised * (1 - 1e-9))
            return nice * magnitude;
    }
    // Reached when the normalised step lies above 5: the next nice number is 1 of the next power
    // of ten.
    return 10.0 * magnitude;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the span in data units, then the axis' lengths in pixels
double chooseInterval(double span, double pixelLength, double minPixelsPerLabel, bool wholeNumbers)
{
    // The cast rounds down so that labels don't come closer than asked: 300 pixels at 70 each give
    // 4 ticks, not 5.
    const int ticks = minPixelsPerLabel > 0 ? int(std::floor(pixelLength / minPixelsPerLabel)) : 1;
    return niceStep(span, std::max(1, ticks), wholeNumbers);
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): pixel lengths in decreasing size, as in chooseInterval
double chooseIntervalWithLabels(const Range &r, double pixelLength, double minPixelsPerLabel, double closestPixels,
                                int minLabels, bool wholeNumbers)
{
    double interval = chooseInterval(r.span(), pixelLength, minPixelsPerLabel, wholeNumbers);
    if (!r.isValid() || !(closestPixels > 0) || !(pixelLength > 0))
        return interval;
    // Upper limit of the search below, which also guarantees that it ends.
    const int most = int(std::floor(pixelLength / closestPixels));
    int ticks = minPixelsPerLabel > 0 ? std::max(1, int(std::floor(pixelLength / minPixelsPerLabel))) : 1;
    // Counts the real multiples inside the range, since their number depends on where the range
    // starts. For 0..100 on 100 pixels with 60 preferred, 30 closest and 3 labels wanted, 1 tick
    // gives step 100 and two labels; 2 ticks give step 50 and three.
    while (tickValues(r, interval, false).size() < minLabels && ticks < most) {
        ++ticks;
        interval = niceStep(r.span(), ticks, wholeNumbers);
    }
    return interval;
}

Range roundOutwards(const Range &r, double step)
{
    if (!r.isValid() || !(step > 0) || !std::isfinite(step))
        return r;
    const double eps = 1e-9;
    // The tolerance, in steps, keeps an end that rounding left a hair outside a multiple from
    // gaining a whole extra step. With step 25, 3..97 becomes 0..100, while 100.00000000001 still
    // ends at 100.
    return {std::floor(r.min / step + eps) * step, std::ceil(r.max / step - eps) * step};
}

QList<double> tickValues(const Range &r, double interval, bool includeEnds, int maxCount)
{
    QList<double> out;
    if (!r.isValid())
        return out;
    if (interval > 0 && std::isfinite(interval)) {
        const double eps = 1e-6;
        // First and last are multiples counted in intervals, held as doubles because the quotient
        // may exceed the range of an int.
        const double first = std::ceil(r.min / interval - eps);
        const double last = std::floor(r.max / interval + eps);
        const double count = last - first + 1;
        if (count > 0) {
            // Thinning keeps every stride-th multiple. For 0..1000 at interval 1 and at most 500
            // values, 1001 multiples give a stride of 3 and 334 values.
            const double stride = std::max(1.0, std::ceil(count / std::max(1, maxCount)));
            // Starting at a multiple of the stride, not at the first tick, ties the surviving
            // ticks to zero, so they keep their values when the range shifts.
            for (double k = std::ceil(first / stride) * stride; k <= last; k += stride) {
                double v = k * interval;
                // The ceil of a small negative quotient is negative zero; this makes it a plain 0.
                if (std::abs(v) < interval * 1e-9)
                    v = 0.0;
                out.append(v);
            }
        }
    }
    if (includeEnds) {
        const double tolerance = interval > 0 ? interval * 1e-6 : 0.0;
        for (double end : {r.min, r.max}) {
            // An end that coincides with a tick is not added again. This also yields a single
            // value when both ends are equal and no tick lies there.
            const bool present = std::any_of(out.cbegin(), out.cend(),
                                             [&](double v) { return std::abs(v - end) <= tolerance; });
            if (!present)
                out.append(end);
        }
        // The ends were appended behind the multiples, so the ascending order has to be restored.
        std::sort(out.begin(), out.end());
    }
    return out;
}

QList<int> nonOverlapping(const QList<LabelSpan> &labels, double minGap)
{
    QList<int> order;
    for (int i = 0; i < labels.size(); ++i)
        order.append(i);
    // This order decides who wins a collision, because the loop below never removes a label once
    // kept. Among end labels the one with the lower centre wins, so even a label marked to keep
    // can be dropped.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (labels[a].keep != labels[b].keep)
            return labels[a].keep;
        return labels[a].centre < labels[b].centre;
    });
    QList<int> kept;
    for (int i : order) {
        const LabelSpan &l = labels[i];
        // Every kept label is checked, not just the last, because end labels were placed first and
        // may lie on either side. With half extents of 8 and a gap of 4, centres must be 20 apart.
        const bool clear = std::all_of(kept.cbegin(), kept.cend(), [&](int k) {
            const LabelSpan &o = labels[k];
            return std::abs(l.centre - o.centre) >= l.halfExtent + o.halfExtent + minGap;
        });
        if (clear)
            kept.append(i);
    }
    std::sort(kept.begin(), kept.end());
    return kept;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a gap in pixels (a real) then the most rows (a count)
QList<int> labelRows(const QList<LabelSpan> &labels, double minGap, int maxRows)
{
    maxRows = std::max(1, maxRows);
    const auto clear = [&](int a, int b) {
        return std::abs(labels[a].centre - labels[b].centre) >= labels[a].halfExtent + labels[b].halfExtent + minGap;
    };
    QList<int> byCentre;
    for (int i = 0; i < labels.size(); ++i)
        byCentre.append(i);
    std::stable_sort(byCentre.begin(), byCentre.end(),
                     [&](int a, int b) { return labels[a].centre < labels[b].centre; });
    // Attempts with too few rows leave partial entries here; a complete attempt overwrites them
    // all, and the fallback resets them.
    QList<int> rows(labels.size(), -1);
    for (int count = 1; count <= maxRows; ++count) {
        // Sorted by centre, a label only has to clear the last one of a row.
        QList<int> last(count, -1);
        bool all = true;
        for (int i : byCentre) {
            int row = 0;
            // Takes the lowest row that is empty or whose last label is clear. Centres 0, 10 and
            // 20 that need 20 pixels between them fail with one row and get rows 0, 1 and 0 with
            // two.
            while (row < count && last[row] >= 0 && !clear(i, last[row]))
                ++row;
            if (row == count) {
                all = false;
                break;
            }
            rows[i] = row;
            last[row] = i;
        }
        if (all)
            return rows;
    }
    // Not all fit: the labels to keep first, then the others by centre.
    std::fill(rows.begin(), rows.end(), -1);
    QList<int> order = byCentre;
    // The partition must be stable so that each group stays sorted by centre.
    std::stable_partition(order.begin(), order.end(), [&](int i) { return labels[i].keep; });
    QList<QList<int>> placed(maxRows);
    for (int i : order) {
        for (int row = 0; row < maxRows; ++row) {
            // Labels no longer arrive purely by centre here, so the whole row has to be checked.
            const bool room = std::all_of(placed[row].cbegin(), placed[row].cend(),
                                          [&](int other) { return clear(i, other); });
            if (room) {
                rows[i] = row;
                placed[row].append(i);
                break;
            }
        }
    }
    return rows;
}

int decimalsForStep(double step)
{
    if (!(step > 0) || !std::isfinite(step))
        return 0;
    for (int d = 0; d < 6; ++d) {
        const double scaled = step * std::pow(10.0, d);
        // The tolerance absorbs binary rounding of decimal steps. A step of 2.5 fails at 0
        // decimals and passes at 1, as 25 is whole; 0.25 needs 2.
        if (std::abs(scaled - std::round(scaled)) < 1e-6 * std::max(1.0, scaled))
            return d;
    }
    return 6;
}

QList<QList<QPointF>> splitRuns(const QList<QPointF> &points, bool joinGaps)
{
    QList<QList<QPointF>> runs;
    QList<QPointF> current;
    for (const QPointF &p : points) {
        if (finite(p)) {
            // A run may hold a single point, so users of the result can't count on a segment in
            // each run.
            current.append(p);
        } else if (!joinGaps && !current.isEmpty()) {
            // The empty check above keeps leading or repeated gaps from producing empty runs.
            runs.append(current);
            current.clear();
        }
    }
    if (!current.isEmpty())
        runs.append(current);
    return runs;
}

// Expects finite points, as splitRuns delivers them. Two points give a straight line, since both
// end tangents equal the only secant.
QList<CubicSegment> monotoneCubic(const QList<QPointF> &points)
{
    QList<CubicSegment> out;
    const qsizetype n = points.size();
    if (n < 2)
        return out;
    QList<double> h(n - 1), d(n - 1);
    for (qsizetype k = 0; k + 1 < n; ++k) {
        h[k] = points[k + 1].x() - points[k].x();
        // h is the horizontal distance to the next point and d the slope towards it; the slope is
        // 0 where x does not increase, which avoids a division by zero.
        d[k] = h[k] > 0 ? (points[k + 1].y() - points[k].y()) / h[k] : 0.0;
    }
    // Tangents (Steffen): never more than twice the smaller neighbouring
    // secant and zero at every local extremum, which keeps each piece inside
    // the range of its two ends.
    QList<double> m(n);
    m[0] = d[0];
    m[n - 1] = d[n - 2];
    for (qsizetype k = 1; k + 1 < n; ++k) {
        if (!(h[k - 1] > 0) || !(h[k] > 0)) {
            m[k] = 0.0;
            continue;
        }
        // Slope of the parabola through the three points: the secant over the shorter distance
        // weighs more.
        const double p = (d[k - 1] * h[k] + d[k] * h[k - 1]) / (h[k - 1] + h[k]);
        // Opposite slopes cancel the sign sum to 0, which flattens peaks and dips; equal signs
        // give a factor of 2. With even spacing, slopes 1 and 3 give the mean, 2, while 1 and 9
        // are held to 2 instead of 5.
        m[k] = (sign(d[k - 1]) + sign(d[k])) * std::min({std::abs(d[k - 1]), std::abs(d[k]), 0.5 * std::abs(p)});
    }
    for (qsizetype k = 0; k + 1 < n; ++k) {
        const QPointF &a = points[k];
        const QPointF &b = points[k + 1];
        if (!(h[k] > 0)) {
            out.append({a, a, b, b});
            continue;
        }
        // Bezier control points sit a third of the way along the tangents. With x spaced evenly
        // this way, x advances linearly and the curve never turns back.
        const double third = h[k] / 3.0;
        out.append(
            {a, QPointF(a.x() + third, a.y() + m[k] * third), QPointF(b.x() - third, b.y() - m[k + 1] * third), b});
    }
    return out;
}

QList<QPointF> flattenRun(const QList<QPointF> &run, bool curved, double maxPieceLength)
{
    if (!curved || run.size() < 2)
        return run;
    QList<QPointF> out;
    out.reserve(run.size() * 4);
    out.append(run.front());
    const double piece = maxPieceLength > 0 ? maxPieceLength : 4.0;
    for (const CubicSegment &s : monotoneCubic(run)) {
        const QPointF chord = s.to - s.from;
        const double length = std::hypot(chord.x(), chord.y());
        // A chord of 10 pixels with pieces of 4 gives 3 pieces. The cap of 64 bounds the work, so
        // pieces of very long segments exceed the requested length.
        const int pieces = std::clamp(int(std::ceil(length / piece)), 1, 64);
        // The segment's start is already in the list as the previous end, and its end is appended
        // unchanged below, so data points are met exactly.
        for (int i = 1; i < pieces; ++i) {
            const double t = double(i) / pieces;
            const double u = 1 - t;
            out.append(u * u * u * s.from + 3 * u * u * t * s.control1 + 3 * u * t * t * s.control2 + t * t * t * s.to);
        }
        out.append(s.to);
    }
    return out;
}

QList<QLineF> dashPieces(const QList<QPointF> &polyline, const QList<double> &pattern)
{
    QList<QLineF> out;
    double period = 0.0;
    for (double length : pattern)
        period += std::max(0.0, length);
    // At least one positive length is needed for the loop below to make progress.
    const bool dashed = !pattern.isEmpty() && pattern.size() % 2 == 0 && period > 0;
    // Index and remaining length live outside the segment loop, which carries the pattern across
    // corners. With pattern 4, 2 a segment of 10 draws 0 to 4 and 6 to 10, and the next segment
    // begins with the blank.
    int index = 0;                                          // current pattern entry
    double left = dashed ? std::max(0.0, pattern[0]) : 0.0; // of the current entry
    for (qsizetype i = 1; i < polyline.size(); ++i) {
        const QPointF a = polyline[i - 1];
        const QPointF b = polyline[i];
        if (!dashed) {
            out.append(QLineF(a, b));
            continue;
        }
        const double length = QLineF(a, b).length();
        double done = 0.0;
        // A segment of zero length skips this loop, so the divisions by length inside are never by
        // zero.
        while (done < length) {
            const double step = std::min(left, length - done);
            if (index % 2 == 0 && step > 0) {
                const QPointF from = a + (b - a) * (done / length);
                const QPointF to = a + (b - a) * ((done + step) / length);
                out.append(QLineF(from, to));
            }
            done += step;
            left -= step;
            // Entries of zero or negative length are used up in a step of 0 that draws nothing and
            // moves on to the next entry.
            if (left <= 0) {
                index = (index + 1) % int(pattern.size());
                left = std::max(0.0, pattern[index]);
            }
        }
    }
    return out;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the pointer's x then the distance it may be from a point
int nearestByX(const QList<QPointF> &pixelPoints, double x, double threshold)
{
    int best = -1;
    double bestDistance = threshold;
    for (int i = 0; i < pixelPoints.size(); ++i) {
        if (!finite(pixelPoints[i]))
            continue;
        const double distance = std::abs(pixelPoints[i].x() - x);
        // Inclusive, so that a point exactly at the threshold still counts.
        if (distance <= bestDistance) {
            if (best >= 0 && distance == bestDistance)
                continue; // the first of equally near points wins
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

double touchThreshold(const QList<QPointF> &pixelPoints, double minimum)
{
    double first = std::numeric_limits<double>::quiet_NaN();
    double last = first;
    int count = 0;
    for (const QPointF &p : pixelPoints) {
        if (!finite(p))
            continue;
        if (count == 0)
            first = p.x();
        last = p.x();
        ++count;
    }
    if (count < 2)
        return minimum;
    // Only the first and last finite points matter: 5 points from 0 to 200 are 50 apart on
    // average, giving 25. At even spacing, neighbouring catch areas then just meet.
    return std::max(minimum, std::abs(last - first) / (count - 1) / 2.0);
}

QList<Span> stackSpans(const QList<double> &values)
{
    QList<Span> out;
    out.reserve(values.size());
    double up = 0.0;
    double down = 0.0;
    for (double v : values) {
        if (!std::isfinite(v) || v == 0.0) {
            // An empty span is still added so that spans and values share their indices. It sits
            // on the positive side.
            out.append({up, up});
        } else if (v > 0) {
            // Each side has its own running end: 3, -2, 4 give 0..3, 0..-2 and 3..7.
            out.append({up, up + v});
            up += v;
        } else {
            out.append({down, down + v});
            down += v;
        }
    }
    return out;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): index then count, and left then width, as everywhere in Qt's geometry
BarPlace barPlace(int index, int count, double plotLeft, double plotWidth, double barWidth)
{
    // With no bars or no width the place stays all zeros. The index itself is not checked against
    // count.
    BarPlace place;
    if (count <= 0 || plotWidth <= 0)
        return place;
    place.slotWidth = plotWidth / count;
    place.slotLeft = plotLeft + index * place.slotWidth;
    place.width = std::clamp(barWidth, 0.0, place.slotWidth);
    // Four bars of 15 in a plot from 10 and 100 wide have slots of 25; bar 1 has its slot at 35
    // and its left edge at 40.
    place.left = place.slotLeft + (place.slotWidth - place.width) / 2.0;
    return place;
}

double barContentWidth(int count, double barWidth, double spacing, double fixedBands)
{
    return fixedBands + std::max(0, count) * std::max(0.0, barWidth + spacing);
}

int barAt(double x, int count, double plotLeft, double plotWidth)
{
    // The right edge is exclusive. Slots are divided as in barPlace, so the space beside a bar
    // counts as that bar.
    if (count <= 0 || plotWidth <= 0 || x < plotLeft || x >= plotLeft + plotWidth)
        return -1;
    // The clamp guards against rounding that would turn an x just inside the right edge into index
    // count.
    return std::clamp(int((x - plotLeft) / (plotWidth / count)), 0, count - 1);
}

QList<Sweep> ringSweeps(const QList<double> &values)
{
    double total = 0.0;
    for (double v : values) {
        if (std::isfinite(v) && v > 0)
            total += v;
    }
    QList<Sweep> out;
    // Finite values can still add up to infinity, which would make every share 0.
    if (!(total > 0) || !std::isfinite(total))
        return out;
    double start = 0.0;
    for (int i = 0; i < values.size(); ++i) {
        const double v = values[i];
        if (!std::isfinite(v) || v <= 0)
            continue;
        const double sweep = v / total * 360.0;
        // Carries the original index because skipped values leave holes: 3, 0, 1 give index 0 with
        // 270 degrees and index 2 with 90, starting at 270.
        out.append({i, start, sweep});
        start += sweep;
    }
    return out;
}

RingRadii fitRing(double holeRadius, double thickness, const QSizeF &box)
{
    const double inner = std::max(0.0, holeRadius);
    const double outer = inner + std::max(0.0, thickness);
    const double room = std::min(box.width(), box.height()) / 2.0;
    if (!(room > 0) || !(outer > 0))
        return {};
    if (outer <= room)
        return {inner, outer};
    // One scale for both radii keeps the proportions of the ring: hole 40 and thickness 20 in a
    // box 80 high have outer radius 60 but room for 40, so the hole shrinks to 26.7.
    const double scale = room / outer;
    return {inner * scale, room};
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): start then sweep, as in QPainterPath::arcTo
QPainterPath ringSectionPath(const QPointF &centre, const RingRadii &radii, double startDeg, double sweepDeg,
                             double gap)
{
    QPainterPath path;
    if (!(radii.outer > 0) || !(sweepDeg > 0) || radii.inner >= radii.outer)
        return path;
    if (sweepDeg >= 360.0 - 1e-9) {
        // With odd-even filling the inner circle becomes a hole in the outer one.
        path.setFillRule(Qt::OddEvenFill);
        path.addEllipse(circleRect(centre, radii.outer));
        if (radii.inner > 0)
            path.addEllipse(circleRect(centre, radii.inner));
        return path;
    }
    const double half = std::max(0.0, gap) / 2.0;
    // The two straight edges, moved inwards by `half`, meet on the bisector at
    // this distance from the centre.
    const double apex = half / std::sin(radians(sweepDeg) / 2.0);
    // Past this test half is below the outer radius, since apex is never smaller than half, so the
    // asin below stays in its domain. The same reasoning covers the inner radius further down.
    if (apex >= radii.outer)
        return path;
    const double end = startDeg + sweepDeg;
    // An edge moved by half meets a circle at this angle from its nominal direction, and the angle
    // grows as the radius shrinks. For half 2 it is 2.3 degrees at radius 50 and 3.8 at radius 30,
    // which keeps the gap parallel.
    const double outerTrim = degrees(std::asin(half / radii.outer));
    path.moveTo(polar(centre, radii.outer, startDeg + outerTrim));
    path.arcTo(circleRect(centre, radii.outer), qtAngle(startDeg + outerTrim), -(sweepDeg - 2 * outerTrim));
    if (apex < radii.inner) {
        const double innerTrim = degrees(std::asin(half / radii.inner));
        path.lineTo(polar(centre, radii.inner, end - innerTrim));
        // Runs back anticlockwise along the hole, so closeSubpath only has to add the straight
        // edge at the start angle.
        path.arcTo(circleRect(centre, radii.inner), qtAngle(end - innerTrim), sweepDeg - 2 * innerTrim);
    } else {
        // The edges meet before reaching the hole, or there is none, so the section ends in a
        // point. A gap of 4 and a sweep of 60 put it 4 from the centre.
        path.lineTo(polar(centre, apex, startDeg + sweepDeg / 2.0));
    }
    path.closeSubpath();
    return path;
}

QRectF placeTooltip(const QSizeF &size, const QPointF &anchor, const QRectF &bounds, double offset)
{
    const double w = size.width();
    const double h = size.height();
    // The outer max makes the left edge win when the tooltip is wider than the bounds, a case in
    // which std::clamp would have undefined behaviour. clampY favours the top likewise.
    const auto clampX = [&](double x) { return std::max(bounds.left(), std::min(x, bounds.right() - w)); };
    const auto clampY = [&](double y) { return std::max(bounds.top(), std::min(y, bounds.bottom() - h)); };
    const double above = anchor.y() - offset - h;
    if (above >= bounds.top())
        return {clampX(anchor.x() - w / 2.0), above, w, h};
    // No room above: beside the anchor, right if it fits, else left.
    const double y = clampY(anchor.y() - h / 2.0);
    // With bounds 0..200, an anchor at (50, 20), size 40 by 30 and offset 8, the top above would
    // be -18, so the tooltip goes to (58, 5).
    if (anchor.x() + offset + w <= bounds.right())
        return {anchor.x() + offset, y, w, h};
    if (anchor.x() - offset - w >= bounds.left())
        return {anchor.x() - offset - w, y, w, h};
    return {clampX(anchor.x() - w / 2.0), clampY(anchor.y() + offset), w, h};
}

double snapToPixelCentre(double logical, double dpr)
{
    if (!(dpr > 0))
        dpr = 1.0;
    // Logical 10.3 at a ratio of 2 is device position 20.6, inside pixel 20, whose centre 20.5
    // maps back to 10.25.
    return (std::floor(logical * dpr) + 0.5) / dpr;
}

double snapToPixelEdge(double logical, double dpr)
{
    if (!(dpr > 0))
        dpr = 1.0;
    return std::round(logical * dpr) / dpr;
}

double lerp(double from, double to, double t)
{
    return from + (to - from) * t;
}

Range lerp(const Range &from, const Range &to, double t)
{
    // Both ranges need finite ends; the infinite ends of an empty finiteRange would turn into NaN
    // here.
    return {lerp(from.min, to.min, t), lerp(from.max, to.max, t)};
}

QList<QPointF> lerpPoints(const QList<QPointF> &from, const QList<QPointF> &to, double t, double baseline)
{
    QList<QPointF> out;
    out.reserve(to.size());
    // The result has as many points as the target; surplus points of the old series vanish at
    // once.
    for (qsizetype i = 0; i < to.size(); ++i) {
        const QPointF &b = to[i];
        if (!finite(b)) {
            out.append(b);
        } else if (i < from.size() && finite(from[i])) {
            out.append({lerp(from[i].x(), b.x(), t), lerp(from[i].y(), b.y(), t)});
        } else {
            // A new point takes its final x immediately and only moves vertically: from baseline 0
            // to y 10 it stands at 5 when t is 0.5.
            out.append({b.x(), lerp(baseline, b.y(), t)});
        }
    }
    return out;
}

QList<double> lerpValues(const QList<double> &from, const QList<double> &to, double t)
{
    QList<double> out;
    out.reserve(to.size());
    for (qsizetype i = 0; i < to.size(); ++i) {
        const double a = i < from.size() && std::isfinite(from[i]) ? from[i] : 0.0;
        // A non-finite target passes through unchanged at every t, while a non-finite start counts
        // as 0.
        out.append(std::isfinite(to[i]) ? lerp(a, to[i], t) : to[i]);
    }
    return out;
}

} // namespace wattmere::charts::geometry

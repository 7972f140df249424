#pragma once

// Layout maths of the chart items, free of any drawing: value-to-pixel
// mapping, tick intervals and label positions, bar and ring geometry,
// hit-testing, smoothing and interpolation. The chart items only paint what
// these functions compute.

#include <QLineF>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace wattmere::charts::geometry {

// A closed value interval [min, max].
struct Range
{
    double min = 0.0;
    double max = 0.0;

    double span() const { return max - min; }
    bool isValid() const; // both ends finite and min <= max
    bool operator==(const Range &) const = default;
};

// Linear mapping of a value range onto a pixel interval. For a vertical axis
// pass the bottom pixel as `pixelFrom` and the top pixel as `pixelTo`.
struct AxisMap
{
    Range values;
    double pixelFrom = 0.0;
    double pixelTo = 1.0;

    double toPixel(double value) const;
    double toValue(double pixel) const;
};

// Smallest and largest finite value of `values`; an invalid range (min > max)
// when there is none.
Range finiteRange(const QList<double> &values);

// Range that contains both; an invalid range counts as empty.
Range unite(const Range &a, const Range &b);

// A usable range: a degenerate range (min == max) is widened by 10 % of the
// value (1 when the value is 0) on each side; an empty or non-finite range
// becomes `fallback`.
Range ensureSpan(const Range &r, const Range &fallback = {0.0, 1.0});

// A "nice" step (1, 2, 2.5 or 5 times a power of ten) giving at most
// `maxTicks` steps over `span`. Returns 1 for a non-positive or non-finite span.
// With `wholeNumbers` the step is a whole number (at least 1, never 2.5).
double niceStep(double span, int maxTicks, bool wholeNumbers = false);

// The interval the chart chooses for an axis of `pixelLength` pixels showing
// `span` values when labels should be at least `minPixelsPerLabel` apart.
double chooseInterval(double span, double pixelLength, double minPixelsPerLabel, bool wholeNumbers = false);

// The interval for the range `r` on an axis of `pixelLength` pixels: as
// chooseInterval with `minPixelsPerLabel`, but where that leaves fewer than
// `minLabels` multiples of the interval inside `r`, a smaller one whose
// labels are still at least `closestPixels` apart (the smallest that gives
// `minLabels`, else the smallest allowed). A value axis so keeps three
// labels in a short chart: 0, 50 and 100 rather than 0 and 100.
double chooseIntervalWithLabels(const Range &r, double pixelLength, double minPixelsPerLabel, double closestPixels,
                                int minLabels, bool wholeNumbers = false);

// `r` rounded outwards to whole multiples of `step`.
Range roundOutwards(const Range &r, double step);

// Values at which labels (or grid lines) go: every multiple of `interval`
// inside `r` (with a tolerance of a millionth of the interval), plus both ends
// of `r` when `includeEnds`. Ascending, without repeats, at most `maxCount`
// values (the multiples are thinned out evenly beyond that).
QList<double> tickValues(const Range &r, double interval, bool includeEnds, int maxCount = 500);

// One label along an axis: its centre and half its extent along the axis.
struct LabelSpan
{
    double centre = 0.0;
    double halfExtent = 0.0;
    bool keep = false; // an end label: kept before any other
};

// Indices of the labels to draw so that no two are closer than `minGap`
// pixels: labels marked `keep` first, then the others from the lowest centre
// upwards. Ascending indices.
QList<int> nonOverlapping(const QList<LabelSpan> &labels, double minGap);

// Rows for labels along a horizontal axis (0 = next to the plot): the fewest
// rows, at most `maxRows`, in which every label fits with `minGap` pixels to
// its neighbours in the same row, each label taking the lowest row with room
// from the lowest centre upwards. When not even `maxRows` rows hold them all,
// labels marked `keep` are placed first and a label with no room in any row
// gets -1 (not drawn). One row per label, in the order of `labels`.
QList<int> labelRows(const QList<LabelSpan> &labels, double minGap, int maxRows);

// Number of decimals that shows every multiple of `step` exactly (0..6).
int decimalsForStep(double step);

// ---- line series ----------------------------------------------------------

// Runs of consecutive finite points. A point with a non-finite x or y is a gap
// that ends a run, unless `joinGaps` (then gap points are simply dropped).
QList<QList<QPointF>> splitRuns(const QList<QPointF> &points, bool joinGaps);

struct CubicSegment
{
    QPointF from;
    QPointF control1;
    QPointF control2;
    QPointF to;
};

// Monotone cubic interpolation (Fritsch-Carlson) through `points`, as one
// Bezier segment per pair of neighbours. The curve never leaves the value
// range of the two points it joins, so it does not overshoot. A pair whose x
// does not increase is joined by a straight segment.
QList<CubicSegment> monotoneCubic(const QList<QPointF> &points);

// Points along a run as drawn: the run itself when straight, else its
// monotone cubic curve flattened into straight pieces of at most
// `maxPieceLength` (measured along the chord of each segment).
QList<QPointF> flattenRun(const QList<QPointF> &run, bool curved, double maxPieceLength);

// The drawn pieces of a polyline under a dash pattern (lengths drawn, blank,
// drawn, ... in pixels), the pattern running on across the polyline's
// corners. The whole polyline, piece by piece, when the pattern is empty,
// odd-sized or has no positive length.
QList<QLineF> dashPieces(const QList<QPointF> &polyline, const QList<double> &pattern);

// Index of the finite point of `pixelPoints` nearest to `x` horizontally, or
// -1 when none is within `threshold` pixels.
int nearestByX(const QList<QPointF> &pixelPoints, double x, double threshold);

// Horizontal threshold for hit-testing a series: half its mean pixel spacing,
// at least `minimum`.
double touchThreshold(const QList<QPointF> &pixelPoints, double minimum);

// ---- stacked bars ---------------------------------------------------------

struct Span
{
    double from = 0.0;
    double to = 0.0;
    bool operator==(const Span &) const = default;
};

// Stacking of one bar's segments in order: positive values stack upwards from
// 0, negative values downwards from 0; a non-finite or zero value gets an
// empty span at the current top of its side.
QList<Span> stackSpans(const QList<double> &values);

// Horizontal place of bar `index` of `count` in a plot starting at
// `plotLeft` and `plotWidth` wide: each bar gets an equal slot and is centred
// in it, `barWidth` wide but never wider than its slot.
struct BarPlace
{
    double slotLeft = 0.0;
    double slotWidth = 0.0;
    double left = 0.0;
    double width = 0.0;
    double centre() const { return left + width / 2.0; }
};
BarPlace barPlace(int index, int count, double plotLeft, double plotWidth, double barWidth);

// Width a bar chart needs: its fixed bands plus one slot (bar plus spacing)
// per bar.
double barContentWidth(int count, double barWidth, double spacing, double fixedBands);

// Index of the bar whose slot holds pixel `x`, or -1.
int barAt(double x, int count, double plotLeft, double plotWidth);

// ---- ring -----------------------------------------------------------------

struct Sweep
{
    int index = 0;      // index of the section
    double start = 0.0; // degrees clockwise from the start angle
    double sweep = 0.0; // degrees, > 0
};

// Angles of the sections of a ring: each positive finite value takes its share
// of 360 degrees; zero, negative and non-finite values take none and are left
// out. Empty when no value is positive.
QList<Sweep> ringSweeps(const QList<double> &values);

// Hole and outer radius that fit into `box`: the requested ones, or both
// scaled down together when the ring would not fit.
struct RingRadii
{
    double inner = 0.0;
    double outer = 0.0;
};
RingRadii fitRing(double holeRadius, double thickness, const QSizeF &box);

// Outline of one ring section from `startDeg` over `sweepDeg` degrees
// (clockwise, 0 = twelve o'clock) between the two radii, with its straight
// edges moved inwards by `gap` / 2 so that neighbours are `gap` apart. A whole
// ring (sweep of 360) has no gap. Empty when the section is thinner than the
// gap.
QPainterPath ringSectionPath(const QPointF &centre, const RingRadii &radii, double startDeg, double sweepDeg,
                             double gap);

// ---- tooltips and pixels --------------------------------------------------

// Rectangle of `size` centred horizontally on `anchor` and ending `offset`
// above it, shifted sideways to stay inside `bounds`. When there is no room
// above: `offset` to the right of the anchor (or to the left when the right
// has no room), vertically centred on it; failing both, below the anchor.
QRectF placeTooltip(const QSizeF &size, const QPointF &anchor, const QRectF &bounds, double offset);

// Coordinate of the device-pixel centre nearest to `logical` at `dpr` device
// pixels per logical pixel: a line of one device pixel drawn there is crisp.
double snapToPixelCentre(double logical, double dpr);

// Coordinate of the device-pixel edge nearest to `logical`.
double snapToPixelEdge(double logical, double dpr);

// ---- animation ------------------------------------------------------------

double lerp(double from, double to, double t);
// Both ends of a range interpolated.
Range lerp(const Range &from, const Range &to, double t);

// Interpolation of one series from `from` to `to` at `t` in [0, 1]: point i
// moves from from[i] when both are finite, else from (x, `baseline`). Gap
// points of `to` stay gaps.
QList<QPointF> lerpPoints(const QList<QPointF> &from, const QList<QPointF> &to, double t, double baseline);

// Interpolation of a list of values: value i grows from from[i], or from 0
// when `from` has no value i.
QList<double> lerpValues(const QList<double> &from, const QList<double> &to, double t);

// Interpolation of several series: series i of `to` through `lerpOne(from[i],
// to[i], t)`, from an empty series when `from` has no series i.
template<typename Series, typename LerpOne>
QList<Series> lerpEach(const QList<Series> &from, const QList<Series> &to, double t, LerpOne lerpOne)
{
    QList<Series> out;
    out.reserve(to.size());
    for (qsizetype i = 0; i < to.size(); ++i)
        out.append(lerpOne(i < from.size() ? from[i] : Series(), to[i], t));
    return out;
}

} // namespace wattmere::charts::geometry

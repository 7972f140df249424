#pragma once

// The pure computations of the Generation screen, from the records to what
// the screen shows: the fuel tables' entries and row texts, the bars, geometry,
// axis labels and tooltips of the half-hourly and daily charts, the zoom rule
// and the 7-day cutoff. Nothing here holds state or loads.

#include "charts/chart_types.h"
#include "models/fuel_hh_record.h"
#include "models/fuel_inst_record.h"
#include "models/wind_solar_outturn_record.h"
#include "widgets/fuel_colour.h"

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace wattmere::generation {

// Date patterns of the screen.
inline const QString kDayLabelFmt = QStringLiteral("dd/MM");

// Spans of the screen's days and loads, in seconds.
inline constexpr qint64 kDaySecs = 86'400;
inline constexpr qint64 kWeekSecs = 7 * kDaySecs;
inline constexpr qint64 kFourWeekSecs = 28 * kDaySecs;

// ---- fuel tables ------------------------------------------------------------

// One row of a fuel table: the grouping key, its amount (MW for an instant
// table, MWh for an energy table) and its share of the table's total (%).
struct FuelEntry
{
    QString fuelType;
    double amount = 0;
    double percent = 0;
    bool operator==(const FuelEntry &) const = default;
};

// Energy per key over half-hourly records: amount = 0.5 × summed MW (MWh),
// largest first (ties keep first-met order); with `simplify` entries of
// exactly 0 are left out.
QList<FuelEntry> periodEntries(const QList<FuelHhRecord> &records, bool simplify);
// The same for instantaneous records, amount = summed MW.
QList<FuelEntry> instantEntries(const QList<FuelInstRecord> &records, bool simplify);

// The texts and dot colour of one table row; its properties are the roles
// of FuelTableModel::rows.
struct FuelRowView
{
    Q_GADGET
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QColor colour MEMBER colour)
    Q_PROPERTY(QString value MEMBER value)
    Q_PROPERTY(QString share MEMBER share)

public:
    QString name;  // display name of the key
    QColor colour; // dot colour of the key
    QString value; // whole MW, or GWh with 1 decimal
    QString share; // "{percent with 0 decimals}%"
    bool operator==(const FuelRowView &) const = default;
};
FuelRowView rowView(const FuelEntry &entry, bool isInstant);

// ---- the selected day's solar estimate ----------------------------------------

// The grouping key of the estimated solar outturn (AGWS) in the selected
// day's chart and table: a fuel of its own, "Solar (est.)", which FUELHH
// never sends.
inline const QString kSolarKey = QStringLiteral("SOLAR_EST");

// `records` followed by one record per period of `solar` that has a solar
// value (a night-time 0 included), of key kSolarKey, at the period's
// settlement date, number and start: what the selected day's chart and table
// are made from.
QList<FuelHhRecord> withSolar(QList<FuelHhRecord> records, const QList<WindSolarPeriod> &solar);

// The selected day's footnote on its solar: that the figures are estimated,
// not metered, and that the multi-day views leave it out; without a value of
// the day, that there is none; when the request failed, its reason.
QString solarNote(const QList<WindSolarPeriod> &solar, const QString &error);

// ---- charts -----------------------------------------------------------------

// A zoom range and its step.
struct ZoomRule
{
    double min = 1.0;
    double max = 1.0;
    double step = 0.5;
    double in(double zoom) const;
    double out(double zoom) const;
    bool canZoomIn(double zoom) const { return zoom < max; }
    bool canZoomOut(double zoom) const { return zoom > min; }
};
inline constexpr ZoomRule kHalfHourlyZoom{1.0, 6.0, 0.5};
inline constexpr ZoomRule kDailyZoom{0.3, 4.0, 0.25};
// "{zoom × 100 rounded}%".
QString zoomText(double zoom);

// Grouping keys ordered by their total over the chart, largest first; equal
// totals keep the order first met.
QStringList fuelOrder(const QStringList &keysInOrder, const QHash<QString, double> &totals);

// The records' MW summed per bar (ascending bar key) and grouping key, with
// the start of each bar's first record and the keys in fuel order over all
// the bars: what the stacked charts and their CSV tables are made from.
template<typename BarKey>
struct Stacks
{
    QMap<BarKey, QHash<QString, double>> byBar;
    QMap<BarKey, QDateTime> startByBar;
    QStringList order;
};

template<typename BarKey, typename BarOf>
Stacks<BarKey> stacksBy(const QList<FuelHhRecord> &records, bool simplify, BarOf barOf)
{
    Stacks<BarKey> stacks;
    QStringList keys;
    QHash<QString, double> totals;
    for (const FuelHhRecord &r : records) {
        const QString key = FuelColour::normalise(r.fuelType, simplify);
        const BarKey bar = barOf(r);
        stacks.byBar[bar][key] += r.generation;
        if (!stacks.startByBar.contains(bar))
            stacks.startByBar.insert(bar, r.startTime);
        if (!totals.contains(key))
            keys.append(key);
        totals[key] += r.generation;
    }
    stacks.order = fuelOrder(keys, totals);
    return stacks;
}

// A daily chart's bars from per-date stacks: runs of `daysPerBar`
// consecutive dates (the last may be shorter), each named by its first date,
// with each key's MW summed over the run.
QList<QPair<QString, QHash<QString, double>>> dayRuns(const Stacks<QString> &byDate, int daysPerBar);

// One bar per settlement period (ascending) at x = the period, total = the
// period's summed MW; a segment (MW) per key in fuel order with a positive
// value there.
QList<charts::BarGroup> halfHourlyBars(const QList<FuelHhRecord> &records, bool simplify);

struct HalfHourlyGeometry
{
    double slot = 0;
    double barWidth = 0;
    double barSpacing = 0;
    double chartWidth = 0;
};
// Layout for `bars` bars in an available width `width` at `zoom`.
HalfHourlyGeometry halfHourlyGeometry(int bars, double width, double zoom);
// Settlement periods between bottom labels: 4, or 2 from zoom 3.0.
int halfHourlyLabelInterval(double zoom);
// "SP{n}".
QString halfHourlyBottomLabel(double value);
// "{GW with 0 decimals}" of a value in MW.
QString halfHourlyLeftLabel(double megawatts);
// "SP {n}\n{total GW with 1 decimal} GW", the total without `solarMegawatts`
// (the bar's estimated solar), so that it stays the metered generation.
QString halfHourlyTooltip(const charts::BarGroup &bar, double solarMegawatts = 0.0);
// The tooltip row of a bar's estimated solar: "Solar (est.): {GW with 1
// decimal} GW" in the solar colour.
charts::TooltipEntry solarTooltip(double solarMegawatts);

// The carbon intensity of one settlement period's mix (carbon_intensity.h),
// counted from the records as they came (each interconnector by its own
// country, whatever Simplify folds), with the year whose bands colour it.
struct PeriodIntensity
{
    qint64 period = 0;
    std::optional<double> gramsPerKwh; // none: no counted generation
    int year = 0;                      // of the period's settlement date
    bool operator==(const PeriodIntensity &) const = default;
};
// One per settlement period, ascending: the periods of halfHourlyBars().
QList<PeriodIntensity> halfHourlyIntensities(const QList<FuelHhRecord> &records);
// The tooltip row: "Carbon intensity: {n} gCO₂/kWh" in its band's colour, or
// "Carbon intensity: —" in grey.
charts::TooltipEntry intensityTooltip(const PeriodIntensity &intensity);

// The daily bars: one per settlement date (or run of `daysPerBar` dates),
// ascending; totals and segments in GWh.
struct DailyBars
{
    QStringList dates; // the bar dates as the records write them
    QList<charts::BarGroup> bars;
};
DailyBars dailyBars(const QList<FuelHhRecord> &records, int daysPerBar, bool simplify);

struct DailyGeometry
{
    double barWidth = 0;
    double barSpacing = 4;
    double chartWidth = 0;
    double boxWidth = 0; // the scrolling strip's content, the chart centred in it
};
DailyGeometry dailyGeometry(int bars, double width, double zoom);
// The date label under bar index `value`, written with `format`; "" for a
// position that is not a bar's index, for a date that does not read, and for
// every odd bar from 15 bars on.
QString dailyBottomLabel(const QStringList &dates, double value, const QString &format);
// The span of the bars, for the chart's accessible description:
// "{first} to {last}" ("dd MMM yyyy") for daily bars, "Weeks starting
// {first} to {last}" for runs of 7 days ("Runs of N days …" otherwise);
// "No data" without bars.
QString dailyRangeText(const QStringList &dates, int daysPerBar);
// "{GWh with 0 decimals}".
QString dailyLeftLabel(double gigawattHours);
// "{date}\n{total with 0 decimals} GWh"; the first line is empty for an
// index that names no bar.
QString dailyTooltip(const QStringList &dates, int index, const charts::BarGroup &bar);

// "yyyy-MM-dd" of `nowUtc` minus 7 days.
QString sevenDayCutoff(const QDateTime &nowUtc);
// The records whose settlement date, compared as text, is not before the
// cutoff; in list order.
QList<FuelHhRecord> lastSevenDays(const QList<FuelHhRecord> &records, const QDateTime &nowUtc);

} // namespace wattmere::generation

// The pure computations of the Generation screen (see generation_mix.h).
#include "generation_mix.h"

#include "screens/common/carbon_intensity.h"
#include "screens/common/format.h"
#include "widgets/fuel_colour.h"

#include <QLocale>
#include <QMap>

#include <algorithm>
#include <cmath>
#include <limits>

namespace wattmere::generation {

namespace {

// Sums per key, keys in the order first met.
struct KeyedSums
{
    QStringList keys;
    QHash<QString, double> sums;

    void add(const QString &key, double value)
    {
        auto it = sums.find(key);
        if (it == sums.end()) {
            keys.append(key);
            sums.insert(key, value);
        } else {
            *it += value;
        }
    }
};

QList<FuelEntry> entriesFrom(const KeyedSums &sums, double factor, format::Quantity quantity, bool simplify)
{
    double grandTotal = 0;
    for (const QString &key : sums.keys)
        grandTotal += sums.sums.value(key);
    // Shares of a total no system could reach (or that overflowed) are no shares.
    if (!format::isPhysical(factor * grandTotal, quantity))
        grandTotal = std::numeric_limits<double>::quiet_NaN();
    QList<FuelEntry> entries;
    entries.reserve(sums.keys.size());
    for (const QString &key : sums.keys) {
        const double sum = sums.sums.value(key);
        entries.append({key, factor * sum,
                        std::isnan(grandTotal) ? grandTotal
                            : grandTotal > 0   ? sum / grandTotal * 100.0
                                               : 0.0});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const FuelEntry &a, const FuelEntry &b) { return a.amount > b.amount; });
    if (simplify)
        entries.removeIf([](const FuelEntry &e) { return e.amount == 0.0; });
    return entries;
}

// One stacked bar from summed MW per key: total = scale(the sum), a segment
// of scale(sum) per key of `order` whose sum is positive, in that order.
template<typename Scale>
charts::BarGroup stackedBar(const QHash<QString, double> &sums, const QStringList &order, Scale scale)
{
    charts::BarGroup bar;
    double total = 0;
    for (const double v : sums)
        total += v;
    bar.total = scale(total);
    for (const QString &key : order) {
        const double v = sums.value(key);
        if (v > 0)
            bar.segments.append({scale(v), QColor::fromRgba(FuelColour::forTypeRgb(key))});
    }
    return bar;
}

} // namespace

QList<FuelEntry> periodEntries(const QList<FuelHhRecord> &records, bool simplify)
{
    KeyedSums sums;
    for (const FuelHhRecord &r : records)
        sums.add(FuelColour::normalise(r.fuelType, simplify), r.generation);
    return entriesFrom(sums, 0.5, format::Quantity::Energy, simplify);
}

QList<FuelEntry> instantEntries(const QList<FuelInstRecord> &records, bool simplify)
{
    KeyedSums sums;
    for (const FuelInstRecord &r : records)
        sums.add(FuelColour::normalise(r.fuelType, simplify), r.generation);
    return entriesFrom(sums, 1.0, format::Quantity::Power, simplify);
}

FuelRowView rowView(const FuelEntry &entry, bool isInstant)
{
    return {FuelColour::labelForType(entry.fuelType), QColor::fromRgba(FuelColour::forTypeRgb(entry.fuelType)),
            isInstant ? format::fixedOf(format::Quantity::Power, entry.amount, 0)
                      : format::fixedOf(format::Quantity::Energy, entry.amount, 1, 1000.0),
            format::isPhysical(entry.percent, format::Quantity::Percent)
                ? format::fixed(entry.percent, 0) + QLatin1Char('%')
                : QString::fromUtf16(format::kNoValue)};
}

double ZoomRule::in(double zoom) const
{
    return std::clamp(zoom + step, min, max);
}

double ZoomRule::out(double zoom) const
{
    return std::clamp(zoom - step, min, max);
}

QString zoomText(double zoom)
{
    return QString::number(std::llround(zoom * 100.0)) + QLatin1Char('%');
}

QStringList fuelOrder(const QStringList &keysInOrder, const QHash<QString, double> &totals)
{
    QStringList order = keysInOrder;
    std::stable_sort(order.begin(), order.end(),
                     [&totals](const QString &a, const QString &b) { return totals.value(a) > totals.value(b); });
    return order;
}

QList<charts::BarGroup> halfHourlyBars(const QList<FuelHhRecord> &records, bool simplify)
{
    const Stacks<qint64> stacks = stacksBy<qint64>(records, simplify,
                                                   [](const FuelHhRecord &r) { return r.settlementPeriod; });
    QList<charts::BarGroup> bars;
    bars.reserve(stacks.byBar.size());
    for (auto it = stacks.byBar.cbegin(); it != stacks.byBar.cend(); ++it) {
        charts::BarGroup bar = stackedBar(it.value(), stacks.order, [](double megawatts) { return megawatts; });
        bar.x = double(it.key());
        bars.append(bar);
    }
    return bars;
}

HalfHourlyGeometry halfHourlyGeometry(int bars, double width, double zoom)
{
    HalfHourlyGeometry g;
    g.slot = bars > 0 ? (width - 16 - 40) / bars * zoom : 10 * zoom;
    g.barWidth = std::clamp(0.72 * g.slot, 2.0, 60.0);
    g.barSpacing = 0.28 * g.slot;
    g.chartWidth = std::max(bars * g.slot + 40, width - 16);
    return g;
}

int halfHourlyLabelInterval(double zoom)
{
    return zoom >= 3.0 ? 2 : 4;
}

QString halfHourlyBottomLabel(double value)
{
    return QStringLiteral("SP") + QString::number(std::llround(value));
}

QString halfHourlyLeftLabel(double megawatts)
{
    return format::fixedOf(format::Quantity::Power, megawatts, 0, 1000.0);
}

QString halfHourlyTooltip(const charts::BarGroup &bar, double solarMegawatts)
{
    return QStringLiteral("SP %1\n%2 GW")
        .arg(std::llround(bar.resolvedX(0)))
        .arg(format::fixedOf(format::Quantity::Power, bar.resolvedTotal() - solarMegawatts, 1, 1000.0));
}

charts::TooltipEntry solarTooltip(double solarMegawatts)
{
    return {FuelColour::labelForType(kSolarKey) + QStringLiteral(": ")
                + format::fixedOf(format::Quantity::Power, solarMegawatts, 1, 1000.0) + QStringLiteral(" GW"),
            QColor::fromRgba(FuelColour::forTypeRgb(kSolarKey))};
}

QList<FuelHhRecord> withSolar(QList<FuelHhRecord> records, const QList<WindSolarPeriod> &solar)
{
    for (const WindSolarPeriod &p : solar) {
        if (p.solar)
            records.append(
                FuelHhRecord(p.settlementDate, p.settlementPeriod, kSolarKey, *p.solar, QDateTime(), p.startTime));
    }
    return records;
}

QString solarNote(const QList<WindSolarPeriod> &solar, const QString &error)
{
    if (!error.isEmpty())
        return QStringLiteral("Solar (est.) unavailable: ") + error;
    const bool any = std::any_of(solar.cbegin(), solar.cend(), [](const WindSolarPeriod &p) { return p.solar; });
    if (!any)
        return QStringLiteral("No solar estimate published for this day.");
    return QStringLiteral("Solar (est.): estimated outturn (AGWS), not metered; the other fuels are "
                          "transmission-metered. The 7-day and 4-week views leave solar out.");
}

QList<PeriodIntensity> halfHourlyIntensities(const QList<FuelHhRecord> &records)
{
    struct Period
    {
        carbon::IntensitySum sum;
        QString date;
    };
    QMap<qint64, Period> byPeriod;
    for (const FuelHhRecord &r : records) {
        Period &p = byPeriod[r.settlementPeriod];
        p.sum.add(r.fuelType, r.generation);
        if (p.date.isEmpty())
            p.date = r.settlementDate;
    }
    QList<PeriodIntensity> out;
    out.reserve(byPeriod.size());
    for (auto it = byPeriod.cbegin(); it != byPeriod.cend(); ++it)
        out.append({it.key(), it->sum.value(), QDate::fromString(it->date, format::kIsoDate).year()});
    return out;
}

charts::TooltipEntry intensityTooltip(const PeriodIntensity &intensity)
{
    const carbon::Shown shown = carbon::shown(intensity.gramsPerKwh, intensity.year);
    return {QStringLiteral("Carbon intensity: ") + shown.text, QColor::fromRgba(shown.colour)};
}

QList<QPair<QString, QHash<QString, double>>> dayRuns(const Stacks<QString> &byDate, int daysPerBar)
{
    const int run = std::max(1, daysPerBar);
    QList<QPair<QString, QHash<QString, double>>> runs;
    int inRun = 0;
    for (auto it = byDate.byBar.cbegin(); it != byDate.byBar.cend(); ++it) {
        if (inRun == 0)
            runs.append({it.key(), {}});
        for (auto k = it.value().cbegin(); k != it.value().cend(); ++k)
            runs.back().second[k.key()] += k.value();
        inRun = (inRun + 1) % run;
    }
    return runs;
}

DailyBars dailyBars(const QList<FuelHhRecord> &records, int daysPerBar, bool simplify)
{
    // One stack per settlement date, in ascending date text.
    const Stacks<QString> stacks = stacksBy<QString>(records, simplify,
                                                     [](const FuelHhRecord &r) { return r.settlementDate; });
    const QList<QPair<QString, QHash<QString, double>>> runs = dayRuns(stacks, daysPerBar);

    DailyBars out;
    for (const auto &[date, sums] : runs) {
        out.dates.append(date);
        out.bars.append(stackedBar(sums, stacks.order, [](double megawatts) { return megawatts * 0.5 / 1000.0; }));
    }
    return out;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a count of bars, then the width in pixels and the zoom factor
DailyGeometry dailyGeometry(int bars, double width, double zoom)
{
    DailyGeometry g;
    g.barWidth = (bars > 10 ? 12.0 : 18.0) * zoom;
    g.barSpacing = 4;
    g.chartWidth = bars * (g.barWidth + 4) + 50;
    g.boxWidth = std::max(g.chartWidth, width - 16);
    return g;
}

QString dailyBottomLabel(const QStringList &dates, double value, const QString &format)
{
    const qsizetype bars = dates.size();
    if (value != std::floor(value) || value < 0 || value >= double(bars))
        return {};
    const auto i = qsizetype(value);
    if (bars >= 15 && i % 2 == 1)
        return {};
    const QDate date = QDate::fromString(dates.at(i), format::kIsoDate);
    if (!date.isValid())
        return {};
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(date, format);
}

QString dailyLeftLabel(double gigawattHours)
{
    return format::fixedOf(format::Quantity::Energy, gigawattHours * 1000.0, 0, 1000.0);
}

QString dailyRangeText(const QStringList &dates, int daysPerBar)
{
    if (dates.isEmpty())
        return QStringLiteral("No data");
    const auto shown = [](const QString &date) {
        return QLocale(QLocale::English, QLocale::UnitedStates)
            .toString(QDate::fromString(date, format::kIsoDate), format::kShownDate);
    };
    QString span = shown(dates.first()) + QStringLiteral(" to ") + shown(dates.last());
    if (daysPerBar <= 1)
        return span;
    if (daysPerBar == 7)
        return QStringLiteral("Weeks starting ") + span;
    return QStringLiteral("Runs of %1 days starting ").arg(daysPerBar) + span;
}

QString dailyTooltip(const QStringList &dates, int index, const charts::BarGroup &bar)
{
    const QString date = index >= 0 && index < dates.size() ? dates.at(index) : QString();
    return date + QLatin1Char('\n') + format::fixedOf(format::Quantity::Energy, bar.resolvedTotal() * 1000.0, 0, 1000.0)
        + QStringLiteral(" GWh");
}

QString sevenDayCutoff(const QDateTime &nowUtc)
{
    return format::date(nowUtc.toUTC().addSecs(-kWeekSecs), format::kIsoDate);
}

QList<FuelHhRecord> lastSevenDays(const QList<FuelHhRecord> &records, const QDateTime &nowUtc)
{
    const QString cutoff = sevenDayCutoff(nowUtc);
    QList<FuelHhRecord> kept;
    for (const FuelHhRecord &r : records) {
        if (r.settlementDate >= cutoff)
            kept.append(r);
    }
    return kept;
}

} // namespace wattmere::generation

// The Kestrane screen's SIP view: series, range, legend, cards, labels and
// tooltips of one day's SIP-model rows, and KestraneSipChart.

#include "kestrane_sip.h"

#include "widgets/palette.h"

#include <algorithm>
#include <cmath>

namespace wattmere {

namespace kestrane {

namespace {

// A SIP series: its label, colour and the price it is drawn from.
struct SipLine
{
    const char *name;
    QRgb colour;
    bool dashed;
    std::optional<double> SipModelRecord::*price;
};

// Settlement periods between bottom labels.
constexpr double kPeriodsPerLabel = 8;

constexpr SipLine kSipLines[] = {
    {"Base", palette::kLightAmber, true, &SipModelRecord::sipBase},
    {"Low", palette::kBlue, true, &SipModelRecord::sipLow},
    {"High", palette::kLightRed, true, &SipModelRecord::sipHigh},
    {"Actual", palette::kGreen, false, &SipModelRecord::sipActual},
};

QColor sipLineColour(const QString &name, const QColor &fallback)
{
    for (const SipLine &l : kSipLines) {
        if (name == QLatin1String(l.name))
            return QColor::fromRgba(l.colour);
    }
    return fallback;
}

} // namespace

SipContent sipContent(const QList<SipModelRecord> &rows, int currentSp)
{
    QList<SipModelRecord> sorted = rows;
    std::stable_sort(sorted.begin(), sorted.end(), [](const SipModelRecord &a, const SipModelRecord &b) {
        return a.settlementPeriod < b.settlementPeriod;
    });

    QList<charts::LineSeries> all;
    for (const SipLine &spec : kSipLines) {
        const bool actual = spec.price == &SipModelRecord::sipActual;
        charts::LineSeries s = priceLine(QLatin1String(spec.name), spec.colour, actual ? 2.0 : 1.5, spec.dashed);
        if (actual)
            s.fillColour = palette::withAlpha(spec.colour, palette::Alpha{20});
        for (const SipModelRecord &row : sorted) {
            const std::optional<double> &price = row.*(spec.price);
            if (price)
                s.points.append(QPointF(double(row.settlementPeriod), *price));
        }
        all.append(s);
    }

    SipContent content;
    content.range = priceRange(all, 1.1, 200);
    content.bottomInterval = kPeriodsPerLabel;
    content.empty = rows.isEmpty();
    for (const charts::LineSeries &s : all) {
        if (s.points.isEmpty())
            continue;
        content.series.append(s);
        content.legend.append({s.name, s.colour, s.dashed});
    }

    const charts::LineSeries &actual = all.last();
    std::optional<double> latestActual;
    if (!actual.points.isEmpty())
        latestActual = actual.points.last().y();

    std::optional<double> base;
    const auto current = std::find_if(sorted.cbegin(), sorted.cend(),
                                      [currentSp](const SipModelRecord &r) { return r.settlementPeriod == currentSp; });
    if (current != sorted.cend())
        base = current->sipBase;

    content.cards = {
        {QStringLiteral("Latest Actual SIP"), poundValue(latestActual), QStringLiteral("currency_pound"),
         QColor::fromRgba(palette::kGreen)},
        {QStringLiteral("Base SIP (SP %1)").arg(currentSp), poundValue(base), QStringLiteral("show_chart"),
         QColor::fromRgba(palette::kLightAmber)},
    };
    return content;
}

QString sipBottomLabel(double x)
{
    if (!std::isfinite(x))
        return {};
    return QStringLiteral("SP%1").arg(qint64(std::trunc(x)));
}

QList<charts::TooltipEntry> sipTooltip(const QList<charts::TouchedPoint> &touched)
{
    QList<charts::TooltipEntry> entries;
    for (const charts::TouchedPoint &p : touched)
        entries.append({p.seriesName + QStringLiteral(": ") + poundPerMwh(p.y), sipLineColour(p.seriesName, p.colour)});
    return entries;
}

} // namespace kestrane

KestraneSipChart::KestraneSipChart(QObject *parent)
    : LineChartPart(kestrane::priceChartSettings(), &kestrane::poundLabel, &kestrane::sipBottomLabel,
                    &kestrane::sipTooltip, parent)
{
    m_content.range = kestrane::priceRange({}, 1.1, 200);
    m_content.bottomInterval = kestrane::kPeriodsPerLabel;
    m_content.empty = true;
    contentReplaced();
}

void KestraneSipChart::setRows(QList<SipModelRecord> rows, int currentSp)
{
    m_rows = std::move(rows);
    m_content = kestrane::sipContent(m_rows, currentSp);
    contentReplaced();
}

} // namespace wattmere

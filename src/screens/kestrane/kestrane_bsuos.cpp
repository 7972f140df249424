// The Kestrane screen's BSUoS view: the day window, daily means, notes,
// series, range, legend, cards, labels and tooltips, and KestraneBsuosChart.

#include "kestrane_bsuos.h"

#include "screens/common/format.h"
#include "widgets/palette.h"

#include <QMap>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace wattmere {

namespace kestrane {

namespace {

QDateTime utcMidnight(const QDate &date)
{
    return QDateTime(date, QTime(0, 0), QTimeZone::utc());
}

std::optional<double> mean(const QList<double> &values)
{
    if (values.isEmpty())
        return std::nullopt;
    double sum = 0;
    for (double v : values)
        sum += v;
    return sum / double(values.size());
}

// A daily mean line: curved, 2 wide, filled with its colour at alpha 20.
charts::LineSeries dailyLine(const QString &name, QRgb colour)
{
    charts::LineSeries s = priceLine(name, colour, 2.0, false);
    s.curved = true;
    s.fillColour = palette::withAlpha(colour, palette::Alpha{20});
    return s;
}

// "dd MMM" of the day at `index`, which must be an index of `days`.
QString dayLabel(const QList<DailyPoint> &days, qsizetype index)
{
    return format::date(days.at(index).day, QStringLiteral("dd MMM"));
}

} // namespace

DayWindow bsuosWindow(const QDateTime &nowUtc, int weeks)
{
    const QDateTime today = utcMidnight(nowUtc.toUTC().date());
    return {today.addDays(-(7 * weeks - 1)), today};
}

QList<DailyPoint> dailyPoints(const QList<BsuosRecord> &bsuos, const QList<SipModelRecord> &sip)
{
    QMap<QDate, QList<double>> tariffs;
    for (const BsuosRecord &r : bsuos) {
        if (r.tariff)
            tariffs[r.day.date()].append(*r.tariff);
    }
    QMap<QDate, QList<double>> actuals;
    for (const SipModelRecord &r : sip) {
        if (r.sipActual)
            actuals[r.settlementDate.date()].append(*r.sipActual);
    }

    QList<QDate> days = tariffs.keys() + actuals.keys();
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());

    QList<DailyPoint> points;
    points.reserve(days.size());
    for (const QDate &day : days)
        points.append({utcMidnight(day), mean(tariffs.value(day)), mean(actuals.value(day))});
    return points;
}

int bsuosLabelStep(qsizetype dayCount)
{
    if (dayCount <= 0)
        return 1;
    return int((dayCount + 4) / 5);
}

QStringList bsuosNotes(const BsuosGaps &gaps)
{
    QStringList notes;
    if (gaps.daysFailed > 0)
        notes.append(QStringLiteral("%1 of %2 days could not be loaded").arg(gaps.daysFailed).arg(gaps.daysRequested));
    if (gaps.sipFailed)
        notes.append(QStringLiteral("SIP actuals could not be loaded"));
    return notes;
}

BsuosContent bsuosContent(const QList<BsuosRecord> &bsuos, const QList<SipModelRecord> &sip, const BsuosGaps &gaps)
{
    BsuosContent content;
    content.notes = bsuosNotes(gaps);
    content.days = dailyPoints(bsuos, sip);
    content.bottomInterval = bsuosLabelStep(content.days.size());
    content.rangeText = bsuosRangeText(content.days);
    content.empty = content.days.isEmpty();

    charts::LineSeries tariffLine = dailyLine(QStringLiteral("BSUoS"), palette::kLightAmber);
    charts::LineSeries sipLine = dailyLine(QStringLiteral("SIP"), palette::kGreen);
    std::optional<double> latestTariff;
    std::optional<double> latestSip;
    QList<double> tariffMeans;
    for (qsizetype i = 0; i < content.days.size(); ++i) {
        const DailyPoint &day = content.days.at(i);
        if (day.bsuos) {
            tariffLine.points.append(QPointF(double(i), *day.bsuos));
            tariffMeans.append(*day.bsuos);
            latestTariff = day.bsuos;
        }
        if (day.sip) {
            sipLine.points.append(QPointF(double(i), *day.sip));
            latestSip = day.sip;
        }
    }
    content.range = priceRange({tariffLine, sipLine}, 1.15, 100);
    for (const charts::LineSeries &s : {tariffLine, sipLine}) {
        if (!s.points.isEmpty())
            content.series.append(s);
    }
    const QColor amber = QColor::fromRgba(palette::kLightAmber);
    const QColor green = QColor::fromRgba(palette::kGreen);
    content.legend = {
        {QStringLiteral("BSUoS (daily avg)"), amber, false},
        {QStringLiteral("SIP Actual (daily avg)"), green, false},
    };
    content.cards = {
        {QStringLiteral("Latest BSUoS"), poundPerMwh(latestTariff), QStringLiteral("currency_pound"), amber},
        {QStringLiteral("Avg BSUoS"), poundPerMwh(mean(tariffMeans)), QStringLiteral("bar_chart"), amber},
        {QStringLiteral("Latest Avg SIP"), poundPerMwh(latestSip), QStringLiteral("show_chart"), green},
    };
    return content;
}

QString bsuosBottomLabel(const QList<DailyPoint> &days, double x)
{
    if (!std::isfinite(x) || x < 0 || x >= double(days.size()))
        return {};
    const double index = std::round(x);
    if (std::abs(x - index) > 1e-6)
        return {};
    return dayLabel(days, qsizetype(index));
}

QString bsuosRangeText(const QList<DailyPoint> &days)
{
    if (days.isEmpty())
        return {};
    return format::date(days.first().day, format::kShownDate) + QStringLiteral(" to ")
        + format::date(days.last().day, format::kShownDate);
}

QList<charts::TooltipEntry> bsuosTooltip(const QList<charts::TouchedPoint> &touched, const QList<DailyPoint> &days)
{
    QList<charts::TooltipEntry> entries;
    for (const charts::TouchedPoint &p : touched) {
        QString date;
        if (std::isfinite(p.x) && p.x >= 0 && p.x < double(days.size()))
            date = dayLabel(days, qsizetype(p.x));
        const bool tariff = p.seriesName == QLatin1String("BSUoS");
        entries.append({QStringLiteral("%1\n%2: %3")
                            .arg(date, tariff ? QStringLiteral("BSUoS") : QStringLiteral("Avg SIP"), poundPerMwh(p.y)),
                        QColor::fromRgba(tariff ? palette::kLightAmber : palette::kGreen)});
    }
    return entries;
}

} // namespace kestrane

KestraneBsuosChart::KestraneBsuosChart(QObject *parent)
    : LineChartPart(
        kestrane::priceChartSettings(), &kestrane::poundLabel,
        [this](double x) { return kestrane::bsuosBottomLabel(m_content.days, x); },
        [this](const QList<charts::TouchedPoint> &touched) { return kestrane::bsuosTooltip(touched, m_content.days); },
        parent)
    , m_content(kestrane::bsuosContent({}, {}))
{
    contentReplaced();
}

void KestraneBsuosChart::setData(const QList<BsuosRecord> &bsuos, const QList<SipModelRecord> &sip,
                                 const kestrane::BsuosGaps &gaps)
{
    m_content = kestrane::bsuosContent(bsuos, sip, gaps);
    contentReplaced();
}

} // namespace wattmere

#include "forecast_chart.h"

#include "format.h"

#include <algorithm>
#include <cmath>

namespace wattmere {

namespace forecast {

std::optional<ForecastStats> stats(const QList<QPointF> &points)
{
    if (points.isEmpty())
        return std::nullopt;
    ForecastStats s;
    s.max = points.first().y();
    s.min = points.first().y();
    for (const QPointF &p : points) {
        s.max = std::max(s.max, p.y());
        s.min = std::min(s.min, p.y());
        s.sum += p.y();
        ++s.count;
    }
    return s;
}

double axisTop(const QList<QPointF> &forecast, const QList<QPointF> &actual, const QList<QPointF> &companion)
{
    bool any = false;
    double top = 0;
    for (const QList<QPointF> *list : {&forecast, &actual, &companion}) {
        for (const QPointF &p : *list) {
            top = any ? std::max(top, p.y()) : p.y();
            any = true;
        }
    }
    return any ? 1.1 * top : 0.0;
}

QString gigawatts(double mw, int decimals)
{
    return format::framed(u"", format::fixedOf(format::Quantity::Power, mw, decimals, 1000.0), u" GW");
}

QString axisGigawatts(double mw, int decimals)
{
    return format::framed(u"", format::fixedOf(format::Quantity::Power, mw, decimals, 1000.0), u"GW");
}

double axisUnit(int decimals)
{
    return 1000.0 / std::pow(10.0, std::max(0, decimals));
}

QString labelAt(const QStringList &labels, double value)
{
    if (!(value >= 0) || value >= double(labels.size()))
        return {};
    return labels.at(qsizetype(value));
}

QString rangeText(const QStringList &labels)
{
    const auto nonEmpty = [](const QString &label) { return !label.isEmpty(); };
    const auto first = std::find_if(labels.begin(), labels.end(), nonEmpty);
    if (first == labels.end())
        return {};
    const auto last = std::find_if(labels.rbegin(), labels.rend(), nonEmpty);
    return *first + QStringLiteral(" to ") + *last;
}

namespace {

charts::LineSeries line(const QColor &colour, bool dashed, QString name)
{
    charts::LineSeries s;
    s.colour = colour;
    s.width = 2.0;
    s.dashed = dashed;
    s.dashPattern = {6.0, 3.0};
    s.curved = true;
    QColor fill = colour;
    fill.setAlpha(25);
    s.fillColour = fill;
    s.name = std::move(name);
    return s;
}

} // namespace

QList<charts::LineSeries> series(const ForecastChartData &data, const ForecastChartStyle &style)
{
    charts::LineSeries forecastLine = line(style.forecastColour, true, QStringLiteral("Forecast"));
    forecastLine.points = data.forecast;
    QList<charts::LineSeries> out{forecastLine};
    if (!data.actual.isEmpty()) {
        charts::LineSeries actualLine = line(style.actualColour, false, QStringLiteral("Actual"));
        actualLine.points = data.actual;
        out.append(actualLine);
    }
    if (!data.companion.isEmpty()) {
        charts::LineSeries companionLine = line(style.companionColour, false, style.companionName);
        companionLine.fillColour = Qt::transparent; // the area under it is the actual's
        companionLine.points = data.companion;
        out.append(companionLine);
    }
    return out;
}

LineChartContent content(const ForecastChartData &data, const ForecastChartStyle &style)
{
    LineChartContent out;
    out.series = series(data, style);
    out.range = {0.0, axisTop(data.forecast, data.actual, data.companion)};
    if (!data.actual.isEmpty() || !data.companion.isEmpty())
        out.legend.append({QStringLiteral("Forecast"), style.forecastColour, true});
    if (!data.actual.isEmpty())
        out.legend.append({QStringLiteral("Actual"), style.actualColour, false});
    if (!data.companion.isEmpty())
        out.legend.append({style.companionName, style.companionColour, false});
    out.cards = data.cards;
    out.bottomInterval = data.bottomInterval;
    out.rangeText = rangeText(data.times.isEmpty() ? data.labels : data.times);
    out.empty = data.forecast.isEmpty();
    return out;
}

QList<charts::TooltipEntry> tooltip(const QList<charts::TouchedPoint> &touched, const ForecastChartData &data,
                                    const ForecastChartStyle &style)
{
    // The drawn series in order (see series()): their names and colours.
    QList<std::pair<QString, QColor>> lines{{QStringLiteral("Forecast"), style.forecastColour}};
    if (!data.actual.isEmpty())
        lines.append({QStringLiteral("Actual"), style.actualColour});
    if (!data.companion.isEmpty())
        lines.append({style.companionName, style.companionColour});
    QList<charts::TooltipEntry> out;
    for (const charts::TouchedPoint &p : touched) {
        // A series beyond the drawn ones reads as the actual, as before.
        const auto &[name, colour] = p.series >= 0 && p.series < lines.size()
            ? lines.at(p.series)
            : std::pair<QString, QColor>{QStringLiteral("Actual"), style.actualColour};
        QString text = name + QStringLiteral(": ") + gigawatts(p.y, 2);
        if (style.tooltipLabelLine)
            text = labelAt(data.labels, p.x) + QLatin1Char('\n') + text;
        out.append({text, colour});
    }
    return out;
}

} // namespace forecast

namespace {

LineChartSettings settingsOf(const ForecastChartStyle &style)
{
    LineChartSettings settings;
    settings.leftReservedSize = style.leftReservedSize;
    settings.leftIntervalUnit = forecast::axisUnit(style.axisDecimals);
    settings.verticalGridLines = style.verticalGridLines;
    settings.labelEnds = style.labelEnds;
    return settings;
}

} // namespace

ForecastChart::ForecastChart(const ForecastChartStyle &style, QObject *parent)
    : LineChartPart(
        settingsOf(style), [decimals = style.axisDecimals](double v) { return forecast::axisGigawatts(v, decimals); },
        [this](double v) { return forecast::labelAt(m_data.labels, v); },
        [this](const QList<charts::TouchedPoint> &touched) { return forecast::tooltip(touched, m_data, m_style); },
        parent)
    , m_style(style)
    , m_content(forecast::content({}, style))
{
    contentReplaced();
}

void ForecastChart::setData(ForecastChartData data)
{
    m_data = std::move(data);
    m_content = forecast::content(m_data, m_style);
    contentReplaced();
}

} // namespace wattmere

#include "wind_forecast_state.h"

#include "screens/common/clock.h"
#include "screens/common/first_failure.h"
#include "screens/common/format.h"
#include "services/bmrs_service.h"
#include "services/services.h"
#include "widgets/palette.h"

#include <algorithm>

namespace wattmere {

namespace {

const QString kTimeFmt = QStringLiteral("HH:mm");
constexpr int kLabelEvery = 4;

} // namespace

WindForecastState::WindForecastState(const Services &services, QObject *parent)
    : ScreenState(parent)
    , m_service(services.bmrs())
    , m_status(addLoad())
    , m_chart(new ForecastChart(chartStyle(), this))
{
    exportsFollow(m_chart, &ForecastChart::changed);
    refresh();
}

WindForecastState::~WindForecastState() = default;

void WindForecastState::refresh()
{
    loadData();
}

QCoro::Task<> WindForecastState::loadData()
{
    return LoadStatus::run(
        m_status, [service = m_service] { return fetch(service.get(), clock::nowUtc()); },
        [this](const WindData &data) {
            m_data = data;
            m_chart->setData(content(data, QTimeZone::systemTimeZone()));
        });
}

QCoro::Task<WindForecastState::WindData> WindForecastState::fetch(BmrsService *service, QDateTime now)
{
    FirstFailure failures;
    auto forecastTask = failures.capture(service->getWindForecast(format::date(now, format::kIsoDate)));
    auto fuelTask = failures.capture(service->getFuelHh(now));
    auto forecast = co_await forecastTask;
    const auto fuelHh = co_await fuelTask;
    failures.rethrow();
    co_return windData(std::move(*forecast), *fuelHh);
}

qint64 WindForecastState::halfHourNumber(const QDateTime &t)
{
    return t.toMSecsSinceEpoch() / 1'800'000;
}

WindForecastState::WindData WindForecastState::windData(QList<WindForecastRecord> forecast,
                                                        const QList<FuelHhRecord> &fuelHh)
{
    WindData data;
    data.forecast = std::move(forecast);
    for (const FuelHhRecord &row : fuelHh) {
        if (row.fuelType == QLatin1String("WIND"))
            data.actualByHalfHour[halfHourNumber(row.startTime)] += row.generation;
    }
    return data;
}

ForecastChartStyle WindForecastState::chartStyle()
{
    ForecastChartStyle style;
    style.forecastColour = QColor::fromRgba(0xFF34D399);
    style.actualColour = QColor::fromRgba(0xFF60A5FA);
    style.axisDecimals = 1;
    style.leftReservedSize = 50;
    style.verticalGridLines = true;
    style.labelEnds = false;
    style.tooltipLabelLine = false;
    return style;
}

ForecastChartData WindForecastState::content(const WindData &data, const QTimeZone &localZone)
{
    QList<WindForecastRecord> rows = data.forecast;
    std::stable_sort(rows.begin(), rows.end(), [](const WindForecastRecord &a, const WindForecastRecord &b) {
        return a.startTime < b.startTime;
    });

    ForecastChartData out;
    out.bottomInterval = kLabelEvery;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const WindForecastRecord &row = rows.at(i);
        out.forecast.append({double(i), row.generation});
        const auto actual = data.actualByHalfHour.constFind(halfHourNumber(row.startTime));
        if (actual != data.actualByHalfHour.constEnd())
            out.actual.append({double(i), *actual});
        const QString time = format::date(row.startTime.toTimeZone(localZone), kTimeFmt);
        out.labels.append(i % kLabelEvery == 0 ? time : QString());
        out.times.append(time);
    }

    const auto stats = forecast::stats(out.forecast);
    if (!stats)
        return out; // nothing to show: the screen says there is no forecast
    out.cards = {
        {QStringLiteral("Peak Forecast"), forecast::gigawatts(stats->max, 1), QStringLiteral("arrow_upward"),
         QColor::fromRgba(0xFF34D399)},
        {QStringLiteral("Min Forecast"), forecast::gigawatts(stats->min, 1), QStringLiteral("arrow_downward"),
         QColor::fromRgba(0xFF60A5FA)},
        {QStringLiteral("Avg Forecast"), forecast::gigawatts(stats->average(), 1), QStringLiteral("bar_chart"),
         QColor::fromRgba(palette::kSky)},
    };
    return out;
}

} // namespace wattmere

#include "models/wind_forecast_record.h"

#include "models/json_document.h"
#include "models/json_fields.h"

namespace wattmere {

WindForecastRecord::WindForecastRecord(QDateTime startTime, double generation, QDateTime publishTime)
    : startTime(std::move(startTime))
    , generation(generation)
    , publishTime(std::move(publishTime))
{
}

WindForecastRecord WindForecastRecord::fromJson(const simdjson::dom::object &json)
{
    static constexpr std::string_view kKeys[] = {"startTime", "generation", "publishTime"};
    const detail::JsonFields f("WindForecastRecord", json, kKeys);
    QDateTime startTime = f.instant(0);
    const double generation = f.number(1);
    QDateTime publishTime = f.instant(2);
    return WindForecastRecord(std::move(startTime), generation, std::move(publishTime));
}

WindForecastRecord WindForecastRecord::fromJson(QByteArrayView jsonText)
{
    return recordFromJsonText<WindForecastRecord>(jsonText);
}

} // namespace wattmere

#include "models/wind_forecast_record.h"

#include "models/json_document.h"
#include "models/json_fields.h"

namespace wattmere {

WindForecastRecord::WindForecastRecord(QDateTime startTime, double generation)
    : startTime(std::move(startTime))
    , generation(generation)
{
}

WindForecastRecord WindForecastRecord::fromJson(const simdjson::dom::object &json)
{
    static constexpr std::string_view kKeys[] = {"startTime", "generation", "publishTime"};
    const detail::JsonFields f("WindForecastRecord", json, kKeys);
    QDateTime startTime = f.instant(0);
    const double generation = f.number(1);
    (void)f.instant(2);
    return WindForecastRecord(std::move(startTime), generation);
}

WindForecastRecord WindForecastRecord::fromJson(QByteArrayView jsonText)
{
    return recordFromJsonText<WindForecastRecord>(jsonText);
}

} // namespace wattmere

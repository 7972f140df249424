#include "models/fuel_inst_record.h"

#include "models/json_document.h"
#include "models/json_fields.h"

namespace wattmere {

FuelInstRecord::FuelInstRecord(qint64 settlementPeriod, QString fuelType, double generation, QDateTime publishTime,
                               QString settlementDate)
    : settlementPeriod(settlementPeriod)
    , fuelType(std::move(fuelType))
    , generation(generation)
    , publishTime(std::move(publishTime))
    , settlementDate(std::move(settlementDate))
{
}

FuelInstRecord FuelInstRecord::fromJson(const simdjson::dom::object &json)
{
    static constexpr std::string_view kKeys[] = {"settlementDate", "settlementPeriod", "fuelType",
                                                 "generation",     "publishTime",      "startTime"};
    const detail::JsonFields f("FuelInstRecord", json, kKeys);
    QString settlementDate = f.stringOr(0, QString());
    const qint64 settlementPeriod = f.integerOr(1, 0);
    QString fuelType = f.string(2);
    const double generation = f.number(3);
    QDateTime publishTime = f.instant(4);
    (void)f.instant(5);
    return FuelInstRecord(settlementPeriod, std::move(fuelType), generation, std::move(publishTime),
                          std::move(settlementDate));
}

FuelInstRecord FuelInstRecord::fromJson(QByteArrayView jsonText)
{
    return recordFromJsonText<FuelInstRecord>(jsonText);
}

} // namespace wattmere

#include "models/fuel_hh_record.h"

#include "models/fuel_hh_fast_reader.h"
#include "models/json_document.h"
#include "models/json_fields.h"

#include <simdjson.h>

#include <utility>

namespace wattmere {

FuelHhRecord::FuelHhRecord(QString settlementDate, qint64 settlementPeriod, QString fuelType, double generation,
                           QDateTime publishTime, QDateTime startTime)
    : settlementDate(std::move(settlementDate))
    , settlementPeriod(settlementPeriod)
    , fuelType(std::move(fuelType))
    , generation(generation)
    , publishTime(std::move(publishTime))
    , startTime(std::move(startTime))
{
}

FuelHhRecord FuelHhRecord::fromJson(const simdjson::dom::object &json)
{
    static constexpr std::string_view kKeys[] = {"settlementDate", "settlementPeriod", "fuelType",
                                                 "generation",     "publishTime",      "startTime"};
    const detail::JsonFields f("FuelHhRecord", json, kKeys);
    // One statement per key: problems are found in the order of the keys.
    QString settlementDate = f.string(0);
    const qint64 settlementPeriod = f.integer(1);
    QString fuelType = f.string(2);
    const double generation = f.number(3);
    QDateTime publishTime = f.instant(4);
    QDateTime startTime = f.instant(5);
    return FuelHhRecord(std::move(settlementDate), settlementPeriod, std::move(fuelType), generation,
                        std::move(publishTime), std::move(startTime));
}

FuelHhRecord FuelHhRecord::fromJson(QByteArrayView jsonText)
{
    return recordFromJsonText<FuelHhRecord>(jsonText);
}

std::optional<QList<FuelHhRecord>> FuelHhRecord::tryListFromJsonText(QByteArrayView text)
{
    return detail::readFuelHhReply(text);
}

std::optional<QList<FuelHhRecord>> FuelHhRecord::tryListFromJsonText(const QByteArray &text)
{
    return detail::readFuelHhReply(text);
}

QList<FuelHhRecord> FuelHhRecord::listFromJsonText(QByteArrayView text)
{
    if (std::optional<QList<FuelHhRecord>> records = tryListFromJsonText(text))
        return std::move(*records);
    return recordsFromJsonText<FuelHhRecord>(text);
}

QList<FuelHhRecord> FuelHhRecord::listFromJsonText(const QByteArray &text)
{
    if (std::optional<QList<FuelHhRecord>> records = tryListFromJsonText(text))
        return std::move(*records);
    return recordsFromJsonText<FuelHhRecord>(text);
}

} // namespace wattmere

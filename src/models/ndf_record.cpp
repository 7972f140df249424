/*
 * Builds a demand forecast record through JsonFields, converting both times to UTC; JSON text
 * takes the same path once decoded.
 */
#include "models/ndf_record.h"

#include "models/json_document.h"
#include "models/json_fields.h"

namespace wattmere {

NdfRecord NdfRecord::fromJson(const simdjson::dom::object &json)
{
    static constexpr std::string_view kKeys[] = {"settlementDate", "settlementPeriod", "demand", "publishTime",
                                                 "startTime"};
    const detail::JsonFields f("NdfRecord", json, kKeys);
    // The fallbacks here and for the period cover only missing or null values; a period sent as
    // the string "12" still throws. Indexes follow the order of kKeys.
    QString settlementDate = f.stringOr(0, QStringLiteral(""));
    const qint64 settlementPeriod = f.integerOr(1, 0);
    const double demand = f.number(2);
    QDateTime publishTime = f.instant(3);
    QDateTime startTime = f.instant(4);
    return NdfRecord{
        .settlementDate = std::move(settlementDate),
        .settlementPeriod = settlementPeriod,
        .demand = demand,
        .publishTime = std::move(publishTime),
        .startTime = std::move(startTime),
    };
}

NdfRecord NdfRecord::fromJson(QByteArrayView jsonText)
{
    return recordFromJsonText<NdfRecord>(jsonText);
}

} // namespace wattmere

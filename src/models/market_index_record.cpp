/*
 * Builds a market index record by reading each key through JsonFields, which throws at the first
 * broken rule. The text overload decodes its input and ends in the object overload.
 */
#include "models/market_index_record.h"

#include "models/json_document.h"
#include "models/json_fields.h"

namespace wattmere {

MarketIndexRecord MarketIndexRecord::fromJson(const simdjson::dom::object &json)
{
    // The numbers passed to f below are positions in this array, so reorder both together. It is
    // static because JsonFields keeps a pointer to it.
    static constexpr std::string_view kKeys[] = {"settlementDate", "settlementPeriod", "dataProvider",
                                                 "price",          "volume",           "startTime"};
    const detail::JsonFields f("MarketIndexRecord", json, kKeys);
    QString settlementDate = f.string(0);
    const qint64 settlementPeriod = f.integer(1);
    QString dataProvider = f.string(2);
    const double price = f.number(3);
    const double volume = f.number(4);
    (void)f.instant(5);
    return MarketIndexRecord{
        .settlementPeriod = settlementPeriod,
        .dataProvider = std::move(dataProvider),
        .price = price,
        .volume = volume,
        .settlementDate = std::move(settlementDate),
    };
}

MarketIndexRecord MarketIndexRecord::fromJson(QByteArrayView jsonText)
{
    return recordFromJsonText<MarketIndexRecord>(jsonText);
}

} // namespace wattmere

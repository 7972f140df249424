#include "models/system_prices_record.h"

#include "models/json_document.h"
#include "models/json_fields.h"

namespace wattmere {

SystemPricesRecord::SystemPricesRecord(qint64 settlementPeriod, double systemSellPrice, double systemBuyPrice,
                                       double netImbalanceVolume, std::optional<double> replacementPrice)
    : settlementPeriod(settlementPeriod)
    , systemSellPrice(systemSellPrice)
    , systemBuyPrice(systemBuyPrice)
    , netImbalanceVolume(netImbalanceVolume)
    , replacementPrice(replacementPrice)
{
}

SystemPricesRecord SystemPricesRecord::fromJson(const simdjson::dom::object &json)
{
    static constexpr std::string_view kKeys[] = {"settlementDate",   "settlementPeriod",   "startTime",
                                                 "systemSellPrice",  "systemBuyPrice",     "netImbalanceVolume",
                                                 "replacementPrice", "priceDerivationCode"};
    const detail::JsonFields f("SystemPricesRecord", json, kKeys);
    (void)f.string(0);
    const qint64 settlementPeriod = f.integer(1);
    (void)f.instant(2);
    const double sell = f.numberOr(3, 0.0);
    const double buy = f.numberOr(4, 0.0);
    const double niv = f.numberOr(5, 0.0);
    const std::optional<double> replacement = f.isMissingOrNull(6) ? std::nullopt : std::optional<double>(f.number(6));
    f.checkOptionalString(7);
    return SystemPricesRecord(settlementPeriod, sell, buy, niv, replacement);
}

SystemPricesRecord SystemPricesRecord::fromJson(QByteArrayView jsonText)
{
    return recordFromJsonText<SystemPricesRecord>(jsonText);
}

} // namespace wattmere

#include "models/system_prices_record.h"

#include "models/json_document.h"
#include "models/json_fields.h"

namespace wattmere {

SystemPricesRecord SystemPricesRecord::fromJson(const simdjson::dom::object &json)
{
    static constexpr std::string_view kKeys[] = {"settlementDate",   "settlementPeriod",   "startTime",
                                                 "systemSellPrice",  "systemBuyPrice",     "netImbalanceVolume",
                                                 "replacementPrice", "priceDerivationCode"};
    const detail::JsonFields f("SystemPricesRecord", json, kKeys);
    (void)f.string(0);
    const qint64 settlementPeriod = f.integer(1);
    (void)f.instant(2);
    const auto optionalNumber = [&f](int key) {
        return f.isMissingOrNull(key) ? std::nullopt : std::optional<double>(f.number(key));
    };
    const std::optional<double> sell = optionalNumber(3);
    const std::optional<double> buy = optionalNumber(4);
    const std::optional<double> niv = optionalNumber(5);
    const std::optional<double> replacement = optionalNumber(6);
    f.checkOptionalString(7);
    return SystemPricesRecord{
        .settlementPeriod = settlementPeriod,
        .systemSellPrice = sell,
        .systemBuyPrice = buy,
        .netImbalanceVolume = niv,
        .replacementPrice = replacement,
    };
}

SystemPricesRecord SystemPricesRecord::fromJson(QByteArrayView jsonText)
{
    return recordFromJsonText<SystemPricesRecord>(jsonText);
}

} // namespace wattmere

// libFuzzer target: the JSON record constructors and the list extraction.
// Any input must give records or a DataFormatError, never a crash.

#include "models/bsuos_record.h"
#include "models/fuel_hh_record.h"
#include "models/fuel_inst_record.h"
#include "models/json_document.h"
#include "models/market_index_record.h"
#include "models/ndf_record.h"
#include "models/system_prices_record.h"
#include "models/wind_forecast_record.h"

#include <cstddef>
#include <cstdint>

namespace {

template<typename Record>
void tryRecords(QByteArrayView text)
{
    try {
        const auto records = wattmere::recordsFromJsonText<Record>(text);
        (void)records.size();
    } catch (const wattmere::DataFormatError &) {
    }
    try {
        (void)Record::fromJson(text);
    } catch (const wattmere::DataFormatError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView text(reinterpret_cast<const char *>(data), qsizetype(size));
    tryRecords<wattmere::FuelHhRecord>(text);
    tryRecords<wattmere::FuelInstRecord>(text);
    tryRecords<wattmere::SystemPricesRecord>(text);
    tryRecords<wattmere::MarketIndexRecord>(text);
    tryRecords<wattmere::NdfRecord>(text);
    tryRecords<wattmere::WindForecastRecord>(text);
    tryRecords<wattmere::BsuosRecord>(text);
    return 0;
}

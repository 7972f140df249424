// libFuzzer target: the JSON record constructors and the list extraction.
// Any input must give records or a DataFormatError, never a crash. The one-pass
// FUELHH reader must agree with the full decoder: when it gives records they
// are the decoder's, and when the decoder refuses the text it gives nothing.

#include "models/bsuos_record.h"
#include "models/fuel_hh_record.h"
#include "models/fuel_inst_record.h"
#include "models/json_document.h"
#include "models/market_index_record.h"
#include "models/ndf_record.h"
#include "models/system_prices_record.h"
#include "models/wind_forecast_record.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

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

bool sameRecords(const QList<wattmere::FuelHhRecord> &a, const QList<wattmere::FuelHhRecord> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const wattmere::FuelHhRecord &x = a[i];
        const wattmere::FuelHhRecord &y = b[i];
        if (x.settlementDate != y.settlementDate || x.settlementPeriod != y.settlementPeriod || x.fuelType != y.fuelType
            || std::bit_cast<quint64>(x.generation) != std::bit_cast<quint64>(y.generation)
            || x.publishTime != y.publishTime || x.publishTime.timeSpec() != y.publishTime.timeSpec()
            || x.startTime != y.startTime || x.startTime.timeSpec() != y.startTime.timeSpec())
            return false;
    }
    return true;
}

// The one-pass reader against the decoder, on the text as given (copied into
// the reader's buffer) and in place in a QByteArray with spare capacity.
void compareFuelHhReaders(QByteArrayView text)
{
    std::optional<QList<wattmere::FuelHhRecord>> decoded;
    try {
        decoded = wattmere::recordsFromJsonText<wattmere::FuelHhRecord>(text);
    } catch (const wattmere::DataFormatError &) {
    }
    QByteArray inPlace;
    inPlace.reserve(text.size() + 64);
    inPlace.append(text);
    for (const auto &read :
         {wattmere::FuelHhRecord::tryListFromJsonText(text), wattmere::FuelHhRecord::tryListFromJsonText(inPlace)}) {
        if (read && (!decoded || !sameRecords(*read, *decoded)))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView text(reinterpret_cast<const char *>(data), qsizetype(size));
    tryRecords<wattmere::FuelHhRecord>(text);
    compareFuelHhReaders(text);
    tryRecords<wattmere::FuelInstRecord>(text);
    tryRecords<wattmere::SystemPricesRecord>(text);
    tryRecords<wattmere::MarketIndexRecord>(text);
    tryRecords<wattmere::NdfRecord>(text);
    tryRecords<wattmere::WindForecastRecord>(text);
    tryRecords<wattmere::BsuosRecord>(text);
    return 0;
}

#include "models/bsuos_record.h"

#include "models/iso_datetime.h"
#include "models/json_document.h"
#include "models/json_fields.h"

namespace wattmere {
namespace {

// Keys in the order of kKeys below.
enum Key { kDate, kDay, kTariff, kOldTariff };

// The first of the two keys that is present and not null, or -1.
int firstGiven(const detail::JsonFields &f, int current, int old)
{
    if (!f.isMissingOrNull(current))
        return current;
    if (!f.isMissingOrNull(old))
        return old;
    return -1;
}

} // namespace

BsuosRecord::BsuosRecord(QDateTime day, std::optional<double> tariff)
    : day(std::move(day))
    , tariff(tariff)
{
}

BsuosRecord BsuosRecord::fromJson(const simdjson::dom::object &json)
{
    static constexpr std::string_view kKeys[] = {"Settlement Date", "Settlement Day", "BSUoS Tariff_GBP per MWh",
                                                 "BSUoS Tariff (\u00A3/MWh)"};
    const detail::JsonFields f("BsuosRecord", json, kKeys);
    QDateTime day;
    const int dayKey = firstGiven(f, kDate, kDay);
    if (dayKey < 0) {
        day = QDateTime::currentDateTime();
    } else {
        std::string_view text;
        if (f.value(dayKey).get_string().get(text) != simdjson::SUCCESS)
            f.fail(dayKey, QStringLiteral("expected a date string, got %1").arg(jsonTypeName(f.value(dayKey))));
        if (text.empty()) {
            day = QDateTime::currentDateTime();
        } else {
            auto parsed = parseIsoDateTime(text);
            if (!parsed)
                f.fail(dayKey,
                       QStringLiteral("not an ISO 8601 date: \"%1\"")
                           .arg(QString::fromUtf8(text.data(), qsizetype(std::min<size_t>(text.size(), 40)))));
            day = *parsed;
        }
    }
    std::optional<double> tariff;
    if (const int tariffKey = firstGiven(f, kTariff, kOldTariff); tariffKey >= 0)
        tariff = f.number(tariffKey);
    return BsuosRecord(std::move(day), tariff);
}

BsuosRecord BsuosRecord::fromJson(QByteArrayView jsonText)
{
    return recordFromJsonText<BsuosRecord>(jsonText);
}

} // namespace wattmere

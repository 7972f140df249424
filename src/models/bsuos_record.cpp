#include "models/bsuos_record.h"

#include "models/iso_datetime.h"
#include "models/json_document.h"
#include "models/json_fields.h"

namespace wattmere {

BsuosRecord::BsuosRecord(QDateTime day, double tariff)
    : day(std::move(day))
    , tariff(tariff)
{
}

BsuosRecord BsuosRecord::fromJson(const simdjson::dom::object &json)
{
    static constexpr std::string_view kKeys[] = {"Settlement Day", "BSUoS Tariff (\u00A3/MWh)"};
    const detail::JsonFields f("BsuosRecord", json, kKeys);
    QDateTime day;
    if (f.isMissingOrNull(0)) {
        day = QDateTime::currentDateTime();
    } else {
        std::string_view text;
        if (f.value(0).get_string().get(text) != simdjson::SUCCESS)
            f.fail(0, QStringLiteral("expected a date string, got %1").arg(jsonTypeName(f.value(0))));
        if (text.empty()) {
            day = QDateTime::currentDateTime();
        } else {
            auto parsed = parseIsoDateTime(text);
            if (!parsed)
                f.fail(0, QStringLiteral("not an ISO 8601 date: \"%1\"")
                              .arg(QString::fromUtf8(text.data(), qsizetype(std::min<size_t>(text.size(), 40)))));
            day = *parsed;
        }
    }
    const double tariff = f.numberOr(1, 0.0);
    return BsuosRecord(std::move(day), tariff);
}

BsuosRecord BsuosRecord::fromJson(QByteArrayView jsonText)
{
    return recordFromJsonText<BsuosRecord>(jsonText);
}

} // namespace wattmere

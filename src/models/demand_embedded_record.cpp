/*
 * Decodes one demand row from JSON into a record and throws at the first field that breaks a rule.
 * The text overload ends in the object overload, which binds the key table to the row and then
 * reads each field by its index. Date and period must be present, while a number column may be
 * absent, and that absence carries through to the derived sum.
 */
#include "models/demand_embedded_record.h"

#include "models/json_document.h"
#include "models/json_fields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace wattmere {
namespace {

// Keys in the order of kKeys below.
enum Key { kDate, kPeriod, kIndicator, kNd, kWind, kSolar, kWindCapacity, kSolarCapacity };

// Quotes at most 40 bytes of the offending text, so that a long value cannot swell the error
// message.
QString quotedText(std::string_view text)
{
    return QStringLiteral("\"%1\"").arg(QString::fromUtf8(text.data(), qsizetype(std::min<size_t>(text.size(), 40))));
}

// A number column: JSON integer or real, or a text holding one.
std::optional<double> optionalNumber(const detail::JsonFields &f, int key)
{
    if (f.isMissingOrNull(key))
        return std::nullopt;
    const simdjson::dom::element value = f.value(key);
    std::string_view text;
    if (value.get_string().get(text) != simdjson::SUCCESS)
        return f.number(key); // fails for anything but a number
    if (text.empty())
        return std::nullopt;
    double out = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The whole text must be one number: "12.5" passes, but "12.5MW" leaves the end pointer at the
    // "M" and fails. from_chars also accepts "inf" and "nan", hence the finite check.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(out))
        f.fail(key, QStringLiteral("not a number: %1").arg(quotedText(text)));
    return out;
}

QDate readDate(const detail::JsonFields &f)
{
    const QString text = f.string(kDate);
    // The date alone, or the portal's timestamp of its midnight.
    QDate date;
    // The length picks the form before parsing; any other length, or a time other than midnight,
    // leaves the date invalid and so fails below.
    if (text.size() == 10)
        date = QDate::fromString(text, Qt::ISODate);
    else if (text.size() == 19 && text.mid(10) == QLatin1String("T00:00:00"))
        date = QDate::fromString(text.left(10), Qt::ISODate);
    if (!date.isValid())
        f.fail(kDate, QStringLiteral("not a settlement date: %1").arg(quotedText(text.toStdString())));
    return date;
}

int readPeriod(const detail::JsonFields &f)
{
    qint64 period = 0;
    std::string_view text;
    // A missing or null period skips the text branch, so that integer() reports it like any other
    // non-integer.
    if (!f.isMissingOrNull(kPeriod) && f.value(kPeriod).get_string().get(text) == simdjson::SUCCESS) {
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), period);
        if (text.empty() || error != std::errc() || end != text.data() + text.size())
            f.fail(kPeriod, QStringLiteral("not an integer: %1").arg(quotedText(text)));
    } else {
        period = f.integer(kPeriod);
    }
    // A day of 25 hours, when the clocks go back, has 50 half hours. The check runs before the
    // narrowing to int, so the cast cannot lose digits.
    if (period < 1 || period > 50)
        f.fail(kPeriod, QStringLiteral("outside 1 to 50: %1").arg(period));
    return int(period);
}

} // namespace

std::optional<double> DemandEmbeddedRecord::demandWithEmbedded() const
{
    // With ND 25000, wind 3000 and no solar the result is nothing, not a misleading 28000.
    if (!nationalDemand || !embeddedWind || !embeddedSolar)
        return std::nullopt;
    return *nationalDemand + *embeddedWind + *embeddedSolar;
}

DemandEmbeddedRecord DemandEmbeddedRecord::fromJson(const simdjson::dom::object &json)
{
    // The order must match the Key enum, whose values index this table.
    static constexpr std::string_view kKeys[] = {"SETTLEMENT_DATE",           "SETTLEMENT_PERIOD",
                                                 "FORECAST_ACTUAL_INDICATOR", "ND",
                                                 "EMBEDDED_WIND_GENERATION",  "EMBEDDED_SOLAR_GENERATION",
                                                 "EMBEDDED_WIND_CAPACITY",    "EMBEDDED_SOLAR_CAPACITY"};
    const detail::JsonFields f("DemandEmbeddedRecord", json, kKeys);
    DemandEmbeddedRecord r;
    r.settlementDate = readDate(f);
    r.settlementPeriod = readPeriod(f);
    const QString indicator = f.stringOr(kIndicator, QStringLiteral("A"));
    if (indicator != QLatin1String("A") && indicator != QLatin1String("F"))
        f.fail(kIndicator, QStringLiteral("expected \"A\" or \"F\", got %1").arg(quotedText(indicator.toStdString())));
    r.forecast = indicator == QLatin1String("F");
    r.nationalDemand = optionalNumber(f, kNd);
    r.embeddedWind = optionalNumber(f, kWind);
    r.embeddedSolar = optionalNumber(f, kSolar);
    r.embeddedWindCapacity = optionalNumber(f, kWindCapacity);
    r.embeddedSolarCapacity = optionalNumber(f, kSolarCapacity);
    return r;
}

DemandEmbeddedRecord DemandEmbeddedRecord::fromJson(QByteArrayView jsonText)
{
    return recordFromJsonText<DemandEmbeddedRecord>(jsonText);
}

} // namespace wattmere

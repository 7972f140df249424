/*
 * Builds a record from one XML row, with a different answer to bad input for each kind of field.
 * An unreadable period becomes 0 and an unreadable price becomes no value, but a date that is
 * present and malformed throws.
 */
#include "models/sip_model_record.h"

#include "models/iso_datetime.h"
#include "models/xml_values.h"
#include "models/data_format_error.h"

namespace wattmere {
namespace {

// Price rule: missing gives no value; otherwise the trimmed text "-" gives no
// value, and any other text is a decimal number or no value.
std::optional<double> price(const XmlRow &row, const QString &key)
{
    const auto it = row.constFind(key);
    if (it == row.constEnd())
        return std::nullopt;
    // Trimming comes first so that a padded " - " also counts as no value.
    const QString text = it->trimmed();
    if (text == QLatin1String("-"))
        return std::nullopt;
    return detail::parseDecimalNumber(text);
}

} // namespace

SipModelRecord SipModelRecord::fromXml(const XmlRow &row)
{
    static const QString kPeriod = QStringLiteral("PRD_NUMBER_");
    static const QString kDate = QStringLiteral("STLMNT_PRD_ID_DATE");
    static const QString kBase = QStringLiteral("_SIP_BASE");
    static const QString kLow = QStringLiteral("___SIP_LOW_");
    static const QString kHigh = QStringLiteral("_SIP_HIGH");
    static const QString kActual = QStringLiteral("SIP_ACTUAL");

    const qint64 period = detail::parseDecimalInteger(row.value(kPeriod)).value_or(0);

    QDateTime date;
    const auto dateIt = row.constFind(kDate);
    if (dateIt == row.constEnd()) {
        // A row without the date key takes the current time, so converting the same row twice can
        // give unequal records.
        date = QDateTime::currentDateTime();
    } else {
        // Only an absent key gets the fallback above; an empty date text fails to parse and
        // throws.
        auto parsed = parseDayMonthYearTime(*dateIt);
        if (!parsed)
            throw DataFormatError(QStringLiteral("SipModelRecord.%1: expected dd/MM/yyyy HH:mm:ss, got \"%2\"")
                                      .arg(kDate, dateIt->left(40)));
        date = *parsed;
    }
    return SipModelRecord{
        .settlementPeriod = period,
        .settlementDate = std::move(date),
        .sipBase = price(row, kBase),
        .sipLow = price(row, kLow),
        .sipHigh = price(row, kHigh),
        .sipActual = price(row, kActual),
    };
}

} // namespace wattmere

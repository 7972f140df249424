// libFuzzer target: the XML row builder and the two XML records. Any input
// must give rows (or an error text) and records or a DataFormatError.

#include "models/bmu_status_record.h"
#include "models/sip_model_record.h"
#include "services/service_errors.h"
#include "services/xml_rows.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString document = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const QList<wattmere::XmlRow> rows = wattmere::parseXmlRows(document, &error);
    if (!error.isEmpty() && !rows.isEmpty())
        __builtin_trap(); // a failed parse never hands out rows
    for (const wattmere::XmlRow &row : rows) {
        (void)wattmere::BmuStatusRecord::fromXml(row).isAggregate();
        try {
            (void)wattmere::SipModelRecord::fromXml(row);
        } catch (const wattmere::DataFormatError &) {
        }
    }
    return 0;
}

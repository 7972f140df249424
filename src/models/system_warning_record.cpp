/*
 * Reads system warnings from JSON and prepares a list of them for showing, in two passes: repeats
 * are dropped in list order, then the survivors are sorted. A row without a publish time is
 * carried through as an invalid QDateTime, which both passes treat apart.
 */
#include "models/system_warning_record.h"

#include "models/json_document.h"
#include "models/json_fields.h"

#include <QSet>

#include <algorithm>
#include <utility>

namespace wattmere {

SystemWarningRecord::SystemWarningRecord(QDateTime publishTime, QString warningType, QString warningText)
    : publishTime(std::move(publishTime))
    , warningType(std::move(warningType))
    , warningText(std::move(warningText))
{
}

SystemWarningRecord SystemWarningRecord::fromJson(const simdjson::dom::object &json)
{
    static constexpr std::string_view kKeys[] = {"publishTime", "warningType", "warningText"};
    const detail::JsonFields f("SystemWarningRecord", json, kKeys);
    QDateTime publishTime = f.isMissingOrNull(0) ? QDateTime() : f.instant(0);
    QString warningType = f.stringOr(1, QString());
    QString warningText = f.string(2);
    return SystemWarningRecord(std::move(publishTime), std::move(warningType), std::move(warningText));
}

SystemWarningRecord SystemWarningRecord::fromJson(QByteArrayView jsonText)
{
    return recordFromJsonText<SystemWarningRecord>(jsonText);
}

QList<SystemWarningRecord> newestWarningsFirst(const QList<SystemWarningRecord> &rows)
{
    QList<SystemWarningRecord> out;
    out.reserve(rows.size());
    QSet<std::pair<qint64, std::pair<QString, QString>>> seen;
    for (const SystemWarningRecord &row : rows) {
        // Epoch milliseconds stand in for the time, with -1 for none, so two undated warnings of
        // equal type and text count as repeats.
        const std::pair key{row.publishTime.isValid() ? row.publishTime.toMSecsSinceEpoch() : qint64(-1),
                            std::pair{row.warningType, row.warningText}};
        if (seen.contains(key))
            continue;
        seen.insert(key);
        out.append(row);
    }
    // Validity is compared before time, and the stable sort keeps list order among ties: undated,
    // 10:00, 12:00 becomes 12:00, 10:00, undated.
    std::stable_sort(out.begin(), out.end(), [](const SystemWarningRecord &a, const SystemWarningRecord &b) {
        if (a.publishTime.isValid() != b.publishTime.isValid())
            return a.publishTime.isValid();
        return a.publishTime > b.publishTime;
    });
    return out;
}

} // namespace wattmere

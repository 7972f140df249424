/*
 * Reads wind and solar outturn rows from JSON and reduces them to one entry per settlement period.
 * Rows pass through latestRevisions, which keeps one per type, date and period; outturnByPeriod
 * then spreads the survivors over the solar and wind fields of a WindSolarPeriod, and
 * latestWithSolar picks from such a list. Both reducers use a hash from key to list index, and
 * sort only once the indexes are no longer needed.
 */
#include "models/wind_solar_outturn_record.h"

#include "models/json_document.h"
#include "models/json_fields.h"

#include <QHash>

#include <algorithm>

namespace wattmere {

WindSolarOutturnRecord WindSolarOutturnRecord::fromJson(const simdjson::dom::object &json)
{
    static constexpr std::string_view kKeys[] = {"psrType",     "settlementDate", "settlementPeriod",
                                                 "startTime",   "quantity",       "documentRevisionNumber",
                                                 "publishTime", "businessType"};
    const detail::JsonFields f("WindSolarOutturnRecord", json, kKeys);
    QString psrType = f.string(0);
    QString settlementDate = f.string(1);
    const qint64 settlementPeriod = f.integer(2);
    QDateTime startTime = f.instant(3);
    const double quantity = f.number(4);
    // A row without a revision number counts as 0, so latestRevisions lets a row numbered 1
    // replace it whatever their publish times.
    const qint64 revision = f.integerOr(5, 0);
    QDateTime publishTime = f.instant(6);
    QString businessType = f.stringOr(7, QString());
    return WindSolarOutturnRecord{
        .psrType = std::move(psrType),
        .settlementDate = std::move(settlementDate),
        .settlementPeriod = settlementPeriod,
        .startTime = std::move(startTime),
        .quantity = quantity,
        .revision = revision,
        .publishTime = std::move(publishTime),
        .businessType = std::move(businessType),
    };
}

WindSolarOutturnRecord WindSolarOutturnRecord::fromJson(QByteArrayView jsonText)
{
    return recordFromJsonText<WindSolarOutturnRecord>(jsonText);
}

QList<WindSolarOutturnRecord> latestRevisions(const QList<WindSolarOutturnRecord> &rows)
{
    using Key = std::pair<QString, std::pair<QString, qint64>>;
    QHash<Key, qsizetype> at;
    QList<WindSolarOutturnRecord> kept;
    kept.reserve(rows.size());
    for (const WindSolarOutturnRecord &row : rows) {
        const Key key{row.psrType, {row.settlementDate, row.settlementPeriod}};
        const auto held = at.constFind(key);
        if (held == at.cend()) {
            at.insert(key, kept.size());
            kept.append(row);
            continue;
        }
        WindSolarOutturnRecord &current = kept[*held];
        // With >= the later row in the list wins a full tie. Revision 2 published at 09:30
        // replaces revision 1 published at 10:00, and a second copy of revision 2 at 09:30
        // replaces the first.
        if (row.revision > current.revision
            || (row.revision == current.revision && row.publishTime >= current.publishTime))
            current = row;
    }
    std::stable_sort(kept.begin(), kept.end(), [](const WindSolarOutturnRecord &a, const WindSolarOutturnRecord &b) {
        if (a.startTime != b.startTime)
            return a.startTime < b.startTime;
        return a.psrType < b.psrType;
    });
    return kept;
}

std::optional<double> WindSolarPeriod::wind() const
{
    // Presence is tested, not value: 0 onshore and 3000 offshore give 3000, while 3000 offshore
    // alone gives none rather than a partial total.
    if (!windOnshore || !windOffshore)
        return std::nullopt;
    return *windOnshore + *windOffshore;
}

QList<WindSolarPeriod> outturnByPeriod(const QList<WindSolarOutturnRecord> &rows)
{
    QList<WindSolarPeriod> periods;
    QHash<std::pair<QString, qint64>, qsizetype> at;
    for (const WindSolarOutturnRecord &row : latestRevisions(rows)) {
        // Points at the field that the row's type fills; an unknown type moves on before a period
        // is created, so no period arises from such rows alone.
        std::optional<double> WindSolarPeriod::*slot = nullptr;
        if (row.psrType == WindSolarOutturnRecord::kSolar)
            slot = &WindSolarPeriod::solar;
        else if (row.psrType == WindSolarOutturnRecord::kWindOnshore)
            slot = &WindSolarPeriod::windOnshore;
        else if (row.psrType == WindSolarOutturnRecord::kWindOffshore)
            slot = &WindSolarPeriod::windOffshore;
        else
            continue;
        const std::pair key{row.settlementDate, row.settlementPeriod};
        auto held = at.constFind(key);
        if (held == at.cend()) {
            // The index is taken before the append, when size() is the position the new period
            // will get.
            held = at.insert(key, periods.size());
            WindSolarPeriod period;
            period.settlementDate = row.settlementDate;
            period.settlementPeriod = row.settlementPeriod;
            period.startTime = row.startTime;
            periods.append(std::move(period));
        }
        periods[*held].*slot = row.quantity;
    }
    // latestRevisions orders by start time; a period whose rows disagree on
    // it takes that of its earliest row.
    std::stable_sort(periods.begin(), periods.end(),
                     [](const WindSolarPeriod &a, const WindSolarPeriod &b) { return a.startTime < b.startTime; });
    return periods;
}

std::optional<WindSolarPeriod> latestWithSolar(const QList<WindSolarPeriod> &periods)
{
    const WindSolarPeriod *latest = nullptr;
    for (const WindSolarPeriod &period : periods) {
        // Strict > keeps the earlier list entry when start times are equal; a solar value of 0
        // still qualifies.
        if (period.solar && (!latest || period.startTime > latest->startTime))
            latest = &period;
    }
    if (!latest)
        return std::nullopt;
    return *latest;
}

} // namespace wattmere

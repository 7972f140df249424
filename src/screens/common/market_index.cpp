/*
 * Finds the latest settlement period with traded volume in one pass over the records and averages
 * its prices in a second, so the records may come in any order.
 */
#include "market_index.h"

#include <utility>

namespace wattmere {

std::optional<IndexPeriodPrice> latestIndexPrice(const QList<MarketIndexRecord> &records)
{
    const auto traded = [](const MarketIndexRecord &r) { return r.volume != 0.0; };
    // "yyyy-MM-dd" texts order as the days do.
    using PeriodKey = std::pair<QString, qint64>;
    const auto keyOf = [](const MarketIndexRecord &r) { return PeriodKey(r.settlementDate, r.settlementPeriod); };
    std::optional<PeriodKey> latest;
    for (const MarketIndexRecord &r : records) {
        if (traded(r) && (!latest || keyOf(r) > *latest))
            latest = keyOf(r);
    }
    if (!latest)
        return std::nullopt;
    double sum = 0.0;
    int count = 0;
    for (const MarketIndexRecord &r : records) {
        if (traded(r) && keyOf(r) == *latest) {
            sum += r.price;
            ++count;
        }
    }
    // count is at least 1, as latest came from a traded row; prices 40 and 50 give 45, whatever
    // their volumes.
    return IndexPeriodPrice{latest->first, latest->second, sum / count};
}

} // namespace wattmere

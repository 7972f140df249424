#pragma once

#include "models/market_index_record.h"

#include <QList>
#include <QString>

#include <optional>

namespace wattmere {

// The market index price of the latest traded settlement period.
struct IndexPeriodPrice
{
    QString settlementDate; // "yyyy-MM-dd"
    qint64 settlementPeriod = 0;
    double price = 0; // £/MWh
};

// Mean price of the traded rows (volume other than 0) of the latest
// settlement period (by settlement date, then period) that has any; none
// without a traded row. The service sends rows priced 0 without volume for a
// provider with nothing traded: they are no price.
std::optional<IndexPeriodPrice> latestIndexPrice(const QList<MarketIndexRecord> &records);

} // namespace wattmere

#pragma once

// The figures the alerts watch, read from the records the BMRS client
// returns, and the fetch of each source. The figures are those the Dashboard
// shows: the market index is the mean of the traded rows of the latest
// settlement period that has any, the imbalance price the latest period's
// system price, the NIV that of the latest period that has one, the carbon
// intensity that of the latest FUELINST mix (carbon_intensity.h).

#include "alerts/alert_rules.h"
#include "models/fuel_inst_record.h"
#include "models/market_index_record.h"
#include "models/system_prices_record.h"

#include <QDate>
#include <QDateTime>
#include <QList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace wattmere {
class BmrsService;
}

namespace wattmere::alerts {

// The carbon intensity of a FUELINST mix, at its newest publish time.
Reading carbonIntensityReading(const QList<FuelInstRecord> &records);
// The market index price: the mean price of the traded rows (volume other
// than 0) of the latest settlement period (by date, then period) that has
// any, at that period's start.
Reading marketIndexReading(const QList<MarketIndexRecord> &records);

struct PriceReadings
{
    Reading imbalancePrice;
    Reading netImbalanceVolume;
};
// From the system prices of `settlementDate`: the imbalance price of the
// latest period that has one (the mean of the buy and sell prices, which are
// one single price since 2015, or the one given), and the NIV of the latest
// period that has one, each at its period's start.
PriceReadings systemPriceReadings(const QList<SystemPricesRecord> &records, QDate settlementDate);

// What one check of a source gives.
struct Fetched
{
    QList<std::pair<Figure, Reading>> readings;
    QList<SystemWarning> warnings;
};

// The system warnings published from `from` to `to` (both UTC).
using WarningsFetch = std::function<QCoro::Task<QList<SystemWarning>>(QDateTime from, QDateTime to)>;

// Where the warnings come from: the BMRS client's system warnings request.
WarningsFetch systemWarningsFetch(const std::shared_ptr<BmrsService> &service);

// The warnings `client` (the BMRS client, or a stand-in with the same
// getSystemWarnings) gives for `from` to `to`, as the alerts read them.
template<typename Client>
QCoro::Task<QList<SystemWarning>> fetchSystemWarnings(std::shared_ptr<Client> client, QDateTime from, QDateTime to)
{
    const auto records = co_await client->getSystemWarnings(std::move(from), std::move(to));
    QList<SystemWarning> warnings;
    warnings.reserve(records.size());
    for (const auto &record : records)
        warnings.append(SystemWarning{record.publishTime, record.warningType, record.warningText});
    co_return warnings;
}

// How far back the market index is asked for: the latest traded period lies
// within it.
inline constexpr qint64 kMarketIndexWindowSecs = qint64{2} * 3600;
// The longest span of warnings asked for at once.
inline constexpr qint64 kWarningsWindowSecs = qint64{24} * 3600;

// One check of `source` at `now` through `service` (and `warnings` for the
// warnings, asked from `warningsSince` but at most kWarningsWindowSecs back).
// Fails as the client fails.
QCoro::Task<Fetched> fetchSource(Source source, std::shared_ptr<BmrsService> service, WarningsFetch warnings,
                                 QDateTime now, QDateTime warningsSince);

} // namespace wattmere::alerts

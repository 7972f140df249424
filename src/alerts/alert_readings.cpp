/*
 * Fetches one source at a time and turns its records into the readings the alerts compare.
 * fetchSource() picks the request, awaits it, and hands the records to the plain functions above
 * it, which do no fetching themselves. A Reading starts blank and gets a value only when the
 * records hold one, so a check without data still reports its figure. The two price figures come
 * from a single request.
 */
#include "alerts/alert_readings.h"

#include "screens/common/carbon_intensity.h"
#include "screens/common/clock.h"
#include "screens/common/format.h"
#include "screens/common/market_index.h"
#include "services/bmrs_service.h"

#include <optional>

namespace wattmere::alerts {

Reading carbonIntensityReading(const QList<FuelInstRecord> &records)
{
    Reading reading;
    for (const FuelInstRecord &r : records) {
        // The records may come in any order; those without a valid publish time are passed over.
        // The time is set even when no intensity can be worked out below.
        if (r.publishTime.isValid() && (!reading.at.isValid() || r.publishTime > reading.at))
            reading.at = r.publishTime.toUTC();
    }
    if (const std::optional<double> value = carbon::intensity(records))
        reading.value = *value;
    return reading;
}

Reading marketIndexReading(const QList<MarketIndexRecord> &records)
{
    Reading reading;
    // Without a traded period both the value and the time stay blank.
    if (const std::optional<IndexPeriodPrice> latest = latestIndexPrice(records)) {
        reading.value = latest->price;
        reading.at = clock::settlementPeriodStart(QDate::fromString(latest->settlementDate, format::kIsoDate),
                                                  latest->settlementPeriod);
    }
    return reading;
}

PriceReadings systemPriceReadings(const QList<SystemPricesRecord> &records, QDate settlementDate)
{
    const auto priceOf = [](const SystemPricesRecord &r) -> std::optional<double> {
        // Buy 80 and sell 90 give 85. With one price missing the other is used, and with neither
        // the result is empty, so the period is skipped.
        if (r.systemBuyPrice && r.systemSellPrice)
            return (*r.systemBuyPrice + *r.systemSellPrice) / 2.0;
        return r.systemBuyPrice ? r.systemBuyPrice : r.systemSellPrice;
    };
    // The latest period that has the value; the later record on a tie.
    const auto latest = [&records](auto valueOf) {
        // Periods without the value are skipped rather than ending the search. If period 36 has a
        // volume but no price yet, the price comes from 35 and the volume from 36, each with its
        // own time.
        std::optional<std::pair<qint64, double>> found;
        for (const SystemPricesRecord &r : records) {
            const std::optional<double> value = valueOf(r);
            if (value && (!found || r.settlementPeriod >= found->first))
                found = std::pair(r.settlementPeriod, *value);
        }
        return found;
    };
    const auto readingOf = [&settlementDate](const std::optional<std::pair<qint64, double>> &found) {
        Reading reading;
        if (found) {
            reading.value = found->second;
            // The records' own dates are not read, so they must all belong to settlementDate.
            reading.at = clock::settlementPeriodStart(settlementDate, found->first);
        }
        return reading;
    };
    return {readingOf(latest(priceOf)),
            readingOf(latest([](const SystemPricesRecord &r) { return r.netImbalanceVolume; }))};
}

WarningsFetch systemWarningsFetch(const std::shared_ptr<BmrsService> &service)
{
    // The client is shared with each fetch, so that it outlives its request.
    return [service](QDateTime from, QDateTime to) {
        // The arguments become the coroutine's own by-value parameters and live in its frame, so
        // nothing refers to this lambda after it returns.
        return fetchSystemWarnings(service, std::move(from), std::move(to));
    };
}

QCoro::Task<Fetched> fetchSource(Source source, std::shared_ptr<BmrsService> service, WarningsFetch warnings,
                                 QDateTime now, QDateTime warningsSince)
{
    // The parameters are taken by value because the coroutine uses them after it has been
    // suspended.
    now = now.toUTC();
    Fetched fetched;
    switch (source) {
    case Source::FuelInst: {
        const QList<FuelInstRecord> records = co_await service->getFuelInst(now);
        fetched.readings.append({Figure::CarbonIntensity, carbonIntensityReading(records)});
        break;
    }
    case Source::Frequency: {
        const std::optional<double> hz = co_await service->getLatestFrequency(now);
        Reading reading;
        // The time is that of the check, not of a measurement, and is set even when no frequency
        // came back.
        reading.at = now;
        if (hz)
            reading.value = *hz;
        fetched.readings.append({Figure::Frequency, reading});
        break;
    }
    // At 00:10 in London, half an hour back is 23:40, so the day before is asked for while the new
    // day's first period still runs. From 00:30 the new day is asked for.
    case Source::SystemPrices: {
        // The settlement day of the period that ended last.
        const QDate day = clock::londonSettlementDate(now.addSecs(qint64{-30} * 60));
        const QList<SystemPricesRecord> records = co_await service->getSystemPrices(day.toString(format::kIsoDate));
        const PriceReadings readings = systemPriceReadings(records, day);
        fetched.readings.append({Figure::ImbalancePrice, readings.imbalancePrice});
        fetched.readings.append({Figure::NetImbalanceVolume, readings.netImbalanceVolume});
        break;
    }
    case Source::MarketIndex: {
        const QList<MarketIndexRecord> records = co_await service->getMarketIndex(now.addSecs(-kMarketIndexWindowSecs),
                                                                                  now);
        fetched.readings.append({Figure::MarketIndexPrice, marketIndexReading(records)});
        break;
    }
    case Source::SystemWarnings: {
        // Calling an empty std::function would throw; this way the check ends normally with no
        // warnings.
        if (!warnings)
            break;
        const QDateTime earliest = now.addSecs(-kWarningsWindowSecs);
        // A start 3 hours ago is kept; one 30 hours ago, or an invalid one, becomes 24 hours ago.
        const QDateTime from = warningsSince.isValid() && warningsSince > earliest ? warningsSince.toUTC() : earliest;
        QList<SystemWarning> published = co_await warnings(from, now);
        fetched.warnings = std::move(published);
        break;
    }
    }
    co_return fetched;
}

} // namespace wattmere::alerts

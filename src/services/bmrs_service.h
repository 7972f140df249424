#pragma once

#include "models/fuel_hh_record.h"
#include "models/fuel_inst_record.h"
#include "models/market_index_record.h"
#include "models/ndf_record.h"
#include "models/system_prices_record.h"
#include "models/system_warning_record.h"
#include "models/wind_forecast_record.h"
#include "models/wind_solar_outturn_record.h"
#include "services/service_errors.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace wattmere {

// Client of the BMRS Insights API (JSON under "{origin}/bmrs/api/v1").
//
// Every operation is a coroutine: `auto list = co_await service.getNdf(date);`.
// Failures are thrown when the task is awaited:
//   - BmrsException "HTTP {status} for {path}" for any status but 200
//     (httpStatus() holds the status; {path} is the dataset path alone);
//   - BmrsException "Request failed: {error}" for connection and TLS failures,
//     time-outs and bodies that are not JSON;
//   - DataFormatError (not wrapped) when the reply's "data" is not an array of
//     objects or an element breaks its record's rules.
// Settlement dates are texts "yyyy-MM-dd"; date-times may be in any zone (they
// are sent as UTC). Each request has a 20-second limit on the whole response
// (8 seconds for frequency); an operation of several requests has it on each.
// Several operations may run at once.
//
// A service owns one QNetworkAccessManager for its whole life and must live on
// the thread that awaits it (the UI thread). Do not destroy it while an
// operation is pending: that operation would never complete.
class BmrsService
{
public:
    // origin: scheme, host and optional port, e.g. "http://127.0.0.1:8765".
    explicit BmrsService(const QString &origin);
    explicit BmrsService(const QUrl &origin);
    ~BmrsService();
    BmrsService(const BmrsService &) = delete;
    BmrsService &operator=(const BmrsService &) = delete;

    // FUELHH published from 22:00 UTC of the day before `date`'s calendar date
    // (as `date` shows it in its own zone) to 00:30 UTC of the day after, or to
    // now when that is later than now; only the records of that settlement date,
    // a repeated row (settlement date, period, fuel type) counted once with the
    // values of its latest publish time (the earlier row on a tie).
    // (A half hour is published when it ends: the last one of a winter day at
    // 00:00 UTC of the next day, of the autumn clock-change day's 50 too.)
    QCoro::Task<QList<FuelHhRecord>> getFuelHh(QDateTime date);
    // getFuelHh, then only the records of one settlement period.
    QCoro::Task<QList<FuelHhRecord>> getFuelHhSp(QDateTime date, qint64 period);
    // One getFuelHh per calendar day from `from` to `to` inclusive (empty when
    // from's day is after to's), 7 days at a time; records in day order. If a day
    // fails, the first failure is thrown once its batch of 7 has finished.
    QCoro::Task<QList<FuelHhRecord>> getFuelHhRange(QDateTime from, QDateTime to);
    // The latest FUELINST reading: the readings published in the 30 minutes up
    // to `now` (the current time when invalid), only those of the newest
    // publish time, in reply order; a fuel type repeated in that reading
    // counted once.
    QCoro::Task<QList<FuelInstRecord>> getFuelInst(QDateTime now = {});
    // System prices for a settlement date; on HTTP 403 those of the previous
    // date; when both are refused with 403 an empty list.
    QCoro::Task<QList<SystemPricesRecord>> getSystemPrices(QString settlementDate);
    // Market index prices of every data provider between two instants (the
    // service filters on start times, both ends included).
    QCoro::Task<QList<MarketIndexRecord>> getMarketIndex(QDateTime from, QDateTime to);
    // The market index of one settlement day ("yyyy-MM-dd"), every period and
    // data provider: asked by settlement date (periods 1 to 50), only the rows
    // of that date kept, a repeated row (date, period, provider) counted once.
    QCoro::Task<QList<MarketIndexRecord>> getMarketIndexOfDay(QString settlementDate);
    // The newest system frequency (Hz) measured in the 10 minutes up to `now`
    // (the current time when invalid): of the elements that have a value
    // ("frequency", or "systemFrequency" where that is the name), the one with
    // the latest "measurementTime" (the last one when none has a time); a
    // reading sent as null is passed over. Never fails: any problem gives no
    // value.
    QCoro::Task<std::optional<double>> getLatestFrequency(QDateTime now = {});
    // National demand forecast rows of a settlement date (a Europe/London
    // day), in reply order: the latest forecast of each period
    // ("/forecast/demand/day-ahead/latest" by start time over the day; its
    // "nationalDemand" is the demand, a row without one is left out), only
    // the rows of `settlementDate`, a repeated row (start and publish time)
    // counted once. A past day gets the forecasts its periods had last.
    QCoro::Task<QList<NdfRecord>> getNdf(QString settlementDate);
    // The same for the periods starting from `from` to `to` (both included),
    // whatever their settlement dates: one request for a window of days.
    QCoro::Task<QList<NdfRecord>> getNdfBetween(QDateTime from, QDateTime to);
    // Wind generation forecast of a settlement date (a UTC day): the rows whose
    // start lies in that day, one per start time, from the latest forecast that
    // covers it (the latest publish time; the earlier row on a tie), in order
    // of start time ("/forecast/generation/wind/latest" by start time over
    // the day).
    QCoro::Task<QList<WindForecastRecord>> getWindForecast(QString settlementDate);
    // Solar and wind outturn estimates published from `from` to `to` (AGWS,
    // "/datasets/AGWS" by publish time, both ends included): the service
    // answers at most 7 days a request, so a longer window is asked 7 days at
    // a time, one request after the other (the first failure is thrown, the
    // rest not asked). Reduced to the latest revision of each type and
    // settlement period (latestRevisions: a revision published in a later
    // request wins too), in order of start time; a row whose quantity is null
    // is left out. Nothing is asked when `to` is not after `from`.
    QCoro::Task<QList<WindSolarOutturnRecord>> getWindSolarOutturn(QDateTime from, QDateTime to);
    // The outturn of one settlement day ("yyyy-MM-dd", a Europe/London day):
    // getWindSolarOutturn from the day's start to 24 hours after its end, or
    // to now when that is earlier (a period is published some hours after it
    // ends, a revision may follow later), only the rows of that date.
    QCoro::Task<QList<WindSolarOutturnRecord>> getWindSolarOutturnOfDay(QString settlementDate);
    // System warnings published from `from` to `to` (SYSWARN,
    // "/system/warnings" by publish time; that path names each warning's
    // type, "/datasets/SYSWARN" does not), newest first, a warning listed
    // twice counted once (newestWarningsFirst). The service documents no
    // bound on the window: ask for days, not years (the reply bound is 2 MiB).
    QCoro::Task<QList<SystemWarningRecord>> getSystemWarnings(QDateTime from, QDateTime to);

    // For tests: replace the 20-second and 8-second (frequency) limits.
    void setTimeouts(std::chrono::milliseconds request, std::chrono::milliseconds frequency);

private:
    std::unique_ptr<QNetworkAccessManager> m_manager;
    QUrl m_origin;
    std::chrono::milliseconds m_timeout{20'000};
    std::chrono::milliseconds m_frequencyTimeout{8'000};
};

} // namespace wattmere

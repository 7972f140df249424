#pragma once

#include "models/bsuos_record.h"
#include "models/demand_embedded_record.h"
#include "services/service_errors.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>

class QNetworkAccessManager;
class TestNesoService;

namespace wattmere {

// What a run of BSUoS days yielded: the records of the days that loaded, and
// how many days were asked for and how many of them failed.
struct BsuosResult
{
    QList<BsuosRecord> records;
    int daysRequested = 0;
    int daysFailed = 0;
};

// Client of the NESO data portal's BSUoS tariff table and its demand data
// update table ("{origin}/api/3/action/datastore_search").
//
// The portal's current resource names the day column "Settlement Date", older
// ones "Settlement Day". Each day is asked for by the current name; when the
// portal answers 409 (a field not in the table), once more by the older name.
//
// The service owns one QNetworkAccessManager for its whole life and must live on
// the thread that awaits it. Do not destroy it while an operation is pending.
class NesoService
{
public:
    static constexpr const char *kResourceId = "0eda5e28-1dc6-48da-8663-c00e12f2a1e2";
    // The demand data update table (dataset "demand-data-update").
    static constexpr const char *kDemandResourceId = "177f6fa4-ae49-4182-81ea-0c6b35f26ca6";
    // The most days getDemandEmbedded asks for at once.
    static constexpr int kMaxDemandDays = 7;

    explicit NesoService(const QString &origin);
    explicit NesoService(const QUrl &origin);
    ~NesoService();
    NesoService(const NesoService &) = delete;
    NesoService &operator=(const NesoService &) = delete;

    // The tariff of every settlement day from from's calendar date to to's (each
    // as the value shows it in its own zone), both included; one request per day
    // (two when the first is answered 409), 7 days at a time. Never fails: a
    // day whose request fails contributes no records and is counted in
    // daysFailed. Records in day order, each day's in reply order (at most 50 a
    // day).
    QCoro::Task<BsuosResult> getBsuos(QDateTime from, QDateTime to);

    // National demand and embedded generation of the settlement days (Europe/
    // London days) from `from` to `to`, both included: one request per day,
    // filtered on SETTLEMENT_DATE, all at once (at most 100 rows a day). Records
    // in day order, each day's in reply order. No records for an invalid or
    // reversed range or one longer than kMaxDemandDays. Throws the failure that
    // came first, once every request has finished:
    // NesoException "HTTP {status} for demand data {day}" or "Demand data
    // request failed for {day}: {error}".
    QCoro::Task<QList<DemandEmbeddedRecord>> getDemandEmbedded(QDate from, QDate to);

    // For tests: replace the 20-second limit of each day's request.
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

private:
    friend class ::TestNesoService;

    // One day, "yyyy-MM-dd". Throws NesoException "HTTP {status} for BSUoS {day}"
    // or "BSUoS request failed for {day}: {error}".
    QCoro::Task<QList<BsuosRecord>> getBsuosForDay(QString day);
    QCoro::Task<QList<DemandEmbeddedRecord>> getDemandForDay(QString day);

    std::unique_ptr<QNetworkAccessManager> m_manager;
    QUrl m_origin;
    std::chrono::milliseconds m_timeout{20'000};
};

} // namespace wattmere

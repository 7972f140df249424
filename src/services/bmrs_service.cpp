#include "services/bmrs_service.h"

#include "models/json_document.h"
#include "models/json_fields.h"
#include "services/http_fetch.h"

#include <QHash>
#include <QMap>
#include <QNetworkAccessManager>
#include <QSet>
#include <QTimeZone>

#include <memory>
#include <stdexcept>
#include <vector>

namespace wattmere {
namespace {

using Query = QList<std::pair<QString, QString>>;

constexpr qsizetype kFuelHhBatch = 7;

// The widest publish window "/datasets/AGWS" answers.
constexpr qint64 kOutturnWindowSecs = qint64{7} * 86'400;
// How long after a settlement day ends its outturn is still asked for: the
// periods are published hours after they end, revisions later.
constexpr qint64 kOutturnLateSecs = qint64{24} * 3600;

// Query text of an instant: UTC, "yyyy-MM-ddTHH:mm:ssZ", fractions dropped.
QString formatDt(const QDateTime &t)
{
    if (!t.isValid())
        throw std::invalid_argument("BmrsService: invalid date-time");
    const QDateTime utc = t.toUTC();
    const QDate d = utc.date();
    const QTime time = utc.time();
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02dZ", d.year(), d.month(), d.day(), time.hour(), time.minute(),
                             time.second());
}

QString dayText(const QDate &d)
{
    return QString::asprintf("%04d-%02d-%02d", d.year(), d.month(), d.day());
}

// The day of a "yyyy-MM-dd" text.
QDate parseSettlementDate(const QString &date)
{
    const auto bad = [&date] {
        return DataFormatError(QStringLiteral("settlement date: expected yyyy-MM-dd, got \"%1\"").arg(date.left(40)));
    };
    if (date.size() != 10 || date[4] != u'-' || date[7] != u'-')
        throw bad();
    bool okYear = false, okMonth = false, okDay = false;
    const QDate day(date.left(4).toInt(&okYear), date.mid(5, 2).toInt(&okMonth), date.mid(8, 2).toInt(&okDay));
    if (!okYear || !okMonth || !okDay || !day.isValid())
        throw bad();
    return day;
}

// The settlement date before a "yyyy-MM-dd" text: the previous calendar day.
QString prevDate(const QString &date)
{
    return dayText(parseSettlementDate(date).addDays(-1));
}

// The wind forecast of one UTC day from rows of several forecasts: the rows
// starting in the day, one per start time (the latest publish time wins, the
// earlier row on a tie), ordered by start time.
QList<WindForecastRecord> latestForecastOfDay(const QList<WindForecastRecord> &rows, QDate day)
{
    const QDateTime dayStart(day, QTime(0, 0), Qt::UTC);
    const QDateTime dayEnd = dayStart.addDays(1);
    QMap<QDateTime, WindForecastRecord> bySlot;
    for (const WindForecastRecord &row : rows) {
        if (row.startTime < dayStart || row.startTime >= dayEnd)
            continue;
        auto held = bySlot.find(row.startTime);
        if (held == bySlot.end())
            bySlot.insert(row.startTime, row);
        else if (row.publishTime > held->publishTime)
            *held = row;
    }
    return bySlot.values();
}

// The instant a Europe/London settlement day begins: period 1 starts at local
// midnight (23:00 UTC the evening before in summer).
QDateTime londonDayStart(QDate day)
{
    static const QTimeZone london(QByteArrayLiteral("Europe/London"));
    return QDateTime(day, QTime(0, 0), london).toUTC();
}

// Rows with the same key counted once: the first row of a key keeps its
// place, with the values of the row of that key that `later` prefers.
template<typename Row, typename KeyOf, typename Later>
QList<Row> onePerKey(const QList<Row> &rows, KeyOf keyOf, Later later)
{
    QList<Row> out;
    out.reserve(rows.size());
    QHash<decltype(keyOf(rows.first())), qsizetype> at;
    for (const Row &row : rows) {
        const auto key = keyOf(row);
        const auto held = at.constFind(key);
        if (held == at.cend()) {
            at.insert(key, out.size());
            out.append(row);
        } else if (later(row, out[*held])) {
            out[*held] = row;
        }
    }
    return out;
}

// One row of "/forecast/demand/day-ahead/latest": the national demand
// forecast of a period as an NdfRecord. Its demand is "nationalDemand" (a row
// without one has nothing to draw and is left out); "publishTime" may be null
// there (no time: older than any forecast that has one).
struct DayAheadDemandRow
{
    static constexpr std::string_view kValueKey = "nationalDemand";

    NdfRecord record;

    static DayAheadDemandRow fromJson(const simdjson::dom::object &json)
    {
        static constexpr std::string_view kKeys[] = {"settlementDate", "settlementPeriod", "nationalDemand",
                                                     "publishTime", "startTime"};
        const detail::JsonFields f("NdfRecord", json, kKeys);
        QString settlementDate = f.stringOr(0, QStringLiteral(""));
        const qint64 settlementPeriod = f.integerOr(1, 0);
        const double demand = f.number(2);
        QDateTime publishTime = f.isMissingOrNull(3) ? QDateTime() : f.instant(3);
        QDateTime startTime = f.instant(4);
        return {NdfRecord{
            .settlementDate = std::move(settlementDate),
            .settlementPeriod = settlementPeriod,
            .demand = demand,
            .publishTime = std::move(publishTime),
            .startTime = std::move(startTime),
        }};
    }
};

// Demand forecasts with a repeated row (start and publish time) counted once.
QList<NdfRecord> distinctForecasts(const QList<DayAheadDemandRow> &rows)
{
    QList<NdfRecord> records;
    records.reserve(rows.size());
    QSet<std::pair<qint64, qint64>> seen;
    for (const DayAheadDemandRow &row : rows) {
        const NdfRecord &r = row.record;
        const std::pair key{r.startTime.toMSecsSinceEpoch(),
                            r.publishTime.isValid() ? r.publishTime.toMSecsSinceEpoch() : qint64(-1)};
        if (!seen.contains(key)) {
            seen.insert(key);
            records.append(r);
        }
    }
    return records;
}

// The request frame: GET {origin}/bmrs/api/v1{path}?{query} with "Accept:
// application/json", at most `timeout` for the whole response and `maxBytes`
// of body, status 200 only. Gives the body of the reply.
QCoro::Task<QByteArray> bmrsGetBody(QNetworkAccessManager *manager, QUrl origin, QString path, Query query,
                                    std::chrono::milliseconds timeout, qint64 maxBytes)
{
    QNetworkRequest request(detail::buildUrl(origin, QStringLiteral("/bmrs/api/v1") + path, query));
    request.setRawHeader("Accept", "application/json");
    detail::HttpResult result = co_await detail::httpGet(manager, request, timeout, maxBytes);

    if (!result.timedOut && result.status && *result.status != 200)
        throw BmrsException(QStringLiteral("HTTP %1 for %2").arg(*result.status).arg(path), *result.status);
    if (!result.error.isEmpty())
        throw BmrsException(QStringLiteral("Request failed: %1").arg(result.error));
    co_return std::move(result.body);
}

// A reply body decoded; undecodable text is a failed request.
JsonDocument decodeReply(const QByteArray &body)
{
    QString error;
    std::optional<JsonDocument> document = JsonDocument::parse(body, &error);
    if (!document)
        throw BmrsException(QStringLiteral("Request failed: invalid JSON: %1").arg(error));
    return std::move(*document);
}

// bmrsGetBody, decoded.
QCoro::Task<JsonDocument> bmrsGet(QNetworkAccessManager *manager, QUrl origin, QString path, Query query,
                                  std::chrono::milliseconds timeout, qint64 maxBytes)
{
    const QByteArray body = co_await bmrsGetBody(manager, std::move(origin), std::move(path), std::move(query), timeout,
                                                 maxBytes);
    co_return decodeReply(body);
}

struct DayOutcome
{
    QList<FuelHhRecord> records;
    std::exception_ptr error;
    quint64 failedAt = 0; // order in which failures happened
};

QCoro::Task<DayOutcome> fuelHhDay(BmrsService *service, QDateTime day, std::shared_ptr<quint64> failureClock)
{
    DayOutcome outcome;
    try {
        outcome.records = co_await service->getFuelHh(day);
    } catch (...) {
        outcome.error = std::current_exception();
        outcome.failedAt = ++*failureClock;
    }
    co_return outcome;
}

} // namespace

BmrsService::BmrsService(const QString &origin)
    : m_manager(std::make_unique<QNetworkAccessManager>())
    , m_origin(detail::originUrl(origin))
{
}

BmrsService::BmrsService(const QUrl &origin)
    : BmrsService(origin.toString())
{
}

BmrsService::~BmrsService() = default;

void BmrsService::setTimeouts(std::chrono::milliseconds request, std::chrono::milliseconds frequency)
{
    m_timeout = request;
    m_frequencyTimeout = frequency;
}

QCoro::Task<QList<FuelHhRecord>> BmrsService::getFuelHh(QDateTime date)
{
    if (!date.isValid())
        throw std::invalid_argument("BmrsService::getFuelHh: invalid date-time");
    const QDate day = date.date();
    const QString settlementDate = dayText(day);
    const QDateTime windowStart = QDateTime(day, QTime(0, 0), Qt::UTC).addSecs(qint64{-2} * 3600);
    QDateTime windowEnd(day.addDays(1), QTime(0, 30), Qt::UTC);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (windowEnd > now)
        windowEnd = now;

    const Query query{{QStringLiteral("publishDateTimeFrom"), formatDt(windowStart)},
                      {QStringLiteral("publishDateTimeTo"), formatDt(windowEnd)}};
    const QByteArray body = co_await bmrsGetBody(m_manager.get(), m_origin, QStringLiteral("/datasets/FUELHH"), query,
                                                 m_timeout, detail::replyBound::kFuelHh);
    // A plain reply is read in one pass; any other is decoded in full, which
    // gives the same records or words the failure.
    std::optional<QList<FuelHhRecord>> read = FuelHhRecord::tryListFromJsonText(body);
    QList<FuelHhRecord> records = read ? std::move(*read) : recordsFromData<FuelHhRecord>(decodeReply(body).data());
    records.removeIf([&settlementDate](const FuelHhRecord &r) { return r.settlementDate != settlementDate; });
    // A row sent twice would count twice in its period's total.
    co_return onePerKey(
        records, [](const FuelHhRecord &r) { return std::pair(r.settlementPeriod, r.fuelType); },
        [](const FuelHhRecord &row, const FuelHhRecord &held) { return row.publishTime > held.publishTime; });
}

QCoro::Task<QList<FuelHhRecord>> BmrsService::getFuelHhSp(QDateTime date, qint64 period)
{
    QList<FuelHhRecord> records = co_await getFuelHh(date);
    records.removeIf([period](const FuelHhRecord &r) { return r.settlementPeriod != period; });
    co_return records;
}

QCoro::Task<QList<FuelHhRecord>> BmrsService::getFuelHhRange(QDateTime from, QDateTime to)
{
    if (!from.isValid() || !to.isValid())
        throw std::invalid_argument("BmrsService::getFuelHhRange: invalid date-time");
    const QDateTime first(from.date(), QTime(0, 0), Qt::UTC);
    const QDateTime last(to.date(), QTime(0, 0), Qt::UTC);
    QList<QDateTime> days;
    for (QDateTime day = first; day <= last; day = day.addSecs(86'400))
        days.append(day);

    QList<FuelHhRecord> result;
    for (qsizetype start = 0; start < days.size(); start += kFuelHhBatch) {
        const qsizetype end = std::min(days.size(), start + kFuelHhBatch);
        auto failureClock = std::make_shared<quint64>(0);
        std::vector<QCoro::Task<DayOutcome>> pending;
        pending.reserve(size_t(end - start));
        for (qsizetype i = start; i < end; ++i)
            pending.push_back(fuelHhDay(this, days[i], failureClock)); // starts at once
        std::vector<DayOutcome> outcomes;
        outcomes.reserve(pending.size());
        for (auto &task : pending)
            outcomes.push_back(co_await task);

        const DayOutcome *firstFailure = nullptr;
        for (const DayOutcome &outcome : outcomes) {
            if (outcome.error && (!firstFailure || outcome.failedAt < firstFailure->failedAt))
                firstFailure = &outcome;
        }
        if (firstFailure)
            std::rethrow_exception(firstFailure->error);
        for (DayOutcome &outcome : outcomes)
            result.append(std::move(outcome.records));
    }
    co_return result;
}

QCoro::Task<QList<FuelInstRecord>> BmrsService::getFuelInst(QDateTime now)
{
    if (!now.isValid())
        now = QDateTime::currentDateTimeUtc();
    const Query query{{QStringLiteral("publishDateTimeFrom"), formatDt(now.addSecs(qint64{-30} * 60))},
                      {QStringLiteral("publishDateTimeTo"), formatDt(now)}};
    const JsonDocument document = co_await bmrsGet(m_manager.get(), m_origin, QStringLiteral("/datasets/FUELINST"),
                                                   query, m_timeout, detail::replyBound::kFuelInst);
    QList<FuelInstRecord> records = recordsFromData<FuelInstRecord>(document.data());
    // A window holds a reading every 5 minutes; two summed would double the mix.
    QDateTime newest;
    for (const FuelInstRecord &r : records) {
        if (!newest.isValid() || r.publishTime > newest)
            newest = r.publishTime;
    }
    records.removeIf([&newest](const FuelInstRecord &r) { return r.publishTime != newest; });
    co_return onePerKey(
        records, [](const FuelInstRecord &r) { return r.fuelType; },
        [](const FuelInstRecord &, const FuelInstRecord &) { return false; });
}

QCoro::Task<QList<SystemPricesRecord>> BmrsService::getSystemPrices(QString settlementDate)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        const QString date = attempt == 0 ? settlementDate : prevDate(settlementDate);
        try {
            const QString path = QStringLiteral("/balancing/settlement/system-prices/") + date;
            const JsonDocument document = co_await bmrsGet(m_manager.get(), m_origin, path, Query(), m_timeout,
                                                           detail::replyBound::kSystemPrices);
            co_return recordsFromData<SystemPricesRecord>(document.data());
        } catch (const BmrsException &e) {
            if (e.httpStatus() != 403)
                throw;
        }
    }
    co_return QList<SystemPricesRecord>();
}

QCoro::Task<QList<MarketIndexRecord>> BmrsService::getMarketIndex(QDateTime from, QDateTime to)
{
    const Query query{{QStringLiteral("from"), formatDt(from)}, {QStringLiteral("to"), formatDt(to)}};
    const JsonDocument document = co_await bmrsGet(m_manager.get(), m_origin,
                                                   QStringLiteral("/balancing/pricing/market-index"), query, m_timeout,
                                                   detail::replyBound::kMarketIndex);
    co_return recordsFromData<MarketIndexRecord>(document.data());
}

QCoro::Task<QList<MarketIndexRecord>> BmrsService::getMarketIndexOfDay(QString settlementDate)
{
    // With settlement periods given, "from" and "to" name settlement dates
    // (their time is ignored): the whole day, of 46, 48 or 50 periods.
    const QDateTime day(parseSettlementDate(settlementDate), QTime(0, 0), Qt::UTC);
    const Query query{{QStringLiteral("from"), formatDt(day)},
                      {QStringLiteral("to"), formatDt(day)},
                      {QStringLiteral("settlementPeriodFrom"), QStringLiteral("1")},
                      {QStringLiteral("settlementPeriodTo"), QStringLiteral("50")}};
    const JsonDocument document = co_await bmrsGet(m_manager.get(), m_origin,
                                                   QStringLiteral("/balancing/pricing/market-index"), query, m_timeout,
                                                   detail::replyBound::kMarketIndex);
    QList<MarketIndexRecord> records = recordsFromData<MarketIndexRecord>(document.data());
    records.removeIf([&settlementDate](const MarketIndexRecord &r) { return r.settlementDate != settlementDate; });
    co_return onePerKey(
        records, [](const MarketIndexRecord &r) { return std::pair(r.settlementPeriod, r.dataProvider); },
        [](const MarketIndexRecord &, const MarketIndexRecord &) { return false; });
}

QCoro::Task<std::optional<double>> BmrsService::getLatestFrequency(QDateTime now)
{
    try {
        if (!now.isValid())
            now = QDateTime::currentDateTimeUtc();
        const Query query{{QStringLiteral("measurementDateTimeFrom"), formatDt(now.addSecs(qint64{-10} * 60))},
                          {QStringLiteral("measurementDateTimeTo"), formatDt(now)}};
        const JsonDocument document = co_await bmrsGet(m_manager.get(), m_origin, QStringLiteral("/datasets/FREQ"),
                                                       query, m_frequencyTimeout, detail::replyBound::kFrequency);
        const auto data = document.data();
        simdjson::dom::array array;
        if (!data || data->get_array().get(array) != simdjson::SUCCESS || array.size() == 0)
            co_return std::nullopt;
        // The value member of an element: "frequency" ("systemFrequency"
        // where that is the name); none when it has neither.
        const auto valueMember = [](const simdjson::dom::object &object) {
            auto value = jsonMember(object, "frequency");
            if (!value || value->is_null()) {
                if (auto other = jsonMember(object, "systemFrequency"))
                    value = other;
            }
            return value;
        };
        // The newest measurement, whatever the order of the list (the last
        // element when none carries a time); a reading without a value (null
        // or missing) is passed over, as not yet measured.
        simdjson::dom::element chosen;
        bool found = false;
        QDateTime chosenTime;
        for (simdjson::dom::element element : array) {
            simdjson::dom::object candidate;
            std::optional<QDateTime> time;
            if (element.get_object().get(candidate) == simdjson::SUCCESS) {
                const auto value = valueMember(candidate);
                if (!value || value->is_null())
                    continue;
                std::string_view timeText;
                if (const auto member = jsonMember(candidate, "measurementTime");
                    member && member->get_string().get(timeText) == simdjson::SUCCESS)
                    time = detail::utcInstant(timeText);
            }
            if (time ? (!chosenTime.isValid() || *time >= chosenTime) : !chosenTime.isValid()) {
                chosen = element;
                found = true;
                if (time)
                    chosenTime = *time;
            }
        }
        simdjson::dom::object object;
        if (!found || chosen.get_object().get(object) != simdjson::SUCCESS)
            co_return std::nullopt;
        const auto value = valueMember(object);
        switch (value->type()) {
        case simdjson::dom::element_type::DOUBLE:
            co_return value->get_double().value_unsafe();
        case simdjson::dom::element_type::INT64:
            co_return double(value->get_int64().value_unsafe());
        case simdjson::dom::element_type::UINT64:
            co_return double(value->get_uint64().value_unsafe());
        default:
            co_return std::nullopt;
        }
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<QList<NdfRecord>> BmrsService::getNdf(QString settlementDate)
{
    // A window that holds every period of the day however it is bounded (a
    // London day begins an hour before the UTC day in summer); rows of other
    // dates are dropped below.
    const QDate day = parseSettlementDate(settlementDate);
    const QDateTime utcStart(day, QTime(0, 0), Qt::UTC);
    const QDateTime from = std::min(londonDayStart(day), utcStart);
    const QDateTime to = std::max(londonDayStart(day.addDays(1)), utcStart.addDays(1));
    QList<NdfRecord> records = co_await getNdfBetween(from, to);
    records.removeIf([&settlementDate](const NdfRecord &r) { return r.settlementDate != settlementDate; });
    co_return records;
}

QCoro::Task<QList<NdfRecord>> BmrsService::getNdfBetween(QDateTime from, QDateTime to)
{
    const Query query{{QStringLiteral("from"), formatDt(from)}, {QStringLiteral("to"), formatDt(to)}};
    const JsonDocument document = co_await bmrsGet(m_manager.get(), m_origin,
                                                   QStringLiteral("/forecast/demand/day-ahead/latest"), query,
                                                   m_timeout, detail::replyBound::kNdf);
    QList<NdfRecord> records = distinctForecasts(recordsFromData<DayAheadDemandRow>(document.data()));
    const QDateTime first = from.toUTC(), last = to.toUTC();
    records.removeIf([&](const NdfRecord &r) { return r.startTime < first || r.startTime > last; });
    co_return records;
}

QCoro::Task<QList<WindForecastRecord>> BmrsService::getWindForecast(QString settlementDate)
{
    const QDate day = parseSettlementDate(settlementDate);
    const QDateTime dayStart(day, QTime(0, 0), Qt::UTC);
    const Query query{{QStringLiteral("from"), formatDt(dayStart)},
                      {QStringLiteral("to"), formatDt(dayStart.addDays(1))}};
    const JsonDocument document = co_await bmrsGet(m_manager.get(), m_origin,
                                                   QStringLiteral("/forecast/generation/wind/latest"), query, m_timeout,
                                                   detail::replyBound::kWindForecast);
    const QList<WindForecastRecord> records = recordsFromData<WindForecastRecord>(document.data());
    co_return latestForecastOfDay(records, day);
}

QCoro::Task<QList<WindSolarOutturnRecord>> BmrsService::getWindSolarOutturn(QDateTime from, QDateTime to)
{
    if (!from.isValid() || !to.isValid())
        throw std::invalid_argument("BmrsService::getWindSolarOutturn: invalid date-time");
    QList<WindSolarOutturnRecord> rows;
    const QDateTime end = to.toUTC();
    for (QDateTime start = from.toUTC(); start < end; start = start.addSecs(kOutturnWindowSecs)) {
        const QDateTime chunkEnd = std::min(end, start.addSecs(kOutturnWindowSecs));
        const Query query{{QStringLiteral("publishDateTimeFrom"), formatDt(start)},
                          {QStringLiteral("publishDateTimeTo"), formatDt(chunkEnd)}};
        const JsonDocument document = co_await bmrsGet(m_manager.get(), m_origin, QStringLiteral("/datasets/AGWS"),
                                                       query, m_timeout, detail::replyBound::kWindSolar);
        rows.append(recordsFromData<WindSolarOutturnRecord>(document.data()));
    }
    co_return latestRevisions(rows);
}

QCoro::Task<QList<WindSolarOutturnRecord>> BmrsService::getWindSolarOutturnOfDay(QString settlementDate)
{
    const QDate day = parseSettlementDate(settlementDate);
    const QDateTime from = londonDayStart(day);
    const QDateTime to = std::min(londonDayStart(day.addDays(1)).addSecs(kOutturnLateSecs),
                                  QDateTime::currentDateTimeUtc());
    QList<WindSolarOutturnRecord> rows = co_await getWindSolarOutturn(from, to);
    rows.removeIf([&settlementDate](const WindSolarOutturnRecord &r) { return r.settlementDate != settlementDate; });
    co_return rows;
}

QCoro::Task<QList<SystemWarningRecord>> BmrsService::getSystemWarnings(QDateTime from, QDateTime to)
{
    const Query query{{QStringLiteral("publishDateTimeFrom"), formatDt(from)},
                      {QStringLiteral("publishDateTimeTo"), formatDt(to)}};
    const JsonDocument document = co_await bmrsGet(m_manager.get(), m_origin, QStringLiteral("/system/warnings"), query,
                                                   m_timeout, detail::replyBound::kWarnings);
    co_return newestWarningsFirst(recordsFromData<SystemWarningRecord>(document.data()));
}

} // namespace wattmere

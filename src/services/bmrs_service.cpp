#include "services/bmrs_service.h"

#include "models/json_document.h"
#include "models/json_fields.h"
#include "services/http_fetch.h"

#include <QMap>
#include <QNetworkAccessManager>

#include <memory>
#include <stdexcept>
#include <vector>

namespace wattmere {
namespace {

using Query = QList<std::pair<QString, QString>>;

constexpr qsizetype kFuelHhBatch = 7;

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
    const QDateTime windowStart = QDateTime(day, QTime(0, 0), Qt::UTC).addSecs(-2 * 3600);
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
    co_return records;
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
    const Query query{{QStringLiteral("publishDateTimeFrom"), formatDt(now.addSecs(-30 * 60))},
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
    co_return records;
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

QCoro::Task<std::optional<double>> BmrsService::getLatestFrequency(QDateTime now)
{
    try {
        if (!now.isValid())
            now = QDateTime::currentDateTimeUtc();
        const Query query{{QStringLiteral("measurementDateTimeFrom"), formatDt(now.addSecs(-10 * 60))},
                          {QStringLiteral("measurementDateTimeTo"), formatDt(now)}};
        const JsonDocument document = co_await bmrsGet(m_manager.get(), m_origin, QStringLiteral("/datasets/FREQ"),
                                                       query, m_frequencyTimeout, detail::replyBound::kFrequency);
        const auto data = document.data();
        simdjson::dom::array array;
        if (!data || data->get_array().get(array) != simdjson::SUCCESS || array.size() == 0)
            co_return std::nullopt;
        // The newest measurement, whatever the order of the list; the last
        // element when no element carries a time.
        simdjson::dom::element chosen;
        QDateTime chosenTime;
        for (simdjson::dom::element element : array) {
            simdjson::dom::object candidate;
            std::string_view timeText;
            std::optional<QDateTime> time;
            if (element.get_object().get(candidate) == simdjson::SUCCESS) {
                if (const auto member = jsonMember(candidate, "measurementTime");
                    member && member->get_string().get(timeText) == simdjson::SUCCESS)
                    time = detail::utcInstant(timeText);
            }
            if (time ? (!chosenTime.isValid() || *time >= chosenTime) : !chosenTime.isValid()) {
                chosen = element;
                if (time)
                    chosenTime = *time;
            }
        }
        simdjson::dom::object object;
        if (chosen.get_object().get(object) != simdjson::SUCCESS)
            co_return std::nullopt;
        auto value = jsonMember(object, "frequency");
        if (!value)
            value = jsonMember(object, "systemFrequency");
        if (!value)
            co_return std::nullopt;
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
    const Query query{{QStringLiteral("settlementDate"), settlementDate}};
    const JsonDocument document = co_await bmrsGet(m_manager.get(), m_origin, QStringLiteral("/datasets/NDF"), query,
                                                   m_timeout, detail::replyBound::kNdf);
    QList<NdfRecord> records = recordsFromData<NdfRecord>(document.data());
    records.removeIf([&settlementDate](const NdfRecord &r) { return r.settlementDate != settlementDate; });
    co_return records;
}

QCoro::Task<QList<WindForecastRecord>> BmrsService::getWindForecast(QString settlementDate)
{
    const Query query{{QStringLiteral("settlementDate"), settlementDate}};
    const JsonDocument document = co_await bmrsGet(m_manager.get(), m_origin, QStringLiteral("/datasets/WINDFOR"),
                                                   query, m_timeout, detail::replyBound::kWindForecast);
    const QList<WindForecastRecord> records = recordsFromData<WindForecastRecord>(document.data());
    co_return latestForecastOfDay(records, parseSettlementDate(settlementDate));
}

} // namespace wattmere

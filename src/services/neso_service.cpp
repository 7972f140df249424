/*
 * Fetches BSUoS and embedded demand rows from a datastore_search endpoint, one query per day, and
 * turns the JSON replies into records. A day's query goes through requestDay to httpGet;
 * recordsFromBody then decodes and unpacks the body, and a DayFailure raised there leaves the day
 * method as a NesoException naming the day. The range methods treat failed days differently:
 * getBsuos works in batches and only counts them, while getDemandEmbedded starts the whole range
 * together and throws the first failure instead of returning a partial list. Requests share
 * m_manager and refer to m_origin, so the service must outlive its pending operations.
 */
#include "services/neso_service.h"

#include "models/json_document.h"
#include "services/http_fetch.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>

#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace wattmere {
namespace {

// The number of days getBsuos asks for together; the next batch starts only when every task of the
// current one has finished.
constexpr qsizetype kBatch = 7;

// A date-time's UTC calendar date as "yyyy-MM-dd".
QString fmtDate(const QDateTime &date)
{
    // getBsuos passes midnights already in UTC, so their date stays as it is; 00:30 on 5 June at
    // +01:00 would give 4 June.
    const QDate d = date.toUTC().date();
    return QString::asprintf("%04d-%02d-%02d", d.year(), d.month(), d.day());
}

// Failures of steps that are not NesoException: their text form.
class DayFailure
{
public:
    explicit DayFailure(QString text)
        : text(std::move(text))
    {
    }
    QString text;
};

// Unpacks the body in stages. A DayFailure thrown here does not name the day, because only the
// calling day method knows it and adds it to the message.
template<typename Record>
QList<Record> recordsFromBody(const QByteArray &body, const QByteArray &contentType)
{
    QString error;
    const std::optional<QString> text = detail::decodeBody(body, contentType, detail::DefaultCharset::Utf8ForJson,
                                                           &error);
    if (!text)
        throw DayFailure(error);
    // The decoded text goes back to UTF-8, the only encoding simdjson reads, as the body may have
    // come in another one. The elements taken below point into `document`, which must stay alive
    // until the records are built.
    const std::optional<JsonDocument> document = JsonDocument::parse(text->toUtf8(), &error);
    if (!document)
        throw DayFailure(QStringLiteral("invalid JSON: %1").arg(error));

    simdjson::dom::object top;
    if (document->root().get_object().get(top) != simdjson::SUCCESS)
        throw DayFailure(
            QStringLiteral("expected a JSON object at the top level, got %1").arg(jsonTypeName(document->root())));
    const auto result = jsonMember(top, "result");
    // A missing or null "result" counts as a day without rows, not as a failure.
    if (!result || result->is_null())
        return {};
    simdjson::dom::object resultObject;
    if (result->get_object().get(resultObject) != simdjson::SUCCESS)
        throw DayFailure(QStringLiteral("result: expected an object, got %1").arg(jsonTypeName(*result)));
    const auto records = jsonMember(resultObject, "records");
    try {
        return recordsFromData<Record>(records);
    } catch (const DataFormatError &e) {
        // The error text names the list "data", but in this reply it sits at result.records, so
        // the path is reworded to match.
        throw DayFailure(e.toString().replace(QLatin1String(": data"), QLatin1String(": result.records")));
    }
}

// A day's records, or nothing when its request failed.
QCoro::Task<std::optional<QList<BsuosRecord>>> dayOrNothing(QCoro::Task<QList<BsuosRecord>> task)
{
    try {
        co_return co_await task;
    } catch (...) {
        // The cause is dropped here; getBsuos learns only that the day failed.
        co_return std::nullopt;
    }
}

// What one day's request asks of a table.
struct DayQuery
{
    const char *resourceId;
    QString dayField; // the name of the day column the filter names
    int limit;        // rows
    qint64 replyBound;
};

// The task's value, or nothing when it failed; the failure is kept in `first`
// unless an earlier one was.
template<typename T>
QCoro::Task<std::optional<T>> firstFailure(QCoro::Task<T> task, std::shared_ptr<std::exception_ptr> first)
{
    try {
        std::optional<T> value(co_await task);
        co_return value;
    } catch (...) {
        // First in time, not in day order: if 2 June fails before 1 June does, the exception of 2
        // June is kept.
        if (!*first)
            *first = std::current_exception();
    }
    co_return std::nullopt;
}

// One request for the day: `filters` is a JSON object built here, never text
// from outside, and `day` a date this client wrote.
QCoro::Task<detail::HttpResult> requestDay(QNetworkAccessManager *manager, const QUrl &origin,
                                           std::chrono::milliseconds timeout, QString day, DayQuery table)
{
    // For the field SETTLEMENT_DATE and the day 2024-06-05 the filter is
    // {"SETTLEMENT_DATE":"2024-06-05"}; buildUrl percent-encodes it afterwards.
    QJsonObject filter;
    filter.insert(table.dayField, day);
    const QList<std::pair<QString, QString>> query{
        {QStringLiteral("resource_id"), QString::fromLatin1(table.resourceId)},
        {QStringLiteral("filters"), QString::fromUtf8(QJsonDocument(filter).toJson(QJsonDocument::Compact))},
        {QStringLiteral("limit"), QString::number(table.limit)}};
    const QNetworkRequest request(detail::buildUrl(origin, QStringLiteral("/api/3/action/datastore_search"), query));
    co_return co_await detail::httpGet(manager, request, timeout, table.replyBound);
}

DayQuery bsuosDay(QString dayField)
{
    return {NesoService::kResourceId, std::move(dayField), 50, detail::replyBound::kBsuosDay};
}

} // namespace

NesoService::NesoService(const QString &origin)
    : m_manager(std::make_unique<QNetworkAccessManager>())
    , m_origin(detail::originUrl(origin))
{
}

// Goes through the text form so that originUrl drops a trailing "/" here too.
NesoService::NesoService(const QUrl &origin)
    : NesoService(origin.toString())
{
}

NesoService::~NesoService() = default;

QCoro::Task<QList<BsuosRecord>> NesoService::getBsuosForDay(QString day)
{
    detail::HttpResult result = co_await requestDay(m_manager.get(), m_origin, m_timeout, day,
                                                    bsuosDay(QStringLiteral("Settlement Date")));
    // 409: the resource has no such field; an older one names it "Settlement Day".
    if (!result.timedOut && result.status == 409)
        result = co_await requestDay(m_manager.get(), m_origin, m_timeout, day,
                                     bsuosDay(QStringLiteral("Settlement Day")));

    // The status is tested before the error text because Qt also reports an error for statuses
    // such as 404; the other order would lose the status from the exception.
    if (!result.timedOut && result.status && *result.status != 200)
        throw NesoException(QStringLiteral("HTTP %1 for BSUoS %2").arg(*result.status).arg(day), *result.status);
    if (!result.error.isEmpty())
        throw NesoException(QStringLiteral("BSUoS request failed for %1: %2").arg(day, result.error));
    try {
        co_return recordsFromBody<BsuosRecord>(result.body, result.contentType);
    } catch (const DayFailure &failure) {
        throw NesoException(QStringLiteral("BSUoS request failed for %1: %2").arg(day, failure.text));
    }
}

QCoro::Task<QList<DemandEmbeddedRecord>> NesoService::getDemandForDay(QString day)
{
    // 48 periods, 46 or 50 on the clock-change days; room for a few more.
    const DayQuery table{kDemandResourceId, QStringLiteral("SETTLEMENT_DATE"), 100, detail::replyBound::kDemandDay};
    const detail::HttpResult result = co_await requestDay(m_manager.get(), m_origin, m_timeout, day, table);
    if (!result.timedOut && result.status && *result.status != 200)
        throw NesoException(QStringLiteral("HTTP %1 for demand data %2").arg(*result.status).arg(day), *result.status);
    if (!result.error.isEmpty())
        throw NesoException(QStringLiteral("Demand data request failed for %1: %2").arg(day, result.error));
    try {
        co_return recordsFromBody<DemandEmbeddedRecord>(result.body, result.contentType);
    } catch (const DayFailure &failure) {
        throw NesoException(QStringLiteral("Demand data request failed for %1: %2").arg(day, failure.text));
    }
}

QCoro::Task<QList<DemandEmbeddedRecord>> NesoService::getDemandEmbedded(QDate from, QDate to)
{
    QList<DemandEmbeddedRecord> records;
    // Both ends count, so daysTo is one less than the number of days: 1 to 3 June gives 2 for
    // three days. A range of exactly kMaxDemandDays days therefore still passes; a longer,
    // reversed or invalid one gives an empty list without any request.
    if (!from.isValid() || !to.isValid() || from > to || from.daysTo(to) >= kMaxDemandDays)
        co_return records;
    std::vector<QCoro::Task<std::optional<QList<DemandEmbeddedRecord>>>> pending;
    std::shared_ptr<std::exception_ptr> first = std::make_shared<std::exception_ptr>();
    for (QDate day = from; day <= to; day = day.addDays(1))
        pending.push_back(firstFailure(getDemandForDay(day.toString(Qt::ISODate)), first)); // starts at once
    // Awaiting in day order keeps the records in day order, whichever reply arrives first.
    for (auto &task : pending) {
        if (const std::optional<QList<DemandEmbeddedRecord>> day = co_await task)
            records.append(*day);
    }
    // Thrown only after the loop has awaited every task, so no request of this call is still
    // running when the caller sees the failure.
    if (*first)
        std::rethrow_exception(*first);
    co_return records;
}

QCoro::Task<BsuosResult> NesoService::getBsuos(QDateTime from, QDateTime to)
{
    BsuosResult result;
    if (!from.isValid() || !to.isValid())
        co_return result;
    QStringList days;
    // Takes the calendar dates as `from` and `to` show them in their own zones and labels them as
    // UTC midnights. UTC has no clock changes, so adding 86,400 seconds always lands on the next
    // midnight. When from's day is after to's, no day is listed and daysRequested is 0.
    const QDateTime last(to.date(), QTime(0, 0), Qt::UTC);
    for (QDateTime day(from.date(), QTime(0, 0), Qt::UTC); day <= last; day = day.addSecs(86'400))
        days.append(fmtDate(day));
    result.daysRequested = int(days.size());

    for (qsizetype start = 0; start < days.size(); start += kBatch) {
        // The last batch may be shorter: ten days run as 0 to 6, then 7 to 9.
        const qsizetype end = std::min(days.size(), start + kBatch);
        std::vector<QCoro::Task<std::optional<QList<BsuosRecord>>>> pending;
        pending.reserve(size_t(end - start));
        for (qsizetype i = start; i < end; ++i)
            pending.push_back(dayOrNothing(getBsuosForDay(days[i]))); // starts at once
        for (auto &task : pending) {
            const std::optional<QList<BsuosRecord>> records = co_await task;
            if (records)
                result.records.append(*records);
            else
                ++result.daysFailed;
        }
    }
    co_return result;
}

} // namespace wattmere

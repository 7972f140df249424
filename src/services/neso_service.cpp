/*
 * Loads tariffs day by day and merges them into one result. getBsuos lists the days and starts a
 * batch of them through getBsuosForDay, which sends the request with requestDay, repeats it under
 * the older column name if needed, and has recordsFromBody read the reply. A failure changes form
 * on its way up: DayFailure gains the day and becomes a NesoException, which dayOrNothing turns
 * into an empty optional, which getBsuos counts.
 */
#include "services/neso_service.h"

#include "models/json_document.h"
#include "services/http_fetch.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>

#include <optional>
#include <vector>

namespace wattmere {
namespace {

// How many days are in flight together; the next batch starts only when the whole of the previous
// one has finished.
constexpr qsizetype kBatch = 7;

// A date-time's UTC calendar date as "yyyy-MM-dd".
QString fmtDate(const QDateTime &date)
{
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

// Walks the reply from the top-level object through "result" to "records". Each step that finds
// the wrong shape throws DayFailure with a text that names the place, and the caller adds the day.
QList<BsuosRecord> recordsFromBody(const QByteArray &body, const QByteArray &contentType)
{
    QString error;
    const std::optional<QString> text = detail::decodeBody(body, contentType, detail::DefaultCharset::Utf8ForJson,
                                                           &error);
    if (!text)
        throw DayFailure(error);
    const std::optional<JsonDocument> document = JsonDocument::parse(text->toUtf8(), &error);
    if (!document)
        throw DayFailure(QStringLiteral("invalid JSON: %1").arg(error));

    simdjson::dom::object top;
    if (document->root().get_object().get(top) != simdjson::SUCCESS)
        throw DayFailure(
            QStringLiteral("expected a JSON object at the top level, got %1").arg(jsonTypeName(document->root())));
    // A missing or null "result" counts as a day without records, not as a failure; any other
    // value that is not an object is an error.
    const auto result = jsonMember(top, "result");
    if (!result || result->is_null())
        return {};
    simdjson::dom::object resultObject;
    if (result->get_object().get(resultObject) != simdjson::SUCCESS)
        throw DayFailure(QStringLiteral("result: expected an object, got %1").arg(jsonTypeName(*result)));
    const auto records = jsonMember(resultObject, "records");
    try {
        return recordsFromData<BsuosRecord>(records);
    } catch (const DataFormatError &e) {
        // The shared record reader calls its input "data"; here the list sits under
        // result.records, so the path in the message is rewritten to match this reply.
        throw DayFailure(e.toString().replace(QLatin1String(": data"), QLatin1String(": result.records")));
    }
}

// A day's records, or nothing when its request failed.
QCoro::Task<std::optional<QList<BsuosRecord>>> dayOrNothing(QCoro::Task<QList<BsuosRecord>> task)
{
    // Catches everything, so awaiting the wrapped task does not throw and one bad day cannot end
    // the loop in getBsuos.
    try {
        co_return co_await task;
    } catch (...) {
        co_return std::nullopt;
    }
}

// One request for the day, filtered on the given name of the day column.
QCoro::Task<detail::HttpResult> requestDay(QNetworkAccessManager *manager, const QUrl &origin,
                                           std::chrono::milliseconds timeout, QString day, QString dayField)
{
    // The filter travels as compact JSON inside a query parameter, e.g. {"Settlement
    // Date":"2024-06-05"}. Both attempts share this code and differ only in the key.
    QJsonObject filter;
    filter.insert(dayField, day);
    const QList<std::pair<QString, QString>> query{
        {QStringLiteral("resource_id"), QString::fromLatin1(NesoService::kResourceId)},
        {QStringLiteral("filters"), QString::fromUtf8(QJsonDocument(filter).toJson(QJsonDocument::Compact))},
        {QStringLiteral("limit"), QStringLiteral("50")}};
    const QNetworkRequest request(detail::buildUrl(origin, QStringLiteral("/api/3/action/datastore_search"), query));
    co_return co_await detail::httpGet(manager, request, timeout, detail::replyBound::kBsuosDay);
}

} // namespace

NesoService::NesoService(const QString &origin)
    : m_manager(std::make_unique<QNetworkAccessManager>())
    , m_origin(detail::originUrl(origin))
{
}

NesoService::NesoService(const QUrl &origin)
    : NesoService(origin.toString())
{
}

NesoService::~NesoService() = default;

QCoro::Task<QList<BsuosRecord>> NesoService::getBsuosForDay(QString day)
{
    detail::HttpResult result = co_await requestDay(m_manager.get(), m_origin, m_timeout, day,
                                                    QStringLiteral("Settlement Date"));
    // 409: the resource has no such field; an older one names it "Settlement Day".
    if (!result.timedOut && result.status == 409)
        result = co_await requestDay(m_manager.get(), m_origin, m_timeout, day, QStringLiteral("Settlement Day"));

    // Judges whichever reply came last, so a second 409 is reported here as HTTP 409. A time-out
    // passes over this test and is reported by its error text below.
    if (!result.timedOut && result.status && *result.status != 200)
        throw NesoException(QStringLiteral("HTTP %1 for BSUoS %2").arg(*result.status).arg(day), *result.status);
    if (!result.error.isEmpty())
        throw NesoException(QStringLiteral("BSUoS request failed for %1: %2").arg(day, result.error));
    try {
        co_return recordsFromBody(result.body, result.contentType);
    } catch (const DayFailure &failure) {
        // Passing both values in one arg() call fills the placeholders in a single pass, so a "%1"
        // inside the failure text stays as it is.
        throw NesoException(QStringLiteral("BSUoS request failed for %1: %2").arg(day, failure.text));
    }
}

QCoro::Task<BsuosResult> NesoService::getBsuos(QDateTime from, QDateTime to)
{
    BsuosResult result;
    // Without two valid ends there are no days to ask for: the result stays empty with zero
    // requested and zero failed.
    if (!from.isValid() || !to.isValid())
        co_return result;
    QStringList days;
    // The calendar dates are re-stamped as UTC midnights. UTC has no clock changes, so each step
    // of 86,400 seconds lands on the next midnight and no day is skipped or repeated. From 30
    // March 23:30 to 1 April 00:10 gives three days: 30 March, 31 March and 1 April. If from's
    // date is after to's, the loop adds none.
    const QDateTime last(to.date(), QTime(0, 0), Qt::UTC);
    for (QDateTime day(from.date(), QTime(0, 0), Qt::UTC); day <= last; day = day.addSecs(86'400))
        days.append(fmtDate(day));
    result.daysRequested = int(days.size());

    // Ten days run as two batches: indexes 0 to 6, then 7 to 9, where min() cuts the last one
    // short.
    for (qsizetype start = 0; start < days.size(); start += kBatch) {
        const qsizetype end = std::min(days.size(), start + kBatch);
        std::vector<QCoro::Task<std::optional<QList<BsuosRecord>>>> pending;
        pending.reserve(size_t(end - start));
        for (qsizetype i = start; i < end; ++i)
            pending.push_back(dayOrNothing(getBsuosForDay(days[i]))); // starts at once
        // Awaits in the order the tasks were started, not the order they finish, which keeps the
        // merged records in day order.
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

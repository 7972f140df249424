/*
 * Fetches a table from the proxy as XML and turns each of its rows into one typed record. Both
 * public calls build an address from the shared origin and hand it to getXml, which sends the
 * request, checks the outcome, decodes the body and parses it into rows. An error at any of those
 * steps leaves getXml as a KestraneException, so the record loops run only on a fully parsed
 * document.
 */
#include "services/kestrane_service.h"

#include "services/http_fetch.h"
#include "services/xml_rows.h"

#include <QNetworkAccessManager>

namespace wattmere {

KestraneService::KestraneService(const QString &origin)
    : m_manager(std::make_unique<QNetworkAccessManager>())
    , m_origin(detail::originUrl(origin))
{
}

// Goes through the text form so that both constructors share the one conversion in originUrl.
KestraneService::KestraneService(const QUrl &origin)
    : KestraneService(origin.toString())
{
}

// Defined here, where QNetworkAccessManager is complete: the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
KestraneService::~KestraneService() = default;

QCoro::Task<QList<XmlRow>> KestraneService::getXml(QUrl url, qint64 maxBytes)
{
    const detail::HttpResult result = co_await detail::httpGet(m_manager.get(), QNetworkRequest(url), m_timeout,
                                                               maxBytes);
    // The status is tested before the error text, so a 404 reads "HTTP 404" and carries 404 in
    // httpStatus(). A timed-out request skips this test even if a status had arrived.
    if (!result.timedOut && result.status && *result.status != 200)
        throw KestraneException(QStringLiteral("HTTP %1").arg(*result.status), *result.status);
    if (!result.error.isEmpty())
        throw KestraneException(QStringLiteral("Request failed: %1").arg(result.error));
    QString error;
    const std::optional<QString> text = detail::decodeBody(result.body, result.contentType,
                                                           detail::DefaultCharset::XmlDeclaration, &error);
    if (!text)
        throw KestraneException(QStringLiteral("Request failed: %1").arg(error));
    QList<XmlRow> rows = parseXmlRows(*text, &error);
    if (!error.isEmpty())
        throw KestraneException(QStringLiteral("Request failed: %1").arg(error));
    co_return rows;
}

QCoro::Task<QList<SipModelRecord>> KestraneService::getSipModel(QString startDate, std::optional<QString> endDate)
{
    const QList<std::pair<QString, QString>> query{{QStringLiteral("startDate"), startDate},
                                                   {QStringLiteral("endDate"), endDate.value_or(startDate)}};
    const QList<XmlRow> rows = co_await getXml(detail::buildUrl(m_origin, QStringLiteral("/sip-model"), query),
                                               detail::replyBound::kSipModel);
    QList<SipModelRecord> records;
    records.reserve(rows.size());
    for (const XmlRow &row : rows)
        records.append(SipModelRecord::fromXml(row));
    co_return records;
}

QCoro::Task<QList<BmuStatusRecord>> KestraneService::getBmuStatus()
{
    const QList<XmlRow> rows = co_await getXml(detail::buildUrl(m_origin, QStringLiteral("/bmu-status"), {}),
                                               detail::replyBound::kBmuStatus);
    QList<BmuStatusRecord> records;
    records.reserve(rows.size());
    for (const XmlRow &row : rows)
        records.append(BmuStatusRecord::fromXml(row));
    co_return records;
}

} // namespace wattmere

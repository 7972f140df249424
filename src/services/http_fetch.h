#pragma once

// Internal: the HTTP GET shared by the web clients.

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

class QNetworkAccessManager;

namespace wattmere::detail {

struct HttpResult
{
    std::optional<int> status; // the HTTP status, when a reply head arrived
    QByteArray body;
    QByteArray contentType; // the raw Content-Type header
    QString error;          // transport failure (connection, TLS, time-out, size); empty if none
    bool timedOut = false;
    bool tooLarge = false; // the reply passed its size bound (error is kTooLargeText)
};

// The most bytes a client accepts in one reply body, per endpoint: a few times
// the largest reply the endpoint gives for what the application asks. A reply
// is refused as soon as its announced Content-Length or the bytes received
// pass the bound, counted both as sent and once decompressed.
namespace replyBound {
inline constexpr qint64 kMiB = qint64{1024} * 1024;
inline constexpr qint64 kFuelHh = 8 * kMiB;       // one settlement day of half-hourly fuel rows
inline constexpr qint64 kFuelInst = 4 * kMiB;     // half an hour of 5-minute fuel readings
inline constexpr qint64 kFrequency = 4 * kMiB;    // ten minutes of frequency readings
inline constexpr qint64 kMarketIndex = 4 * kMiB;  // one day of market index prices
inline constexpr qint64 kSystemPrices = 4 * kMiB; // one settlement day of system prices
inline constexpr qint64 kNdf = 4 * kMiB;          // a day of demand forecasts
inline constexpr qint64 kWindForecast = 4 * kMiB; // a day of wind forecasts
inline constexpr qint64 kWindSolar = 4 * kMiB;    // a week of solar and wind outturn, every revision
inline constexpr qint64 kWarnings = 2 * kMiB;     // the system warnings of some days
inline constexpr qint64 kBsuosDay = 1 * kMiB;     // one day of BSUoS records
inline constexpr qint64 kDemandDay = 1 * kMiB;    // one day of demand data update records
inline constexpr qint64 kSipModel = 8 * kMiB;     // up to 62 days of SIP-model rows
inline constexpr qint64 kBmuStatus = 4 * kMiB;    // the fleet's status table
} // namespace replyBound

// The error text of a reply refused for its size.
inline constexpr const char *kTooLargeText = "reply too large";

// Sends a GET and waits at most `timeout` for the complete response: a timer
// aborts the reply when the whole exchange (not merely a silent spell) takes
// longer. TLS errors are never ignored. Never throws for network problems.
// The request goes through managerForNextRequest(manager).
//
// The body is read as it arrives. When the reply announces a Content-Length
// over `maxBodyBytes`, or more than `maxBodyBytes` arrive (as sent, or after
// Qt has inflated a compressed body), the reply is aborted at once, what was
// read is dropped, and the result has tooLarge set, no body and the error
// "reply too large".
//
// A service destroyed while a request is pending deletes the reply with its
// network access manager; the pending operation then never completes.
QCoro::Task<HttpResult> httpGet(QNetworkAccessManager *manager, QNetworkRequest request,
                                std::chrono::milliseconds timeout, qint64 maxBodyBytes);

// The manager to send a service's next request through. Over HTTP/1.1 a
// manager runs at most six requests to one host at a time and queues the
// rest, so a seventh request of a batch would wait a whole round trip: while
// `manager` has six requests running, this is a second manager owned by it
// (made when first needed, destroyed with it). Over HTTP/2 all requests to a
// host share one connection either way.
QNetworkAccessManager *managerForNextRequest(QNetworkAccessManager *manager);

// "timed out after 20 s" / "timed out after 250 ms".
QString timeoutText(std::chrono::milliseconds timeout);

enum class DefaultCharset { Latin1, Utf8ForJson, XmlDeclaration };

// Decodes a body by the character set its Content-Type declares. Without one:
// ISO-8859-1 (Latin1); for Utf8ForJson UTF-8 when the type is JSON
// (application/json or */*+json) and ISO-8859-1 otherwise; for XmlDeclaration
// the document's own choice: its byte order mark, else the encoding its XML
// declaration names, else UTF-8. Returns nothing and sets *error for an
// unsupported character set or bytes invalid in it.
std::optional<QString> decodeBody(const QByteArray &body, const QByteArray &contentType, DefaultCharset fallback,
                                  QString *error);

// The URL of origin + path (path percent-encoded as needed), with the given
// query items each percent-encoded as a query component, in order, and no "?"
// when there are none.
QUrl buildUrl(const QUrl &origin, const QString &path, const QList<std::pair<QString, QString>> &query);

// The origin text as a URL; a trailing "/" is dropped.
QUrl originUrl(const QString &origin);

} // namespace wattmere::detail

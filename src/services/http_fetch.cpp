#include "services/http_fetch.h"

#include "services/request_scope.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

#include <qcoro/qcoronetworkreply.h>

namespace wattmere::detail {

namespace {

// Qt 6.4 opens at most this many HTTP/1.1 connections to one host per manager
// and holds any further request back until one of them is free.
constexpr int kConnectionsPerManager = 6;

// The most unread reply data Qt keeps for one reply before it pauses reading.
constexpr qint64 kReadBufferBytes = qint64{256} * 1024;

// Works because Qt makes a reply a child of the manager that created it. Finished replies stay
// children until their deleteLater() runs, so they must be skipped. The direct-children option
// keeps replies of the nested overflow manager out of the count. Hosts are not told apart.
int runningReplies(const QNetworkAccessManager *manager)
{
    int running = 0;
    for (const QNetworkReply *reply : manager->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly)) {
        if (!reply->isFinished())
            ++running;
    }
    return running;
}

} // namespace

QNetworkAccessManager *managerForNextRequest(QNetworkAccessManager *manager)
{
    if (runningReplies(manager) < kConnectionsPerManager)
        return manager;
    // The parent-child link is the only record of the second manager, so no pointer is stored.
    // With 7 requests at once, six go through the first manager and the seventh through this one;
    // a 13th also comes here and queues.
    auto *overflow = manager->findChild<QNetworkAccessManager *>(QString(), Qt::FindDirectChildrenOnly);
    if (!overflow)
        overflow = new QNetworkAccessManager(manager);
    return overflow;
}

QCoro::Task<HttpResult> httpGet(QNetworkAccessManager *manager, QNetworkRequest request,
                                std::chrono::milliseconds timeout, qint64 maxBodyBytes)
{
    HttpResult result;
    // A request of a load that has been replaced is not sent at all.
    const std::shared_ptr<RequestScope> scope = RequestScope::current();
    if (scope && scope->abandoned()) {
        result.error = QString::fromLatin1(kAbandonedText);
        co_return result;
    }
    QNetworkAccessManager *const sender = managerForNextRequest(manager);
    // Qt sends a request at once while its manager has a connection free;
    // otherwise it waits in Qt's queue, and only then can a replaced load
    // take it back unsent.
    const bool waits = runningReplies(sender) >= kConnectionsPerManager;
    QPointer<QNetworkReply> reply = sender->get(request);
    QNetworkReply *const watched = reply.data();
    if (scope && waits)
        scope->add(watched);
    // Qt holds at most this much unread data and then stops reading the
    // connection, so the body is taken here as it comes and counted.
    watched->setReadBufferSize(kReadBufferBytes);

    QByteArray body;
    bool timedOut = false;
    bool tooLarge = false;
    // Drops what was read and aborts the reply. abort() emits finished, which
    // resumes this coroutine (and may end it): nothing of its frame is used
    // after abort() returns.
    const auto refuse = [&tooLarge, &body, watched] {
        tooLarge = true;
        body = QByteArray();
        watched->abort();
    };
    const QMetaObject::Connection watches[] = {
        QObject::connect(watched, &QNetworkReply::metaDataChanged, watched,
                         [watched, maxBodyBytes, refuse] {
                             bool ok = false;
                             const qint64 announced =
                                 watched->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
                             if (ok && announced > maxBodyBytes)
                                 refuse();
                         }),
        QObject::connect(watched, &QNetworkReply::downloadProgress, watched,
                         [maxBodyBytes, refuse](qint64 received, qint64) {
                             if (received > maxBodyBytes)
                                 refuse();
                         }),
        QObject::connect(watched, &QNetworkReply::readyRead, watched,
                         [watched, maxBodyBytes, refuse, &body] {
                             if (body.size() + watched->bytesAvailable() > maxBodyBytes) {
                                 refuse();
                                 return;
                             }
                             body += watched->readAll();
                         }),
    };

    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, watched, [&timedOut, watched] {
        timedOut = true;
        watched->abort(); // emits finished
    });
    timer.start(timeout);

    if (!reply->isFinished() && !tooLarge) {
        // A named awaiter: GCC 12 destroys the members of a temporary one
        // in a co_await expression twice.
        FinishedInScope finished{watched, scope};
        co_await finished;
    }
    timer.stop();
    if (reply) {
        for (const QMetaObject::Connection &watch : watches)
            QObject::disconnect(watch);
    }

    if (!reply) { // deleted behind our back
        result.error = QStringLiteral("request cancelled");
        co_return result;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (timedOut) {
        result.timedOut = true;
        result.error = timeoutText(timeout);
    } else {
        if (status.isValid())
            result.status = status.toInt();
        if (!tooLarge) {
            if (body.size() + reply->bytesAvailable() > maxBodyBytes)
                tooLarge = true;
            else
                body += reply->readAll();
        }
        if (tooLarge) {
            result.tooLarge = true;
            result.error = QString::fromLatin1(kTooLargeText);
        } else {
            result.body = std::move(body);
            result.contentType = reply->rawHeader("Content-Type");
            if (reply->error() == QNetworkReply::OperationCanceledError && scope && scope->abandoned())
                result.error = QString::fromLatin1(kAbandonedText);
            else if (reply->error() != QNetworkReply::NoError)
                result.error = reply->errorString();
        }
    }
    body = QByteArray();
    reply->deleteLater();
    co_return result;
}

QString timeoutText(std::chrono::milliseconds timeout)
{
    const auto ms = timeout.count();
    // Only whole seconds are shortened: 1500 ms stays "1500 ms", since the integer division would
    // give 1 s.
    if (ms % 1000 == 0)
        return QStringLiteral("timed out after %1 s").arg(ms / 1000);
    return QStringLiteral("timed out after %1 ms").arg(ms);
}

namespace {

struct ContentType
{
    QByteArray mimeType;
    // Unset means no charset parameter was present, which is what lets decodeBody fall back to its
    // default.
    std::optional<QByteArray> charset;
};

// For example, text/xml; Charset="UTF-8" gives the type text/xml and the charset UTF-8, without
// quotes and in its original case. Of several charset parameters the last one wins.
ContentType parseContentType(const QByteArray &header)
{
    ContentType type;
    const QList<QByteArray> parts = header.split(';');
    if (parts.isEmpty())
        return type;
    type.mimeType = parts.first().trimmed().toLower();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray part = parts[i].trimmed();
        const qsizetype eq = part.indexOf('=');
        if (eq < 0 || part.left(eq).trimmed().toLower() != "charset")
            continue;
        QByteArray value = part.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        type.charset = value;
    }
    return type;
}

// Expects the lower-case type that parseContentType produces.
bool isJsonType(const QByteArray &mimeType)
{
    return mimeType == "application/json" || mimeType.endsWith("+json");
}

bool isXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The character set an XML document names for itself: its byte order mark,
// else the encoding of its XML declaration, else UTF-8 (the XML default).
QByteArray xmlCharset(const QByteArray &body)
{
    if (body.startsWith("\xEF\xBB\xBF"))
        return "utf-8";
    if (body.startsWith("\xFF\xFE"))
        return "utf-16le";
    if (body.startsWith("\xFE\xFF"))
        return "utf-16be";
    // <?xml version="1.0" encoding="ISO-8859-1"?> opens the document when present.
    if (!body.startsWith("<?xml") || body.size() < 6 || !isXmlSpace(body.at(5)))
        return "utf-8";
    // Without a closing "?>" the declaration is taken as empty, which leads to UTF-8 below.
    const qsizetype end = body.indexOf("?>");
    const QByteArray declaration = body.left(end < 0 ? 0 : end);
    qsizetype at = declaration.indexOf("encoding");
    // The space before it ensures a longer name ending in "encoding" does not match. The text
    // starts with "<?xml", so index at - 1 is in range.
    if (at < 0 || !isXmlSpace(declaration.at(at - 1)))
        return "utf-8";
    at += 8;
    while (at < declaration.size() && isXmlSpace(declaration.at(at)))
        ++at;
    if (at >= declaration.size() || declaration.at(at) != '=')
        return "utf-8";
    ++at;
    while (at < declaration.size() && isXmlSpace(declaration.at(at)))
        ++at;
    if (at >= declaration.size() || (declaration.at(at) != '"' && declaration.at(at) != '\''))
        return "utf-8";
    const char quote = declaration.at(at);
    // The value must close with the same kind of quote that opened it.
    const qsizetype close = declaration.indexOf(quote, at + 1);
    if (close < 0)
        return "utf-8";
    return declaration.mid(at + 1, close - at - 1);
}

} // namespace

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the body then its Content-Type header, the order of a reply
std::optional<QString> decodeBody(const QByteArray &body, const QByteArray &contentType, DefaultCharset fallback,
                                  QString *error)
{
    const ContentType type = parseContentType(contentType);
    QByteArray charset;
    if (type.charset)
        charset = type.charset->toLower();
    else if (fallback == DefaultCharset::Utf8ForJson && isJsonType(type.mimeType))
        charset = "utf-8";
    else if (fallback == DefaultCharset::XmlDeclaration)
        charset = xmlCharset(body).toLower();
    else
        charset = "iso-8859-1";
    // ASCII is a subset of ISO-8859-1.
    if (charset == "us-ascii" || charset == "ascii")
        charset = "iso-8859-1";

    // Knows only Qt's built-in Unicode encodings, ISO-8859-1 and the system one; a name such as
    // windows-1252 ends in the error below.
    const auto encoding = QStringConverter::encodingForName(charset.constData());
    if (!encoding) {
        if (error)
            *error = QStringLiteral("unsupported character set \"%1\"").arg(QString::fromLatin1(charset));
        return std::nullopt;
    }
    // Stateless makes a character cut off at the end of the body an error instead of keeping it
    // for a next call.
    QStringDecoder decoder(*encoding, QStringConverter::Flag::Stateless);
    // decode() is lazy and runs on conversion to QString, so hasError() means something only after
    // this line.
    QString text = decoder.decode(body);
    if (decoder.hasError()) {
        if (error)
            *error = QStringLiteral("body is not valid %1").arg(QString::fromLatin1(charset));
        return std::nullopt;
    }
    return text;
}

QUrl originUrl(const QString &origin)
{
    QString text = origin.trimmed();
    // Paths are appended with their own leading slash, so all trailing ones go.
    while (text.endsWith(u'/'))
        text.chop(1);
    return QUrl(text);
}

QUrl buildUrl(const QUrl &origin, const QString &path, const QList<std::pair<QString, QString>> &query)
{
    QUrl url = origin;
    // A path prefix in the origin is kept. DecodedMode treats a "%" in the path as a literal
    // character.
    url.setPath(origin.path() + path, QUrl::DecodedMode);
    if (!query.isEmpty()) {
        QByteArray encoded;
        for (const auto &[key, value] : query) {
            if (!encoded.isEmpty())
                encoded += '&';
            // Encoding key and value separately keeps "&" and "=" inside them from splitting the
            // query; 10:00 becomes 10%3A00.
            encoded += QUrl::toPercentEncoding(key);
            encoded += '=';
            encoded += QUrl::toPercentEncoding(value);
        }
        // The text is already encoded, and StrictMode takes it as such.
        url.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
    }
    return url;
}

} // namespace wattmere::detail

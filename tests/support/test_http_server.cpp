/*
 * Plays scripted HTTP replies over loopback sockets and records what arrived. accept gives each
 * socket an entry in m_connections, read gathers bytes until the request head is complete and
 * picks a reply, answer or trickleNext writes it, and finish settles the counters. An entry in
 * that map marks a socket as still usable, so steps that run later from a timer look it up first.
 */
#include "test_http_server.h"

#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

namespace wattmere::test {

ScriptedReply ScriptedReply::json(QByteArray body, int status)
{
    ScriptedReply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

ScriptedReply ScriptedReply::withType(QByteArray body, QByteArray contentType, int status)
{
    ScriptedReply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.contentType = std::move(contentType);
    return reply;
}

ScriptedReply ScriptedReply::statusOnly(int status)
{
    ScriptedReply reply;
    reply.status = status;
    // Without this the default application/json would stay, and answer would send a Content-Type
    // line.
    reply.contentType.clear();
    return reply;
}

ScriptedReply ScriptedReply::never()
{
    ScriptedReply reply;
    reply.hang = true;
    return reply;
}

ScriptedReply ScriptedReply::delayed(std::chrono::milliseconds by) const
{
    ScriptedReply reply = *this;
    reply.delay = by;
    return reply;
}

// The first match wins when a name is repeated. An empty value looks the same as an absent header
// here; hasHeader tells them apart.
QByteArray RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool RecordedRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QList<std::pair<QString, QString>> RecordedRequest::queryItems() const
{
    QList<std::pair<QString, QString>> items;
    if (!hasQuery)
        return items;
    // Splitting comes before decoding, so an encoded "%26" or "%3D" stays inside its value. Only
    // the first "=" separates: "a=b=c" gives "a" and "b=c", and "a" alone gives an empty value. A
    // bare "?" yields one item with an empty key.
    for (const QByteArray &part : rawQuery.split('&')) {
        const qsizetype eq = part.indexOf('=');
        const QByteArray key = eq < 0 ? part : part.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : part.mid(eq + 1);
        // "+" stays "+": the clients encode a blank as %20.
        items.append({QUrl::fromPercentEncoding(key), QUrl::fromPercentEncoding(value)});
    }
    return items;
}

QString RecordedRequest::queryValue(const QString &key) const
{
    for (const auto &[k, v] : queryItems()) {
        if (k == key)
            return v;
    }
    return {};
}

TestHttpServer::TestHttpServer(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &TestHttpServer::accept);
    // Port 0 lets the system pick a free port, which origin() reads back.
    m_server.listen(QHostAddress::LocalHost, 0);
}

TestHttpServer::~TestHttpServer()
{
    m_server.close();
    const auto sockets = m_connections.keys();
    // The map is emptied and the signals are cut before abort(), which can emit disconnected;
    // otherwise finish would run during teardown and schedule a second deletion.
    m_connections.clear();
    for (QTcpSocket *socket : sockets) {
        socket->disconnect(this);
        socket->abort();
        delete socket;
    }
}

QString TestHttpServer::origin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

void TestHttpServer::on(const QString &path, ScriptedReply reply)
{
    m_routes.insert(path, std::move(reply));
}

void TestHttpServer::setHandler(Handler handler)
{
    m_handler = std::move(handler);
}

void TestHttpServer::clearRecords()
{
    m_requests.clear();
    m_answered = 0;
    // Requests still open carry over, so with two hanging replies the peak restarts at 2, not 0.
    m_maxInFlight = m_inFlight;
}

void TestHttpServer::accept()
{
    // One newConnection signal can stand for several waiting sockets, so the queue is drained.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // Takes the socket from the QTcpServer, its parent until now; from here finish or the
        // destructor deletes it.
        socket->setParent(nullptr);
        m_connections.insert(socket, Connection());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { finish(socket, false); });
    }
}

void TestHttpServer::read(QTcpSocket *socket)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    Connection &connection = *it;
    connection.buffer += socket->readAll();
    // The head may arrive in pieces, but it is handled once; later bytes, such as a request body,
    // only join the buffer.
    if (connection.requestRead)
        return;
    const qsizetype end = connection.buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    connection.requestRead = true;

    const QList<QByteArray> lines = connection.buffer.left(end).split('\n');
    RecordedRequest request;
    request.index = int(m_requests.size());
    request.answeredBefore = m_answered;
    // value() gives an empty array for a missing part, so a malformed request line is recorded
    // with empty fields instead of reading out of range.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    const qsizetype mark = request.target.indexOf('?');
    request.hasQuery = mark >= 0;
    // The query is cut off before decoding: "/a%3Fb?c=1" gives the path "/a?b" and the raw query
    // "c=1".
    request.path = QUrl::fromPercentEncoding(mark >= 0 ? request.target.left(mark) : request.target);
    if (mark >= 0)
        request.rawQuery = request.target.mid(mark + 1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    // Recording and counting come before the reply is chosen, so a handler that asks the server
    // finds its own request already included.
    m_requests.append(request);
    connection.pending = true;
    ++m_inFlight;
    m_maxInFlight = std::max(m_maxInFlight, m_inFlight);

    ScriptedReply reply;
    // An exact path beats the handler, and the 404 applies only when neither exists.
    if (const auto route = m_routes.constFind(request.path); route != m_routes.constEnd())
        reply = *route;
    else if (m_handler)
        reply = m_handler(request);
    else
        reply = ScriptedReply::withType("no route", "text/plain", 404);

    // The request stays pending, and so in flight, until the client disconnects.
    if (reply.hang)
        return;
    // With the socket as context, the timer dies with it; the reply is captured by value because
    // the local one is gone by then.
    if (reply.delay.count() > 0)
        QTimer::singleShot(reply.delay, socket, [this, socket, reply] { answer(socket, reply); });
    else
        answer(socket, reply);
}

namespace {

QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

} // namespace

void TestHttpServer::answer(QTcpSocket *socket, const ScriptedReply &reply)
{
    if (!m_connections.contains(socket))
        return;
    // These two statuses carry no body in HTTP, so any scripted body and the Content-Length line
    // are left out.
    const bool noBody = reply.status == 204 || reply.status == 304;
    const QByteArray body = noBody ? QByteArray() : reply.body;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reason(reply.status) + "\r\n";
    if (!reply.contentType.isEmpty())
        head += "Content-Type: " + reply.contentType + "\r\n";
    for (const auto &[name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    if (!noBody)
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";

    if (reply.trickle.count() > 0 && !body.isEmpty()) {
        socket->write(head);
        trickleNext(socket, body, reply.trickle);
        return;
    }
    socket->write(head + body);
    // Must come before disconnectFromHost, which can emit disconnected at once; finish would then
    // count the request as dropped rather than answered.
    finish(socket, true);
    socket->disconnectFromHost();
}

// Sends one byte per call and passes the remainder on. The first byte follows the head
// immediately, so three bytes at 10 ms take about 20 ms.
void TestHttpServer::trickleNext(QTcpSocket *socket, QByteArray rest, std::chrono::milliseconds interval)
{
    if (!m_connections.contains(socket))
        return;
    socket->write(rest.left(1));
    rest.remove(0, 1);
    if (rest.isEmpty()) {
        finish(socket, true);
        socket->disconnectFromHost();
        return;
    }
    QTimer::singleShot(interval, socket, [this, socket, rest, interval] { trickleNext(socket, rest, interval); });
}

// Runs twice for an answered connection: once after the reply, once on disconnect. The pending
// flag lets only the first call change the counters; a client that leaves early lowers m_inFlight
// without raising m_answered.
void TestHttpServer::finish(QTcpSocket *socket, bool answered)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    if (it->pending) {
        it->pending = false;
        --m_inFlight;
        if (answered)
            ++m_answered;
    }
    if (!answered) {
        m_connections.erase(it);
        // Deletion is deferred because this runs inside the socket's own disconnected signal.
        socket->deleteLater();
    }
}

} // namespace wattmere::test

// The GET shared by the web clients: how many requests really run at once, and
// the bound on a reply's size.

#include "services/http_fetch.h"

#include "coro_wait.h"
#include "test_http_server.h"

#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <vector>

using namespace wattmere;
using namespace wattmere::test;
using namespace std::chrono_literals;

namespace {

// Starts `count` GETs of `url` at once, then waits for them all; their statuses
// in order (-1 for none).
QCoro::Task<QList<int>> getAtOnce(QNetworkAccessManager *manager, QUrl url, int count)
{
    std::vector<QCoro::Task<wattmere::detail::HttpResult>> pending;
    for (int i = 0; i < count; ++i)
        pending.push_back(wattmere::detail::httpGet(manager, QNetworkRequest(url), 20s, 1024)); // starts at once
    QList<int> statuses;
    for (auto &task : pending) {
        const wattmere::detail::HttpResult result = co_await task;
        statuses << result.status.value_or(-1);
    }
    co_return statuses;
}

// A gzip member (RFC 1952) holding `data`, as a server sends it with
// "Content-Encoding: gzip".
QByteArray gzip(const QByteArray &data)
{
    // qCompress gives a 4-byte length, then a zlib stream: a 2-byte header, the
    // deflate data and a 4-byte checksum.
    const QByteArray zlib = qCompress(data, 9);
    const QByteArray deflate = zlib.mid(6, zlib.size() - 10);
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : data) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    const auto le32 = [](quint32 v) {
        const char bytes[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
        return QByteArray(bytes, 4);
    };
    return QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10) + deflate + le32(crc)
        + le32(quint32(data.size()));
}

// One connection at a time: reads a request head, sends `head`, then a body
// of `total` bytes in 64 KiB pieces, each written only once the previous ones
// have left (so a client that stops reading stops the server too), then
// closes. With `chunked` the body is sent in chunked transfer coding. Records
// how many body bytes it sent and whether the client closed first.
class StreamingServer : public QObject
{
public:
    StreamingServer(QByteArray head, qint64 total, bool chunked)
        : m_head(std::move(head))
        , m_total(total)
        , m_chunked(chunked)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/reply").arg(m_server.serverPort())); }
    qint64 sent() const { return m_sent; }
    bool closedByClient() const { return m_closedByClient; }

private:
    void serve(QTcpSocket *socket)
    {
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            m_request += socket->readAll();
            if (!m_headSent && m_request.contains("\r\n\r\n")) {
                m_headSent = true;
                socket->write(m_head);
                pump(socket);
            }
        });
        connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] { pump(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
            if (m_sent < m_total)
                m_closedByClient = true;
            socket->deleteLater();
        });
    }

    void pump(QTcpSocket *socket)
    {
        constexpr qint64 kPiece = 64 * 1024;
        while (m_headSent && socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < kPiece) {
            if (m_sent >= m_total) {
                if (m_chunked && !m_ended)
                    socket->write("0\r\n\r\n");
                m_ended = true;
                socket->disconnectFromHost();
                return;
            }
            const qint64 size = std::min(kPiece, m_total - m_sent);
            const QByteArray piece(size, ' ');
            if (m_chunked)
                socket->write(QByteArray::number(size, 16) + "\r\n" + piece + "\r\n");
            else
                socket->write(piece);
            m_sent += size;
        }
    }

    QTcpServer m_server;
    QByteArray m_head;
    qint64 m_total = 0;
    bool m_chunked = false;
    QByteArray m_request;
    bool m_headSent = false;
    bool m_ended = false;
    qint64 m_sent = 0;
    bool m_closedByClient = false;
};

// "too large", or "body N bytes", or "error: ..." for a result.
QString outcomeText(const wattmere::detail::HttpResult &result)
{
    if (result.tooLarge) {
        if (!result.body.isEmpty())
            return QStringLiteral("too large, yet kept %1 bytes").arg(result.body.size());
        return QStringLiteral("too large: ") + result.error;
    }
    if (!result.error.isEmpty())
        return QStringLiteral("error: ") + result.error;
    return QStringLiteral("body %1 bytes").arg(result.body.size());
}

} // namespace

Q_DECLARE_METATYPE(wattmere::test::ScriptedReply)

class TestHttpFetch : public QObject
{
    Q_OBJECT
private slots:
    void requestsRunAtOnce_data();
    void requestsRunAtOnce();
    void replyBoundWhole_data();
    void replyBoundWhole();
    void replyBoundStreamed_data();
    void replyBoundStreamed();
};

void TestHttpFetch::requestsRunAtOnce_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("inFlight"); // the most the server sees unanswered at one time

    QTest::newRow("four") << 4 << 4;
    // A batch of days: one more than a network manager opens connections to one host.
    QTest::newRow("seven") << 7 << 7;
    QTest::newRow("twelve") << 12 << 12;
}

void TestHttpFetch::requestsRunAtOnce()
{
    QFETCH(int, count);
    QFETCH(int, inFlight);

    // Every reply waits a second: requests held back by the client would be
    // sent only after the first replies, and never be in flight with them.
    TestHttpServer server;
    server.setHandler([](const RecordedRequest &) { return ScriptedReply::json("{}").delayed(1s); });
    QNetworkAccessManager manager;
    const auto outcome = awaitTask(getAtOnce(&manager, QUrl(server.origin() + u"/day"_qs), count));

    QVERIFY(outcome.succeeded());
    QCOMPARE(*outcome.value, QList<int>(count, 200));
    QCOMPARE(server.requestCount(), count);
    QCOMPARE(server.maxInFlight(), inFlight);
}

// Replies sent whole by the scripted server: the body as sent and, for gzip,
// as Qt inflates it, against a bound of 64 KiB.
void TestHttpFetch::replyBoundWhole_data()
{
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<QString>("expected");

    constexpr qsizetype kBound = 64 * 1024;
    QTest::newRow("at the bound") << ScriptedReply::json(QByteArray(kBound, 'x')) << "body 65536 bytes";
    QTest::newRow("one byte over") << ScriptedReply::json(QByteArray(kBound + 1, 'x')) << "too large: reply too large";
    QTest::newRow("far over") << ScriptedReply::json(QByteArray(8 * kBound, 'x')) << "too large: reply too large";
    QTest::newRow("error status, over") << ScriptedReply::json(QByteArray(kBound + 1, 'x'), 500)
                                        << "too large: reply too large";

    ScriptedReply packed = ScriptedReply::json(gzip(QByteArray(kBound, 'x')));
    packed.headers.append(std::pair<QByteArray, QByteArray>("Content-Encoding", "gzip"));
    QTest::newRow("gzip, inflated to the bound") << packed << "body 65536 bytes";
    // A few hundred bytes on the wire, over the bound once inflated.
    ScriptedReply bomb = ScriptedReply::json(gzip(QByteArray(16 * kBound, 'x')));
    bomb.headers.append(std::pair<QByteArray, QByteArray>("Content-Encoding", "gzip"));
    QVERIFY(bomb.body.size() < kBound / 16);
    QTest::newRow("gzip, inflated over the bound") << bomb << "too large: reply too large";
}

void TestHttpFetch::replyBoundWhole()
{
    QFETCH(ScriptedReply, reply);
    QFETCH(QString, expected);

    TestHttpServer server;
    server.on(u"/reply"_qs, reply);
    QNetworkAccessManager manager;
    const auto outcome = awaitTask(
        wattmere::detail::httpGet(&manager, QNetworkRequest(QUrl(server.origin() + u"/reply"_qs)), 20s, 64 * 1024));
    QVERIFY(outcome.succeeded());
    QCOMPARE(outcomeText(*outcome.value), expected);
    if (outcome.value->tooLarge)
        QCOMPARE(outcome.value->status, std::optional<int>(reply.status));
}

// Bodies streamed as the client reads them, against a bound of 1 MiB: one far
// over the bound must be refused long before the server has sent it all,
// whether a Content-Length announces it, none does, or it comes in chunks.
void TestHttpFetch::replyBoundStreamed_data()
{
    QTest::addColumn<bool>("announced");
    QTest::addColumn<bool>("chunked");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("expected");

    constexpr qint64 kBound = 1024 * 1024;
    constexpr qint64 kHuge = qint64(4) * 1024 * 1024 * 1024; // more than the test could hold
    QTest::newRow("Content-Length, at the bound") << true << false << kBound << "body 1048576 bytes";
    QTest::newRow("Content-Length, 4 GiB") << true << false << kHuge << "too large: reply too large";
    QTest::newRow("closed by the server, at the bound") << false << false << kBound << "body 1048576 bytes";
    QTest::newRow("closed by the server, 4 GiB") << false << false << kHuge << "too large: reply too large";
    QTest::newRow("chunked, at the bound") << false << true << kBound << "body 1048576 bytes";
    QTest::newRow("chunked, 4 GiB") << false << true << kHuge << "too large: reply too large";
}

void TestHttpFetch::replyBoundStreamed()
{
    QFETCH(bool, announced);
    QFETCH(bool, chunked);
    QFETCH(qint64, total);
    QFETCH(QString, expected);

    QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n";
    if (announced)
        head += "Content-Length: " + QByteArray::number(total) + "\r\n";
    if (chunked)
        head += "Transfer-Encoding: chunked\r\n";
    head += "\r\n";
    StreamingServer server(head, total, chunked);
    QNetworkAccessManager manager;
    const auto outcome = awaitTask(wattmere::detail::httpGet(&manager, QNetworkRequest(server.url()), 60s, 1024 * 1024),
                                   60s);
    QVERIFY(outcome.succeeded());
    QCOMPARE(outcomeText(*outcome.value), expected);
    if (outcome.value->tooLarge) {
        QTRY_VERIFY(server.closedByClient());
        // The client hung up soon after the bound: no more than the bound and
        // what the sockets' buffers hold.
        QVERIFY2(server.sent() < 16 * 1024 * 1024, qPrintable(QString::number(server.sent())));
    } else {
        QCOMPARE(server.sent(), total);
    }
}

QTEST_GUILESS_MAIN(TestHttpFetch)
#include "tst_http_fetch.moc"

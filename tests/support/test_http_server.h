#pragma once

// A scripted HTTP/1.1 server on 127.0.0.1 for tests of the web clients. It runs
// on the test's own thread and event loop (QTcpServer), so it answers while the
// test waits for a coroutine (see coro_wait.h). Every request is recorded.
//
//   TestHttpServer server;
//   server.on("/bmrs/api/v1/datasets/NDF", ScriptedReply::json(R"({"data":[]})"));
//   BmrsService service(server.origin());
//   auto outcome = awaitTask(service.getNdf("2025-03-30"));
//   QCOMPARE(server.requests().at(0).queryValue("settlementDate"), "2025-03-30");
//
// Each reply closes its connection ("Connection: close").

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <chrono>
#include <functional>
#include <utility>

class QTcpSocket;

namespace wattmere::test {

struct ScriptedReply
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";      // Content-Type header; none when empty
    QList<std::pair<QByteArray, QByteArray>> headers; // further headers
    std::chrono::milliseconds delay{0};               // wait this long before answering
    bool hang = false;                                // read the request, never answer
    std::chrono::milliseconds trickle{0};             // send the head at once, then the body one byte per interval

    static ScriptedReply json(QByteArray body, int status = 200);
    static ScriptedReply withType(QByteArray body, QByteArray contentType, int status = 200);
    static ScriptedReply statusOnly(int status);
    static ScriptedReply never();
    ScriptedReply delayed(std::chrono::milliseconds by) const;
};

struct RecordedRequest
{
    int index = 0; // arrival order, from 0
    QByteArray method;
    QByteArray target;                                // the request target as sent: path, "?" and query
    QString path;                                     // decoded path
    QByteArray rawQuery;                              // the query as sent (without "?"); empty when none
    bool hasQuery = false;                            // the target contains a "?"
    QList<std::pair<QByteArray, QByteArray>> headers; // as sent
    int answeredBefore = 0;                           // replies the server had completed when this one arrived

    // Value of a header (case-insensitive name); empty when absent.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
    // Query items decoded, in order; the value of one key.
    QList<std::pair<QString, QString>> queryItems() const;
    QString queryValue(const QString &key) const;
};

class TestHttpServer : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<ScriptedReply(const RecordedRequest &)>;

    explicit TestHttpServer(QObject *parent = nullptr);
    ~TestHttpServer() override;

    // "http://127.0.0.1:{port}"
    QString origin() const;

    // The reply for every request to this exact (decoded) path.
    void on(const QString &path, ScriptedReply reply);
    // The reply for paths without on(); by default 404.
    void setHandler(Handler handler);

    const QList<RecordedRequest> &requests() const { return m_requests; }
    int requestCount() const { return int(m_requests.size()); }
    int answeredCount() const { return m_answered; }
    int inFlight() const { return m_inFlight; }
    // The most requests received and not yet answered (or dropped) at one time.
    int maxInFlight() const { return m_maxInFlight; }
    void clearRecords();

private:
    struct Connection
    {
        QByteArray buffer;
        bool requestRead = false;
        bool pending = false; // request counted in flight, not yet answered
    };

    void accept();
    void read(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const ScriptedReply &reply);
    void finish(QTcpSocket *socket, bool answered);
    void trickleNext(QTcpSocket *socket, QByteArray rest, std::chrono::milliseconds interval);

    QTcpServer m_server;
    QHash<QString, ScriptedReply> m_routes;
    Handler m_handler;
    QHash<QTcpSocket *, Connection> m_connections;
    QList<RecordedRequest> m_requests;
    int m_answered = 0;
    int m_inFlight = 0;
    int m_maxInFlight = 0;
};

} // namespace wattmere::test

// The GET shared by the web clients: how many requests really run at once.

#include "services/http_fetch.h"

#include "coro_wait.h"
#include "test_http_server.h"

#include <QNetworkAccessManager>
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
        pending.push_back(wattmere::detail::httpGet(manager, QNetworkRequest(url), 20s)); // starts at once
    QList<int> statuses;
    for (auto &task : pending) {
        const wattmere::detail::HttpResult result = co_await task;
        statuses << result.status.value_or(-1);
    }
    co_return statuses;
}

} // namespace

class TestHttpFetch : public QObject
{
    Q_OBJECT
private slots:
    void requestsRunAtOnce_data();
    void requestsRunAtOnce();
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

QTEST_GUILESS_MAIN(TestHttpFetch)
#include "tst_http_fetch.moc"

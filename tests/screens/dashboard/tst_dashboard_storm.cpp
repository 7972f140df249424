// The Dashboard's state refreshed again and again while BMRS holds every
// request: its requests wait for one of the service's twelve connections
// instead of opening more, the state stays loading, and the loads replaced
// meanwhile never send the requests still waiting. The main thread's timers
// (the server's delays, the requests' limits) run on a virtual clock.

#include "screens/common/load_status.h"
#include "screens/dashboard/dashboard_state.h"
#include "services/services.h"
#include "test_http_server.h"
#include "virtual_clock_dispatcher.h"

#include <QGuiApplication>
#include <QTest>

#include <memory>

using namespace wattmere;
using namespace wattmere::test;
using namespace std::chrono_literals;

namespace {

// Runs the virtual clock on by `span`, a second at a time. After each step
// the loopback traffic it set off settles (what the server has seen and holds
// stays the same over three real 20 ms waits) before the clock moves on, so
// that a slow loopback (Wine's) delays no request past a virtual limit.
void runFor(std::chrono::milliseconds span, const TestHttpServer &server)
{
    const auto seen = [&server] { return std::pair(server.requestCount(), server.inFlight()); };
    for (auto left = span; left.count() > 0; left -= 1000ms) {
        virtualClock()->advance(std::min<std::chrono::milliseconds>(left, 1000ms));
        auto last = seen();
        for (int calm = 0, turns = 0; calm < 3 && turns < 100; ++turns) {
            QTest::qWait(20);
            const auto now = seen();
            calm = now == last ? calm + 1 : 0;
            last = now;
        }
    }
}

} // namespace

class TestDashboardStorm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refreshStormKeepsConnectionsBounded()
    {
        TestHttpServer bmrs;
        bmrs.setHandler([](const RecordedRequest &) { return ScriptedReply::never(); });
        auto state = std::make_unique<DashboardState>(Services::allAt(bmrs.origin()));
        for (int i = 0; i < 40; ++i) {
            state->refresh();
            QCoreApplication::processEvents();
        }
        QTRY_COMPARE_WITH_TIMEOUT(bmrs.inFlight(), 12, 30000);
        QTest::qWait(500); // room for any connection beyond the bound to show up
        QCOMPARE(bmrs.maxInFlight(), 12);
        QCOMPARE(bmrs.requestCount(), 12);
        QVERIFY(state->status()->loading());
    }

    // 100 refreshes while BMRS takes 5 s to answer: the service gets the
    // twelve requests that held its connections and then only those of the
    // newest load, which is the one shown.
    void replacedLoadsSendNothingMore()
    {
        const auto slowFailure = [](const RecordedRequest &) { return ScriptedReply::statusOnly(503).delayed(5s); };
        int perLoad = 0; // the requests of one Dashboard load
        {
            TestHttpServer probe;
            probe.setHandler(slowFailure);
            DashboardState once(Services::allAt(probe.origin()));
            runFor(30s, probe);
            QTRY_VERIFY(!once.status()->loading());
            perLoad = probe.requestCount();
        }
        QVERIFY(perLoad > 0 && perLoad < 12);

        TestHttpServer bmrs;
        bmrs.setHandler(slowFailure);
        auto state = std::make_unique<DashboardState>(Services::allAt(bmrs.origin()));
        for (int i = 0; i < 100; ++i) {
            state->refresh();
            QCoreApplication::processEvents();
        }
        QTRY_COMPARE_WITH_TIMEOUT(bmrs.inFlight(), 12, 30000);
        // The twelve are answered after 5 s; with the clock held at 6 s, well
        // inside every request's limit, the newest load's requests take the
        // connections freed (however long a busy machine takes to send them).
        runFor(6s, bmrs);
        QTRY_COMPARE_WITH_TIMEOUT(bmrs.requestCount(), 12 + perLoad, 30000);
        runFor(60s, bmrs); // every answer and every limit, several times over
        QTRY_VERIFY(!state->status()->loading());
        QTest::qWait(200); // room for any request still on its way
        QStringList seen;
        for (const RecordedRequest &request : bmrs.requests())
            seen.append(QStringLiteral("%1 %2 (after %3 answers)")
                            .arg(request.index)
                            .arg(request.path)
                            .arg(request.answeredBefore));
        QVERIFY2(bmrs.requestCount() == 12 + perLoad,
                 qPrintable(QStringLiteral("%1 requests, not 12 + %2:\n%3")
                                .arg(bmrs.requestCount())
                                .arg(perLoad)
                                .arg(seen.join(u'\n'))));
        QVERIFY(state->status()->failed());
        QVERIFY2(state->status()->errorMessage().contains(QStringLiteral("503")),
                 qPrintable(state->status()->errorMessage()));
    }
};

WATTMERE_VIRTUAL_CLOCK_MAIN(TestDashboardStorm, QGuiApplication)
#include "tst_dashboard_storm.moc"

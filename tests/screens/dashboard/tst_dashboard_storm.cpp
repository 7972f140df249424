// The Dashboard's state refreshed again and again while BMRS holds every
// request: its requests wait for one of the service's twelve connections
// instead of opening more, and the state stays loading.

#include "screens/common/load_status.h"
#include "services/services.h"
#include "screens/dashboard/dashboard_state.h"
#include "test_http_server.h"

#include <QTest>

#include <memory>

using namespace wattmere;
using namespace wattmere::test;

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
};

QTEST_MAIN(TestDashboardStorm)
#include "tst_dashboard_storm.moc"

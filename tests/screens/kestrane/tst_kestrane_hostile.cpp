// The Kestrane screen's state when its services misbehave: a NESO day held
// until its limit or cut short is counted under the BSUoS chart, and a storm
// of refreshes while every request hangs never opens more than twelve
// connections to either service. Timers run on a virtual clock, so a held
// request's 20-second limit is reached without waiting for it.

#include "virtual_clock_dispatcher.h"

#include "screens/common/clock.h"
#include "services/services.h"
#include "screens/common/load_status.h"
#include "screens/kestrane/kestrane_state.h"
#include "simulator_test_case.h"
#include "test_http_server.h"

#include <QGuiApplication>
#include <QTest>
#include <QTimeZone>

#include <memory>

using namespace wattmere;
using namespace wattmere::test;
using namespace std::chrono_literals;

namespace {

const QString kSip = QStringLiteral("/sip-model");
const QString kBmu = QStringLiteral("/bmu-status");
const QString kNeso = QStringLiteral("/api/3/action/datastore_search");
constexpr int kGuardMs = 30000;

QStringList seriesNames(const QList<charts::LineSeries> &series)
{
    QStringList names;
    for (const charts::LineSeries &s : series)
        names.append(s.name);
    return names;
}

} // namespace

class TestKestraneHostile : public SimulatorTestCase
{
    Q_OBJECT

public:
    // The live profile knows the day field the client asks by first, so each
    // BSUoS day is one request.
    TestKestraneHostile()
        : SimulatorTestCase(SimulatorProfile::Live)
    {
    }

private Q_SLOTS:
    void init()
    {
        SimulatorTestCase::init();
        // Two weeks ending on 14 June 2025: 1 to 14 June.
        const QDateTime now(QDate(2025, 6, 14), QTime(12, 0), QTimeZone::utc());
        clock::setNowForTesting([now] { return now; });
    }
    void cleanup() { clock::setNowForTesting({}); }

    void nesoDayHeldOrCutShort_data();
    void nesoDayHeldOrCutShort();
    void refreshStormKeepsConnectionsBounded();
};

// One NESO day that never answers (until its 20-second limit) or whose body
// stops halfway: the other thirteen are shown and the note says one failed.
void TestKestraneHostile::nesoDayHeldOrCutShort_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("held") << QStringLiteral("hang");
    QTest::newRow("cut short") << QStringLiteral("truncate");
}

void TestKestraneHostile::nesoDayHeldOrCutShort()
{
    QFETCH(QString, mode);
    QVERIFY(m_sim->setFault(kNeso, SimulatorFault{0, 0, mode, 1}));
    KestraneState state(Services::allAt(m_sim->origin()));
    QTRY_VERIFY_WITH_TIMEOUT(state.sipStatus()->ready() && state.bmuStatus()->ready(), kGuardMs);
    if (mode == QLatin1String("hang")) {
        QTRY_VERIFY_WITH_TIMEOUT(m_sim->requestCount(kNeso) >= 1, kGuardMs);
        QTest::qWait(300); // the rest of the batch beside the held day
        virtualClock()->advance(19'999ms);
        QTest::qWait(300);
        QVERIFY(state.loading());
        QVERIFY(!state.bsuosStatus()->ready());
        virtualClock()->advance(1ms);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!state.loading(), kGuardMs);
    QVERIFY2(state.bsuosStatus()->ready(), qPrintable(state.bsuosStatus()->errorMessage()));
    QCOMPARE(m_sim->requestCount(kNeso), 14);
    QCOMPARE(state.bsuos()->notes(), QStringList{QStringLiteral("1 of 14 days could not be loaded")});
    const kestrane::BsuosContent &content = state.bsuos()->content();
    QCOMPARE(seriesNames(content.series), (QStringList{QStringLiteral("BSUoS"), QStringLiteral("SIP")}));
    QCOMPARE(content.series.first().points.size(), 13);

    // The next load, with nothing failing, takes the note away.
    state.refresh();
    QTRY_VERIFY_WITH_TIMEOUT(!state.loading(), kGuardMs);
    QCOMPARE(state.bsuos()->notes(), QStringList());
    QCOMPARE(state.bsuos()->content().series.first().points.size(), 14);
}

// Refreshing again and again while both services hold every request: each
// service's requests wait for one of its twelve connections instead of
// opening more.
void TestKestraneHostile::refreshStormKeepsConnectionsBounded()
{
    TestHttpServer neso;
    TestHttpServer proxy;
    neso.setHandler([](const RecordedRequest &) { return ScriptedReply::never(); });
    proxy.setHandler([](const RecordedRequest &) { return ScriptedReply::never(); });
    auto state = std::make_unique<KestraneState>(Services(ServiceOrigins{{}, neso.origin(), proxy.origin(), {}}));
    for (int i = 0; i < 40; ++i) {
        state->refresh();
        state->selectWeeks(i % 2 ? 4 : 1);
        QCoreApplication::processEvents();
    }
    QTRY_COMPARE_WITH_TIMEOUT(neso.inFlight(), 12, kGuardMs);
    QTRY_COMPARE_WITH_TIMEOUT(proxy.inFlight(), 12, kGuardMs);
    QTest::qWait(500); // room for any connection beyond the bound to show up
    QCOMPARE(neso.maxInFlight(), 12);
    QCOMPARE(proxy.maxInFlight(), 12);
    QCOMPARE(neso.requestCount(), 12);
    QCOMPARE(proxy.requestCount(), 12);
    QVERIFY(state->loading());
}

WATTMERE_VIRTUAL_CLOCK_MAIN(TestKestraneHostile, QGuiApplication)

#include "tst_kestrane_hostile.moc"

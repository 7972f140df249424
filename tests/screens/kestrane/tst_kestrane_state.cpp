// The Kestrane screen against the service simulator: the three loads at
// start and on refresh, each load failing and recovering, and the screen's
// controls (view selector, date line, week control, chips, refresh, retry)
// driven offscreen. The BSUoS view's notes of what could not be loaded against
// a scripted loopback server.
#include <wattmere/qml_plugins.h>

#include "charts/chart_geometry.h"
#include "charts/line_chart.h"
#include "coro_wait.h"
#include "screens/common/clock.h"
#include "services/services.h"
#include "screens/kestrane/kestrane_state.h"
#include "services/kestrane_service.h"
#include "services/neso_service.h"
#include "model_rows.h"
#include "quick_finders.h"
#include "screen_harness.h"
#include "simulator_test_case.h"
#include "test_http_server.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include <functional>
#include <memory>

using namespace wattmere;
using namespace wattmere::test;

namespace {

// The three routes key both the simulator's fault injection and its request counters, so a test
// that faults a route and one that counts it must use the same constant. The scripted server in
// bsuosNotesUnderTheChart matches kSip and kBmu too, and treats any other path as a NESO query.
const QString kSip = QStringLiteral("/sip-model");
const QString kBmu = QStringLiteral("/bmu-status");
const QString kNeso = QStringLiteral("/api/3/action/datastore_search");
const QString kScreenUrl = QStringLiteral("qrc:/qt/qml/Wattmere/Screens/Kestrane/KestraneScreen.qml");
const QString kFailed = QStringLiteral("Failed to load data");
// An upper bound on waiting, not a delay: the QTRY macros go on as soon as their condition holds,
// so a generous value costs time only when a test is about to fail.
constexpr int kGuardMs = 30000;

// Requests seen on the three routes at one moment. Tests take a snapshot, act, and compare with
// the snapshot plus the expected extra requests, so a reload too many on any route fails as surely
// as one missing.
struct Counts
{
    qint64 sip = 0;
    qint64 bmu = 0;
    qint64 neso = 0;
    // The defaulted comparison covers all three fields, which lets a single QCOMPARE also prove
    // that the routes an action should not touch stayed still.
    bool operator==(const Counts &) const = default;
};

// Joins label and value as "label: value" in card order, so one string comparison checks the text,
// the figure and the position. A missing figure shows as "—", as in "Avg BSUoS: —".
QStringList cardTexts(const QList<ChartCard> &cards)
{
    QStringList out;
    for (const ChartCard &c : cards)
        out.append(c.label + QStringLiteral(": ") + c.value);
    return out;
}

// Keeps the drawing order of the series, so comparing the list checks the order as well as which
// series are present.
QStringList seriesNames(const QList<charts::LineSeries> &series)
{
    QStringList out;
    for (const charts::LineSeries &s : series)
        out.append(s.name);
    return out;
}

} // namespace

// Runs KestraneState, alone or under its QML screen, against the simulator inherited as m_sim.
// Each test builds its own state, and building it starts the loads, so faults and clocks meant for
// the startup loads must be set first. Request counts are the main evidence of which view
// reloaded.
class TestKestraneState : public SimulatorTestCase
{
    Q_OBJECT

    // NESO requests per BSUoS day: 2 when the simulator's resource knows the
    // day field only by its older name (asked again after a 409), else 1.
    qint64 m_nesoPerDay = 1;

    // Reads the live counters. A snapshot is meaningful only when no load is running, since a
    // startup request arriving later would be taken for one caused by the action under test;
    // callers therefore wait for loading to end first.
    Counts counts() { return {m_sim->requestCount(kSip), m_sim->requestCount(kBmu), m_sim->requestCount(kNeso)}; }

    // The constructor starts the three loads, so the returned state is already loading. All its
    // services point at the simulator's origin, and the caller owns the state.
    std::unique_ptr<KestraneState> makeState()
    {
        return std::make_unique<KestraneState>(Services::allAt(m_sim->origin()));
    }

private Q_SLOTS:
    // Hides the base class's function of the same name, so the base setup has to be called by hand
    // before m_sim is used. Afterwards one NESO day is fetched to measure what a day costs in
    // requests.
    void initTestCase()
    {
        SimulatorTestCase::initTestCase();
        // A failed QVERIFY in the base function returns from that function alone. Without this
        // check the probe would go on with a simulator that may not have started.
        if (QTest::currentTestFailed())
            return;
        NesoService neso(m_sim->origin());
        const QDateTime day(QDate(2025, 6, 10), QTime(0, 0), QTimeZone::utc());
        const auto probe = awaitTask(neso.getBsuos(day, day));
        // Both parts are needed: a day that fails is counted in daysFailed instead of failing the
        // whole call, so succeeded() alone could accept a probe that fetched nothing.
        QVERIFY(probe.succeeded() && probe.value->daysFailed == 0);
        // The counter is read as the cost of one day, which holds because the probe asks for a
        // single day (start and end are equal) and no NESO request comes before it. The tests
        // multiply it: with 2 per day, a two-week window costs 28 requests.
        m_nesoPerDay = m_sim->requestCount(kNeso);
        QVERIFY(m_nesoPerDay == 1 || m_nesoPerDay == 2);
    }

    // QtTest calls this before each test function and before each data row. The base part has to
    // run as well: startupLoads and nesoFailureHidesDays compare absolute counts, so they rely on
    // counters that start from zero.
    void init()
    {
        SimulatorTestCase::init();
        clock::setNowForTesting({});
    }

    // Runs even when a test returned early from a failed check, so a fixed clock cannot leak into
    // the next test.
    void cleanup() { clock::setNowForTesting({}); }

    // --- The state against the simulator -------------------------------------

    // At start the three loads run together: the SIP day, the fleet and two
    // weeks of BSUoS against the SIP model of the same days.
    void startupLoads()
    {
        auto state = makeState();
        // Checked before the event loop has run again, so the loads must be marked as loading
        // within the constructor itself, not on a later turn.
        QVERIFY(state->sipStatus()->loading());
        QVERIFY(state->bmuStatus()->loading());
        QVERIFY(state->bsuosStatus()->loading());
        QVERIFY(state->loading());
        // The end of loading says nothing about success, since a failed load stops loading too.
        // That is why ready() is checked separately for the three views.
        QTRY_VERIFY_WITH_TIMEOUT(!state->loading(), kGuardMs);
        QVERIFY2(state->sipStatus()->ready(), qPrintable(state->sipStatus()->errorMessage()));
        QVERIFY2(state->bmuStatus()->ready(), qPrintable(state->bmuStatus()->errorMessage()));
        QVERIFY2(state->bsuosStatus()->ready(), qPrintable(state->bsuosStatus()->errorMessage()));
        // Two SIP-model requests: one for the day in the SIP view and one for the whole window in
        // the BSUoS view. The fleet takes one. NESO is asked day by day, 14 days for the default
        // two weeks, so 14 or 28 requests.
        QCOMPARE(counts(), (Counts{2, 1, 14 * m_nesoPerDay}));
        QCOMPARE(state->segment(), int(KestraneState::SipForecast));
        QCOMPARE(state->weeks(), 2);
        QCOMPARE(state->fleet()->filter(), QStringLiteral("All"));

        // SIP: the 48 periods of today, dated today.
        const QDateTime now = clock::nowUtc();
        QCOMPARE(state->sipDay()->text(), kestrane::displayDate(now));
        const QList<SipModelRecord> &rows = state->sip()->rows();
        QCOMPARE(rows.size(), 48);
        for (const SipModelRecord &row : rows)
            QCOMPARE(row.settlementDate.date(), now.date());
        // Only the first three names are compared, because whether an Actual series follows
        // depends on the day's data; fixedSummerClock checks the full list of four.
        QCOMPARE(seriesNames(state->sip()->series()).mid(0, 3), (QStringList{"Base", "Low", "High"}));
        // The period follows London time, not UTC, and half an hour makes one period. Computing it
        // here through the same clock function keeps the test valid at any hour and in any season.
        const int period = clock::londonSettlementPeriod(clock::nowUtc());
        QCOMPARE(state->sip()->content().cards.at(1).label, QStringLiteral("Base SIP (SP %1)").arg(period));

        // Fleet: units without the aggregate rows, heading from the first row.
        const kestrane::FleetContent &fleet = state->fleet()->content();
        QVERIFY(fleet.shown.size() > 10);
        for (const BmuStatusRecord &unit : fleet.shown)
            QVERIFY(!unit.isAggregate());
        // The heading is checked from both ends, which leaves the text between the period and the
        // unit count free to vary with the simulator's data.
        QVERIFY(fleet.heading.startsWith(QStringLiteral("Settlement Period %1  \u2022  ").arg(fleet.period)));
        QVERIFY(fleet.heading.endsWith(QStringLiteral("  %1 units").arg(fleet.shown.size())));
        QCOMPARE(state->fleet()->rowsModel()->rowCount(), fleet.shown.size());
        QVERIFY(fleet.available > 0);

        // BSUoS: one point per day of the window that has data (today may
        // have none in its first minutes), x = index.
        const kestrane::BsuosContent &bsuos = state->bsuos()->content();
        QVERIFY2(bsuos.days.size() == 14 || bsuos.days.size() == 13, qPrintable(QString::number(bsuos.days.size())));
        // The window counts today as one of its days, so two weeks begin 13 days back. The first
        // day must be present even when today has no data yet, as the gap can only be at the end.
        QCOMPARE(bsuos.days.first().day, kestrane::bsuosWindow(now, 2).start);
        QCOMPARE(seriesNames(bsuos.series), (QStringList{"BSUoS", "SIP"}));
        // Points are placed by their index in the list of days, not by date, so the bottom axis
        // has to translate an index back into a day for its labels.
        QCOMPARE(bsuos.series.first().points.first().x(), 0.0);
        QCOMPARE(bsuos.bottomInterval, 3);
        // A day that answered without data is not a failed day: with 13 points instead of 14 the
        // list of notes must still be empty.
        QCOMPARE(state->bsuos()->notes(), QStringList());
    }

    // With the clock at 10:15 UTC on a summer day: the SIP view shows that
    // day and the base price of period 23 (11:15 in London: the period the
    // services give that moment); the week window ends on it.
    void fixedSummerClock()
    {
        const QDateTime now(QDate(2026, 7, 15), QTime(10, 15), QTimeZone::utc());
        // The lambda holds its own copy of the moment, so the installed clock does not depend on
        // this function's local variable. It has to be set before makeState, because the
        // constructor already asks for today's data.
        clock::setNowForTesting([now] { return now; });
        auto state = makeState();
        QTRY_VERIFY_WITH_TIMEOUT(!state->loading(), kGuardMs);
        QVERIFY2(state->sipStatus()->ready(), qPrintable(state->sipStatus()->errorMessage()));
        QCOMPARE(state->sipDay()->text(), QStringLiteral("15 Jul 2026"));

        // A second service reads the same day straight from the simulator, so the expected prices
        // come from the data and not from the state being tested. This adds a SIP request, which
        // is why the snapshot below is taken after it.
        KestraneService direct(m_sim->origin());
        const auto rows = awaitTask(direct.getSipModel(QStringLiteral("15-Jul-2026")));
        QVERIFY(rows.succeeded());
        std::optional<double> base23;
        std::optional<double> actual48;
        for (const SipModelRecord &row : *rows.value) {
            if (row.settlementPeriod == 23)
                base23 = row.sipBase;
            if (row.settlementPeriod == 48)
                actual48 = row.sipActual;
        }
        // Without this check two missing prices would both be formatted as missing and compare
        // equal, and the card test would pass without proving anything.
        QVERIFY(base23 && actual48);
        // The two cards use different periods. The latest actual is that of period 48, because the
        // simulator has actuals for the whole day, while the base price is that of the clock's
        // period: 11:15 in London lies in the half hour from 11:00, the 23rd of the day.
        QCOMPARE(cardTexts(state->sip()->content().cards),
                 (QStringList{QStringLiteral("Latest Actual SIP: ") + kestrane::poundValue(actual48),
                              QStringLiteral("Base SIP (SP 23): ") + kestrane::poundValue(base23)}));
        QCOMPARE(seriesNames(state->sip()->series()), (QStringList{"Base", "Low", "High", "Actual"}));

        const Counts before = counts();
        state->selectWeeks(1);
        // Checked straight after the call, before any reply can arrive: the selection itself must
        // start the load.
        QVERIFY(state->bsuosStatus()->loading());
        QTRY_VERIFY_WITH_TIMEOUT(!state->loading(), kGuardMs);
        QVERIFY2(state->bsuosStatus()->ready(), qPrintable(state->bsuosStatus()->errorMessage()));
        // Both ends belong to the window: one week ending on 15 July starts on 9 July, which is
        // seven days. The SIP model is asked for the range in one request, whereas NESO costs
        // seven days' worth.
        QCOMPARE(m_sim->lastRequest(kSip), QStringLiteral("/sip-model?startDate=09-Jul-2026&endDate=15-Jul-2026"));
        QCOMPARE(counts(), (Counts{before.sip + 1, before.bmu, before.neso + 7 * m_nesoPerDay}));
        const kestrane::BsuosContent &bsuos = state->bsuos()->content();
        QCOMPARE(bsuos.days.size(), 7);
        QCOMPARE(bsuos.days.first().day, QDateTime(QDate(2026, 7, 9), QTime(0, 0), QTimeZone::utc()));
        QCOMPARE(bsuos.days.last().day, QDateTime(QDate(2026, 7, 15), QTime(0, 0), QTimeZone::utc()));
        // The label spacing follows the length of the window: 2 for seven days here, 3 for the two
        // weeks in startupLoads.
        QCOMPARE(bsuos.bottomInterval, 2);

        // Choosing the window already shown asks for nothing.
        state->selectWeeks(1);
        // loading() is checked at once, because a needless load could start and finish unnoticed
        // before a later check; the counts then confirm that no request went out.
        QVERIFY(!state->bsuosStatus()->loading());
        QCOMPARE(counts(), (Counts{before.sip + 1, before.bmu, before.neso + 7 * m_nesoPerDay}));

        // The date line moves by whole days; only the SIP view reloads.
        state->sipDay()->next();
        QTRY_VERIFY_WITH_TIMEOUT(!state->loading(), kGuardMs);
        QCOMPARE(state->sipDay()->text(), QStringLiteral("16 Jul 2026"));
        // The SIP view asks for a single day by giving it as both start and end, which tells its
        // request apart from the window request of the BSUoS view on the same route.
        QCOMPARE(m_sim->lastRequest(kSip), QStringLiteral("/sip-model?startDate=16-Jul-2026&endDate=16-Jul-2026"));
        QCOMPARE(state->sipDay()->date(), now.addSecs(86400).date());
        // The SIP count is two above the snapshot: one request for the one-week window and one for
        // the new day. The unchanged NESO count proves that the date line does not move the BSUoS
        // window.
        QCOMPARE(counts(), (Counts{before.sip + 2, before.bmu, before.neso + 7 * m_nesoPerDay}));
    }

    // The segments and the window choices, as the segmented controls read them.
    void segmentAndWeekOptions()
    {
        auto state = makeState();
        // Puts both roles in one string, so an option without an icon ends in a bare "|", as in "1
        // Week|".
        const auto labelsAndIcons = [](const RowModel &model) {
            QStringList out;
            for (const QVariantMap &row : test::modelRows(model))
                out.append(row.value("label").toString() + "|" + row.value("iconName").toString());
            return out;
        };
        QCOMPARE(labelsAndIcons(*state->segmentOptions()),
                 (QStringList{"SIP|show_chart", "Fleet|factory", "BSUoS|currency_pound"}));
        QCOMPARE(labelsAndIcons(*state->weekOptions()), (QStringList{"1 Week|", "2 Weeks|", "4 Weeks|"}));
        // Index 1 is "2 Weeks", which matches the default window of two weeks.
        QCOMPARE(state->weekIndex(), 1);
        // Lets the startup loads end before the state is destroyed, so their requests do not run
        // on into the next test.
        QTRY_VERIFY_WITH_TIMEOUT(!state->loading(), kGuardMs);
    }

    // A window chosen by its place among the options: another one loads it,
    // the one shown or a place outside them changes nothing.
    void weekChosenByIndex_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("weeks");
        // The weeks column is the window expected afterwards, and loads tells whether the choice
        // should start a load. Rows that change nothing therefore expect the default of 2 weeks.
        QTest::addColumn<bool>("loads");
        QTest::newRow("first") << 0 << 1 << true;
        QTest::newRow("the one shown") << 1 << 2 << false;
        QTest::newRow("last") << 2 << 4 << true;
        QTest::newRow("before the first") << -1 << 2 << false;
        QTest::newRow("after the last") << 3 << 2 << false;
    }

    void weekChosenByIndex()
    {
        QFETCH(int, index);
        QFETCH(int, weeks);
        QFETCH(bool, loads);
        auto state = makeState();
        QTRY_VERIFY_WITH_TIMEOUT(!state->loading(), kGuardMs);
        // The spy is created after startup, so it counts only what the selection emits.
        QSignalSpy changed(state.get(), &KestraneState::weeksChanged);
        state->selectWeekAt(index);
        QCOMPARE(state->weeks(), weeks);
        // The index must follow from the window in use and not from the argument: for index 3 the
        // window stays at 2 weeks and weekIndex() at 1.
        QCOMPARE(state->weekIndex(), KestraneState::weekChoices().indexOf(weeks));
        QCOMPARE(changed.size(), loads ? 1 : 0);
        // Read directly after the selection, so it tells apart a choice that starts a load from
        // one that is ignored; the wait below then covers either case.
        QCOMPARE(state->bsuosStatus()->loading(), loads);
        QTRY_VERIFY_WITH_TIMEOUT(!state->loading(), kGuardMs);
    }

    // Each load failing on its own shows its view's error ("Failed to load
    // data") and leaves the other views as they were; its retry recovers.
    void failureAndRetry_data()
    {
        // The view number is an index into the statuses array of the test: 0 is SIP, 1 the fleet.
        // Each row sets either an HTTP status or a mode and leaves the other at 0 or empty.
        QTest::addColumn<int>("view");
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("mode");

        QTest::newRow("SIP: status 500") << 0 << kSip << 500 << "";
        QTest::newRow("SIP: malformed XML") << 0 << kSip << 0 << "garbage";
        QTest::newRow("SIP: bad date (format error)") << 0 << kSip << 0 << "wrongtype";
        QTest::newRow("SIP: cut off") << 0 << kSip << 0 << "truncate";
        QTest::newRow("fleet: status 502") << 1 << kBmu << 502 << "";
        QTest::newRow("fleet: malformed XML") << 1 << kBmu << 0 << "garbage";
    }
    void failureAndRetry()
    {
        QFETCH(int, view);
        QFETCH(QString, route);
        QFETCH(int, status);
        QFETCH(QString, mode);

        auto state = makeState();
        QTRY_VERIFY_WITH_TIMEOUT(!state->loading(), kGuardMs);
        LoadStatus *statuses[] = {state->sipStatus(), state->bmuStatus(), state->bsuosStatus()};
        // Whatever is not view 0 retries the fleet, so a data row for another view would need its
        // own branch here.
        const auto retry = [&] { view == 0 ? state->retrySip() : state->retryBmu(); };
        // All three must start out ready; otherwise the later check that the other views are still
        // ready would not show that the failure left them alone.
        for (LoadStatus *s : statuses)
            QVERIFY(s->ready());

        // The fault is set after startup, so the retry is the first request to meet it. The BSUoS
        // view uses the SIP route as well but is not reloaded here, so it has to stay ready.
        QVERIFY(m_sim->setFault(route, SimulatorFault{status, 0, mode, 0}));
        retry();
        QVERIFY(statuses[view]->loading());
        QTRY_VERIFY_WITH_TIMEOUT(!state->loading(), kGuardMs);
        QVERIFY(statuses[view]->failed());
        // The message is the same for a bad status, malformed XML, a wrong date and a reply cut
        // short; the user is not shown the technical cause.
        QCOMPARE(statuses[view]->errorMessage(), kFailed);
        for (int other = 0; other < 3; ++other) {
            if (other != view)
                QVERIFY2(statuses[other]->ready(), qPrintable(QString::number(other)));
        }

        // Clearing the fault does not reload anything by itself. The view recovers through the
        // second retry, which must go back to loading before it becomes ready.
        QVERIFY(m_sim->clearFault(route));
        retry();
        QVERIFY(statuses[view]->loading());
        QTRY_VERIFY_WITH_TIMEOUT(!state->loading(), kGuardMs);
        QVERIFY2(statuses[view]->ready(), qPrintable(statuses[view]->errorMessage()));
    }

    // The SIP-model call of the BSUoS view failing: the view still shows
    // the tariffs, without the SIP series, and says the SIP actuals are
    // missing; its retry brings them back.
    void bsuosWithoutSip_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("mode");
        QTest::newRow("status 500") << 500 << "";
        QTest::newRow("malformed XML") << 0 << "garbage";
        QTest::newRow("bad date (format error)") << 0 << "wrongtype";
    }
    void bsuosWithoutSip()
    {
        QFETCH(int, status);
        QFETCH(QString, mode);
        auto state = makeState();
        QTRY_VERIFY_WITH_TIMEOUT(!state->loading(), kGuardMs);
        // The fault covers the whole route, but retryBsuos() sends only the window request to it,
        // so the SIP view keeps its earlier data.
        QVERIFY(m_sim->setFault(kSip, SimulatorFault{status, 0, mode, 0}));
        state->retryBsuos();
        QVERIFY(state->bsuosStatus()->loading());
        QTRY_VERIFY_WITH_TIMEOUT(!state->loading(), kGuardMs);
        // Losing the SIP model does not fail this view: it ends ready and reports the gap through
        // notes(), so a test of the status alone would miss the missing series.
        QVERIFY2(state->bsuosStatus()->ready(), qPrintable(state->bsuosStatus()->errorMessage()));
        const kestrane::BsuosContent &content = state->bsuos()->content();
        QCOMPARE(seriesNames(content.series), QStringList{"BSUoS"});
        QCOMPARE(cardTexts(content.cards).at(2), QStringLiteral("Latest Avg SIP: —"));
        // The tariff card must still hold a figure, which shows that the failed SIP call did not
        // take the NESO result down with it.
        QVERIFY(cardTexts(content.cards).at(0) != QStringLiteral("Latest BSUoS: —"));
        QCOMPARE(state->bsuos()->notes(), QStringList{"SIP actuals could not be loaded"});

        QVERIFY(m_sim->clearFault(kSip));
        state->retryBsuos();
        QTRY_VERIFY_WITH_TIMEOUT(!state->loading(), kGuardMs);
        QVERIFY(state->bsuosStatus()->ready());
        QCOMPARE(seriesNames(state->bsuos()->series()), (QStringList{"BSUoS", "SIP"}));
        // The note has to go once the retry succeeds; notes belong to the latest load and do not
        // pile up.
        QCOMPARE(state->bsuos()->notes(), QStringList());
    }

    // The proxy down at start: the SIP and fleet views fail, the BSUoS view
    // shows the tariffs alone; refresh recovers them.
    void startupFailureAndRefresh()
    {
        // Both faults are in place before the state exists, because its constructor sends the
        // startup requests.
        QVERIFY(m_sim->setFault(kSip, 503));
        QVERIFY(m_sim->setFault(kBmu, 503));
        auto state = makeState();
        QTRY_VERIFY_WITH_TIMEOUT(!state->loading(), kGuardMs);
        for (LoadStatus *s : {state->sipStatus(), state->bmuStatus()}) {
            QVERIFY(s->failed());
            QCOMPARE(s->errorMessage(), kFailed);
        }
        // The same broken SIP route fails the SIP view but not this one, where the SIP model is an
        // addition to the tariffs.
        QVERIFY(state->bsuosStatus()->ready());
        QCOMPARE(seriesNames(state->bsuos()->series()), QStringList{"BSUoS"});
        QCOMPARE(state->bsuos()->notes(), QStringList{"SIP actuals could not be loaded"});
        // Removes both faults in one call, so the refresh below meets a simulator that answers
        // normally.
        QVERIFY(m_sim->reset());
        state->refresh();
        QTRY_VERIFY_WITH_TIMEOUT(!state->loading(), kGuardMs);
        for (LoadStatus *s : {state->sipStatus(), state->bmuStatus(), state->bsuosStatus()})
            QVERIFY2(s->ready(), qPrintable(s->errorMessage()));
        QCOMPARE(state->sip()->rows().size(), 48);
        QCOMPARE(state->bsuos()->notes(), QStringList());
    }

    // NESO failing: its days are missing and counted; the view still shows
    // the SIP series, "—" for the BSUoS cards and how many days failed.
    void nesoFailureHidesDays_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("mode");
        QTest::newRow("status 500") << 500 << "";
        QTest::newRow("not JSON") << 0 << "garbage";
        QTest::newRow("tariff as text") << 0 << "wrongtype";
    }
    void nesoFailureHidesDays()
    {
        QFETCH(int, status);
        QFETCH(QString, mode);
        // Set before the state is built, so the startup load itself loses all of its NESO days.
        QVERIFY(m_sim->setFault(kNeso, SimulatorFault{status, 0, mode, 0}));
        auto state = makeState();
        QTRY_VERIFY_WITH_TIMEOUT(!state->loading(), kGuardMs);
        QVERIFY2(state->bsuosStatus()->ready(), qPrintable(state->bsuosStatus()->errorMessage()));
        // An injected status answers a day's first request; the other faults
        // shape the reply to the field name the resource knows.
        QCOMPARE(m_sim->requestCount(kNeso), 14 * (status != 0 ? 1 : m_nesoPerDay));
        QCOMPARE(state->bsuos()->notes(), QStringList{"14 of 14 days could not be loaded"});
        const kestrane::BsuosContent &content = state->bsuos()->content();
        // With no tariff at all the BSUoS series is left out and not drawn empty, so SIP becomes
        // the only series. Code that takes the first series to be BSUoS would be wrong in this
        // case.
        QCOMPARE(seriesNames(content.series), QStringList{"SIP"});
        const QStringList cards = cardTexts(content.cards);
        QCOMPARE(cards.at(0), QStringLiteral("Latest BSUoS: —"));
        QCOMPARE(cards.at(1), QStringLiteral("Avg BSUoS: —"));
        QVERIFY(cards.at(2) != QStringLiteral("Latest Avg SIP: —"));
    }

    // A load replaced by a newer one is never shown, even when it finishes
    // (here: fails) after the newer one.
    void replacedLoadIgnored()
    {
        auto state = makeState();
        QTRY_VERIFY_WITH_TIMEOUT(!state->loading(), kGuardMs);
        const QString today = state->sipDay()->text();
        // Taken once startup is over, so the wait below can recognise the arrival of exactly one
        // more request.
        const qint64 before = m_sim->requestCount(kSip);

        // The fault holds a single request, that of the next day. The request sent by previous()
        // is answered although the fault is still set; otherwise the wait for loading to end would
        // run out.
        QVERIFY(m_sim->setFault(kSip, SimulatorFault{0, 0, QStringLiteral("hang"), 1}));
        state->sipDay()->next();
        // The request must have reached the simulator before the date moves back. Otherwise the
        // fault could catch the second request instead, and the test would hold the wrong load.
        QTRY_COMPARE_WITH_TIMEOUT(m_sim->requestCount(kSip), before + 1, kGuardMs); // held
        state->sipDay()->previous();
        // Loading ends while the first request is still held, so a replaced load must no longer
        // count towards loading().
        QTRY_VERIFY_WITH_TIMEOUT(!state->loading(), kGuardMs);
        QVERIFY(state->sipStatus()->ready());
        QCOMPARE(state->sipDay()->text(), today);

        QVERIFY(m_sim->clearFault(kSip)); // the held request now gets 503
        // A fixed wait is needed here: an ignored reply changes nothing that could be waited for,
        // so the late failure is given time to arrive before the state is checked again.
        QTest::qWait(1000);
        QVERIFY(state->sipStatus()->ready());
        // The rows are checked as well as the status, since a late reply could replace the data
        // without touching the status.
        QCOMPARE(state->sip()->rows().first().settlementDate.date(), clock::nowUtc().date());
    }

    // Refresh restarts the three loads and keeps the view and the filter.
    void refreshKeepsViewAndFilter()
    {
        auto state = makeState();
        QTRY_VERIFY_WITH_TIMEOUT(!state->loading(), kGuardMs);
        // Both choices differ from the defaults (SIP and "All"), so a refresh that reset them
        // would be noticed.
        state->selectSegment(KestraneState::FleetStatus);
        state->selectFilter(QStringLiteral("Offline"));
        const Counts before = counts();
        state->refresh();
        QVERIFY(state->sipStatus()->loading() && state->bmuStatus()->loading() && state->bsuosStatus()->loading());
        QTRY_VERIFY_WITH_TIMEOUT(!state->loading(), kGuardMs);
        // The cost is that of a start: two SIP requests, one for the fleet and 14 NESO days,
        // because the two-week window is kept too.
        QCOMPARE(counts(), (Counts{before.sip + 2, before.bmu + 1, before.neso + 14 * m_nesoPerDay}));
        QCOMPARE(state->segment(), int(KestraneState::FleetStatus));
        QCOMPARE(state->fleet()->filter(), QStringLiteral("Offline"));
        // A status may carry more text after the word, so the filter matches the beginning and not
        // the whole status.
        for (const BmuStatusRecord &unit : state->fleet()->content().shown)
            QVERIFY(unit.status.startsWith(QStringLiteral("Offline")));
    }

    // --- The screen offscreen ------------------------------------------------

    // Choosing a view shows it and loads nothing.
    void viewSelectorDoesNotReload()
    {
        auto state = makeState();
        // The view is given a plain pointer to the state. The state is declared first and so
        // destroyed last, which keeps it alive for as long as the QML bindings may read it; keep
        // this order in the screen tests.
        auto view = showScreen(kScreenUrl, state.get());
        QVERIFY(view->rootObject());
        QTRY_VERIFY_WITH_TIMEOUT(!view->rootObject()->property("loading").toBool(), kGuardMs);
        QQuickItem *root = view->rootObject();
        const Counts before = counts();

        // The segment is a choice of what is visible: the checks rely on one view's items being
        // shown while the other's are not.
        QVERIFY(shown(findNamed(root, "sipChart")));
        QVERIFY(!shown(findNamed(root, "fleetList")));
        QVERIFY(click(*view, findNamed(root, "segment_Fleet")));
        QCOMPARE(state->segment(), int(KestraneState::FleetStatus));
        // Visibility is waited for, whereas the state's segment is compared at once: the click
        // changes the state directly, but the items may follow on a later turn of the event loop.
        QTRY_VERIFY(shown(findNamed(root, "fleetList")));
        QVERIFY(!shown(findNamed(root, "sipChart")));

        QVERIFY(click(*view, findNamed(root, "segment_BSUoS")));
        QCOMPARE(state->segment(), int(KestraneState::BsuosSip));
        QTRY_VERIFY(shown(findNamed(root, "bsuosChart")));
        QVERIFY(click(*view, findNamed(root, "segment_SIP")));
        QCOMPARE(state->segment(), int(KestraneState::SipForecast));
        QTRY_VERIFY(shown(findNamed(root, "sipChart")));
        QVERIFY(!view->rootObject()->property("loading").toBool());
        // Compared after going through all three views and back, so a view that fetched when shown
        // would be caught wherever it happened.
        QCOMPARE(counts(), before);
    }

    // The SIP view: the chart bound to the state, its axis labels, legend and
    // cards; the date line reloads only the SIP view.
    void sipViewAndDateLine()
    {
        auto state = makeState();
        auto view = showScreen(kScreenUrl, state.get());
        QTRY_VERIFY_WITH_TIMEOUT(!view->rootObject()->property("loading").toBool(), kGuardMs);
        QQuickItem *root = view->rootObject();

        // The cast gives null both when the item is missing and when it is of another type, so the
        // check below covers both.
        auto *chart = qobject_cast<charts::LineChart *>(findNamed(root, "sipChart"));
        QVERIFY(chart);
        QCOMPARE(chart->series(), state->sip()->series());
        QCOMPARE(chart->leftAxis()->min(), state->sip()->yMin());
        QCOMPARE(chart->leftAxis()->max(), state->sip()->yMax());
        QCOMPARE(chart->leftAxis()->name(), QStringLiteral("£/MWh"));
        QCOMPARE(chart->animationDuration(), 150);
        // Bottom labels over the periods 1 to 48 as the chart places them.
        QStringList labels;
        // Runs the chart's own tick calculation with the axis settings bound in QML. The labels
        // are the multiples of 8 with the ends added: SP1 is there only because includeEnds puts
        // it there, while SP48 is both an end and a multiple and must not appear twice.
        for (double v :
             charts::geometry::tickValues({1, 48}, chart->bottomAxis()->interval(), chart->bottomAxis()->includeEnds()))
            labels.append(chart->bottomAxis()->labelFor(v, 0));
        QCOMPARE(labels, (QStringList{"SP1", "SP8", "SP16", "SP24", "SP32", "SP40", "SP48"}));
        // Value labels are rounded to whole pounds, not cut off: 99.6 becomes £100 and not £99.
        QCOMPARE(chart->leftAxis()->labelFor(99.6, 0), QStringLiteral("£100"));

        QQuickItem *legend = findNamed(root, "sipLegend");
        QVERIFY(shown(legend));
        // The loop takes its names from the state, so the check also holds on a day without
        // actuals, when there is no Actual series to look for.
        for (const charts::LineSeries &s : state->sip()->series())
            QVERIFY2(shown(findNamed(legend, QStringLiteral("legend_") + s.name)), qPrintable(s.name));
        QQuickItem *latest = findNamed(root, "card_Latest Actual SIP");
        QVERIFY(shown(latest));
        QCOMPARE(latest->property("value").toString(), state->sip()->content().cards.at(0).value);

        const QString today = state->sipDay()->text();
        QCOMPARE(findNamed(root, "sipDate")->property("text").toString(), today);
        const Counts before = counts();
        // The steps go to yesterday, back to today and on to tomorrow, three loads in all. Each is
        // waited for before the next click, because a newer load replaces an older one and the
        // steps would then no longer be tested separately.
        QVERIFY(click(*view, findNamed(root, "previousDay")));
        QVERIFY(state->sipStatus()->loading());
        QTRY_VERIFY_WITH_TIMEOUT(!state->loading(), kGuardMs);
        QCOMPARE(findNamed(root, "sipDate")->property("text").toString(),
                 kestrane::displayDate(clock::nowUtc().addDays(-1)));
        QVERIFY(click(*view, findNamed(root, "nextDay")));
        QTRY_VERIFY_WITH_TIMEOUT(!state->loading(), kGuardMs);
        QVERIFY(click(*view, findNamed(root, "nextDay")));
        QTRY_VERIFY_WITH_TIMEOUT(!state->loading(), kGuardMs);
        QCOMPARE(findNamed(root, "sipDate")->property("text").toString(),
                 kestrane::displayDate(clock::nowUtc().addDays(1)));
        // Three steps make three SIP requests. Coming back to today asks again, so a day already
        // seen is not served from an earlier load.
        QCOMPARE(counts(), (Counts{before.sip + 3, before.bmu, before.neso}));
        QVERIFY(state->sipStatus()->ready());
    }

    // In a small window (800x500 leaves the screen 800x420 above the
    // navigation bar) each chart keeps a readable plot with at least three
    // value labels, and the view scrolls instead; a tooltip near the top of
    // the plot stays whole inside the window.
    void chartsInASmallWindow_data()
    {
        QTest::addColumn<QString>("segment");
        QTest::addColumn<QString>("chartName");
        QTest::addColumn<QString>("scrollName");
        QTest::addColumn<QSize>("size");
        // The smaller size is too low for the chart's minimum and must scroll. For the larger one
        // the test only requires that scrolling agrees with the measured heights. The size is part
        // of the row name, as in "SIP 800x420".
        for (const QSize size : {QSize(800, 420), QSize(1100, 740)}) {
            const QByteArray at = QByteArray::number(size.width()) + "x" + QByteArray::number(size.height());
            QTest::newRow("SIP " + at) << "segment_SIP"
                                       << "sipChart"
                                       << "sipScroll" << size;
            QTest::newRow("BSUoS " + at) << "segment_BSUoS"
                                         << "bsuosChart"
                                         << "bsuosScroll" << size;
        }
    }

    void chartsInASmallWindow()
    {
        QFETCH(QString, segment);
        QFETCH(QString, chartName);
        QFETCH(QString, scrollName);
        QFETCH(QSize, size);
        auto state = makeState();
        auto view = showScreen(kScreenUrl, state.get(), size);
        QTRY_VERIFY_WITH_TIMEOUT(!view->rootObject()->property("loading").toBool(), kGuardMs);
        QQuickItem *root = view->rootObject();
        QVERIFY(click(*view, findNamed(root, segment)));
        auto *chart = qobject_cast<charts::LineChart *>(findNamed(root, chartName));
        QTRY_VERIFY(shown(chart));
        // The plot rectangle and the labels are measured below, so the chart must have come to
        // rest first.
        QTRY_VERIFY(!chart->isAnimating());

        // Guards against a chart squeezed flat in a low window: the content keeps its minimum
        // height and the rest is reached by scrolling.
        QVERIFY2(chart->plotRect().height() >= 120, qPrintable(QString::number(chart->plotRect().height())));
        QStringList labels;
        for (const charts::AxisLabel &label : chart->leftLabels())
            labels.append(label.text);
        QVERIFY2(labels.size() >= 3, qPrintable(labels.join(u", ")));
        // Whatever does not fit is reached by scrolling.
        QQuickItem *scroll = findNamed(root, scrollName);
        QVERIFY(scroll);
        // Half a pixel of slack keeps rounding in the layout from turning scrolling on: content of
        // 420.3 in a height of 420 does not scroll, 421 does.
        QCOMPARE(scroll->property("scrolls").toBool(),
                 scroll->property("minimumContentHeight").toDouble() > scroll->height() + 0.5);
        if (size.height() < 500)
            QVERIFY(scroll->property("scrolls").toBool());

        // The tallest tooltip: the pointer at the top of the plot, left, middle and right.
        const QRectF plot = chart->plotRect();
        const QRectF window(0, 0, view->width(), view->height());
        // The points lie just inside the plot, 2 from the sides and 1 below the top, so the chart
        // takes them as hits while the tooltip has the least room above and beside it.
        for (const double x : {plot.left() + 2, plot.center().x(), plot.right() - 2}) {
            chart->pointAt(QPointF(x, plot.top() + 1));
            QVERIFY(chart->tooltipVisible());
            // The rectangle is in window coordinates, so it can be compared with the window
            // directly, even though the pointer position was given in the chart's own.
            const QRectF box = chart->tooltipRectInWindow();
            QVERIFY(!box.isEmpty());
            QVERIFY2(window.contains(box),
                     qPrintable(
                         QStringLiteral("%1,%2 %3x%4").arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height())));
        }
        chart->clearPointer();
        // An empty rectangle is how the chart reports that no tooltip is shown, which is also why
        // the loop checks that the box is not empty: contains() alone would not prove that
        // anything was drawn.
        QVERIFY(chart->tooltipRectInWindow().isEmpty());
    }

    // The week control reloads the BSUoS view only.
    void weekControl()
    {
        auto state = makeState();
        auto view = showScreen(kScreenUrl, state.get());
        QTRY_VERIFY_WITH_TIMEOUT(!view->rootObject()->property("loading").toBool(), kGuardMs);
        QQuickItem *root = view->rootObject();
        QVERIFY(click(*view, findNamed(root, "segment_BSUoS")));
        // The week control belongs to the BSUoS view, so it can be clicked only after that view
        // has been chosen and shown.
        QTRY_VERIFY(shown(findNamed(root, "weeks_2 Weeks")));
        QVERIFY(findNamed(root, "weeks_2 Weeks")->property("checked").toBool());

        const Counts before = counts();
        QVERIFY(click(*view, findNamed(root, "weeks_1 Week")));
        QCOMPARE(state->weeks(), 1);
        QVERIFY(state->bsuosStatus()->loading());
        QTRY_VERIFY_WITH_TIMEOUT(!state->loading(), kGuardMs);
        QVERIFY(state->bsuosStatus()->ready());
        // One more SIP-model request and seven more NESO days, with the fleet unchanged: the SIP
        // view does not reload although its route was used.
        QCOMPARE(counts(), (Counts{before.sip + 1, before.bmu, before.neso + 7 * m_nesoPerDay}));
        QVERIFY(findNamed(root, "weeks_1 Week")->property("checked").toBool());
        QVERIFY(!findNamed(root, "weeks_2 Weeks")->property("checked").toBool());
        // At most seven and not exactly seven, because this test runs on the current date and
        // today may have no data yet.
        QVERIFY(state->bsuos()->content().days.size() <= 7);

        QVERIFY(click(*view, findNamed(root, "weeks_4 Weeks")));
        QTRY_VERIFY_WITH_TIMEOUT(!state->loading(), kGuardMs);
        // The snapshot dates from before both clicks, so the two windows add up: 7 + 28 = 35 days
        // of NESO and two SIP-model requests.
        QCOMPARE(counts(), (Counts{before.sip + 2, before.bmu, before.neso + (7 + 28) * m_nesoPerDay}));
        QCOMPARE(state->weeks(), 4);
        QCOMPARE(state->segment(), int(KestraneState::BsuosSip));

        auto *chart = qobject_cast<charts::LineChart *>(findNamed(root, "bsuosChart"));
        QVERIFY(chart);
        // Compared with a retry, as the chart may take over the new series a little after the
        // state has finished loading.
        QTRY_COMPARE(chart->series(), state->bsuos()->series());
        QCOMPARE(chart->bottomAxis()->interval(), state->bsuos()->bottomInterval());
        QVERIFY(chart->bottomAxis()->includeEnds());
        // The axis passes an index, and the label comes from the list of days: 0 must give the
        // label of the first day in the window.
        QCOMPARE(chart->bottomAxis()->labelFor(0, 0), kestrane::bsuosBottomLabel(state->bsuos()->content().days, 0));
        QVERIFY(shown(findNamed(root, "card_Avg BSUoS")));
        // The legend has its own longer wording, so its items are not named after the series
        // "BSUoS" and "SIP" as they are in the SIP view.
        QVERIFY(shown(findNamed(root, "legend_BSUoS (daily avg)")));
        QVERIFY(shown(findNamed(root, "legend_SIP Actual (daily avg)")));
    }

    // The chips filter the list without fetching; the list is built lazily.
    void fleetChips()
    {
        auto state = makeState();
        auto view = showScreen(kScreenUrl, state.get());
        QTRY_VERIFY_WITH_TIMEOUT(!view->rootObject()->property("loading").toBool(), kGuardMs);
        QQuickItem *root = view->rootObject();
        QVERIFY(click(*view, findNamed(root, "segment_Fleet")));
        QQuickItem *list = findNamed(root, "fleetList");
        QTRY_VERIFY(shown(list));
        QVERIFY(findNamed(root, "chip_All")->property("checked").toBool());

        const int all = list->property("count").toInt();
        QCOMPARE(all, int(state->fleet()->content().shown.size()));
        // Row items are created some time after the list becomes visible; counting before one
        // exists would find none built.
        QTRY_VERIFY(findNamed(list, "badge") != nullptr);
        // Lazily built: far fewer row items than units.
        int built = 0;
        // The list's content item may hold other children than rows, so a child counts as a row
        // only if it has the fpnText property.
        QQuickItem *contentItem = list->property("contentItem").value<QQuickItem *>();
        for (QQuickItem *child : contentItem->childItems())
            built += child->property("fpnText").isValid() ? 1 : 0;
        // Both bounds matter: none built would mean the list shows nothing, and all built would
        // mean every unit got an item whether in sight or not.
        QVERIFY2(built > 0 && built < all, qPrintable(QStringLiteral("%1 of %2").arg(built).arg(all)));

        const qint64 bmuBefore = m_sim->requestCount(kBmu);
        // The first card sums up the whole fleet, so its value is kept here and must stay the same
        // under each filter below.
        const QString totals = test::rowRoles(*state->fleet()->cards(), 0).value("value").toString();
        for (const QString filter :
             {QStringLiteral("Generating"), QStringLiteral("Offline"), QStringLiteral("Margin")}) {
            QVERIFY(click(*view, findNamed(root, QStringLiteral("chip_") + filter)));
            QCOMPARE(state->fleet()->filter(), filter);
            QVERIFY(findNamed(root, QStringLiteral("chip_") + filter)->property("checked").toBool());
            QVERIFY(!findNamed(root, QStringLiteral("chip_All"))->property("checked").toBool());
            // Fetched anew after each click, because the filter changes the content.
            const auto &shownUnits = state->fleet()->content().shown;
            QTRY_COMPARE(list->property("count").toInt(), int(shownUnits.size()));
            // The same predicate that defines the filter is applied to each unit shown. This
            // proves that nothing foreign is listed; the heading and the list count are compared
            // with the same content separately.
            for (const BmuStatusRecord &unit : shownUnits)
                QVERIFY(kestrane::shownUnder(filter, unit.status));
            QCOMPARE(findNamed(root, "fleetHeading")->property("text").toString(), state->fleet()->heading());
            QVERIFY(state->fleet()->heading().endsWith(QStringLiteral("  %1 units").arg(shownUnits.size())));
            QCOMPARE(test::rowRoles(*state->fleet()->cards(), 0).value("value").toString(), totals);
        }
        // The selected chip stays selected when pressed again.
        QVERIFY(click(*view, findNamed(root, "chip_Margin")));
        QCOMPARE(state->fleet()->filter(), QStringLiteral("Margin"));
        QVERIFY(findNamed(root, "chip_Margin")->property("checked").toBool());
        // Covers all the clicks since the snapshot, so the filters must work on the units already
        // loaded.
        QCOMPARE(m_sim->requestCount(kBmu), bmuBefore);
    }

    // Refresh reloads all three; a failed view shows its error panel and its
    // Retry button recovers it.
    void refreshAndRetryButtons()
    {
        auto state = makeState();
        auto view = showScreen(kScreenUrl, state.get());
        QTRY_VERIFY_WITH_TIMEOUT(!view->rootObject()->property("loading").toBool(), kGuardMs);
        QQuickItem *root = view->rootObject();
        QVERIFY(click(*view, findNamed(root, "segment_Fleet")));
        // The searches below start from this view and not from the root, so an error panel
        // belonging to another view cannot be found by mistake.
        QQuickItem *fleetView = findNamed(root, "fleetView");
        QTRY_VERIFY(shown(findNamed(fleetView, "fleetList")));

        // Set after the first load, so the list is on screen before the failure and its
        // replacement by the error panel can be seen.
        QVERIFY(m_sim->setFault(kBmu, 500));
        const Counts before = counts();
        QQuickItem *refresh = findNamed(root, "refreshButton");
        QVERIFY(click(*view, refresh));
        QVERIFY(view->rootObject()->property("loading").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(!view->rootObject()->property("loading").toBool(), kGuardMs);
        // A request answered with an error is counted like any other, so a refresh with a failing
        // fleet costs the same as a successful one and shows no hidden repeat.
        QCOMPARE(counts(), (Counts{before.sip + 2, before.bmu + 1, before.neso + 14 * m_nesoPerDay}));
        QQuickItem *error = findNamed(fleetView, "errorView");
        QTRY_VERIFY(shown(error));
        QCOMPARE(error->property("message").toString(), kFailed);
        QVERIFY(!shown(findNamed(fleetView, "fleetList")));
        QCOMPARE(state->segment(), int(KestraneState::FleetStatus));

        QVERIFY(m_sim->clearFault(kBmu));
        // The button is found by its text and by its class given as a string, so the test needs no
        // private Qt Quick Controls header.
        QQuickItem *retry = findItem(error, [](QQuickItem *i) {
            return i->inherits("QQuickAbstractButton") && i->property("text").toString() == QStringLiteral("Retry");
        });
        QVERIFY(click(*view, retry));
        QTRY_VERIFY_WITH_TIMEOUT(state->bmuStatus()->ready(), kGuardMs);
        QTRY_VERIFY(shown(findNamed(fleetView, "fleetList")));
        QVERIFY(!shown(error));
        // Against the same snapshot only the fleet count has grown, from one to two: the button
        // retries its own view and not the whole screen.
        QCOMPARE(counts(), (Counts{before.sip + 2, before.bmu + 2, before.neso + 14 * m_nesoPerDay}));
    }

    // --- The BSUoS view's notes, against a scripted server ---------------------

    // Failed BSUoS days are counted and the SIP call's failure told, under
    // the chart; the texts come from the state and the view shows them.
    void bsuosNotesUnderTheChart_data()
    {
        // failingDays are ISO dates as they appear in the NESO query. The notes column is ordered,
        // the failed days before the SIP note, and serves for both the state and the screen.
        QTest::addColumn<QStringList>("failingDays");
        QTest::addColumn<bool>("sipFails");
        QTest::addColumn<QStringList>("series");
        QTest::addColumn<QStringList>("notes");
        QTest::newRow("everything loaded") << QStringList{} << false << QStringList{"BSUoS", "SIP"} << QStringList{};
        QTest::newRow("3 of 14 days failed")
            << QStringList{"2024-06-02", "2024-06-08", "2024-06-14"} << false << QStringList{"BSUoS", "SIP"}
            << QStringList{"3 of 14 days could not be loaded"};
        QTest::newRow("SIP failed") << QStringList{} << true << QStringList{"BSUoS"}
                                    << QStringList{"SIP actuals could not be loaded"};
        QTest::newRow("both") << QStringList{"2024-06-05"} << true << QStringList{"BSUoS"}
                              << QStringList{"1 of 14 days could not be loaded", "SIP actuals could not be loaded"};
    }
    void bsuosNotesUnderTheChart()
    {
        QFETCH(QStringList, failingDays);
        QFETCH(bool, sipFails);
        QFETCH(QStringList, series);
        QFETCH(QStringList, notes);

        // Two weeks ending on 14 June 2024: 1 to 14 June.
        const QDateTime now(QDate(2024, 6, 14), QTime(12, 0), QTimeZone::utc());
        // The fixed date makes the window match the scripted days. It has to be in place before
        // the state is built, as the window is worked out when the load starts.
        clock::setNowForTesting([now] { return now; });
        TestHttpServer server;
        // The handler uses the fetched columns by reference. They are declared before the server
        // and so outlive it.
        server.setHandler([&](const RecordedRequest &r) {
            // The fleet is not under test here; an empty document is enough to let its load end,
            // and its result is not checked.
            if (r.path == kBmu)
                return ScriptedReply::withType("<D/>", "application/xml");
            if (r.path == kSip) {
                // The SIP view uses the same path, so it fails in these rows too; the test looks
                // only at the BSUoS view.
                if (sipFails)
                    return ScriptedReply::withType("", "text/html", 502);
                QByteArray rows;
                // One row per day, all for period 1, so a day's average equals its single price: 1
                // June is "01/06/2024" at 61 and 14 June is at 74. The dates asked for are
                // ignored, and the SIP view gets the same 14 rows.
                for (int day = 1; day <= 14; ++day)
                    rows += QStringLiteral("<ROW><PRD_NUMBER_>1</PRD_NUMBER_><STLMNT_PRD_ID_DATE>%1/06/2024 00:00:00"
                                           "</STLMNT_PRD_ID_DATE><SIP_ACTUAL>%2</SIP_ACTUAL></ROW>")
                                .arg(day, 2, 10, QLatin1Char('0'))
                                .arg(60 + day)
                                .toUtf8();
                return ScriptedReply::withType("<ROWSET>" + rows + "</ROWSET>", "application/xml");
            }
            const QString filters = r.queryValue(QStringLiteral("filters"));
            // Takes the ten characters after the first :" in the filter, which are the date: a
            // value beginning 2024-06-05 gives "2024-06-05". The 2 skips the colon and the quote.
            const QString day = filters.mid(filters.indexOf(QStringLiteral(":\"")) + 2, 10);
            if (failingDays.contains(day))
                return ScriptedReply::json("{}", 500);
            // The tariff is half the day of the month, so the days differ: 5 June gives 2.5 and 14
            // June gives 7. The reply uses the field name asked for first, so no second request is
            // needed.
            return ScriptedReply::json(
                QStringLiteral(
                    R"j({"result":{"records":[{"Settlement Date":"%1T00:00:00","BSUoS Tariff_GBP per MWh":%2}]}})j")
                    .arg(day)
                    .arg(day.right(2).toInt() / 2.0)
                    .toUtf8());
        });
        // Built by hand because makeState() would point the services at the simulator and not at
        // this server.
        auto state = std::make_unique<KestraneState>(Services::allAt(server.origin()));
        QTRY_VERIFY_WITH_TIMEOUT(!state->loading(), kGuardMs);
        QVERIFY2(state->bsuosStatus()->ready(), qPrintable(state->bsuosStatus()->errorMessage()));
        QCOMPARE(seriesNames(state->bsuos()->series()), series);
        // A failed day leaves no point at all, neither a zero nor a gap: three failures leave 11
        // points. BSUoS is the first series in all four rows, since some days always load.
        QCOMPARE(state->bsuos()->content().series.first().points.size(), 14 - failingDays.size());
        QCOMPARE(state->bsuos()->notes(), notes);

        auto view = showScreen(kScreenUrl, state.get());
        QQuickItem *root = view->rootObject();
        QVERIFY(root);
        QVERIFY(click(*view, findNamed(root, "segment_BSUoS")));
        QTRY_VERIFY(shown(findNamed(root, "bsuosChart")));
        QStringList shownNotes;
        // Held in a std::function because the lambda calls itself. It visits a parent before its
        // children and the children in order, so the notes are collected in the order of the item
        // tree, which must match that of the state.
        std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
            // Hidden notes are passed over, so an item that exists but is not visible does not
            // count as told to the user.
            if (item->objectName() == QLatin1String("bsuosNote") && shown(item))
                shownNotes.append(item->property("text").toString());
            for (QQuickItem *child : item->childItems())
                collect(child);
        };
        collect(root);
        QCOMPARE(shownNotes, notes);
        QVERIFY(shown(findNamed(root, "card_Latest BSUoS")));
    }
};

// QTEST_MAIN supplies the application object that the QQuickView tests need. As the test class is
// declared in a .cpp file, its moc output has to be included after it.
QTEST_MAIN(TestKestraneState)
#include "tst_kestrane_state.moc"

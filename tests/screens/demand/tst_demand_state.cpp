// The demand screen against the service simulator: its content now, each
// load failing and recovering, and the screen's controls driven offscreen.
#include "coro_wait.h"
#include "model_rows.h"
#include "quick_finders.h"
#include "screen_harness.h"
#include "simulator_test_case.h"
#include "screens/common/clock.h"
#include "services/services.h"
#include "screens/common/format.h"
#include "screens/demand/demand_state.h"
#include "services/bmrs_service.h"
#include "services/neso_service.h"
#include "simulator_process.h"

#include <wattmere/qml_plugins.h>

#include <QTest>
#include <QTimeZone>
#include <QUrlQuery>

using namespace wattmere;
using namespace wattmere::test;

namespace {

const QString kNdf = QStringLiteral("/bmrs/api/v1/forecast/demand/day-ahead/latest");
const QString kFuelHh = QStringLiteral("/bmrs/api/v1/datasets/FUELHH");
const QString kDatastore = QStringLiteral("/api/3/action/datastore_search");
const QString kScreenUrl = QStringLiteral("qrc:/qt/qml/Wattmere/Screens/Demand/DemandScreen.qml");
constexpr int kGuardMs = 20000;

// Truncates to the half hour in UTC, worked out here rather than through DemandState, so a mistake
// there cannot hide in the expected value. For 10:47 the minute 647 / 30 * 30 gives 630, which is
// 10:30.
QDateTime round30(const QDateTime &t)
{
    const QDateTime u = t.toUTC();
    const int m = (u.time().hour() * 60 + u.time().minute()) / 30 * 30;
    return QDateTime(u.date(), QTime(m / 60, m % 60), QTimeZone::utc());
}

} // namespace

class TestDemandState : public SimulatorTestCase
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init by name before each test, and this one hides the slot of the base class,
    // so the base version has to be called explicitly to prepare the simulator.
    void init()
    {
        SimulatorTestCase::init();
        clock::setNowForTesting({});
    }

    // The clock override lives outside the test object and would otherwise carry over to later
    // tests. Qt Test calls cleanup even when a check has ended the test early.
    void cleanup() { clock::setNowForTesting({}); }

    // Today: one point per period of the day, actuals for the periods
    // published so far, contiguous from SP 1.
    void todayNow()
    {
        DemandState state(Services::allAt(m_sim->origin()));
        QTRY_VERIFY_WITH_TIMEOUT(!state.status()->loading(), kGuardMs);
        QVERIFY2(state.status()->ready(), qPrintable(state.status()->errorMessage()));
        const ForecastChartData &data = state.chart()->data();
        QCOMPARE(data.forecast.size(), 48);
        QCOMPARE(data.labels.first(), QStringLiteral("SP 1"));
        QCOMPARE(data.labels.last(), QStringLiteral("SP 48"));
        QCOMPARE(data.bottomInterval, 8.0);

        const int period = clock::settlementPeriod(clock::nowUtc());
        QVERIFY2(data.actual.size() >= period - 2 && data.actual.size() <= period,
                 qPrintable(QStringLiteral("%1 actual points in period %2").arg(data.actual.size()).arg(period)));
        for (qsizetype i = 0; i < data.actual.size(); ++i)
            QCOMPARE(data.actual[i].x(), double(i));
        QStringList labels;
        for (const ChartCard &card : data.cards)
            labels.append(card.label);
        if (data.actual.isEmpty()) {
            QCOMPARE(labels, (QStringList{"Peak Forecast", "Min Forecast"}));
        } else {
            QCOMPARE(labels, (QStringList{"Peak Forecast", "Current Demand", "Avg Forecast"}));
            QCOMPARE(data.cards[1].value, forecast::gigawatts(data.actual.last().y(), 1));
        }
        QCOMPARE(m_sim->requestCount(kNdf), 1);
        QCOMPARE(m_sim->requestCount(kFuelHh), 1);
    }

    // The rolling window now: 145 slots in local time, forecasts only inside
    // it, actuals only up to the present half hour.
    void twoDaysNow()
    {
        DemandState state(Services::allAt(m_sim->origin()));
        QTRY_VERIFY_WITH_TIMEOUT(state.status()->ready(), kGuardMs);
        const QDateTime before = clock::nowUtc();
        state.selectLookahead(1);
        QTRY_VERIFY_WITH_TIMEOUT(!state.status()->loading(), kGuardMs);
        QVERIFY2(state.status()->ready(), qPrintable(state.status()->errorMessage()));
        const QDateTime after = clock::nowUtc();

        const ForecastChartData &data = state.chart()->data();
        QCOMPARE(data.labels.size(), 145);
        QCOMPARE(data.bottomInterval, 25.0);
        const QDateTime from = round30(before.addSecs(-24 * 3600));
        QVERIFY(data.labels.first() == format::date(from.toLocalTime(), "dd MMM HH:mm")
                || data.labels.first()
                    == format::date(round30(after.addSecs(-24 * 3600)).toLocalTime(), "dd MMM HH:mm"));
        // Yesterday's and today's actuals up to the present: the window starts
        // 24 hours back, so about 48 slots of them.
        QVERIFY(!data.actual.isEmpty());
        QCOMPARE(data.actual.first().x(), 0.0);
        QVERIFY2(data.actual.last().x() <= 48 && data.actual.last().x() >= 46,
                 qPrintable(QString::number(data.actual.last().x())));
        // Forecasts cover today and tomorrow whole (and the next day as far as
        // it is published: just after midnight it may not be yet).
        QVERIFY2(data.forecast.size() >= 96, qPrintable(QString::number(data.forecast.size())));
        QVERIFY(data.forecast.last().x() <= 144);
        QCOMPARE(m_sim->requestCount(kNdf), 1 + 1); // the whole window in one request
        QCOMPARE(m_sim->requestCount(kFuelHh), 1 + 2);
    }

    // With the clock at 10:47 yesterday every FUELHH row of that day exists,
    // but the window's actuals stop at the 10:30 slot; each actual is the sum
    // of all fuel types of its half hour.
    void actualsStopAtThePresent()
    {
        // Yesterday is used because its generation is complete, so rows after 10:47 do exist and a
        // missing cut-off would show up as extra points.
        const QDateTime now(QDateTime::currentDateTimeUtc().date().addDays(-1), QTime(10, 47), QTimeZone::utc());
        clock::setNowForTesting([now] { return now; });
        DemandState state(Services::allAt(m_sim->origin()));
        QTRY_VERIFY_WITH_TIMEOUT(!state.status()->loading(), kGuardMs);
        QVERIFY(state.status()->ready());
        // The today view has no cut at the present: it draws every period that has data, here all
        // 48, although the clock says 10:47.
        QCOMPARE(state.chart()->data().actual.size(), 48); // today mode: the whole day

        state.selectLookahead(1);
        QTRY_VERIFY_WITH_TIMEOUT(!state.status()->loading(), kGuardMs);
        QVERIFY2(state.status()->ready(), qPrintable(state.status()->errorMessage()));
        const ForecastChartData &data = state.chart()->data();
        QCOMPARE(data.actual.size(), 49); // 10:30 the day before to 10:30
        QCOMPARE(data.actual.last().x(), 48.0);

        BmrsService bmrs(m_sim->origin());
        // Fetches the same day again through a service of its own, so the expected sum comes from
        // the raw rows and not from the state being checked.
        const auto rows = awaitTask(bmrs.getFuelHh(now));
        QVERIFY(rows.succeeded());
        double sum = 0;
        for (const FuelHhRecord &row : *rows.value) {
            if (row.startTime == QDateTime(now.date(), QTime(10, 30), QTimeZone::utc()))
                sum += row.generation;
        }
        // Without this check a day lacking any 10:30 row would leave the sum at zero and blur the
        // cause of the mismatch in the next line.
        QVERIFY(sum > 0);
        // QCOMPARE allows a tiny relative difference between doubles, so the order in which the
        // fuel types are added does not matter.
        QCOMPARE(data.actual.last().y(), sum);
    }

    // Each load failing: the error view's text; then a retry recovers.
    void failureAndRetry_data()
    {
        QTest::addColumn<int>("lookahead");
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("times");
        QTest::addColumn<QString>("message");
        QTest::newRow("today: forecast") << 0 << kNdf << 500 << "" << 0
                                         << "HTTP 500 for /forecast/demand/day-ahead/latest";
        QTest::newRow("today: generation") << 0 << kFuelHh << 502 << "" << 0 << "HTTP 502 for /datasets/FUELHH";
        QTest::newRow("today: bad forecast row") << 0 << kNdf << 0 << "wrongtype" << 0 << "Failed to load data";
        QTest::newRow("two days: the forecast window")
            << 1 << kNdf << 404 << "" << 1 << "HTTP 404 for /forecast/demand/day-ahead/latest";
        QTest::newRow("two days: one generation day")
            << 1 << kFuelHh << 503 << "" << 1 << "HTTP 503 for /datasets/FUELHH";
    }
    void failureAndRetry()
    {
        QFETCH(int, lookahead);
        QFETCH(QString, route);
        QFETCH(int, status);
        QFETCH(QString, mode);
        QFETCH(int, times);
        QFETCH(QString, message);
        DemandState state(Services::allAt(m_sim->origin()));
        QTRY_VERIFY_WITH_TIMEOUT(state.status()->ready(), kGuardMs);

        QVERIFY(m_sim->setFault(route, SimulatorFault{status, 0, mode, times}));
        state.selectLookahead(lookahead);
        QTRY_VERIFY_WITH_TIMEOUT(!state.status()->loading(), kGuardMs);
        QVERIFY(state.status()->failed());
        QCOMPARE(state.status()->errorMessage(), message);

        QVERIFY(m_sim->clearFault(route));
        state.refresh();
        QVERIFY(state.status()->loading());
        QTRY_VERIFY_WITH_TIMEOUT(!state.status()->loading(), kGuardMs);
        QVERIFY2(state.status()->ready(), qPrintable(state.status()->errorMessage()));
        QVERIFY(!state.chart()->empty());
        QCOMPARE(state.lookahead(), lookahead);
    }

    // The requests run together and the load fails with the failure that
    // came first, once all have finished.
    void firstFailureWins()
    {
        DemandState state(Services::allAt(m_sim->origin()));
        QTRY_VERIFY_WITH_TIMEOUT(state.status()->ready(), kGuardMs);
        // The forecast fails with 500 after 1500 ms and the generation with 404 at once. The 404
        // is reported although the forecast is the slower one to finish, so the order of failures
        // counts, not the order of requests.
        QVERIFY(m_sim->setFault(kNdf, SimulatorFault{500, 1500, {}, 0}));
        QVERIFY(m_sim->setFault(kFuelHh, 404));
        state.refresh();
        QTRY_VERIFY_WITH_TIMEOUT(!state.status()->loading(), kGuardMs);
        QCOMPARE(state.status()->errorMessage(), QStringLiteral("HTTP 404 for /datasets/FUELHH"));
        QCOMPARE(m_sim->requestCount(kNdf), 2);
    }

    // A load replaced by a newer one never shows its result.
    void newestLoadWins()
    {
        DemandState state(Services::allAt(m_sim->origin()));
        QTRY_VERIFY_WITH_TIMEOUT(state.status()->ready(), kGuardMs);
        // The fault applies to one request, so the refresh below is held while the three forecast
        // requests of the later load get normal answers.
        QVERIFY(m_sim->setFault(kNdf, SimulatorFault{0, 0, QStringLiteral("hang"), 1}));
        state.refresh(); // today: its forecast request hangs
        // The held request must have reached the simulator before the window changes; otherwise a
        // request of the new load could take the fault and hang instead.
        QTRY_COMPARE_WITH_TIMEOUT(m_sim->requestCount(kNdf), 2, kGuardMs);
        state.selectLookahead(1);
        QTRY_VERIFY_WITH_TIMEOUT(!state.status()->loading(), kGuardMs);
        QVERIFY(state.status()->ready());
        QCOMPARE(state.chart()->data().labels.size(), 145);

        QVERIFY(m_sim->clearFault(kNdf)); // the held request now fails with 503
        // That nothing changes cannot be awaited as a condition, so a fixed second gives the late
        // failure time to arrive. The status must stay ready and the 145 labels in place.
        QTest::qWait(1000);
        QVERIFY(state.status()->ready());
        QCOMPARE(state.chart()->data().labels.size(), 145);
    }

    // The segmented control: each choice loads its window.
    void segmentedControl()
    {
        DemandState state(Services::allAt(m_sim->origin()));
        QStringList options;
        for (const QVariantMap &row : test::modelRows(*state.lookaheadOptions()))
            options.append(row.value("label").toString() + "|" + row.value("iconName").toString());
        QCOMPARE(options, (QStringList{"Today|today", "Current +2 Days|calendar_view_day"}));
        auto view = showScreen(kScreenUrl, &state);
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QTRY_VERIFY_WITH_TIMEOUT(!view->rootObject()->property("loading").toBool(), kGuardMs);
        QCOMPARE(state.chart()->data().labels.size(), 48);

        QQuickItem *today = findNamed(*view, "segment_Today");
        QQuickItem *twoDays = findNamed(*view, "segment_Current +2 Days");
        QVERIFY(today && twoDays);
        QVERIFY(today->property("selected").toBool());
        QVERIFY(!twoDays->property("selected").toBool());

        QVERIFY(click(*view, twoDays));
        QCOMPARE(state.lookahead(), 1);
        QVERIFY(view->rootObject()->property("loading").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(state.status()->ready(), kGuardMs);
        QVERIFY(twoDays->property("selected").toBool());
        QVERIFY(!today->property("selected").toBool());
        QCOMPARE(state.chart()->data().labels.size(), 145);
        QCOMPARE(m_sim->requestCount(kNdf), 1 + 1); // the whole window in one request
        snapshot(*view, "demand-two-days");

        auto *chart = findNamed(*view, "forecastChart");
        QVERIFY(shown(chart));
        QCOMPARE(chart->property("series").toList().size(), 2);
        QVERIFY(shown(findNamed(*view, "forecastLegend")));
        const QStringList cards = cardTexts(findNamed(*view, "forecastCards"));
        QCOMPARE(cards.size(), 3);
        QVERIFY(cards[0].startsWith("Peak Forecast: ") && cards[0].endsWith(" GW"));
        QVERIFY(cards[1].startsWith("Current Demand: "));
        QVERIFY(cards[2].startsWith("Avg Forecast: "));

        QVERIFY(click(*view, today));
        QCOMPARE(state.lookahead(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(state.status()->ready(), kGuardMs);
        QCOMPARE(state.chart()->data().labels.size(), 48);
        snapshot(*view, "demand-today");
    }

    // Refresh reloads the same window; while it runs the loading view shows.
    void refreshButton()
    {
        DemandState state(Services::allAt(m_sim->origin()));
        auto view = showScreen(kScreenUrl, &state);
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QTRY_VERIFY_WITH_TIMEOUT(state.status()->ready(), kGuardMs);

        // Holding the forecast reply back for a second keeps the load running long enough to look
        // at the loading view; the fault then ends by itself after that one request.
        QVERIFY(m_sim->setFault(kNdf, SimulatorFault{0, 1000, {}, 1}));
        QVERIFY(click(*view, findNamed(*view, "refreshButton")));
        QVERIFY(view->rootObject()->property("loading").toBool());
        QVERIFY(shown(findItem(view->rootObject(), [](QQuickItem *i) { return i->inherits("QQuickBusyIndicator"); })));
        QVERIFY(!shown(findNamed(*view, "forecastChart")));
        snapshot(*view, "demand-loading");
        QTRY_VERIFY_WITH_TIMEOUT(state.status()->ready(), kGuardMs);
        QVERIFY(shown(findNamed(*view, "forecastChart")));
        QCOMPARE(m_sim->requestCount(kNdf), 2);
        QCOMPARE(state.lookahead(), 0);
    }

    // A failed load shows the error view; the segments stay usable and
    // "Retry" recovers.
    void retryButton()
    {
        // Set before the state exists, so the very first load fails and the screen has never had
        // data to show.
        QVERIFY(m_sim->setFault(kFuelHh, 500));
        DemandState state(Services::allAt(m_sim->origin()));
        auto view = showScreen(kScreenUrl, &state);
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QTRY_VERIFY_WITH_TIMEOUT(state.status()->failed(), kGuardMs);

        // This pointer is used again after two further loads, so the error view must be hidden and
        // shown rather than destroyed and created anew.
        QQuickItem *errorView = findNamed(*view, "errorView");
        QVERIFY(shown(errorView));
        QVERIFY(findItem(errorView, [](QQuickItem *i) {
            return i->property("text").toString() == QStringLiteral("HTTP 500 for /datasets/FUELHH");
        }));
        QVERIFY(!shown(findNamed(*view, "forecastChart")));
        snapshot(*view, "demand-error");

        QVERIFY(click(*view, findNamed(*view, "segment_Current +2 Days")));
        QTRY_VERIFY_WITH_TIMEOUT(!state.status()->loading(), kGuardMs);
        // The fault is still active, so the new window fails as well, but the selection has moved
        // to 1 all the same.
        QVERIFY(state.status()->failed());
        QCOMPARE(state.lookahead(), 1);

        QVERIFY(m_sim->clearFault(kFuelHh));
        // The button belongs to the error view and must reload the window chosen while the error
        // was showing: 145 labels prove that it is not the today window that failed first.
        QVERIFY(click(*view, findButton(errorView, "Retry")));
        QTRY_VERIFY_WITH_TIMEOUT(state.status()->ready(), kGuardMs);
        QVERIFY(!shown(errorView));
        QVERIFY(shown(findNamed(*view, "forecastChart")));
        QCOMPARE(state.chart()->data().labels.size(), 145);
        QCOMPARE(cardTexts(findNamed(*view, "forecastCards")).size(), 3);
    }

    // Profile `spec` has no embedded generation: the table answers no rows,
    // so the screen is the forecast and the actual only, without a note.
    void companionEmptyInSpec()
    {
        DemandState state(Services::allAt(m_sim->origin()));
        QTRY_VERIFY_WITH_TIMEOUT(!state.status()->loading(), kGuardMs);
        QVERIFY2(state.status()->ready(), qPrintable(state.status()->errorMessage()));
        QVERIFY(state.chart()->data().companion.isEmpty());
        QCOMPARE(state.companionNote(), QString());
        QCOMPARE(m_sim->requestCount(kDatastore), 1);
        // The day's filter as a JSON object, on the demand data update table.
        const QUrlQuery query(QUrl(m_sim->lastRequest(kDatastore)));
        QCOMPARE(query.queryItemValue(u"resource_id"_qs), QString::fromLatin1(NesoService::kDemandResourceId));
        QCOMPARE(query.queryItemValue(u"filters"_qs, QUrl::FullyDecoded),
                 u"{\"SETTLEMENT_DATE\":\"%1\"}"_qs.arg(format::date(clock::nowUtc(), format::kIsoDate)));
    }

    // The companion failing costs its line only: the rest loads, the note
    // says why, and the next load brings the line back.
    void companionFailsAlone()
    {
        QVERIFY(m_sim->setFault(kDatastore, 503));
        DemandState state(Services::allAt(m_sim->origin()));
        auto view = showScreen(kScreenUrl, &state);
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QTRY_VERIFY_WITH_TIMEOUT(!state.status()->loading(), kGuardMs);
        QVERIFY2(state.status()->ready(), qPrintable(state.status()->errorMessage()));
        QCOMPARE(state.chart()->data().forecast.size(), 48);
        QVERIFY(state.chart()->data().companion.isEmpty());
        const QString day = format::date(clock::nowUtc(), format::kIsoDate);
        QCOMPARE(state.companionNote(), u"Demand incl. embedded unavailable: HTTP 503 for demand data %1"_qs.arg(day));
        QQuickItem *note = findNamed(*view, "companionNote");
        QVERIFY(shown(note));
        QCOMPARE(note->property("text").toString(), state.companionNote());
        QVERIFY(shown(findNamed(*view, "forecastChart")));

        QVERIFY(m_sim->clearFault(kDatastore));
        state.refresh();
        QTRY_VERIFY_WITH_TIMEOUT(state.status()->ready() && !state.status()->loading(), kGuardMs);
        QCOMPARE(state.companionNote(), QString());
        QVERIFY(!shown(note));
    }

    // Profile `live`: ND + embedded wind + embedded solar on both look-aheads.
    // Where a period has been published the simulator's ND is the FUELHH sum,
    // so the line lies the embedded generation above the actual; each value
    // is the sum of the rows the portal answers for its period.
    void companionLive()
    {
        const auto live = SimulatorProcess::live();
        QVERIFY2(live->isRunning(), qPrintable(live->errorString()));
        DemandState state(Services::allAt(live->origin()));
        QTRY_VERIFY_WITH_TIMEOUT(!state.status()->loading(), kGuardMs);
        QVERIFY2(state.status()->ready(), qPrintable(state.status()->errorMessage()));
        QCOMPARE(state.companionNote(), QString());
        const ForecastChartData today = state.chart()->data();
        QVERIFY(!today.companion.isEmpty());

        const QDate day = QDate::fromString(format::date(clock::nowUtc(), format::kIsoDate), Qt::ISODate);
        NesoService neso(live->origin());
        const auto rows = awaitTask(neso.getDemandEmbedded(day, day));
        QVERIFY2(rows.succeeded(), qPrintable(rows.failureText()));
        QHash<int, DemandEmbeddedRecord> byPeriod;
        int lastOutturn = 0;
        for (const DemandEmbeddedRecord &r : *rows.value) {
            byPeriod.insert(r.settlementPeriod, r);
            if (!r.forecast)
                lastOutturn = std::max(lastOutturn, r.settlementPeriod);
        }
        int compared = 0;
        for (const QPointF &p : today.companion) {
            const int period = today.labels.at(qsizetype(p.x())).mid(3).toInt();
            const DemandEmbeddedRecord r = byPeriod.value(period);
            QVERIFY(r.settlementPeriod == period);
            // A forecast row may be reissued between the two requests, and the
            // newest outturn may have been published in between.
            if (!r.forecast && period < lastOutturn) {
                ++compared;
                QCOMPARE(p.y(), *r.nationalDemand + *r.embeddedWind + *r.embeddedSolar);
                const auto actual = std::find_if(today.actual.cbegin(), today.actual.cend(),
                                                 [&](const QPointF &a) { return a.x() == p.x(); });
                if (actual != today.actual.cend())
                    QCOMPARE(p.y() - actual->y(), *r.embeddedWind + *r.embeddedSolar);
            }
        }
        if (lastOutturn > 2) // past the first hour of the day
            QVERIFY(compared > 0);
        QVERIFY(state.chart()->hasLegend());
        QCOMPARE(state.chart()->legend()->rows().last().label, QStringLiteral("Demand incl. embedded"));

        state.selectLookahead(1);
        QTRY_VERIFY_WITH_TIMEOUT(state.status()->ready() && !state.status()->loading(), kGuardMs);
        const ForecastChartData twoDays = state.chart()->data();
        QCOMPARE(twoDays.labels.size(), 145);
        // Forecast rows reach two days after today: the window's end is covered.
        QVERIFY(twoDays.companion.size() >= 140);
        QCOMPARE(twoDays.companion.last().x(), 144.0);
        QCOMPARE(state.companionNote(), QString());
    }

    // No forecast rows: the grey text, whatever the actual data.
    void noForecast()
    {
        QVERIFY(m_sim->setFaultMode(kNdf, "empty"));
        DemandState state(Services::allAt(m_sim->origin()));
        auto view = showScreen(kScreenUrl, &state);
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QTRY_VERIFY_WITH_TIMEOUT(!state.status()->loading(), kGuardMs);
        // An empty reply is a successful load, so the grey text appears and not the error view
        // with its retry button.
        QVERIFY(state.status()->ready());
        QQuickItem *empty = findNamed(*view, "emptyText");
        QVERIFY(shown(empty));
        QCOMPARE(empty->property("text").toString(), QStringLiteral("No forecast data available"));
        QVERIFY(!shown(findNamed(*view, "forecastChart")));
    }
};

// Unlike the table tests, these need an application object with a window system, since they open a
// QML window and send mouse clicks to it.
QTEST_MAIN(TestDemandState)
#include "tst_demand_state.moc"

// The Prices screen's state against the simulator: today's and a past day's
// content, requests, injected failures, retry, and replaced loads.
#include "screens/common/load_status.h"
#include "services/services.h"
#include "screens/prices/prices_state.h"
#include "services/bmrs_service.h"
#include "coro_wait.h"
#include "model_rows.h"
#include "simulator_test_case.h"

#include <QSignalSpy>
#include <QTimeZone>
#include <QTest>

using namespace wattmere;

namespace {

// The simulator files its counters, last requests and faults under these paths. System prices add
// the date as a further path segment, so kPrices stands for every day's request and kPrices plus
// "/2020-01-01" for one day's.
const QString kPrices = QStringLiteral("/bmrs/api/v1/balancing/settlement/system-prices");
const QString kIndex = QStringLiteral("/bmrs/api/v1/balancing/pricing/market-index");

// The same form as the day cursor's key and the date in request paths, so one string serves for
// both comparisons.
QString iso(QDate day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

// True after a failure as well as after a success, so a test that waits on it must still check
// ready() or failed().
bool settled(const PricesState &state)
{
    return !state.status()->loading();
}

} // namespace

// Each test builds its own PricesState against the simulator. Several compare request counts with
// exactly 1, so the counters must start from zero for each test.
class TestPricesState : public test::SimulatorTestCase
{
    Q_OBJECT

    bool waitSettled(const PricesState &state)
    {
        // Runs the event loop while it waits, which is what lets the replies arrive. After 20
        // seconds it returns false, and the caller's QVERIFY turns that into a failure.
        return QTest::qWaitFor([&] { return settled(state); }, 20000);
    }

private Q_SLOTS:
    void todayOnStart()
    {
        const QDate today = QDateTime::currentDateTimeUtc().date();
        PricesState state(Services::allAt(m_sim->origin()));
        // No event has been processed yet, so this holds only because the constructor itself
        // starts the first load.
        QVERIFY(state.status()->loading());
        QCOMPARE(state.day()->key(), iso(today));
        QVERIFY(!state.day()->nextEnabled());
        QVERIFY(waitSettled(state));
        QVERIFY2(state.status()->ready(), qPrintable(state.status()->errorMessage()));
        QCOMPARE(m_sim->requestCount(kPrices), 1);
        QCOMPARE(m_sim->requestCount(kIndex), 1);
        // The day asked for, or the day before when today is still refused.
        const QString pricesPath = m_sim->lastRequest(kPrices);
        QVERIFY2(pricesPath.endsWith(iso(today)) || pricesPath.endsWith(iso(today.addDays(-1))),
                 qPrintable(pricesPath));
        // Decoded first, so that the colons in the times compare as plain text however the client
        // encoded them. One arg() call fills both %1 markers, so from and to carry the same date.
        // Periods 1 to 50 cover the longest settlement day: 25 hours in half-hours when the clocks
        // go back.
        const QString index = QUrl::fromPercentEncoding(m_sim->lastRequest(kIndex).toUtf8());
        // The settlement day by its date (period bounds make from/to dates).
        QCOMPARE(index,
                 QStringLiteral("/bmrs/api/v1/balancing/pricing/market-index?from=%1T00:00:00Z&to=%1T00:00:00Z"
                                "&settlementPeriodFrom=1&settlementPeriodTo=50")
                     .arg(iso(today)));

        // What the simulator publishes: APXMIDP and N2EXMIDP per period.
        const prices::PricesView &view = state.view();
        QVERIFY(!state.data().marketIndex.isEmpty());
        // Two providers are published but one is left in the derived view, and the legend below
        // has one row to match.
        QCOMPARE(view.providers.size(), 1);
        QCOMPARE(view.providers[0].provider, QStringLiteral("APXMIDP"));
        QVERIFY(state.hasMidChart());
        const QList<QVariantMap> midLegend = test::modelRows(*state.midLegend());
        QCOMPARE(midLegend.size(), 1);
        QCOMPARE(midLegend[0].value("label").toString(), QStringLiteral("APXMIDP"));
        QCOMPARE(midLegend[0].value("colour").value<QColor>(), QColor::fromRgba(prices::providerColour(0)));
        // Early in the day there may be no system price yet, and then there is no latest period to
        // show. The guard also keeps last() below from being called on an empty list.
        if (view.latest) {
            const QList<QVariantMap> cards = test::modelRows(*state.cards());
            QCOMPARE(cards.size(), 4);
            QCOMPARE(cards[0].value("label").toString(),
                     QStringLiteral("SBP (SP %1)").arg(view.sortedPrices.last().settlementPeriod));
        }
        const QList<QVariantMap> rows = test::modelRows(*state.tableRows());
        QCOMPARE(rows.size(), view.tablePeriods.size());
        // The table keeps the order of tablePeriods, so both must begin with the same period.
        QCOMPARE(rows.first().value("period").toString(), QString::number(view.tablePeriods.first()));
    }

    void pastDay()
    {
        const QDate yesterday = QDateTime::currentDateTimeUtc().date().addDays(-1);
        PricesState state(Services::allAt(m_sim->origin()));
        // The first load has to finish before the day is changed, or the checks below could not
        // tell its status from that of the day before.
        QVERIFY(waitSettled(state));
        // Created after the first load, so the spy counts only what the step back emits.
        QSignalSpy dayChanges(state.day(), &DayCursor::changed);
        state.day()->previous();
        QCOMPARE(dayChanges.count(), 1);
        // Read with no wait in between: previous() must start the new load before it returns.
        QVERIFY(state.status()->loading());
        QCOMPARE(state.day()->key(), iso(yesterday));
        QVERIFY(state.day()->nextEnabled());
        QVERIFY(waitSettled(state));
        QVERIFY2(state.status()->ready(), qPrintable(state.status()->errorMessage()));
        QCOMPARE(m_sim->lastRequest(kPrices), kPrices + QLatin1Char('/') + iso(yesterday));

        // A whole past day: 48 periods, the cards on the last one.
        const prices::PricesView &view = state.view();
        QCOMPARE(view.tablePeriods.size(), 48);
        QCOMPARE(test::rowRoles(*state.cards(), 0).value("label").toString(), QStringLiteral("SBP (SP 48)"));
        // Rows run from the latest period to the earliest, so row 47 is period 1. Its time depends
        // on the season: midnight in London is 00:00 UTC in winter, but 23:00 UTC of the date
        // before in summer.
        QCOMPARE(state.tableRows()->count(), 48);
        // Period 1 begins at midnight in London, shown in UTC.
        QCOMPARE(test::rowRoles(*state.tableRows(), 47).value("time").toString(),
                 QDateTime(yesterday, QTime(0, 0), QTimeZone("Europe/London")).toUTC().toString(u"HH:mm"));
        QCOMPARE(state.sipSeries().size(), 2);
        // One point for each of the day's 48 periods, as in the table.
        QCOMPARE(state.sipSeries()[0].points.size(), 48);
        QCOMPARE(state.midSeries().size(), 1);
        QCOMPARE(state.midSeries()[0].points.size(), 48);

        // The same as the service's own answers for that day.
        BmrsService direct(m_sim->origin());
        // These direct calls reach the simulator too and raise its counters, so the count compared
        // at the end of this test is taken after them.
        auto prices = test::awaitTask(direct.getSystemPrices(iso(yesterday)));
        QVERIFY(prices.succeeded());
        const QDateTime from(yesterday, QTime(0, 0), Qt::UTC);
        // Here the range runs from one UTC midnight to the next with no period bounds passed,
        // unlike the request the state sends. Both must bring back the same market index rows.
        auto index = test::awaitTask(direct.getMarketIndex(from, from.addDays(1)));
        QVERIFY(index.succeeded());
        QCOMPARE(state.data().systemPrices, *prices.value);
        QCOMPARE(state.data().marketIndex, *index.value);
        // The fields are filled by position: market index, system prices, day.
        const prices::PricesView expected = prices::derive({*index.value, *prices.value, yesterday});
        QCOMPARE(test::rowRoles(*state.cards(), 2).value("value").toString(), prices::cards(*expected.latest)[2].value);
        QCOMPARE(prices::tableRows(view), prices::tableRows(expected));
        // The first comparison covers the derivation; this one checks that the model was really
        // filled with the derived rows.
        QCOMPARE(state.tableRows()->rows(), prices::tableRows(expected));

        // Back to today: the next-day button is off again, and does nothing.
        state.day()->next();
        QCOMPARE(state.day()->key(), iso(yesterday.addDays(1)));
        QVERIFY(!state.day()->nextEnabled());
        QVERIFY(waitSettled(state));
        // Taken once the load has settled, so that a request still on its way cannot raise the
        // count later.
        const qint64 requests = m_sim->requestCount(kPrices);
        state.day()->next();
        // next() is called on the cursor itself, not through a button, so it is the cursor that
        // must refuse to pass today.
        QCOMPARE(state.day()->key(), iso(yesterday.addDays(1)));
        QCOMPARE(m_sim->requestCount(kPrices), requests);
    }

    void pickedDayAndDaysBefore2020()
    {
        PricesState state(Services::allAt(m_sim->origin()));
        QVERIFY(waitSettled(state));
        state.day()->pick(QStringLiteral("2020-01-01"));
        // text() is the form for display, while key() stays in ISO form.
        QCOMPARE(state.day()->text(), QStringLiteral("01 Jan 2020"));
        QVERIFY(waitSettled(state));
        QVERIFY2(state.status()->ready(), qPrintable(state.status()->errorMessage()));
        QCOMPARE(m_sim->lastRequest(kPrices), kPrices + QStringLiteral("/2020-01-01"));
        // The previous-day button still works before the first pickable day.
        state.day()->previous();
        QCOMPARE(state.day()->key(), QStringLiteral("2019-12-31"));
        QVERIFY(waitSettled(state));
        QCOMPARE(m_sim->lastRequest(kPrices), kPrices + QStringLiteral("/2019-12-31"));
        // Not a date: nothing changes and nothing is requested.
        const qint64 requests = m_sim->requestCount();
        // The text names the day already shown, so the loading flag and the request count, more
        // than the key, tell that it was ignored.
        state.day()->pick(QStringLiteral("31/12/2019"));
        QCOMPARE(state.day()->key(), QStringLiteral("2019-12-31"));
        QVERIFY(!state.status()->loading());
        QCOMPARE(m_sim->requestCount(), requests);
    }

    // A row with a status answers with that HTTP error. A row with status 0 and a mode spoils the
    // reply's content instead, so the failure comes from reading it.
    void failureShownThenRetry_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("message");
        // The date is known only at run time, so the row holds a %DAY% marker that the test fills
        // in. The expected message leaves out the "/bmrs/api/v1" part of the route.
        QTest::newRow("system prices 500") << kPrices << 500 << ""
                                           << "HTTP 500 for /balancing/settlement/system-prices/%DAY%";
        QTest::newRow("market index 502") << kIndex << 502 << ""
                                          << "HTTP 502 for /balancing/pricing/market-index";
        QTest::newRow("market index wrong type") << kIndex << 0 << "wrongtype"
                                                 << "Failed to load data";
        QTest::newRow("system prices not JSON") << kPrices << 0 << "garbage"
                                                << "Request failed:";
    }
    void failureShownThenRetry()
    {
        QFETCH(QString, route);
        QFETCH(int, status);
        QFETCH(QString, mode);
        QFETCH(QString, message);
        // Two days back is never the day the state starts on, so pick() causes a real change, and
        // the day is complete, with 48 periods for the final check.
        const QDate day = QDateTime::currentDateTimeUtc().date().addDays(-2);
        message.replace(QStringLiteral("%DAY%"), iso(day));
        // Set before the state exists, so the first load meets the fault as well. That is why the
        // first wait is not followed by a check for ready().
        QVERIFY(m_sim->setFault(route, SimulatorFault{status, 0, mode, 0}));

        PricesState state(Services::allAt(m_sim->origin()));
        QVERIFY(waitSettled(state));
        state.day()->pick(iso(day));
        QVERIFY(waitSettled(state));
        QVERIFY(state.status()->failed());
        // Only the beginning is compared, because a row such as "Request failed:" gives just the
        // fixed start of the message.
        QVERIFY2(state.status()->errorMessage().startsWith(message), qPrintable(state.status()->errorMessage()));

        // The chip and the date bar stay usable; retry recovers.
        state.setCombined(true);
        // The fault would also hit the retry, so it has to be lifted before refresh().
        QVERIFY(m_sim->clearFault(route));
        state.refresh();
        QVERIFY(state.status()->loading());
        QVERIFY(waitSettled(state));
        QVERIFY2(state.status()->ready(), qPrintable(state.status()->errorMessage()));
        QCOMPARE(state.day()->key(), iso(day));
        QVERIFY(state.combined());
        QVERIFY(state.hasCombinedChart());
        QCOMPARE(state.tableRows()->count(), 48);
    }

    // A state that sent its requests one after the other, index first, would never ask for the
    // prices here and would time out.
    void bothRequestsRunTogether()
    {
        // The market index hangs; the system prices are asked for all the same.
        QVERIFY(m_sim->setFault(kIndex, SimulatorFault{0, 0, QStringLiteral("hang"), 0}));
        PricesState state(Services::allAt(m_sim->origin()));
        QTRY_COMPARE_WITH_TIMEOUT(m_sim->requestCount(kPrices), 1, 20000);
        // Compared without waiting: the index request must have arrived by the time the prices
        // request did.
        QCOMPARE(m_sim->requestCount(kIndex), 1);
        QVERIFY(state.status()->loading());
        // Released with 503: the load fails with the index's failure.
        QVERIFY(m_sim->clearFault(kIndex));
        QVERIFY(waitSettled(state));
        QCOMPARE(state.status()->errorMessage(), QStringLiteral("HTTP 503 for /balancing/pricing/market-index"));
    }

    // Both requests fail: the load shows the failure that happened first,
    // whichever request it was.
    void earlierFailureWins_data()
    {
        // The 600 ms delay decides the order. In the first row the prices fail at once with 500
        // while the index's 502 is held back, so the message must name the prices; the second row
        // is the reverse.
        QTest::addColumn<int>("indexDelayMs");
        QTest::addColumn<int>("pricesDelayMs");
        QTest::addColumn<QString>("message");
        QTest::newRow("system prices first") << 600 << 0 << "HTTP 500 for /balancing/settlement/system-prices/%DAY%";
        QTest::newRow("market index first") << 0 << 600 << "HTTP 502 for /balancing/pricing/market-index";
    }
    void earlierFailureWins()
    {
        QFETCH(int, indexDelayMs);
        QFETCH(int, pricesDelayMs);
        QFETCH(QString, message);
        const QDate day = QDateTime::currentDateTimeUtc().date().addDays(-2);
        message.replace(QStringLiteral("%DAY%"), iso(day));
        PricesState state(Services::allAt(m_sim->origin()));
        QVERIFY(waitSettled(state));
        // Set only after the first load has settled, so the faults act on the picked day's pair of
        // requests alone.
        QVERIFY(m_sim->setFault(kIndex, SimulatorFault{502, indexDelayMs, QString(), 0}));
        QVERIFY(m_sim->setFault(kPrices, SimulatorFault{500, pricesDelayMs, QString(), 0}));
        state.day()->pick(iso(day));
        QVERIFY(waitSettled(state));
        QVERIFY(state.status()->failed());
        QCOMPARE(state.status()->errorMessage(), message);
    }

    void replacedLoadIsNeverShown()
    {
        const QDate today = QDateTime::currentDateTimeUtc().date();
        const QString todayRoute = kPrices + QLatin1Char('/') + iso(today);
        // The fault is set on today's full path, not on kPrices, so the request for the day before
        // is answered normally while today's is held.
        QVERIFY(m_sim->setFault(todayRoute, SimulatorFault{0, 0, QStringLiteral("hang"), 0}));
        PricesState state(Services::allAt(m_sim->origin()));
        // The request must have reached the simulator before the day changes; otherwise there
        // might be no held request to answer late.
        QTRY_COMPARE_WITH_TIMEOUT(m_sim->requestCount(todayRoute), 1, 20000);
        state.day()->previous();
        QVERIFY(waitSettled(state));
        QVERIFY2(state.status()->ready(), qPrintable(state.status()->errorMessage()));
        // Both spies start after the day before has settled, so any signal they count would come
        // from the late answer.
        QSignalSpy statusChanges(state.status(), &LoadStatus::changed);
        QSignalSpy contentChanges(&state, &PricesState::contentChanged);

        // The held request of today now fails; the day before stays shown.
        QVERIFY(m_sim->clearFault(todayRoute));
        BmrsService probe(m_sim->origin()); // a later request: the held one has been answered by then
        QVERIFY(test::awaitTask(probe.getMarketIndex(QDateTime(today, QTime(0, 0), Qt::UTC),
                                                     QDateTime(today, QTime(1, 0), Qt::UTC)))
                    .succeeded());
        // Delivers whatever the late answer may still have queued, so the zero counts below are
        // not read too early.
        QCoreApplication::processEvents();
        QVERIFY(state.status()->ready());
        QCOMPARE(statusChanges.count(), 0);
        QCOMPARE(contentChanges.count(), 0);
        QCOMPARE(state.day()->key(), iso(today.addDays(-1)));
        QCOMPARE(state.tableRows()->count(), 48);
    }

    void chipDoesNotReload()
    {
        PricesState state(Services::allAt(m_sim->origin()));
        QVERIFY(waitSettled(state));
        const qint64 requests = m_sim->requestCount();
        QSignalSpy combinedChanges(&state, &PricesState::combinedChanged);
        state.setCombined(true);
        // Setting the same value again must emit nothing, hence a count of 1 after two calls.
        state.setCombined(true);
        QCOMPARE(combinedChanges.count(), 1);
        QVERIFY(!state.status()->loading());
        QCOMPARE(m_sim->requestCount(), requests);
        // The chip's state survives a change of day.
        state.day()->previous();
        QVERIFY(waitSettled(state));
        QVERIFY(state.combined());
    }
};

// The state is tested without any window, so a core application is enough.
QTEST_GUILESS_MAIN(TestPricesState)
#include "tst_prices_state.moc"

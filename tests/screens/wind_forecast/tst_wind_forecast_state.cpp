// The wind screen against the service simulator: its content now, each load
// failing and recovering, and the screen's controls driven offscreen.
#include "coro_wait.h"
#include "quick_finders.h"
#include "screen_harness.h"
#include "simulator_test_case.h"
#include "screens/common/clock.h"
#include "services/services.h"
#include "screens/common/format.h"
#include "screens/wind_forecast/wind_forecast_state.h"
#include "services/bmrs_service.h"

#include <wattmere/qml_plugins.h>

#include <QTest>
#include <QTimeZone>

using namespace wattmere;
using namespace wattmere::test;

namespace {

const QString kWindFor = QStringLiteral("/bmrs/api/v1/forecast/generation/wind/latest");
const QString kFuelHh = QStringLiteral("/bmrs/api/v1/datasets/FUELHH");
const QString kScreenUrl = QStringLiteral("qrc:/qt/qml/Wattmere/Screens/WindForecast/WindForecastScreen.qml");
constexpr int kGuardMs = 20000;

} // namespace

class TestWindForecastState : public SimulatorTestCase
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        SimulatorTestCase::init();
        clock::setNowForTesting({});
    }

    void cleanup() { clock::setNowForTesting({}); }

    // Today's 48 forecast half hours with local-time labels every 4 positions;
    // actual wind up to the present.
    void contentNow()
    {
        WindForecastState state(Services::allAt(m_sim->origin()));
        QTRY_VERIFY_WITH_TIMEOUT(!state.status()->loading(), kGuardMs);
        QVERIFY2(state.status()->ready(), qPrintable(state.status()->errorMessage()));
        const ForecastChartData &data = state.chart()->data();
        QCOMPARE(data.forecast.size(), 48);
        const QDateTime midnight(clock::nowUtc().date(), QTime(0, 0), QTimeZone::utc());
        QCOMPARE(data.labels.at(0), format::date(midnight.toLocalTime(), "HH:mm"));
        QCOMPARE(data.labels.at(4), format::date(midnight.addSecs(7200).toLocalTime(), "HH:mm"));
        QCOMPARE(data.labels.at(5), QString());

        const int period = clock::settlementPeriod(clock::nowUtc());
        QVERIFY2(data.actual.size() >= period - 2 && data.actual.size() <= period,
                 qPrintable(QStringLiteral("%1 actual points in period %2").arg(data.actual.size()).arg(period)));
        QStringList labels;
        for (const ChartCard &card : data.cards)
            labels.append(card.label);
        QCOMPARE(labels, (QStringList{"Peak Forecast", "Min Forecast", "Avg Forecast"}));
        QCOMPARE(m_sim->requestCount(kWindFor), 1);
        QCOMPARE(m_sim->requestCount(kFuelHh), 1);
    }

    // A whole past day: each actual point is that half hour's FUELHH "WIND".
    void actualIsTheWindRow()
    {
        const QDateTime now(QDateTime::currentDateTimeUtc().date().addDays(-1), QTime(10, 47), QTimeZone::utc());
        clock::setNowForTesting([now] { return now; });
        WindForecastState state(Services::allAt(m_sim->origin()));
        QTRY_VERIFY_WITH_TIMEOUT(!state.status()->loading(), kGuardMs);
        QVERIFY2(state.status()->ready(), qPrintable(state.status()->errorMessage()));
        const ForecastChartData &data = state.chart()->data();
        QCOMPARE(data.forecast.size(), 48);
        QCOMPARE(data.actual.size(), 48);

        BmrsService bmrs(m_sim->origin());
        const auto rows = awaitTask(bmrs.getFuelHh(now));
        QVERIFY(rows.succeeded());
        QList<double> wind(48, 0.0);
        for (const FuelHhRecord &row : *rows.value) {
            if (row.fuelType == QLatin1String("WIND"))
                wind[int(row.settlementPeriod) - 1] = row.generation;
        }
        for (int i = 0; i < 48; ++i)
            QCOMPARE(data.actual[i], QPointF(i, wind[i]));
    }

    void failureAndRetry_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("message");
        QTest::newRow("forecast") << kWindFor << 500 << ""
                                  << "HTTP 500 for /forecast/generation/wind/latest";
        QTest::newRow("generation") << kFuelHh << 504 << ""
                                    << "HTTP 504 for /datasets/FUELHH";
        QTest::newRow("bad forecast row") << kWindFor << 0 << "wrongtype"
                                          << "Failed to load data";
        QTest::newRow("generation not JSON") << kFuelHh << 0 << "garbage"
                                             << "";
    }
    void failureAndRetry()
    {
        QFETCH(QString, route);
        QFETCH(int, status);
        QFETCH(QString, mode);
        QFETCH(QString, message);
        QVERIFY(m_sim->setFault(route, SimulatorFault{status, 0, mode, 0}));
        WindForecastState state(Services::allAt(m_sim->origin()));
        QTRY_VERIFY_WITH_TIMEOUT(!state.status()->loading(), kGuardMs);
        QVERIFY(state.status()->failed());
        if (message.isEmpty()) // a transport failure: the client's own text
            QVERIFY2(state.status()->errorMessage().startsWith("Request failed: "),
                     qPrintable(state.status()->errorMessage()));
        else
            QCOMPARE(state.status()->errorMessage(), message);

        QVERIFY(m_sim->clearFault(route));
        state.refresh();
        QTRY_VERIFY_WITH_TIMEOUT(!state.status()->loading(), kGuardMs);
        QVERIFY2(state.status()->ready(), qPrintable(state.status()->errorMessage()));
        QCOMPARE(state.chart()->data().forecast.size(), 48);
    }

    void firstFailureWins()
    {
        QVERIFY(m_sim->setFault(kFuelHh, SimulatorFault{500, 1500, {}, 0}));
        QVERIFY(m_sim->setFault(kWindFor, 403));
        WindForecastState state(Services::allAt(m_sim->origin()));
        QTRY_VERIFY_WITH_TIMEOUT(!state.status()->loading(), kGuardMs);
        QCOMPARE(state.status()->errorMessage(), QStringLiteral("HTTP 403 for /forecast/generation/wind/latest"));
    }

    // Refresh: loading view, then the content again from a new load.
    void refreshButton()
    {
        WindForecastState state(Services::allAt(m_sim->origin()));
        auto view = showScreen(kScreenUrl, &state);
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QTRY_VERIFY_WITH_TIMEOUT(!view->rootObject()->property("loading").toBool(), kGuardMs);
        QVERIFY(shown(findNamed(*view, "forecastChart")));
        QCOMPARE(findNamed(*view, "forecastChart")->property("verticalGridLines").toBool(), true);
        QCOMPARE(cardTexts(findNamed(*view, "forecastCards")).size(), 3);
        QCOMPARE(shown(findNamed(*view, "forecastLegend")), state.chart()->hasActual());
        snapshot(*view, "wind-content");

        QVERIFY(m_sim->setFault(kWindFor, SimulatorFault{0, 1000, {}, 1}));
        QVERIFY(click(*view, findNamed(*view, "refreshButton")));
        QVERIFY(view->rootObject()->property("loading").toBool());
        QVERIFY(!shown(findNamed(*view, "forecastChart")));
        snapshot(*view, "wind-loading");
        QTRY_VERIFY_WITH_TIMEOUT(state.status()->ready(), kGuardMs);
        QVERIFY(shown(findNamed(*view, "forecastChart")));
        QCOMPARE(m_sim->requestCount(kWindFor), 2);
    }

    void retryButton()
    {
        QVERIFY(m_sim->setFault(kWindFor, 500));
        WindForecastState state(Services::allAt(m_sim->origin()));
        auto view = showScreen(kScreenUrl, &state);
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QTRY_VERIFY_WITH_TIMEOUT(state.status()->failed(), kGuardMs);
        QQuickItem *errorView = findNamed(*view, "errorView");
        QVERIFY(shown(errorView));
        QVERIFY(findItem(errorView, [](QQuickItem *i) {
            return i->property("text").toString() == QStringLiteral("HTTP 500 for /forecast/generation/wind/latest");
        }));
        snapshot(*view, "wind-error");

        QVERIFY(m_sim->clearFault(kWindFor));
        QVERIFY(click(*view, findButton(errorView, "Retry")));
        QTRY_VERIFY_WITH_TIMEOUT(state.status()->ready(), kGuardMs);
        QVERIFY(!shown(errorView));
        QVERIFY(shown(findNamed(*view, "forecastChart")));
    }

    void noForecast()
    {
        QVERIFY(m_sim->setFaultMode(kWindFor, "empty"));
        WindForecastState state(Services::allAt(m_sim->origin()));
        auto view = showScreen(kScreenUrl, &state);
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QTRY_VERIFY_WITH_TIMEOUT(state.status()->ready(), kGuardMs);
        QQuickItem *empty = findNamed(*view, "emptyText");
        QVERIFY(shown(empty));
        QCOMPARE(empty->property("text").toString(), QStringLiteral("No wind forecast data available"));
    }
};

QTEST_MAIN(TestWindForecastState)
#include "tst_wind_forecast_state.moc"

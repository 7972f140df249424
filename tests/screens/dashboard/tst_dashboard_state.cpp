// The Dashboard's state against the local simulator: the content of the
// present moment, each load failing as the screen shows it, the fallbacks,
// and refresh/retry.
#include "screens/common/carbon_intensity.h"
#include "screens/common/format.h"
#include "services/services.h"
#include "screens/dashboard/dashboard_state.h"
#include "services/bmrs_service.h"
#include "coro_wait.h"
#include "model_rows.h"
#include "simulator_test_case.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QTest>

using namespace wattmere;
using wattmere::dashboard::DashboardData;

namespace {

const QString kFuelInst = QStringLiteral("/bmrs/api/v1/datasets/FUELINST");
const QString kFuelHh = QStringLiteral("/bmrs/api/v1/datasets/FUELHH");
const QString kFreq = QStringLiteral("/bmrs/api/v1/datasets/FREQ");
const QString kIndex = QStringLiteral("/bmrs/api/v1/balancing/pricing/market-index");
const QString kPrices = QStringLiteral("/bmrs/api/v1/balancing/settlement/system-prices");

bool settled(const DashboardState &state)
{
    return !state.status()->loading();
}

QStringList fuelTypesOf(const RowModel &fuels)
{
    QStringList out;
    for (const QVariantMap &f : test::modelRows(fuels))
        out.append(f.value("fuelType").toString());
    return out;
}

QStringList cardLabels(const QList<RowList<dashboard::ValueCard> *> &rows)
{
    QStringList out;
    for (const RowList<dashboard::ValueCard> *row : rows)
        for (const QVariantMap &card : test::modelRows(*row))
            out.append(card.value("label").toString());
    return out;
}

} // namespace

class TestDashboardState : public test::SimulatorTestCase
{
    Q_OBJECT

private Q_SLOTS:
    void contentOfThePresentMoment()
    {
        DashboardState state(Services::allAt(m_sim->origin()));
        QVERIFY(state.status()->loading());
        QTRY_VERIFY_WITH_TIMEOUT(settled(state), 20000);
        QVERIFY2(state.status()->ready(), qPrintable(state.status()->errorMessage()));

        // One request each, the market index for today's whole UTC day.
        QCOMPARE(m_sim->requestCount(kFuelInst), 1);
        QCOMPARE(m_sim->requestCount(kPrices), 1);
        QCOMPARE(m_sim->requestCount(kIndex), 1);
        QCOMPARE(m_sim->requestCount(kFreq), 1);
        QCOMPARE(m_sim->requestCount(kFuelHh), 0);
        const QString day = format::settlementDate(state.data().fetchedAt);
        const QString index = m_sim->lastRequest(kIndex);
        QVERIFY2(index.contains(QStringLiteral("from=") + day + QStringLiteral("T00%3A00%3A00Z"))
                     || index.contains(QStringLiteral("from=") + day + QStringLiteral("T00:00:00Z")),
                 qPrintable(index));
        // The frequency of the last 10 minutes up to the load.
        const QUrlQuery frequency(QUrl(m_sim->lastRequest(kFreq)));
        QCOMPARE(frequency.queryItemValue(QStringLiteral("measurementDateTimeTo"), QUrl::FullyDecoded),
                 state.data().fetchedAt.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'")));

        // The same records, read directly (a publication may land in between:
        // the fuel types stay, and today's prices only gain periods).
        BmrsService bmrs(m_sim->origin());
        const DashboardData &data = state.data();
        auto fuel = test::awaitTask(bmrs.getFuelInst());
        auto prices = test::awaitTask(bmrs.getSystemPrices(day));
        QVERIFY(fuel.succeeded() && prices.succeeded());
        QStringList types;
        for (const auto &r : *fuel.value)
            types.append(r.fuelType);
        QStringList stateTypes;
        for (const auto &r : data.fuel)
            stateTypes.append(r.fuelType);
        QCOMPARE(stateTypes, types);
        for (const SystemPricesRecord &r : data.prices)
            QVERIFY(prices.value->contains(r));
        QVERIFY(!data.prices.isEmpty());

        // What is shown comes from those records.
        const QList<dashboard::FuelTotal> totals = dashboard::fuelTotals(data.fuel);
        QStringList ranked;
        for (const auto &t : dashboard::rankedFuels(totals))
            ranked.append(t.fuelType);
        QCOMPARE(fuelTypesOf(*state.fuels()), ranked);
        QCOMPARE(state.sections().size(), totals.size());
        QCOMPARE(state.caption(), dashboard::caption(data));
        QVERIFY(state.caption().contains(QStringLiteral("  •  SP %1  •  ").arg(data.fuel.front().settlementPeriod)));
        QCOMPARE(state.totalCard().value,
                 format::fixed(dashboard::totalGeneration(totals) / 1000.0, 1) + QStringLiteral(" GW"));
        QCOMPARE(state.frequencyCard().label, QStringLiteral("System Frequency"));
        QVERIFY(data.frequency.has_value());
        // The carbon intensity of the same mix, in the bands of the load's year.
        const std::optional<double> grams = carbon::intensity(data.fuel);
        QVERIFY(grams.has_value());
        const carbon::Shown carbonShown = carbon::shown(grams, data.fetchedAt.toUTC().date().year());
        QCOMPARE(state.carbonCard().label, QStringLiteral("Carbon Intensity"));
        QCOMPARE(state.carbonCard().value, carbonShown.text);
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9]{1,3} gCO₂/kWh$")).match(carbonShown.text).hasMatch(),
                 qPrintable(carbonShown.text));
        QCOMPARE(state.carbonCard().shownColour(), QColor::fromRgba(carbonShown.colour));
        QVERIFY(state.hasPrices());
        const SystemPricesRecord latest = *dashboard::latestPriceRecord(data.prices);
        QCOMPARE(state.systemStatus().nivLine, dashboard::nivLine(latest));
        QCOMPARE(state.gaugeNiv(), latest.netImbalanceVolume);
        QCOMPARE(state.gaugeHistory().size(), qMin<qsizetype>(6, data.prices.size()));
        QVERIFY(data.marketIndexPrice.has_value());
        QVERIFY(cardLabels(state.priceRows()).contains(QStringLiteral("Market Index Price")));
    }

    void fourRequestsRunAtOnce()
    {
        // FUELINST never answers: the other three are asked all the same.
        QVERIFY(m_sim->setFault(kFuelInst, SimulatorFault{0, 0, QStringLiteral("hang"), 0}));
        DashboardState state(Services::allAt(m_sim->origin()));
        QTRY_COMPARE_WITH_TIMEOUT(m_sim->requestCount(kPrices), 1, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(m_sim->requestCount(kIndex), 1, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(m_sim->requestCount(kFreq), 1, 20000);
        QVERIFY(state.status()->loading());
        // Released with a 503.
        QVERIFY(m_sim->clearFault(kFuelInst));
        QTRY_VERIFY_WITH_TIMEOUT(settled(state), 20000);
        QCOMPARE(state.status()->errorMessage(), QStringLiteral("HTTP 503 for /datasets/FUELINST"));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("message");
        QTest::newRow("FUELINST 500") << kFuelInst << 500 << ""
                                      << "HTTP 500 for /datasets/FUELINST";
        QTest::newRow("system prices 500") << kPrices << 500 << ""
                                           << "HTTP 500 for /balancing/settlement/system-prices/%DAY%";
        QTest::newRow("market index 502") << kIndex << 502 << ""
                                          << "HTTP 502 for /balancing/pricing/market-index";
        QTest::newRow("FUELINST not JSON") << kFuelInst << 0 << "garbage"
                                           << "%REQUEST FAILED%";
        QTest::newRow("FUELINST wrong type") << kFuelInst << 0 << "wrongtype"
                                             << "Failed to load data";
        QTest::newRow("market index wrong type") << kIndex << 0 << "wrongtype"
                                                 << "Failed to load data";
        QTest::newRow("FUELHH fallback fails") << kFuelHh << 500 << ""
                                               << "HTTP 500 for /datasets/FUELHH";
    }
    void failures()
    {
        QFETCH(QString, route);
        QFETCH(int, status);
        QFETCH(QString, mode);
        QFETCH(QString, message);
        if (route == kFuelHh) // the fallback is only asked for without FUELINST
            QVERIFY(m_sim->setFaultMode(kFuelInst, QStringLiteral("empty")));
        QVERIFY(m_sim->setFault(route, SimulatorFault{status, 0, mode, 0}));

        DashboardState state(Services::allAt(m_sim->origin()));
        QTRY_VERIFY_WITH_TIMEOUT(settled(state), 20000);
        QVERIFY(state.status()->failed());
        const QString day = format::settlementDate(QDateTime::currentDateTimeUtc());
        message.replace(QStringLiteral("%DAY%"), day);
        if (message == QStringLiteral("%REQUEST FAILED%"))
            QVERIFY2(state.status()->errorMessage().startsWith(QStringLiteral("Request failed: ")),
                     qPrintable(state.status()->errorMessage()));
        else
            QCOMPARE(state.status()->errorMessage(), message);
        // Nothing of the partial data is kept.
        QCOMPARE(state.fuels()->count(), 0);
        QVERIFY(!state.hasPrices());

        // Retry recovers once the service answers again.
        QVERIFY(m_sim->reset());
        state.refresh();
        QVERIFY(state.status()->loading());
        QTRY_VERIFY_WITH_TIMEOUT(settled(state), 20000);
        QVERIFY2(state.status()->ready(), qPrintable(state.status()->errorMessage()));
        QVERIFY(state.fuels()->count() > 0);
    }

    void firstFailureInTimeIsShown()
    {
        // FUELINST is held; the market index fails at once; FUELINST then
        // fails too. The market index's failure came first.
        QVERIFY(m_sim->setFault(kFuelInst, SimulatorFault{0, 0, QStringLiteral("hang"), 0}));
        QVERIFY(m_sim->setFault(kIndex, 500));
        DashboardState state(Services::allAt(m_sim->origin()));
        QTRY_COMPARE_WITH_TIMEOUT(m_sim->requestCount(kIndex), 1, 20000);
        QTest::qWait(300);                  // let its reply arrive
        QVERIFY(state.status()->loading()); // still waiting for FUELINST
        QVERIFY(m_sim->clearFault(kFuelInst));
        QTRY_VERIFY_WITH_TIMEOUT(settled(state), 20000);
        QCOMPARE(state.status()->errorMessage(), QStringLiteral("HTTP 500 for /balancing/pricing/market-index"));
    }

    void partialDataIsNoFailure_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("mode");
        QTest::newRow("frequency 500") << kFreq << 500 << "";
        QTest::newRow("frequency wrong type") << kFreq << 0 << "wrongtype";
        QTest::newRow("system prices refused") << kPrices << 403 << "";
        QTest::newRow("no system prices") << kPrices << 0 << "empty";
        QTest::newRow("no market index") << kIndex << 0 << "empty";
    }
    void partialDataIsNoFailure()
    {
        QFETCH(QString, route);
        QFETCH(int, status);
        QFETCH(QString, mode);
        QVERIFY(m_sim->setFault(route, SimulatorFault{status, 0, mode, 0}));
        DashboardState state(Services::allAt(m_sim->origin()));
        QTRY_VERIFY_WITH_TIMEOUT(settled(state), 20000);
        QVERIFY2(state.status()->ready(), qPrintable(state.status()->errorMessage()));
        QVERIFY(state.fuels()->count() > 0);

        const QString freqLabel = state.frequencyCard().label;
        const QStringList cards = cardLabels(state.priceRows());
        if (route == kFreq) {
            QCOMPARE(freqLabel, QStringLiteral("Settlement Period"));
            QCOMPARE(state.frequencyCard().value,
                     QStringLiteral("SP %1").arg(state.data().fuel.front().settlementPeriod));
            QVERIFY(state.hasPrices());
        } else if (route == kPrices) {
            // Refused for today and for yesterday, or empty: no status or price cards.
            QVERIFY(!state.hasPrices());
            QVERIFY(cards.isEmpty());
            QVERIFY(!state.hasStatus());
            QVERIFY(state.systemStatus().statusText.isEmpty());
            QCOMPARE(freqLabel, QStringLiteral("System Frequency"));
        } else {
            QVERIFY(state.hasPrices());
            QVERIFY(!cards.contains(QStringLiteral("Market Index Price")));
            QVERIFY(cards.contains(QStringLiteral("Net Imbalance Volume")));
        }
    }

    void halfHourlyFallback()
    {
        QVERIFY(m_sim->setFaultMode(kFuelInst, QStringLiteral("empty")));
        DashboardState state(Services::allAt(m_sim->origin()));
        QTRY_VERIFY_WITH_TIMEOUT(settled(state), 20000);
        QVERIFY2(state.status()->ready(), qPrintable(state.status()->errorMessage()));
        QCOMPARE(m_sim->requestCount(kFuelHh), 1);
        const QDateTime at = state.data().fetchedAt;
        const qint64 period = dashboard::currentSettlementPeriod(at);
        // The latest published half hour, one period of every fuel: the
        // current one may not be published yet, so it may be the one before.
        // (Only in the first minutes of a UTC day is there none at all.)
        const QList<FuelInstRecord> &fuel = state.data().fuel;
        if (at.time() >= QTime(0, 10)) {
            QVERIFY(!fuel.isEmpty());
            QVERIFY(state.hasFuel());
        }
        for (const FuelInstRecord &r : fuel) {
            QCOMPARE(r.settlementPeriod, fuel.front().settlementPeriod);
            QVERIFY(r.settlementPeriod == period || r.settlementPeriod == period - 1);
        }

        // Both empty: "No data", 0.0 GW and the clock's period in the caption.
        QVERIFY(m_sim->setFaultMode(kFuelHh, QStringLiteral("empty")));
        state.refresh();
        QTRY_VERIFY_WITH_TIMEOUT(settled(state), 20000);
        QVERIFY(state.status()->ready());
        QVERIFY(!state.hasFuel());
        QCOMPARE(state.fuels()->count(), 0);
        QCOMPARE(state.totalCard().value, QStringLiteral("0.0 GW"));
        QCOMPARE(state.carbonCard().value, QStringLiteral("—"));
        QVERIFY(state.caption().contains(
            QStringLiteral("  •  SP %1  •  ").arg(dashboard::currentSettlementPeriod(state.data().fetchedAt))));
    }

    void replacedLoadIsNeverShown()
    {
        // The first load's prices hang; a refresh replaces it and succeeds;
        // the first load's late failure changes nothing.
        QVERIFY(m_sim->setFault(kPrices, SimulatorFault{0, 0, QStringLiteral("hang"), 1}));
        DashboardState state(Services::allAt(m_sim->origin()));
        QTRY_COMPARE_WITH_TIMEOUT(m_sim->requestCount(kPrices), 1, 20000);
        state.refresh();
        QTRY_VERIFY_WITH_TIMEOUT(settled(state), 20000);
        QVERIFY2(state.status()->ready(), qPrintable(state.status()->errorMessage()));
        QSignalSpy changes(state.status(), &LoadStatus::changed);
        QVERIFY(m_sim->clearFault(kPrices)); // the held request now gets 503
        QTest::qWait(500);
        QVERIFY(state.status()->ready());
        QCOMPARE(changes.count(), 0);
    }

    void stateMayGoWhileLoading()
    {
        QVERIFY(m_sim->setLatency(300));
        {
            DashboardState state(Services::allAt(m_sim->origin()));
            QTRY_COMPARE_WITH_TIMEOUT(m_sim->requestCount(kFuelInst), 1, 20000);
        }
        // The requests of the gone state end without touching it.
        QTest::qWait(800);
        QVERIFY(m_sim->setLatency(0));
        DashboardState again(Services::allAt(m_sim->origin()));
        QTRY_VERIFY_WITH_TIMEOUT(settled(again), 20000);
        QVERIFY(again.status()->ready());
    }
};

QTEST_GUILESS_MAIN(TestDashboardState)
#include "tst_dashboard_state.moc"

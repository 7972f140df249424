// The Dashboard's carbon intensity card through its state, with BMRS served
// from 127.0.0.1: a real FUELINST reading whose intensity is worked out by
// hand, the bands of the year of the load, and a mix with nothing counted.
#include "screens/common/clock.h"
#include "screens/dashboard/dashboard_state.h"
#include "services/services.h"
#include "test_http_server.h"
#include "widgets/palette.h"

#include <QFile>
#include <QTest>
#include <QTimeZone>

using namespace wattmere;
using namespace wattmere::test;

namespace {

const QString kFuelInst = QStringLiteral("/bmrs/api/v1/datasets/FUELINST");

QDateTime at(int year)
{
    return QDateTime(QDate(year, 2, 12), QTime(17, 52), QTimeZone::utc());
}

// FUELINST answers `fuelInst`; every other request an empty list.
void serve(TestHttpServer &bmrs, const QByteArray &fuelInst)
{
    bmrs.on(kFuelInst, ScriptedReply::json(fuelInst));
    bmrs.setHandler([](const RecordedRequest &) { return ScriptedReply::json(R"({"data":[]})"); });
}

bool loaded(DashboardState &state)
{
    return QTest::qWaitFor([&state] { return !state.status()->loading(); }, 20000) && state.status()->ready();
}

} // namespace

class TestDashboardCarbon : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { clock::setNowForTesting({}); }

    void realReadingByHand()
    {
        // The reading of 2024-02-12 17:50, 19 fuel types. By hand:
        //   BIOMASS 2249 × 120 + CCGT 15842 × 394 + COAL 478 × 937
        //   + INTELEC 19 × 53 + INTFR 267 × 53 + OCGT 2 × 651 + OTHER 1461 × 300
        //   = 7 414 274, the zero-carbon NPSHYD 721, NUCLEAR 3696, OIL 0,
        //   PS 1457 and WIND 12829 counted in the MW only;
        //   INTNSL 612 (Norway, no factor) and the six exports left out:
        //   7 414 274 / 39 021 MW = 190.007 → 190 gCO₂/kWh.
        QFile file(QStringLiteral(WATTMERE_FIXTURES "/bmrs_fuelinst_stream_reutils.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        TestHttpServer bmrs;
        serve(bmrs, file.readAll());

        // 190 is the lowest "high" of 2024 (190–270): red.
        clock::setNowForTesting([] { return at(2024); });
        DashboardState state(Services::allAt(bmrs.origin()));
        QVERIFY2(loaded(state), qPrintable(state.status()->errorMessage()));
        QCOMPARE(state.data().fuel.size(), 19);
        QCOMPARE(state.carbonCard().label, QStringLiteral("Carbon Intensity"));
        QCOMPARE(state.carbonCard().value, QStringLiteral("190 gCO₂/kWh"));
        QCOMPARE(state.carbonCard().shownColour(), QColor::fromRgba(palette::kRed));

        // The same mix loaded in 2023 is "moderate" (120–199): amber.
        clock::setNowForTesting([] { return at(2023); });
        state.refresh();
        QVERIFY2(loaded(state), qPrintable(state.status()->errorMessage()));
        QCOMPARE(state.carbonCard().value, QStringLiteral("190 gCO₂/kWh"));
        QCOMPARE(state.carbonCard().shownColour(), QColor::fromRgba(palette::kAmber));
    }

    void nothingCountedIsNoNumber()
    {
        // Interconnectors exporting and pumped storage pumping: a mix, but no
        // generation to weigh.
        const auto row = [](const char *fuel, int mw) {
            return QStringLiteral(R"({"dataset":"FUELINST","publishTime":"2026-12-15T10:05:00Z",)"
                                  R"("startTime":"2026-12-15T10:00:00Z","settlementDate":"2026-12-15",)"
                                  R"("settlementPeriod":21,"fuelType":"%1","generation":%2})")
                .arg(QLatin1String(fuel))
                .arg(mw);
        };
        TestHttpServer bmrs;
        serve(bmrs, QStringLiteral(R"({"data":[%1,%2]})").arg(row("INTFR", -1500), row("PS", -600)).toUtf8());
        clock::setNowForTesting([] { return QDateTime(QDate(2026, 12, 15), QTime(10, 7), QTimeZone::utc()); });
        DashboardState state(Services::allAt(bmrs.origin()));
        QVERIFY2(loaded(state), qPrintable(state.status()->errorMessage()));
        QVERIFY(state.hasFuel());
        QCOMPARE(state.carbonCard().value, QStringLiteral("—"));
        QCOMPARE(state.carbonCard().shownColour(), QColor::fromRgba(palette::kCoolGrey));
    }
};

QTEST_MAIN(TestDashboardCarbon)
#include "tst_dashboard_carbon.moc"

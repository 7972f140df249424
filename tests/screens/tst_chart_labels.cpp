// The screens' chart labels as laid out in the running screens, against the
// service simulator: the demand and wind value axes label their ticks
// exactly, in the unit they name, the daily generation charts show the date
// of every bar at 100 % zoom and zoomed out, and the price charts every period they are to
// name, none over another.
#include "quick_finders.h"
#include "screen_harness.h"
#include "simulator_test_case.h"

#include "charts/chart_item.h"
#include "screens/demand/demand_state.h"
#include "services/services.h"
#include "charts/line_chart.h"
#include "screens/generation/generation_state.h"
#include "screens/kestrane/kestrane_state.h"
#include "screens/prices/prices_state.h"
#include "screens/wind_forecast/wind_forecast_state.h"

#include <wattmere/qml_plugins.h>

#include <QDate>
#include <QTest>

#include <memory>

using namespace wattmere;
using namespace wattmere::test;

namespace {

constexpr int kGuardMs = 30000;

charts::AxisChartItem *chartIn(QQuickView &view, const QString &name, QQuickItem *scope = nullptr)
{
    return qobject_cast<charts::AxisChartItem *>(findNamed(scope ? scope : view.rootObject(), name));
}

// Fails unless the labels lie inside the chart, under its plot, apart.
void verifyApart(const charts::AxisChartItem &chart, const QList<charts::AxisLabel> &labels)
{
    const QRectF item(0, 0, chart.width(), chart.height());
    for (qsizetype i = 0; i < labels.size(); ++i) {
        QVERIFY2(item.contains(labels[i].rect), qPrintable(labels[i].text));
        QVERIFY(labels[i].rect.top() >= chart.plotRect().bottom());
        for (qsizetype k = i + 1; k < labels.size(); ++k)
            QVERIFY2(!labels[i].rect.intersects(labels[k].rect),
                     qPrintable(labels[i].text + QStringLiteral(" hits ") + labels[k].text));
    }
}

} // namespace

class TestChartLabels : public SimulatorTestCase
{
    Q_OBJECT

private Q_SLOTS:
    void forecastAxesAreExact_data()
    {
        QTest::addColumn<bool>("wind");
        QTest::addColumn<QSize>("size");
        for (const QSize size : {QSize(800, 500), QSize(1100, 820), QSize(1920, 1080)}) {
            QTest::addRow("demand %dx%d", size.width(), size.height()) << false << size;
            QTest::addRow("wind %dx%d", size.width(), size.height()) << true << size;
        }
    }

    // Every left label shows its tick's value exactly ("35GW" at 35,000 MW,
    // "12.5GW" at 12,500 MW), and the axis is named in that unit.
    void forecastAxesAreExact()
    {
        QFETCH(bool, wind);
        QFETCH(QSize, size);
        std::unique_ptr<QObject> state;
        LoadStatus *status = nullptr;
        QString url;
        if (wind) {
            auto s = std::make_unique<WindForecastState>(Services::allAt(m_sim->origin()));
            status = s->status();
            state = std::move(s);
            url = QStringLiteral("qrc:/qt/qml/Wattmere/Screens/WindForecast/WindForecastScreen.qml");
        } else {
            auto s = std::make_unique<DemandState>(Services::allAt(m_sim->origin()));
            status = s->status();
            state = std::move(s);
            url = QStringLiteral("qrc:/qt/qml/Wattmere/Screens/Demand/DemandScreen.qml");
        }
        QTRY_VERIFY_WITH_TIMEOUT(!status->loading(), kGuardMs);
        QVERIFY2(status->ready(), qPrintable(status->errorMessage()));
        auto view = showScreen(url, state.get());
        view->resize(size);
        charts::AxisChartItem *chart = nullptr;
        QTRY_VERIFY((chart = chartIn(*view, QStringLiteral("forecastChart"))) && chart->height() > 0);
        QTRY_VERIFY(!chart->isAnimating());

        QCOMPARE(chart->leftAxis()->name(), QStringLiteral("GW"));
        const QList<charts::AxisLabel> labels = chart->leftLabels();
        QVERIFY(labels.size() >= 2);
        QStringList seen;
        for (const charts::AxisLabel &label : labels) {
            QVERIFY2(label.text.endsWith(QStringLiteral("GW")), qPrintable(label.text));
            bool ok = false;
            const double gw = label.text.chopped(2).toDouble(&ok);
            QVERIFY2(ok, qPrintable(label.text));
            QVERIFY2(std::abs(gw * 1000.0 - label.value) < 1e-6,
                     qPrintable(QStringLiteral("%1 on the grid line at %2 MW").arg(label.text).arg(label.value)));
            QVERIFY2(!seen.contains(label.text), qPrintable(label.text));
            seen.append(label.text);
        }
    }

    // 8 days and 5 runs of weeks: a date under every bar, readable, at 100 %
    // and zoomed out to the narrowest bars (30 %), where the dates no longer
    // fit side by side.
    void dailyChartsDateEveryBar_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("zoom");
        QTest::newRow("800x500") << QSize(800, 500) << QStringLiteral("100%");
        QTest::newRow("1100x820") << QSize(1100, 820) << QStringLiteral("100%");
        QTest::newRow("1100x820 at 50%") << QSize(1100, 820) << QStringLiteral("50%");
        QTest::newRow("1100x820 at 30%") << QSize(1100, 820) << QStringLiteral("30%");
    }

    void dailyChartsDateEveryBar()
    {
        QFETCH(QSize, size);
        QFETCH(QString, zoom);
        GenerationState state(Services::allAt(m_sim->origin()));
        QTRY_VERIFY_WITH_TIMEOUT(!state.loading(), kGuardMs);
        QVERIFY2(state.multiDayStatus()->ready(), qPrintable(state.multiDayStatus()->errorMessage()));
        auto view = showScreen(QStringLiteral("qrc:/qt/qml/Wattmere/Screens/Generation/GenerationScreen.qml"), &state);
        view->resize(size);

        const QList<std::pair<QString, DailyBarChartModel *>> charts{{QStringLiteral("sevenDayChart"),
                                                                      state.sevenDayChart()},
                                                                     {QStringLiteral("fourWeekChart"),
                                                                      state.fourWeekChart()}};
        for (const auto &[name, model] : charts) {
            while (model->zoomText() != zoom && model->canZoomOut())
                model->zoomOut();
            QCOMPARE(model->zoomText(), zoom);
            QQuickItem *section = findNamed(*view, name);
            QVERIFY2(section, qPrintable(name));
            charts::AxisChartItem *chart = nullptr;
            QTRY_VERIFY((chart = chartIn(*view, QStringLiteral("dailyChart"), section)) && chart->width() > 0);
            QTRY_VERIFY(!chart->isAnimating());
            QStringList expected;
            for (const QString &date : model->dates())
                expected.append(QDate::fromString(date, Qt::ISODate).toString(QStringLiteral("dd/MM")));
            QVERIFY(expected.size() >= 4 && expected.size() < 15);
            const QList<charts::AxisLabel> labels = chart->bottomLabels();
            QStringList texts;
            for (const charts::AxisLabel &label : labels)
                texts.append(label.text);
            QCOMPARE(texts, expected);
            verifyApart(*chart, labels);
            for (const charts::AxisLabel &label : labels)
                QVERIFY(label.pixelSize >= 6);
        }
        if (QQuickItem *page = findNamed(*view, QStringLiteral("pageScroll"))) {
            page->setProperty("contentY", page->property("contentHeight").toReal() - page->height());
            snapshot(
                *view,
                QStringLiteral("generation-daily-%1x%2-%3").arg(size.width()).arg(size.height()).arg(zoom.chopped(1)));
        }
    }

    // Today's prices: the first and the last period and every multiple of
    // 8 between them, at each window size.
    void pricesNameEveryRequiredPeriod_data()
    {
        QTest::addColumn<QSize>("size");
        for (const QSize size : {QSize(800, 500), QSize(1100, 820), QSize(1920, 1080)})
            QTest::addRow("%dx%d", size.width(), size.height()) << size;
    }

    void pricesNameEveryRequiredPeriod()
    {
        QFETCH(QSize, size);
        PricesState state(Services::allAt(m_sim->origin()));
        auto view = showScreen(QStringLiteral("qrc:/qt/qml/Wattmere/Screens/Prices/PricesScreen.qml"), &state, size);
        QVERIFY(view->rootObject());
        QTRY_VERIFY_WITH_TIMEOUT(!state.status()->loading(), kGuardMs);
        QVERIFY2(state.status()->ready(), qPrintable(state.status()->errorMessage()));

        for (const QString block : {QStringLiteral("sipChart"), QStringLiteral("midChart")}) {
            charts::LineChart *chart = nullptr;
            QTRY_VERIFY(chart = qobject_cast<charts::LineChart *>(findItem(findNamed(*view, block), [](QQuickItem *i) {
                            return qobject_cast<charts::LineChart *>(i);
                        })));
            QTRY_VERIFY(!chart->isAnimating() && chart->width() > 0);
            const charts::LineChart::Frame frame = chart->currentFrame();
            const int first = int(frame.x.min);
            const int last = int(frame.x.max);
            if (last <= first)
                continue; // the day's first half hour: one period, nothing to space out
            QStringList expected{QStringLiteral("SP%1").arg(first)};
            for (int sp = (first / 8 + 1) * 8; sp < last; sp += 8)
                expected.append(QStringLiteral("SP%1").arg(sp));
            expected.append(QStringLiteral("SP%1").arg(last));
            QStringList texts;
            const QList<charts::AxisLabel> labels = chart->bottomLabels();
            for (const charts::AxisLabel &label : labels)
                texts.append(label.text);
            QCOMPARE(texts, expected);
            verifyApart(*chart, labels);
        }
    }

    // The BSUoS days: the first, the last and every k-th day between, in a
    // narrow window too.
    void bsuosNamesEveryRequiredDay_data()
    {
        QTest::addColumn<int>("weeks");
        QTest::addColumn<QSize>("size");
        for (int weeks : {1, 2, 4}) {
            for (const QSize size : {QSize(480, 700), QSize(1100, 820)})
                QTest::addRow("%d weeks, %dx%d", weeks, size.width(), size.height()) << weeks << size;
        }
    }

    void bsuosNamesEveryRequiredDay()
    {
        QFETCH(int, weeks);
        QFETCH(QSize, size);
        KestraneState state(Services::allAt(m_sim->origin()));
        auto view = showScreen(QStringLiteral("qrc:/qt/qml/Wattmere/Screens/Kestrane/KestraneScreen.qml"), &state);
        view->resize(size);
        QTRY_VERIFY_WITH_TIMEOUT(!state.loading(), kGuardMs);
        state.selectSegment(int(KestraneState::BsuosSip));
        if (state.weeks() != weeks)
            state.selectWeeks(weeks);
        QTRY_VERIFY_WITH_TIMEOUT(!state.loading(), kGuardMs);
        QVERIFY2(state.bsuosStatus()->ready(), qPrintable(state.bsuosStatus()->errorMessage()));

        charts::AxisChartItem *chart = nullptr;
        QTRY_VERIFY((chart = chartIn(*view, QStringLiteral("bsuosChart"))) && chart->isVisible() && chart->width() > 0);
        QTRY_VERIFY(!chart->isAnimating());
        const auto &days = state.bsuos()->content().days;
        const int step = int(state.bsuos()->bottomInterval());
        QVERIFY(days.size() > 1 && step > 0);
        QStringList expected;
        for (int i = 0; i < int(days.size()); ++i) {
            if (i == 0 || i == int(days.size()) - 1 || i % step == 0)
                expected.append(kestrane::bsuosBottomLabel(days, i));
        }
        QStringList texts;
        const QList<charts::AxisLabel> labels = chart->bottomLabels();
        for (const charts::AxisLabel &label : labels)
            texts.append(label.text);
        QCOMPARE(texts, expected);
        verifyApart(*chart, labels);
        snapshot(*view, QStringLiteral("bsuos-%1w-%2x%3").arg(weeks).arg(size.width()).arg(size.height()));
    }
};

QTEST_MAIN(TestChartLabels)
#include "tst_chart_labels.moc"

// The Dashboard's view, offscreen, with its state pointed at the simulator:
// refresh and retry, and zooming the NIV gauge (touch pinch, touchpad pinch,
// Ctrl + wheel), which starts again at ±1000 after every reload.
#include "screens/dashboard/dashboard_state.h"
#include "services/services.h"
#include "screens/dashboard/niv_gauge.h"
#include "quick_finders.h"
#include "screen_harness.h"
#include "simulator_test_case.h"

#include <wattmere/qml_plugins.h>

#include <QGuiApplication>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTest>
#include <QWheelEvent>

using namespace wattmere;
using namespace wattmere::test;
using wattmere::dashboard::NivGauge;

namespace {

const QString kFuelInst = QStringLiteral("/bmrs/api/v1/datasets/FUELINST");

// "label: value" of every item below `scope` that has both (the StatCards).
QStringList shownCards(QQuickItem *scope)
{
    QStringList out;
    const auto isCard = [](QQuickItem *item) {
        return item->property("label").isValid() && item->property("value").isValid();
    };
    for (QQuickItem *card : findAll(scope, isCard))
        out.append(card->property("label").toString() + QStringLiteral(": ") + card->property("value").toString());
    return out;
}

} // namespace

class TestDashboardView : public SimulatorTestCase
{
    Q_OBJECT

private:
    std::unique_ptr<DashboardState> m_state;
    std::unique_ptr<QQuickView> m_view;
    QPointingDevice *m_touch = nullptr;

    QQuickItem *root() const { return m_view->rootObject(); }
    DashboardState *state() const { return m_state.get(); }
    NivGauge *gauge() const { return root()->findChild<NivGauge *>(QStringLiteral("nivGauge")); }

    bool openScreen()
    {
        m_view.reset();
        m_state = std::make_unique<DashboardState>(Services::allAt(m_sim->origin()));
        m_view = showScreen(QStringLiteral("qrc:/qt/qml/Wattmere/Screens/Dashboard/DashboardScreen.qml"), m_state.get(),
                            QSize(480, 1400));
        return m_view->rootObject() && m_view->isExposed();
    }

    bool waitLoaded()
    {
        return QTest::qWaitFor([&] { return !root()->property("loading").toBool(); }, 20000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        SimulatorTestCase::initTestCase();
        m_touch = QTest::createTouchDevice();
    }
    void cleanup()
    {
        m_view.reset();
        m_state.reset();
    }

    void contentAndRefresh()
    {
        QVERIFY(openScreen());
        QVERIFY(root()->property("loading").toBool());
        QVERIFY(waitLoaded());
        QVERIFY2(state()->status()->ready(), qPrintable(state()->status()->errorMessage()));
        auto *caption = root()->findChild<QQuickItem *>(QStringLiteral("caption"));
        QVERIFY(caption && caption->isVisible());
        QCOMPARE(caption->property("text").toString(), state()->caption());
        QVERIFY(gauge());
        QCOMPARE(gauge()->niv(), state()->gaugeNiv());
        QCOMPARE(gauge()->history(), state()->gaugeHistory());
        QCOMPARE(gauge()->gaugeWidth(), 480.0 - 2 * 16 - 2 * 10); // the card's inner width
        auto *total = root()->findChild<QQuickItem *>(QStringLiteral("totalCard"));
        QVERIFY(total);
        QCOMPARE(total->property("value").toString(), state()->totalCard().value);
        auto *carbon = root()->findChild<QQuickItem *>(QStringLiteral("carbonCard"));
        QVERIFY(carbon && carbon->isVisible());
        QCOMPARE(carbon->property("label").toString(), QStringLiteral("Carbon Intensity"));
        QCOMPARE(carbon->property("value").toString(), state()->carbonCard().value);
        QCOMPARE(carbon->property("colour").value<QColor>(), state()->carbonCard().shownColour());
        // The status symbol is drawn in the status colour, not a glyph that
        // needs a colour font.
        auto *symbol = root()->findChild<QQuickItem *>(QStringLiteral("statusSymbol"));
        QVERIFY(symbol && symbol->isVisible());
        QVERIFY2(!symbol->property("text").isValid(), "a text glyph");
        QCOMPARE(symbol->property("color").value<QColor>(), state()->systemStatus().statusColour);
        QVERIFY(symbol->width() >= 16 && symbol->height() >= 16);
        auto *ring = root()->findChild<QQuickItem *>(QStringLiteral("mixChart"));
        QVERIFY(ring && ring->isVisible());
        QCOMPARE(ring->property("sections").value<QList<charts::RingSection>>(), state()->sections());
        QCOMPARE(state()->sections().size(), state()->fuels()->count());
        // The price cards, row by row, and one list row per ranked fuel.
        QStringList priceCards;
        for (const RowList<dashboard::ValueCard> *row : state()->priceRows()) {
            for (const dashboard::ValueCard &card : row->rows())
                priceCards.append(card.label + QStringLiteral(": ") + card.value);
        }
        QVERIFY(priceCards.size() >= 2);
        QCOMPARE(shownCards(root()->findChild<QQuickItem *>(QStringLiteral("priceCards"))), priceCards);
        QQuickItem *fuelRows = root()->findChild<QQuickItem *>(QStringLiteral("fuelRows"));
        QVERIFY(fuelRows);
        QCOMPARE(fuelRows->property("count").toInt(), state()->fuels()->count());
        for (int i = 0; i < state()->fuels()->count(); ++i) {
            QQuickItem *line = nullptr;
            QVERIFY(QMetaObject::invokeMethod(fuelRows, "itemAt", Q_RETURN_ARG(QQuickItem *, line), Q_ARG(int, i)));
            const dashboard::FuelRow &row = state()->fuels()->rows().at(i);
            QCOMPARE(line->property("fuelType").toString(), row.fuelType);
            QCOMPARE(line->property("valueText").toString(), row.valueText);
            QCOMPARE(line->property("fraction").toDouble(), row.fraction);
            QCOMPARE(line->property("colour").value<QColor>(), row.shownColour());
        }
        // The status card's texts and trend badge.
        auto *statusText = root()->findChild<QQuickItem *>(QStringLiteral("statusText"));
        QVERIFY(statusText);
        QCOMPARE(statusText->property("text").toString(), state()->systemStatus().statusText);
        QCOMPARE(root()->findChild<QQuickItem *>(QStringLiteral("nivLine"))->property("text").toString(),
                 state()->systemStatus().nivLine);
        auto *trend = root()->findChild<QQuickItem *>(QStringLiteral("trendBadge"));
        QVERIFY(trend);
        QCOMPARE(trend->isVisible(), state()->systemStatus().hasTrend());
        QCOMPARE(trend->property("text").toString(), state()->systemStatus().trendText());
        QTRY_VERIFY(!ring->property("animating").toBool());
        snapshot(*m_view, QStringLiteral("dashboard-content"));

        // Refresh: the progress view at once, then new content; one more request each.
        auto *refresh = root()->findChild<QQuickItem *>(QStringLiteral("refreshButton"));
        QVERIFY(refresh);
        const qint64 before = m_sim->requestCount(kFuelInst);
        QVERIFY(click(*m_view, refresh));
        QVERIFY(root()->property("loading").toBool());
        QVERIFY(!gauge()); // the content is gone while loading
        snapshot(*m_view, QStringLiteral("dashboard-loading"));
        QVERIFY(waitLoaded());
        QVERIFY(state()->status()->ready());
        QCOMPARE(m_sim->requestCount(kFuelInst), before + 1);
        QVERIFY(gauge());
    }

    void errorAndRetry()
    {
        QVERIFY(m_sim->setFault(kFuelInst, SimulatorFault{500, 0, {}, 1}));
        QVERIFY(openScreen());
        QVERIFY(waitLoaded());
        auto *error = root()->findChild<QQuickItem *>(QStringLiteral("errorView"));
        QVERIFY(error && error->isVisible());
        QCOMPARE(error->property("message").toString(), QStringLiteral("HTTP 500 for /datasets/FUELINST"));
        QVERIFY(!gauge());
        snapshot(*m_view, QStringLiteral("dashboard-error"));

        QQuickItem *retry = findButton(error, QStringLiteral("Retry"));
        QVERIFY(retry);
        // A pill with round ends, not the style's square corners.
        auto *pill = error->findChild<QQuickItem *>(QStringLiteral("retryBackground"));
        QVERIFY(pill);
        QCOMPARE(pill->property("radius").toReal(), pill->height() / 2);
        QVERIFY(click(*m_view, retry));
        QVERIFY(root()->property("loading").toBool());
        QVERIFY(waitLoaded());
        QVERIFY2(state()->status()->ready(), qPrintable(state()->status()->errorMessage()));
        QVERIFY(!error->isVisible());
        QVERIFY(gauge() && gauge()->isVisible());
    }

    void gaugeZoomsAndResetsOnReload()
    {
        QVERIFY(openScreen());
        QVERIFY(waitLoaded());
        QVERIFY(gauge());
        QCOMPARE(gauge()->range(), 1000.0);
        const QPoint c = centreOf(gauge());

        // Two fingers spread from 40 to 160 apart: factor 4, ±250.
        QTest::touchEvent(m_view.get(), m_touch).press(0, c - QPoint(20, 0)).press(1, c + QPoint(20, 0));
        QTest::touchEvent(m_view.get(), m_touch).move(0, c - QPoint(50, 0)).move(1, c + QPoint(50, 0));
        QTest::touchEvent(m_view.get(), m_touch).move(0, c - QPoint(80, 0)).move(1, c + QPoint(80, 0));
        QTest::touchEvent(m_view.get(), m_touch).release(0, c - QPoint(80, 0)).release(1, c + QPoint(80, 0));
        QTRY_COMPARE(gauge()->range(), 250.0);
        snapshot(*m_view, QStringLiteral("dashboard-zoomed"));
        // A new pinch starts from there; factor 4 again stops at ±100.
        QTest::touchEvent(m_view.get(), m_touch).press(0, c - QPoint(10, 0)).press(1, c + QPoint(10, 0));
        QTest::touchEvent(m_view.get(), m_touch).move(0, c - QPoint(40, 0)).move(1, c + QPoint(40, 0));
        QTest::touchEvent(m_view.get(), m_touch).release(0, c - QPoint(40, 0)).release(1, c + QPoint(40, 0));
        QTRY_COMPARE(gauge()->range(), 100.0);

        // Touchpad pinch: closing the fingers to half widens to ±200.
        const QPointF local = gauge()->mapFromScene(c);
        auto gesture = [&](Qt::NativeGestureType type, qreal value) {
            QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, local, c,
                                      m_view->mapToGlobal(c), value, QPointF());
            QCoreApplication::sendEvent(m_view.get(), &event);
        };
        gesture(Qt::BeginNativeGesture, 0);
        gesture(Qt::ZoomNativeGesture, -0.25);
        gesture(Qt::ZoomNativeGesture, -1.0 / 3.0); // 0.75 × (2/3) = 0.5
        gesture(Qt::EndNativeGesture, 0);
        QTRY_COMPARE(gauge()->range(), 200.0);

        // Ctrl + wheel: one notch back (zoom out) widens by 1.25; without Ctrl
        // the wheel scrolls and the range stays.
        auto wheel = [&](int notches, Qt::KeyboardModifiers modifiers) {
            QWheelEvent event(QPointF(c), m_view->mapToGlobal(QPointF(c)), QPoint(), QPoint(0, 120 * notches),
                              Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(m_view.get(), &event);
        };
        wheel(-1, Qt::ControlModifier);
        QTRY_COMPARE(gauge()->range(), 250.0);
        wheel(2, Qt::NoModifier);
        QCOMPARE(gauge()->range(), 250.0);
        wheel(-20, Qt::ControlModifier);
        QTRY_COMPARE(gauge()->range(), 1000.0); // never wider than ±1000
        wheel(1, Qt::ControlModifier);
        QTRY_COMPARE(gauge()->range(), 800.0);

        // A tap does nothing.
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, c);
        QCOMPARE(gauge()->range(), 800.0);

        // Every reload shows the gauge again at ±1000.
        auto *refresh = root()->findChild<QQuickItem *>(QStringLiteral("refreshButton"));
        QVERIFY(click(*m_view, refresh));
        QVERIFY(waitLoaded());
        QVERIFY(gauge());
        QCOMPARE(gauge()->range(), 1000.0);
    }
};

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    TestDashboardView test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dashboard_view.moc"

// When the six screens' states are made: the states of the screens not shown
// at start wait for the window's first frame.

#include "screens/screen_states.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace wattmere;

namespace {

// The states made so far (each starts its loads when made).
int madeCount(const ScreenStates &states)
{
    return int(states.findChildren<DashboardState *>().size() + states.findChildren<GenerationState *>().size()
               + states.findChildren<WindForecastState *>().size() + states.findChildren<DemandState *>().size()
               + states.findChildren<PricesState *>().size() + states.findChildren<KestraneState *>().size());
}

// Nothing listens there: the loads fail at once and harmlessly.
Services nowhere()
{
    return Services::allAt(QStringLiteral("http://127.0.0.1:1"));
}

} // namespace

class TestScreenStates : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void eachStateIsMadeOnceWhenFirstAskedFor()
    {
        ScreenStates states(nowhere());
        QCOMPARE(madeCount(states), 0);
        GenerationState *generation = states.generation();
        QVERIFY(generation);
        QCOMPARE(states.generation(), generation);
        QCOMPARE(madeCount(states), 1);
    }

    void theRestAreMadeAfterTheFirstFrame()
    {
        ScreenStates states(nowhere());
        DashboardState *shown = states.dashboard();
        QQuickWindow window;
        window.resize(100, 100);
        QSignalSpy frames(&window, &QQuickWindow::frameSwapped);
        states.makeAllAfterFirstFrame(&window);
        QCOMPARE(madeCount(states), 1);

        window.show();
        QVERIFY(frames.wait(10000));
        QTRY_COMPARE(madeCount(states), 6);
        QCOMPARE(states.dashboard(), shown);
    }

    void withoutAWindowAllAreMadeAtOnce()
    {
        ScreenStates states(nowhere());
        states.makeAllAfterFirstFrame(nullptr);
        QCOMPARE(madeCount(states), 6);
    }
};

QTEST_MAIN(TestScreenStates)
#include "tst_screen_states.moc"

// When the six screens' states are made: the states of the screens not shown
// at start wait for the window's first frame.

#include "screens/destinations.h"
#include "screens/screen_states.h"
#include "screens/shell_scaffold.h"
#include "model_rows.h"

#include <QFile>
#include <QQmlListReference>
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
        QSignalSpy allMade(&states, &ScreenStates::allMadeChanged);
        states.makeAllAfterFirstFrame(&window);
        QCOMPARE(madeCount(states), 1);
        QVERIFY(!states.allMade());

        window.show();
        QVERIFY(frames.wait(10000));
        QTRY_COMPARE(madeCount(states), 6);
        QVERIFY(states.allMade());
        QCOMPARE(allMade.size(), 1);
        QCOMPARE(states.dashboard(), shown);
    }

    // Each destination's state, as live mode and the shell reach it: its
    // loads, all of them, and its refresh.
    void statesByDestination_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("loads");
        QTest::newRow("Dashboard") << 0 << 1;
        QTest::newRow("Generation") << 1 << 3;
        QTest::newRow("Wind") << 2 << 1;
        QTest::newRow("Demand") << 3 << 1;
        QTest::newRow("Prices") << 4 << 1;
        QTest::newRow("HALD") << 5 << 3;
    }

    void statesByDestination()
    {
        QFETCH(int, index);
        QFETCH(int, loads);
        ScreenStates states(nowhere());
        ScreenState *state = states.state(index);
        QVERIFY(state);
        QCOMPARE(madeCount(states), 1);
        QCOMPARE(states.children().constLast(), state);
        static const char *const kStates[] = {"Dashboard", "Generation", "WindForecast",
                                              "Demand",    "Prices",     "Kestrane"};
        QCOMPARE(QByteArray(state->metaObject()->className()),
                 QByteArray("wattmere::") + kStates[index] + QByteArray("State"));
        // Every load the state has, each once.
        const QList<LoadStatus *> own = state->findChildren<LoadStatus *>(Qt::FindDirectChildrenOnly);
        QCOMPARE(state->loads().size(), loads);
        QCOMPARE(own.size(), loads);
        for (LoadStatus *status : own)
            QCOMPARE(state->loads().count(status), 1);

        // The first loads end at once (nothing listens); the refresh starts them all again.
        for (LoadStatus *status : own)
            QTRY_VERIFY(!status->loading());
        QVERIFY(!state->loading());
        state->refresh();
        for (LoadStatus *status : own)
            QVERIFY(status->loading());
        QVERIFY(state->loading());
    }

    // The destination list, in the bar's order.
    void destinationsInBarOrder()
    {
        QStringList labels;
        QStringList names;
        for (const Destination &destination : destinations()) {
            labels.append(destination.label);
            names.append(destination.name);
        }
        QCOMPARE(labels,
                 QStringList({QStringLiteral("Dashboard"), QStringLiteral("Generation"), QStringLiteral("Wind"),
                              QStringLiteral("Demand"), QStringLiteral("Prices"), QStringLiteral("HALD")}));
        QCOMPARE(names,
                 QStringList({QStringLiteral("dashboard"), QStringLiteral("generation"), QStringLiteral("wind"),
                              QStringLiteral("demand"), QStringLiteral("prices"), QStringLiteral("kestrane")}));
    }

    // Each destination's name is the ScreenStates property of its state, its
    // view a QML file of the application, and its loads are its state's.
    void eachDestinationReachesItsStateAndView_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < destinations().size(); ++i)
            QTest::newRow(qPrintable(destinations().at(i).label)) << i;
    }

    void eachDestinationReachesItsStateAndView()
    {
        QFETCH(int, index);
        const Destination &destination = destinations().at(index);
        ScreenStates states(nowhere());
        QObject *state = states.state(index);
        QVERIFY(state);
        QCOMPARE(states.property(destination.name.toLatin1().constData()).value<QObject *>(), state);
        QCOMPARE(madeCount(states), 1);
        QVERIFY(!destination.icon.isEmpty());
        QVERIFY(!destination.selectedIcon.isEmpty());
        QCOMPARE(destination.view.scheme(), QStringLiteral("qrc"));
        QVERIFY2(QFile::exists(QLatin1Char(':') + destination.view.path()), qPrintable(destination.view.toString()));
        // The shell's bar and slots read it at the same place.
        const ShellScaffoldState shell;
        QCOMPARE(shell.destinations()->count(), destinations().size());
        const QVariantMap row = test::rowRoles(*shell.destinations(), index);
        QCOMPARE(row.value(QStringLiteral("name")).toString(), destination.name);
        QCOMPARE(row.value(QStringLiteral("label")).toString(), destination.label);
        QCOMPARE(row.value(QStringLiteral("iconName")).toString(), destination.icon);
        QCOMPARE(row.value(QStringLiteral("selectedIconName")).toString(), destination.selectedIcon);
        QCOMPARE(row.value(QStringLiteral("view")).toUrl(), destination.view);

        const QList<LoadStatus *> &loads = states.state(index)->loads();
        QVERIFY(!loads.isEmpty());
        for (const LoadStatus *load : loads)
            QCOMPARE(load->parent(), state);
        // QML reads the same list.
        const QQmlListReference list(state, "loads");
        QCOMPARE(list.count(), loads.size());
        for (int i = 0; i < loads.size(); ++i)
            QCOMPARE(list.at(i), loads.at(i));
    }

    void stateOutOfRangeIsNothing()
    {
        ScreenStates states(nowhere());
        QVERIFY(!states.state(6));
        QVERIFY(!states.state(-1));
        QCOMPARE(madeCount(states), 0);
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

/*
 * Starts the real application scene once and checks it through its items: title, navigation
 * buttons, lazily built screens and banner strip. initTestCase leaves the engine and window in
 * members, and the later slots look up what they need from that window by object name or property.
 * They share that one scene and run in the order declared, so each inherits the selection left by
 * the one before. The checks of the starting state rely on Dashboard being selected, and the slot
 * that switches screens ends there again.
 */
#include "app/app.h"
#include "quick_finders.h"
#include "services/services.h"

#include <wattmere/qml_plugins.h>

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

// Loads the whole scene offscreen and walks the navigation shell.
class TestAppSmoke : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before the other slots and skips them if it fails, so they can use
    // m_window without checking it. The import path has to be set before the root view is loaded,
    // because imports are resolved during loading.
    void initTestCase()
    {
        wattmere::initialiseApplication();
        m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        wattmere::loadRootView(m_engine, wattmere::Services(wattmere::ServiceOrigins::builtIn()));
        // The list is empty when the QML fails to load; checking its size first also guards the
        // first() below.
        QCOMPARE(m_engine.rootObjects().size(), 1);
        m_window = qobject_cast<QQuickWindow *>(m_engine.rootObjects().first());
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void titleAndStart()
    {
        QCOMPARE(m_window->title(), QStringLiteral("Wattmere"));
        QCOMPARE(shell()->property("selectedIndex").toInt(), 0);
        QCOMPARE(stack()->property("currentIndex").toInt(), 0);
    }

    void sixDestinations()
    {
        const QStringList labels = {"Dashboard", "Generation", "Wind", "Demand", "Prices", "HALD"};
        for (const QString &label : labels)
            QVERIFY2(findChild("destination_" + label), qPrintable(label));
        QCOMPARE(stack()->childItems().size(), 6);

        // The selected destination's icon is filled, the others' outlined.
        for (const QString &label : labels) {
            QQuickItem *button = findChild("destination_" + label);
            const bool selected = label == QStringLiteral("Dashboard");
            QQuickItem *filled = wattmere::test::findNamed(button, QStringLiteral("navIconFilled"));
            QQuickItem *outline = wattmere::test::findNamed(button, QStringLiteral("navIconOutline"));
            QVERIFY2(filled && outline, qPrintable(label));
            QCOMPARE(filled->isVisible(), selected);
            QCOMPARE(outline->isVisible(), !selected);
        }
    }

    // Only the first screen is built with the window; the others follow on
    // their own, without being shown.
    void everyScreenIsBuiltWithoutBeingShown()
    {
        // A slot's screen is null until built, and QTRY keeps the event loop running meanwhile so
        // that building can go on.
        for (QQuickItem *slot : stack()->childItems())
            QTRY_VERIFY2_WITH_TIMEOUT(screenIn(slot), qPrintable(slot->objectName()), 20000);
        QCOMPARE(shell()->property("selectedIndex").toInt(), 0);
    }

    void switchingKeepsEveryScreen()
    {
        const QList<QQuickItem *> shellSlots = stack()->childItems();
        // Index 4 is Prices, counting from Dashboard at 0. Waiting here lets this slot also be run
        // alone.
        QTRY_VERIFY_WITH_TIMEOUT(screenIn(shellSlots.at(4)), 20000);
        QQuickItem *prices = screenIn(shellSlots.at(4));
        prices->setProperty("wattmereProbe", 42); // state a recreated screen would lose

        clickDestination("Prices");
        QCOMPARE(shell()->property("selectedIndex").toInt(), 4);
        QVERIFY(prices->isVisible());
        QVERIFY(!screenIn(shellSlots.at(0))->isVisible());

        clickDestination("Dashboard");
        QCOMPARE(shell()->property("selectedIndex").toInt(), 0);
        // Comparing pointers shows that the slots and the screen are the same objects as before,
        // not equal replacements.
        QCOMPARE(stack()->childItems(), shellSlots);
        QCOMPARE(screenIn(shellSlots.at(4)), prices);
        QCOMPARE(prices->property("wattmereProbe").toInt(), 42);

        clickDestination("Dashboard"); // the shown one: nothing changes
        QCOMPARE(shell()->property("selectedIndex").toInt(), 0);
    }

    void bannerStripTakesNoHeightWhenEmpty()
    {
        QQuickItem *strip = findChild("bannerStrip");
        QVERIFY(strip);
        QCOMPARE(strip->height(), 0.0);
    }

private:
    QQuickItem *findChild(const QString &name) const { return wattmere::test::findNamed(*m_window, name); }
    QObject *shell() const { return m_window->property("shell").value<QObject *>(); }
    QQuickItem *stack() const { return findChild("screenStack"); }
    static QQuickItem *screenIn(QQuickItem *slot) { return slot->property("item").value<QQuickItem *>(); }
    // A failed QVERIFY returns only from this helper: the test is marked as failed, but the
    // caller's next lines still run.
    void clickDestination(const QString &label)
    {
        QVERIFY(wattmere::test::click(*m_window, findChild("destination_" + label)));
    }

    // The engine owns the root window and deletes it on destruction; m_window only points to it.
    QQmlApplicationEngine m_engine;
    QQuickWindow *m_window = nullptr;
};

QTEST_MAIN(TestAppSmoke)
#include "tst_app_smoke.moc"

/*
 * Starts the whole application once, with its built-in service origins, and checks the resulting
 * window from outside through object names and properties. The engine and window are shared by the
 * tests, which Qt Test runs in the order they are declared, so the start state is checked before
 * anything is clicked, and the switching test ends back on the first destination. Lookups go from
 * the window to the shell, which holds the selected index, and to the stack, whose child items are
 * slots that each carry a screen in their item property.
 */
#include "app/app.h"
#include "quick_finders.h"
#include "services/services.h"

#include <wattmere/qml_plugins.h>

#include <QFontInfo>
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
    // Qt Test runs this before the other slots and skips them if it fails, which is why they use
    // m_window without checking it.
    void initTestCase()
    {
        wattmere::initialiseApplication();
        // Imports are resolved while the scene loads, so the path has to be in place before
        // loadRootView.
        m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        wattmere::loadRootView(m_engine, wattmere::Services(wattmere::ServiceOrigins::builtIn()));
        // A scene that fails to load leaves no root object, so this is where a broken QML file
        // shows up.
        QCOMPARE(m_engine.rootObjects().size(), 1);
        m_window = qobject_cast<QQuickWindow *>(m_engine.rootObjects().first());
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void titleAndStart()
    {
        QCOMPARE(m_window->title(), QStringLiteral("Wattmere"));
        // The desktop matches the window with its entry (Wayland's app id) and shows its icon.
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("wattmere"));
        QVERIFY(!m_window->icon().isNull());
        // An icon can be non-null and still have no image to draw, so a pixmap is requested as
        // well.
        QVERIFY(!m_window->icon().pixmap(QSize(48, 48)).isNull());
        QCOMPARE(shell()->property("selectedIndex").toInt(), 0);
        QCOMPARE(stack()->property("currentIndex").toInt(), 0);
    }

    void sixDestinations()
    {
        // In the order of the stack's slots, counted from 0: Dashboard is 0 and Prices is 4, the
        // indexes used in the switching test.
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
            // isVisible takes the ancestors into account, so this needs the window to be showing,
            // as initTestCase made sure.
            QCOMPARE(filled->isVisible(), selected);
            QCOMPARE(outline->isVisible(), !selected);
        }
    }

    // Only the first screen is built with the window; the others follow on
    // their own, without being shown.
    void everyScreenIsBuiltWithoutBeingShown()
    {
        // The wait keeps the event loop running, which lets the remaining screens be built; each
        // slot gets up to 20 seconds.
        for (QQuickItem *slot : stack()->childItems())
            QTRY_VERIFY2_WITH_TIMEOUT(screenIn(slot), qPrintable(slot->objectName()), 20000);
        QCOMPARE(shell()->property("selectedIndex").toInt(), 0);
    }

    void switchingKeepsEveryScreen()
    {
        // Kept as the reference for the later comparison: the same slots must still be there, in
        // the same order, after switching away and back.
        const QList<QQuickItem *> shellSlots = stack()->childItems();
        QTRY_VERIFY_WITH_TIMEOUT(screenIn(shellSlots.at(4)), 20000);
        QQuickItem *prices = screenIn(shellSlots.at(4));
        prices->setProperty("wattmereProbe", 42); // state a recreated screen would lose

        clickDestination("Prices");
        QCOMPARE(shell()->property("selectedIndex").toInt(), 4);
        QVERIFY(prices->isVisible());
        // The screen left behind still exists but is hidden; only visibility moves between the
        // two.
        QVERIFY(!screenIn(shellSlots.at(0))->isVisible());

        clickDestination("Dashboard");
        QCOMPARE(shell()->property("selectedIndex").toInt(), 0);
        QCOMPARE(stack()->childItems(), shellSlots);
        QCOMPARE(screenIn(shellSlots.at(4)), prices);
        QCOMPARE(prices->property("wattmereProbe").toInt(), 42);

        clickDestination("Dashboard"); // the shown one: nothing changes
        QCOMPARE(shell()->property("selectedIndex").toInt(), 0);
    }

    // Every text is drawn in the bundled face, whatever the system has: the
    // plain texts (the application's font), the controls (the window's) and
    // the charts' painted labels (the application's font again).
    void textInTheBundledFont()
    {
        const QString family = QStringLiteral("DejaVu Sans");
        // Exactly one family is requested, with no fallback list beside it. QFont tells what was
        // asked for, QFontInfo what was actually matched, so both are checked.
        QCOMPARE(QGuiApplication::font().families(), QStringList{family});
        QCOMPARE(QFontInfo(QGuiApplication::font()).family(), family);
        QFont bold = QGuiApplication::font();
        bold.setBold(true);
        QCOMPARE(QFontInfo(bold).family(), family);
        QVERIFY(QFontInfo(bold).bold());
        // Picks whatever has a non-empty text and a font, whichever type it is; items without
        // these properties give an invalid variant, which converts to nothing.
        const auto texts = wattmere::test::findAll(m_window->contentItem(), [](QQuickItem *item) {
            return item->isVisible() && item->property("text").canConvert<QString>()
                && !item->property("text").toString().isEmpty() && item->property("font").canConvert<QFont>();
        });
        // Without a minimum, a search that found nothing would let the loop below pass unnoticed.
        QVERIFY(texts.size() > 10);
        int icons = 0;
        for (QQuickItem *item : texts) {
            const QFont font = item->property("font").value<QFont>();
            // Icons are glyphs of an icon font and so turn up among the texts; they are counted
            // and exempted from the family check.
            if (QFontInfo(font).family() == QStringLiteral("Material Icons")) {
                ++icons;
                continue;
            }
            QVERIFY2(QFontInfo(font).family() == family,
                     qPrintable(QStringLiteral("%1 '%2' is drawn in %3")
                                    .arg(QString::fromLatin1(item->metaObject()->className()),
                                         item->property("text").toString(), QFontInfo(font).family())));
        }
        QVERIFY(icons > 0);
    }

    void bannerStripTakesNoHeightWhenEmpty()
    {
        QQuickItem *strip = findChild("bannerStrip");
        QVERIFY(strip);
        // Holds while no banner is showing, the state the scene is in here.
        QCOMPARE(strip->height(), 0.0);
    }

private:
    QQuickItem *findChild(const QString &name) const { return wattmere::test::findNamed(*m_window, name); }
    QObject *shell() const { return m_window->property("shell").value<QObject *>(); }
    QQuickItem *stack() const { return findChild("screenStack"); }
    // Null until the slot's screen has been built, which is what the waits above poll for.
    static QQuickItem *screenIn(QQuickItem *slot) { return slot->property("item").value<QQuickItem *>(); }
    void clickDestination(const QString &label)
    {
        QVERIFY(wattmere::test::click(*m_window, findChild("destination_" + label)));
    }

    QQmlApplicationEngine m_engine;
    // Borrowed from the engine's root objects and set in initTestCase; not deleted here.
    QQuickWindow *m_window = nullptr;
};

QTEST_MAIN(TestAppSmoke)
#include "tst_app_smoke.moc"

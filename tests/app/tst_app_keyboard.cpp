// The whole window offscreen, every screen pointed at the simulator: the
// first loads at start, the window's keyboard shortcuts, the focus order of Tab, and the accessible
// names and descriptions of controls, cards and charts.
#include "app/app.h"
#include "services/services.h"
#include "screens/screen_states.h"
#include "model_rows.h"
#include "quick_finders.h"
#include "simulator_test_case.h"
#include "update_service.h"
#include "widgets/row_list.h"

#include <wattmere/qml_plugins.h>

#include <QAccessible>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace wattmere;
using namespace wattmere::test;
using corvane::UpdateService;
using corvane::UpdateStatus;

namespace {

constexpr int kGuardMs = 20000;

enum Screen { Dashboard, Generation, Wind, Demand, Prices, Kestrane };

QString accessibleText(QQuickItem *item, QAccessible::Text text)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
    return iface ? iface->text(text) : QString();
}

QAccessible::Role accessibleRole(QQuickItem *item)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
    return iface ? iface->role() : QAccessible::NoRole;
}

QString describe(QQuickItem *item)
{
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(item->metaObject()->className()), item->objectName());
}

} // namespace

class TestAppKeyboard : public SimulatorTestCase
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        SimulatorTestCase::initTestCase();
        if (QTest::currentTestFailed())
            return;

        UpdateService *service = UpdateService::instance();
        QSignalSpy checks(service, &UpdateService::checkFinished);
        initialiseApplication();
        // Whatever storage the build points at, let the first check end before
        // the test drives the update values.
        QTRY_VERIFY_WITH_TIMEOUT(checks.size() == 1, 15000);
        service->setForced(false);
        service->setStatus(UpdateStatus::upToDate);

        m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        loadRootView(m_engine, Services::allAt(m_sim->origin()));
        QCOMPARE(m_engine.rootObjects().size(), 1);
        m_window = qobject_cast<QQuickWindow *>(m_engine.rootObjects().first());
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        QCOMPARE(screens().size(), 6);
        QVERIFY(waitIdle());
        for (const QString &route : kStartRoutes)
            m_startCounts[route] = m_sim->requestCount(route);
    }

    // Every screen makes its first loads once, whether its view is built
    // with the window or after it.
    void firstLoadsAreMadeOnce_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<qint64>("count");
        QTest::newRow("Dashboard: frequency") << kStartRoutes[0] << qint64(1);
        QTest::newRow("Wind: forecast") << kStartRoutes[1] << qint64(1);
        QTest::newRow("HALD: fleet") << kStartRoutes[2] << qint64(1);
    }

    void firstLoadsAreMadeOnce()
    {
        QFETCH(QString, route);
        QFETCH(qint64, count);
        QCOMPARE(m_startCounts.value(route, -1), count);
    }

    void init()
    {
        QVERIFY(waitIdle());
        SimulatorTestCase::init();
    }

    // Ctrl+1 … Ctrl+6 show the destinations in the bar's order, from any
    // destination, and the bar marks the shown one.
    void destinationShortcuts_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("label");
        const QStringList labels = {"Dashboard", "Generation", "Wind", "Demand", "Prices", "HALD"};
        for (int i = 0; i < 6; ++i) {
            QTest::addRow("Ctrl+%d", i + 1) << int(Qt::Key_1 + i) << (i + 3) % 6 << i << labels.at(i);
        }
        QTest::newRow("Ctrl+1 on Dashboard") << int(Qt::Key_1) << 0 << 0 << labels.at(0);
    }

    void destinationShortcuts()
    {
        QFETCH(int, key);
        QFETCH(int, from);
        QFETCH(int, expected);
        QFETCH(QString, label);
        select(from);
        const qint64 requests = m_sim->requestCount();

        QTest::keyClick(m_window, Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(shell()->property("selectedIndex").toInt(), expected);
        QCOMPARE(findNamed(root(), "screenStack")->property("currentIndex").toInt(), expected);
        QVERIFY(screens().at(expected)->isVisible());
        QQuickItem *destination = findNamed(root(), "destination_" + label);
        QVERIFY(destination);
        QVERIFY(destination->property("selected").toBool());
        // Switching never reloads.
        QVERIFY(!anyLoading());
        QCOMPARE(m_sim->requestCount(), requests);
    }

    // After Ctrl+N, Tab walks the shown screen's controls in reading order
    // (the header's Live toggle first), then the navigation bar; each custom
    // control shows its focus ring while focused from the keyboard; Shift+Tab
    // walks back.
    void tabOrder_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("dashboard") << int(Dashboard)
                                   << QStringList{"liveButton", "exportButton", "refreshButton",
                                                  "destination_Dashboard", "destination_Generation"};
        QTest::newRow("generation") << int(
            Generation) << QStringList{"liveButton",        "helpButton",     "exportButton",  "refreshButton",
                                       "previousDayButton", "pickDateButton", "nextDayButton", "simplifyChip"};
        QTest::newRow("wind") << int(Wind)
                              << QStringList{"liveButton", "exportButton", "refreshButton", "destination_Dashboard",
                                             "destination_Generation"};
        QTest::newRow("demand") << int(Demand) << QStringList{"liveButton",
                                                              "exportButton",
                                                              "refreshButton",
                                                              "segment_Today",
                                                              "segment_Current +2 Days",
                                                              "destination_Dashboard"};
        // Today is shown: the disabled next-day button is passed over.
        QTest::newRow("prices") << int(Prices) << QStringList{"liveButton",        "exportButton",   "refreshButton",
                                                              "previousDayButton", "pickDateButton", "combinedChip"};
        QTest::newRow("kestrane") << int(Kestrane)
                                  << QStringList{"liveButton",    "exportButton",  "refreshButton", "segment_SIP",
                                                 "segment_Fleet", "segment_BSUoS", "previousDay",   "nextDay"};
    }

    void tabOrder()
    {
        QFETCH(int, screen);
        QFETCH(QStringList, expected);
        // Focus is elsewhere (another screen's control) until Ctrl+N shows the
        // screen: the first Tab then reaches the screen's first control.
        select(screen == Dashboard ? Generation : Dashboard);
        QQuickItem *elsewhere = findNamed(root(), "destination_Wind");
        elsewhere->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(m_window, Qt::Key(Qt::Key_1 + screen), Qt::ControlModifier);
        QVERIFY(waitIdle());

        QList<QQuickItem *> visited;
        for (const QString &name : expected) {
            QTest::keyClick(m_window, Qt::Key_Tab);
            QQuickItem *focused = m_window->activeFocusItem();
            QVERIFY(focused);
            QCOMPARE(focused->objectName(), name);
            QVERIFY2(focused->isVisible() && focused->isEnabled(), qPrintable(describe(focused)));
            if (QQuickItem *ring = findNamed(focused, QStringLiteral("focusRing")))
                QVERIFY2(ring->isVisible(), qPrintable(describe(focused)));
            visited.append(focused);
        }
        // The ring follows the focus.
        for (QQuickItem *item : visited.first(visited.size() - 1)) {
            if (QQuickItem *ring = findNamed(item, QStringLiteral("focusRing")))
                QVERIFY2(!ring->isVisible(), qPrintable(describe(item)));
        }
        QTest::keyClick(m_window, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(m_window->activeFocusItem(), visited.at(visited.size() - 2));
    }

    // In a small window, Tab to a control below the visible part of a
    // scrolling page scrolls it into view, and Shift+Tab back up scrolls back.
    void tabScrollsFocusIntoView()
    {
        const QSize size = m_window->size();
        m_window->resize(480, 560);
        QTest::keyClick(m_window, Qt::Key_2, Qt::ControlModifier);
        QQuickItem *screen = screens().at(Generation);
        QQuickItem *page = findNamed(screen, "pageScroll");
        QVERIFY(page);
        QTRY_VERIFY(page->height() < 420);
        page->setProperty("contentY", 0);
        QQuickItem *weekChart = findNamed(screen, "sevenDayChart");
        QVERIFY(weekChart);
        QVERIFY(weekChart->mapToItem(page, QPointF(0, 0)).y() > page->height()); // below the fold

        const auto shownWhole = [page](QQuickItem *item) {
            const QRectF shown = page->mapRectToScene(QRectF(0, 0, page->width(), page->height()));
            return shown.contains(item->mapRectToScene(QRectF(0, 0, item->width(), item->height())));
        };
        for (int i = 0; i < 20 && !weekChart->isAncestorOf(m_window->activeFocusItem()); ++i)
            QTest::keyClick(m_window, Qt::Key_Tab);
        QQuickItem *focused = m_window->activeFocusItem();
        QVERIFY(weekChart->isAncestorOf(focused));
        QVERIFY2(shownWhole(focused), qPrintable(describe(focused)));

        for (int i = 0; i < 20 && m_window->activeFocusItem()->objectName() != QStringLiteral("pickDateButton"); ++i)
            QTest::keyClick(m_window, Qt::Key_Backtab, Qt::ShiftModifier);
        focused = m_window->activeFocusItem();
        QCOMPARE(focused->objectName(), QStringLiteral("pickDateButton"));
        QVERIFY2(shownWhole(focused), qPrintable(describe(focused)));
        // The date as written ("05 Mar 2024"), not in the button style's capitals.
        QCOMPARE(focused->property("font").value<QFont>().capitalization(), QFont::MixedCase);

        m_window->resize(size);
        QTRY_VERIFY(page->height() > 420);
    }

    // Space and Enter activate a custom control reached with Tab.
    void keysActivateCustomControls_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
    }

    void keysActivateCustomControls()
    {
        QFETCH(int, key);
        select(Dashboard);
        QQuickItem *wind = findNamed(root(), "destination_Wind");
        QVERIFY(wind);
        wind->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(m_window, Qt::Key(key));
        QCOMPARE(shell()->property("selectedIndex").toInt(), int(Wind));

        select(Demand);
        QObject *state = screens().at(Demand)->property("screenState").value<QObject *>();
        QVERIFY(state);
        const int lookahead = state->property("lookahead").toInt();
        QQuickItem *other = findNamed(screens().at(Demand),
                                      lookahead == 0 ? "segment_Current +2 Days" : "segment_Today");
        QVERIFY(other);
        other->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(m_window, Qt::Key(key));
        QCOMPARE(state->property("lookahead").toInt(), 1 - lookahead);
        QVERIFY(waitIdle());
    }

    // Every control that takes focus has an accessible name; every card
    // names its label and value; every chart is a chart with a name and a
    // description.
    void accessibleNames_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<int>("charts"); // how many charts the screen shows at least
        QTest::newRow("dashboard") << int(Dashboard) << 2;
        QTest::newRow("generation") << int(Generation) << 3;
        QTest::newRow("wind") << int(Wind) << 1;
        QTest::newRow("demand") << int(Demand) << 1;
        QTest::newRow("prices") << int(Prices) << 1;
        QTest::newRow("kestrane") << int(Kestrane) << 1;
    }

    void accessibleNames()
    {
        QFETCH(int, screen);
        QFETCH(int, charts);
        select(screen);
        QQuickItem *scope = screens().at(screen);

        const auto controls = findAll(scope,
                                      [](QQuickItem *item) { return item->isVisible() && item->activeFocusOnTab(); });
        QVERIFY(!controls.isEmpty());
        for (QQuickItem *control : controls)
            QVERIFY2(!accessibleText(control, QAccessible::Name).isEmpty(), qPrintable(describe(control)));

        const auto cards = findAll(scope, [](QQuickItem *item) {
            return item->isVisible() && QByteArray(item->metaObject()->className()).startsWith("StatCard");
        });
        for (QQuickItem *card : cards) {
            const QString name = accessibleText(card, QAccessible::Name);
            QVERIFY2(name.contains(card->property("label").toString()), qPrintable(name));
            QVERIFY2(name.contains(card->property("value").toString()), qPrintable(name));
        }

        const auto chartItems = findAll(scope, [](QQuickItem *item) {
            return item->isVisible()
                && (item->inherits("wattmere::charts::ChartItem") || item->inherits("wattmere::dashboard::NivGauge"));
        });
        QVERIFY2(chartItems.size() >= charts, qPrintable(QString::number(chartItems.size())));
        for (QQuickItem *chart : chartItems) {
            QCOMPARE(accessibleRole(chart), QAccessible::Chart);
            QVERIFY2(!accessibleText(chart, QAccessible::Name).isEmpty(), qPrintable(describe(chart)));
            QVERIFY2(!accessibleText(chart, QAccessible::Description).isEmpty(), qPrintable(describe(chart)));
        }
    }

    // F5 and Ctrl+R start a new load of the shown screen only, as its
    // refresh button does.
    void refreshShortcuts_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("route");
        const struct
        {
            const char *name;
            Screen screen;
            const char *route;
        } screens[] = {
            {"dashboard", Dashboard, "/bmrs/api/v1/datasets/FUELINST"},
            {"generation", Generation, "/bmrs/api/v1/datasets/FUELHH"},
            {"wind", Wind, "/bmrs/api/v1/forecast/generation/wind/latest"},
            {"demand", Demand, "/bmrs/api/v1/forecast/demand/day-ahead/latest"},
            {"prices", Prices, "/bmrs/api/v1/balancing/settlement/system-prices"},
            {"kestrane", Kestrane, "/bmu-status"},
        };
        for (const auto &row : screens) {
            QTest::addRow("%s F5", row.name)
                << int(row.screen) << int(Qt::Key_F5) << int(Qt::NoModifier) << QString::fromLatin1(row.route);
            QTest::addRow("%s Ctrl+R", row.name)
                << int(row.screen) << int(Qt::Key_R) << int(Qt::ControlModifier) << QString::fromLatin1(row.route);
        }
    }

    void refreshShortcuts()
    {
        QFETCH(int, screen);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, route);
        select(screen);
        const qint64 before = m_sim->requestCount(route);
        QVERIFY(before >= 0);

        // A load begins exactly when a screen's `loading` changes from false.
        QList<std::shared_ptr<QSignalSpy>> loads;
        for (QQuickItem *item : screens())
            loads.append(std::make_shared<QSignalSpy>(item, SIGNAL(loadingChanged())));

        QTest::keyClick(m_window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        for (int other = 0; other < 6; ++other)
            QVERIFY2((loads.at(other)->size() > 0) == (other == screen), qPrintable(QString::number(other)));
        QTRY_VERIFY_WITH_TIMEOUT(m_sim->requestCount(route) > before, kGuardMs);
        QVERIFY(waitIdle());
    }

    // Alt+Left / Alt+Right move the date bar's day, and do nothing where the
    // matching button is disabled or the screen has no date bar.
    void dayShortcuts_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<int>("segment");   // Kestrane view shown first; -1 leaves it
        QTest::addColumn<bool>("atNewest"); // move to the newest day first
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("button"); // the matching button ("" for none)
        QTest::addColumn<QString>("dateItem");
        QTest::addColumn<QString>("dateProperty");
        QTest::addColumn<bool>("moves");

        QTest::newRow("generation back") << int(Generation) << -1 << false << int(Qt::Key_Left) << "previousDayButton"
                                         << "dateSelector"
                                         << "dateText" << true;
        QTest::newRow("generation forward") << int(Generation) << -1 << false << int(Qt::Key_Right) << "nextDayButton"
                                            << "dateSelector"
                                            << "dateText" << true;
        QTest::newRow("generation forward on the newest day")
            << int(Generation) << -1 << true << int(Qt::Key_Right) << "nextDayButton"
            << "dateSelector"
            << "dateText" << false;
        QTest::newRow("generation back from the newest day")
            << int(Generation) << -1 << true << int(Qt::Key_Left) << "previousDayButton"
            << "dateSelector"
            << "dateText" << true;
        QTest::newRow("prices back") << int(Prices) << -1 << false << int(Qt::Key_Left) << "previousDayButton"
                                     << "dateSelector"
                                     << "dateText" << true;
        QTest::newRow("prices forward on today") << int(Prices) << -1 << true << int(Qt::Key_Right) << "nextDayButton"
                                                 << "dateSelector"
                                                 << "dateText" << false;
        QTest::newRow("kestrane SIP back") << int(Kestrane) << 0 << false << int(Qt::Key_Left) << "previousDay"
                                           << "sipDate"
                                           << "text" << true;
        QTest::newRow("kestrane SIP forward") << int(Kestrane) << 0 << false << int(Qt::Key_Right) << "nextDay"
                                              << "sipDate"
                                              << "text" << true;
        QTest::newRow("kestrane fleet view") << int(Kestrane) << 1 << false << int(Qt::Key_Left) << ""
                                             << "sipDate"
                                             << "text" << false;
        QTest::newRow("dashboard") << int(Dashboard) << -1 << false << int(Qt::Key_Left) << ""
                                   << ""
                                   << "" << false;
        QTest::newRow("wind") << int(Wind) << -1 << false << int(Qt::Key_Right) << ""
                              << ""
                              << "" << false;
    }

    void dayShortcuts()
    {
        QFETCH(int, screen);
        QFETCH(int, segment);
        QFETCH(bool, atNewest);
        QFETCH(int, key);
        QFETCH(QString, button);
        QFETCH(QString, dateItem);
        QFETCH(QString, dateProperty);
        QFETCH(bool, moves);
        select(screen);
        QQuickItem *screenItem = screens().at(screen);
        if (segment >= 0) {
            QObject *state = screenItem->property("screenState").value<QObject *>();
            QVERIFY(state);
            QMetaObject::invokeMethod(state, "selectSegment", Q_ARG(int, segment));
            QVERIFY(waitIdle());
        }
        // Start from the newest day, or from one with both directions open.
        for (int guard = 0; guard < 3
             && (atNewest
                     ? screenItem->property("canGoNext").toBool()
                     : (screenItem->property("canGoPrevious").toBool() && !screenItem->property("canGoNext").toBool()));
             ++guard) {
            QMetaObject::invokeMethod(screenItem, atNewest ? "nextDay" : "previousDay");
            QVERIFY(waitIdle());
        }

        QQuickItem *buttonItem = button.isEmpty() ? nullptr : findNamed(screenItem, button);
        if (!button.isEmpty()) {
            QVERIFY(buttonItem);
            QCOMPARE(buttonItem->isEnabled() && buttonItem->isVisible(), moves);
        }
        QQuickItem *date = dateItem.isEmpty() ? nullptr : findNamed(screenItem, dateItem);
        QVERIFY(dateItem.isEmpty() || date);
        const QString before = date ? date->property(qPrintable(dateProperty)).toString() : QString();

        QSignalSpy loads(screenItem, SIGNAL(loadingChanged()));
        QTest::keyClick(m_window, Qt::Key(key), Qt::AltModifier);
        QCOMPARE(loads.size() > 0, moves);
        if (date) {
            const QString after = date->property(qPrintable(dateProperty)).toString();
            QCOMPARE(after != before, moves);
        }
        QVERIFY(waitIdle());
        if (segment > 0) {
            QObject *state = screenItem->property("screenState").value<QObject *>();
            QMetaObject::invokeMethod(state, "selectSegment", Q_ARG(int, 0));
        }
    }

    // Escape closes the power source guide and the date pickers.
    void escapeClosesPopups_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("popup");
        QTest::newRow("power source guide") << int(Generation) << "helpButton"
                                            << "helpSheet";
        QTest::newRow("generation date picker") << int(Generation) << "pickDateButton"
                                                << "datePicker";
        QTest::newRow("prices date picker") << int(Prices) << "pickDateButton"
                                            << "datePicker";
    }

    void escapeClosesPopups()
    {
        QFETCH(int, screen);
        QFETCH(QString, opener);
        QFETCH(QString, popup);
        select(screen);
        QObject *popupObject = screens().at(screen)->findChild<QObject *>(popup);
        QVERIFY(popupObject);
        QVERIFY(click(*m_window, findNamed(screens().at(screen), opener)));
        QTRY_VERIFY(popupObject->property("opened").toBool());

        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!popupObject->property("visible").toBool());
    }

    // Ctrl+E opens the shown screen's Export menu, one entry per section its
    // state offers; Escape closes it. The other screens' menus stay shut.
    void exportShortcut_data()
    {
        QTest::addColumn<int>("screen");
        const char *names[] = {"dashboard", "generation", "wind", "demand", "prices", "hald"};
        for (int screen = Dashboard; screen <= Kestrane; ++screen)
            QTest::newRow(names[screen]) << screen;
    }

    void exportShortcut()
    {
        QFETCH(int, screen);
        select(screen);
        const auto *exports = qobject_cast<RowModel *>(
            screens().at(screen)->property("screenState").value<QObject *>()->property("exports").value<QObject *>());
        QVERIFY(exports);
        const QList<QVariantMap> sections = test::modelRows(*exports);
        QVERIFY(!sections.isEmpty());
        QQuickItem *button = findNamed(screens().at(screen), "exportButton");
        QVERIFY(shown(button) && button->isEnabled());
        QCOMPARE(accessibleText(button, QAccessible::Name), QStringLiteral("Export as CSV"));

        QTest::keyClick(m_window, Qt::Key_E, Qt::ControlModifier);
        QObject *menu = exportMenu(screen);
        QVERIFY(menu);
        QTRY_VERIFY(menu->property("opened").toBool());
        for (int other = Dashboard; other <= Kestrane; ++other) {
            if (other != screen)
                QVERIFY(!exportMenu(other)->property("visible").toBool());
        }
        QCOMPARE(menu->property("count").toInt(), sections.size());
        for (const QVariantMap &entry : sections) {
            QQuickItem *item = findNamed(*m_window, "exportItem_" + entry.value("sectionId").toString());
            QVERIFY2(shown(item), qPrintable(entry.value("sectionId").toString()));
            QCOMPARE(item->property("text").toString(), entry.value("text").toString());
            QVERIFY(entry.value("text").toString().startsWith(QStringLiteral("Export ")));
            QCOMPARE(accessibleText(item, QAccessible::Name), entry.value("text").toString());
        }

        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!menu->property("visible").toBool());
    }

    // Choosing an entry opens the save dialog at the suggested name; the file
    // chosen is written, and one that cannot be written is reported.
    void exportSavesChosenFile()
    {
        select(Prices);
        QObject *exporter = screens().at(Prices)->property("exportButton").value<QObject *>();
        QVERIFY(exporter);
        QObject *dialog = exporter->property("fileDialog").value<QObject *>();
        QObject *errorDialog = exporter->property("errorDialog").value<QObject *>();
        QVERIFY(dialog && errorDialog);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());

        // From the shortcut or from the header's button.
        const auto chooseTable = [&](bool byKey) {
            if (byKey)
                QTest::keyClick(m_window, Qt::Key_E, Qt::ControlModifier);
            else
                QVERIFY(click(*m_window, findNamed(screens().at(Prices), "exportButton")));
            QTRY_VERIFY(exportMenu(Prices)->property("opened").toBool());
            QVERIFY(click(*m_window, findNamed(*m_window, "exportItem_periods")));
            QTRY_VERIFY(dialog->property("visible").toBool());
        };

        chooseTable(true);
        const QString suggested = dialog->property("selectedFile").toUrl().fileName();
        QVERIFY2(suggested.startsWith(QStringLiteral("wattmere-prices-periods-")) && suggested.endsWith(".csv"),
                 qPrintable(suggested));
        const QString path = dir.filePath(QStringLiteral("periods.csv"));
        saveAs(exporter, dialog, QUrl::fromLocalFile(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readLine().startsWith("Settlement date,Settlement period,Start (UTC),"));
        QVERIFY(!errorDialog->property("visible").toBool());

        chooseTable(false);
        saveAs(exporter, dialog, QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing/periods.csv"))));
        QTRY_VERIFY(errorDialog->property("opened").toBool());
        QVERIFY(errorDialog->property("message").toString().startsWith(QStringLiteral("Could not save periods.csv: ")));
        QQuickItem *text = findNamed(*m_window, "exportErrorText");
        QVERIFY(shown(text));
        QCOMPARE(text->property("text"), errorDialog->property("message"));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("missing/periods.csv"))));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!errorDialog->property("visible").toBool());
    }

    // Qt's own save dialog (the offscreen platform offers no other): "Save"
    // on its accept button, the whole suggested name in a named field, a
    // named parent-folder button; Save writes the file under the name typed.
    // (Its Press through AT-SPI: tests/a11y.)
    void fallbackSaveDialog_data()
    {
        QTest::addColumn<QSize>("windowSize");
        QTest::newRow("1100x820") << QSize(1100, 820);
        QTest::newRow("800x500") << QSize(800, 500);
    }

    void fallbackSaveDialog()
    {
        QFETCH(QSize, windowSize);
        const QSize before = m_window->size();
        m_window->resize(windowSize);
        select(Generation);
        QVERIFY(waitIdle());
        QObject *exporter = screens().at(Generation)->property("exportButton").value<QObject *>();
        QVERIFY(exporter);
        QObject *dialog = exporter->property("fileDialog").value<QObject *>();
        QVERIFY(dialog);
        QVERIFY(click(*m_window, findNamed(screens().at(Generation), "exportButton")));
        QTRY_VERIFY(exportMenu(Generation)->property("opened").toBool());
        // The longest suggested name of the screen.
        QQuickItem *item = findNamed(*m_window, "exportItem_four-week-chart");
        QVERIFY(click(*m_window, item));
        QTRY_VERIFY(dialog->property("visible").toBool());
        QTRY_VERIFY(!exportMenu(Generation)->property("visible").toBool());
        const QString suggested = dialog->property("selectedFile").toUrl().fileName();
        QCOMPARE(suggested.left(35), QStringLiteral("wattmere-generation-four-week-chart"));

        QQuickItem *field = findNamed(*m_window, QStringLiteral("fileNameTextField"));
        QTRY_VERIFY(shown(field));
        QCOMPARE(field->property("text").toString(), suggested);
        QCOMPARE(accessibleText(field, QAccessible::Name), QStringLiteral("File name"));
        // Whole: the text fits inside the field's padding, read from its start.
        const double room = field->width() - field->property("leftPadding").toDouble()
            - field->property("rightPadding").toDouble();
        QVERIFY2(field->property("contentWidth").toDouble() <= room,
                 qPrintable(QStringLiteral("%1 > %2").arg(field->property("contentWidth").toDouble()).arg(room)));
        QVERIFY(field->mapRectToScene(QRectF(0, 0, field->width(), field->height()))
                    .intersects(QRectF(0, 0, m_window->width(), m_window->height())));
        QQuickItem *up = findItem(root(), [](QQuickItem *i) {
            return shown(i) && accessibleText(i, QAccessible::Name) == QStringLiteral("Parent folder");
        });
        QVERIFY(up);
        QCOMPARE(accessibleRole(up), QAccessible::Button);
        QQuickItem *save = findButton(root(), QStringLiteral("Save"));
        QVERIFY(save);
        QVERIFY(save->isEnabled());
        QVERIFY(!findButton(root(), QStringLiteral("Open")));

        // A name of one's own in a folder of one's own.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        dialog->setProperty("currentFolder", QUrl::fromLocalFile(dir.path()));
        field->setProperty("text", QStringLiteral("four-weeks.csv"));
        QMetaObject::invokeMethod(field, "editingFinished");
        QVERIFY(click(*m_window, save));
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QTRY_VERIFY(!shown(findNamed(*m_window, QStringLiteral("fileNameTextField"))));
        QFile file(dir.filePath(QStringLiteral("four-weeks.csv")));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        QVERIFY(file.readLine().startsWith("First settlement date,"));
        m_window->resize(before);
        // The window's shortcuts work again.
        QTest::keyClick(m_window, Qt::Key_E, Qt::ControlModifier);
        QTRY_VERIFY(exportMenu(Generation)->property("opened").toBool());
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!exportMenu(Generation)->property("visible").toBool());
    }

    // After a failed load the screen has nothing to export: the button is
    // disabled and says why, and Ctrl+E opens nothing.
    void exportDisabledWithoutData()
    {
        select(Wind);
        const QString route = QStringLiteral("/bmrs/api/v1/forecast/generation/wind/latest");
        QVERIFY(m_sim->setFault(route, 500));
        QTest::keyClick(m_window, Qt::Key_F5);
        QVERIFY(waitIdle());
        QQuickItem *button = findNamed(screens().at(Wind), "exportButton");
        QVERIFY(button);
        QTRY_VERIFY(!button->isEnabled());
        QCOMPARE(accessibleText(button, QAccessible::Description),
                 QStringLiteral("Nothing to export: this screen has no data loaded"));
        QTest::keyClick(m_window, Qt::Key_E, Qt::ControlModifier);
        QVERIFY(!exportMenu(Wind)->property("visible").toBool());

        QVERIFY(m_sim->clearFault(route));
        QTest::keyClick(m_window, Qt::Key_F5);
        QVERIFY(waitIdle());
        QTRY_VERIFY(button->isEnabled());
        QCOMPARE(accessibleText(button, QAccessible::Description), QString());
    }

    // The forced-update dialog stays open on Escape, and the window's
    // shortcuts do not reach the screens under it.
    void forcedUpdateDialogIgnoresEscape()
    {
        select(Dashboard);
        QObject *dialog = nullptr;
        openForcedDialog(dialog);
        QVERIFY(dialog && !QTest::currentTestFailed());

        QTest::keyClick(m_window, Qt::Key_Escape);
        QVERIFY(dialog->property("opened").toBool());
        QTest::keyClick(m_window, Qt::Key_2, Qt::ControlModifier);
        QCOMPARE(shell()->property("selectedIndex").toInt(), int(Dashboard));
        QTest::keyClick(m_window, Qt::Key_F5);
        QVERIFY(!screens().at(Dashboard)->property("loading").toBool());
        QVERIFY(dialog->property("opened").toBool());

        closeForcedDialog(dialog);
    }

    // Ctrl+Q quits, even over the forced-update dialog; Ctrl+W closes the
    // window as its close button does.
    void quitAndCloseShortcuts()
    {
        select(Dashboard);
        // The engine would end the test's application: watch the request instead.
        QObject::disconnect(&m_engine, &QQmlEngine::quit, QCoreApplication::instance(), nullptr);
        QSignalSpy quits(&m_engine, &QQmlEngine::quit);
        QTest::keyClick(m_window, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(quits.size(), 1);

        QObject *dialog = nullptr;
        openForcedDialog(dialog);
        QVERIFY(dialog && !QTest::currentTestFailed());
        QTest::keyClick(m_window, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(quits.size(), 2);
        closeForcedDialog(dialog);

        QGuiApplication::setQuitOnLastWindowClosed(false);
        QTest::keyClick(m_window, Qt::Key_W, Qt::ControlModifier);
        QTRY_VERIFY(!m_window->isVisible());
        QCOMPARE(quits.size(), 2);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QGuiApplication::setQuitOnLastWindowClosed(true);
    }

private:
    QQuickItem *root() const { return m_window->contentItem(); }
    // A forced update offered: its dialog, open.
    void openForcedDialog(QObject *&dialog)
    {
        UpdateService *service = UpdateService::instance();
        service->setStatus(UpdateStatus::windowsUpdate);
        service->setForced(true);
        dialog = m_window->findChild<QObject *>(QStringLiteral("forcedUpdateDialog"));
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("opened").toBool());
    }
    // Nothing offered any more, and the dialog shut.
    void closeForcedDialog(QObject *dialog)
    {
        QMetaObject::invokeMethod(dialog, "close");
        UpdateService *service = UpdateService::instance();
        service->setForced(false);
        service->setStatus(UpdateStatus::upToDate);
        QTRY_VERIFY(!dialog->property("visible").toBool());
    }
    // What the save dialog's acceptance does with `file` (the dialog's own
    // accept() cannot be driven from outside its implementation), then the
    // dialog shut.
    void saveAs(QObject *exporter, QObject *dialog, const QUrl &file)
    {
        QMetaObject::invokeMethod(exporter, "save", Q_ARG(QVariant, QVariant(file)));
        QMetaObject::invokeMethod(dialog, "reject");
        QTRY_VERIFY(!dialog->property("visible").toBool());
        // Its modal popup gone, so that the window takes input again.
        QTRY_VERIFY(!shown(findNamed(*m_window, QStringLiteral("fileNameTextField"))));
    }
    // The Export menu of a screen's header.
    QObject *exportMenu(int screen) const
    {
        QObject *button = screens().at(screen)->property("exportButton").value<QObject *>();
        return button ? button->property("menu").value<QObject *>() : nullptr;
    }
    QObject *shell() const { return m_window->property("shell").value<QObject *>(); }
    // The shell's slots, in bar order; each holds its screen as `item` once built.
    QList<QQuickItem *> shellSlots() const { return findNamed(root(), "screenStack")->childItems(); }
    // The screens (null for one not built yet).
    QList<QQuickItem *> screens() const
    {
        QList<QQuickItem *> items;
        for (QQuickItem *slot : shellSlots())
            items.append(slot->property("item").value<QQuickItem *>());
        return items;
    }

    bool anyLoading() const
    {
        const auto items = shellSlots();
        return std::any_of(items.begin(), items.end(),
                           [](QQuickItem *screen) { return screen->property("loading").toBool(); });
    }
    bool waitIdle() const
    {
        return QTest::qWaitFor([this] { return !anyLoading(); }, kGuardMs);
    }

    void select(int index)
    {
        shell()->setProperty("selectedIndex", index);
        QVERIFY(QTest::qWaitFor([&] { return screens().at(index)->isVisible(); }));
        QVERIFY(waitIdle());
    }

    // Routes each read by one screen only, and their request counts once the
    // window has finished its first loads.
    inline static const QString kStartRoutes[] = {u"/bmrs/api/v1/datasets/FREQ"_qs,
                                                  u"/bmrs/api/v1/forecast/generation/wind/latest"_qs,
                                                  u"/bmu-status"_qs};
    QHash<QString, qint64> m_startCounts;
    QQmlApplicationEngine m_engine;
    QQuickWindow *m_window = nullptr;
};

QTEST_MAIN(TestAppKeyboard)
#include "tst_app_keyboard.moc"

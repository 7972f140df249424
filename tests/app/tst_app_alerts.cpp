// The alerts in the whole window, offscreen, every screen pointed at the
// simulator: with every alert off nothing watches and nothing reaches the
// desktop; with one on, a notification for what it raises, whose click shows
// its screen, the tray icon with the figures, closing into the tray and
// Quit from its menu. Linux: the desktop is a notification server and a tray
// watcher of the test's own on a private D-Bus session.

#include "alerts/alert_kinds.h"
#include "alerts/alert_rules.h"
#include "alerts/alert_settings.h"
#include "alerts/alert_watcher.h"
#include "app/app.h"
#include "app/app_alerts.h"
#include "desktop/desktop_notifier.h"
#include "desktop/tray_icon.h"
#include "services/services.h"

#include "quick_finders.h"
#include "simulator_test_case.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#ifdef WATTMERE_DESKTOP_DBUS
#include "fake_desktop.h"
#include "private_bus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#endif

using namespace wattmere;
using namespace wattmere::test;
using namespace Qt::StringLiterals;

namespace {

constexpr int kGuardMs = 20000;
constexpr int kPrices = 4;

// What a raised alert says and which screen its click shows.
alerts::AlertEvent eventOf(alerts::AlertKind kind, const QString &text)
{
    alerts::AlertEvent event;
    event.kind = kind;
    event.title = alerts::kindInfo(kind).title;
    event.text = text;
    event.destination = alerts::kindInfo(kind).destination;
    return event;
}

} // namespace

class TestAppAlerts : public SimulatorTestCase
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        SimulatorTestCase::initTestCase();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(m_dir.isValid());
        initialiseApplication();
        // The test ends the application's window itself.
        QGuiApplication::setQuitOnLastWindowClosed(false);
    }

    // The notification's texts: the alert, then the value and time, and the
    // screen a click shows.
    void notificationTexts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("destination");
        QTest::newRow("a price") << int(alerts::AlertKind::MarketIndexBelow)
                                 << u"Market index price £-12.40/MWh at 13:30"_s
                                 << u"Market index price £-12.40/MWh at 13:30\nSee Prices"_s << kPrices;
        QTest::newRow("the frequency") << int(alerts::AlertKind::FrequencyOutside) << u"Frequency 49.712 Hz at 14:05"_s
                                       << u"Frequency 49.712 Hz at 14:05\nSee Dashboard"_s << 0;
    }
    void notificationTexts()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(QString, body);
        QFETCH(int, destination);
        const alerts::AlertEvent event = eventOf(alerts::AlertKind(kind), text);
        QCOMPARE(AppAlerts::notificationBody(event), body);
        QCOMPARE(AppAlerts::notificationTitle(event), event.title);
        QCOMPARE(AppAlerts::destinationIndex(event.destination), destination);
        QCOMPARE(AppAlerts::destinationIndex(u"nowhere"_s), -1);
        QCOMPARE(AppAlerts::trayToolTip(u"Wattmere\nMarket index £45.20/MWh at 13:30"_s),
                 u"Market index £45.20/MWh at 13:30"_s);
        QCOMPARE(AppAlerts::trayToolTip(u"Wattmere"_s), QString());
    }

    // Every alert off: the watcher has no timer and asks nothing, no tray
    // icon or notifier is made (nothing reaches the desktop), the header has
    // its Alerts button and closing the window closes it.
    void alertsOff()
    {
        startDesktop();
        if (QTest::currentTestFailed())
            return;
        startWindow();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!m_alerts->state()->anyEnabled());
        QVERIFY(!m_alerts->watcher()->watching());
        QVERIFY(!m_alerts->watcher()->anyChecking());
        QVERIFY(!m_alerts->tray());
        QVERIFY(!m_alerts->notifier());
        QVERIFY(!m_alerts->keepsRunningOnClose());
        QVERIFY(m_desktopMade == 0);
#ifdef WATTMERE_DESKTOP_DBUS
        QVERIFY(m_server->calls.isEmpty());
        QVERIFY(m_watcher->registrations.isEmpty());
#endif
        QQuickItem *button = findNamed(*m_window, u"alertsButton"_s);
        QVERIFY(button);
        QVERIFY(shown(button));
        QCloseEvent close;
        QCoreApplication::sendEvent(m_window, &close);
        QVERIFY(close.isAccepted());
        stopWindow();
    }

    // The Alerts button and Ctrl+Shift+A open the panel; a switch there
    // turns its alert on, which makes the tray icon and shows it.
    void panelOpensAndSwitches()
    {
        startDesktop();
        if (QTest::currentTestFailed())
            return;
        startWindow();
        if (QTest::currentTestFailed())
            return;
        auto *panel = m_window->findChild<QObject *>(u"alertsPanel"_s);
        QVERIFY(panel);
        QVERIFY(!panel->property("visible").toBool());
        QQuickItem *button = findNamed(*m_window, u"alertsButton"_s);
        QVERIFY(button);
        QVERIFY(QMetaObject::invokeMethod(button, "clicked"));
        QTRY_VERIFY(panel->property("opened").toBool());
        QVERIFY(QMetaObject::invokeMethod(panel, "close"));
        QTRY_VERIFY(!panel->property("visible").toBool());
        QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(panel->property("opened").toBool());

        QQuickItem *toggle = nullptr;
        QTRY_VERIFY((toggle = findNamed(*m_window, u"system-longSwitch"_s)) != nullptr);
        QVERIFY(!toggle->property("checked").toBool());
        QVERIFY(QMetaObject::invokeMethod(toggle, "toggle"));
        QVERIFY(QMetaObject::invokeMethod(toggle, "toggled"));
        QVERIFY(m_alerts->state()->anyEnabled());
        QVERIFY(m_alerts->state()->choices()[std::size_t(alerts::AlertKind::SystemLong)].enabled);
        QVERIFY(m_alerts->tray());
        QVERIFY(m_alerts->tray()->isVisible());
        QVERIFY(m_alerts->watcher()->watching());
        // The same switch, still there (the row changed in place), turns it off.
        QCOMPARE(findNamed(*m_window, u"system-longSwitch"_s), toggle);
        QVERIFY(toggle->property("checked").toBool());
        QVERIFY(QMetaObject::invokeMethod(toggle, "toggle"));
        QVERIFY(QMetaObject::invokeMethod(toggle, "toggled"));
        QVERIFY(!m_alerts->tray()->isVisible());
        QVERIFY(!m_alerts->watcher()->watching());
        QVERIFY(QTest::qWaitFor([this] { return !m_alerts->watcher()->anyChecking(); }, kGuardMs));
        stopWindow();
    }

    // A value typed into a threshold's spin box, confirmed with Return,
    // becomes the alert's threshold (kept at once) and the editor shows it
    // back in its own form; a value beyond the editor's range is brought to
    // its end, and a text that is no number changes nothing.
    void thresholdTyped_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("threshold");
        QTest::addColumn<QString>("shown");
        const int below = int(alerts::AlertKind::MarketIndexBelow);
        const int outside = int(alerts::AlertKind::FrequencyOutside);
        QTest::newRow("a negative price")
            << u"market-index-belowThreshold0"_s << below << 0 << u"-12.5"_s << -12.5 << u"-12.50"_s;
        QTest::newRow("with the pound sign and the unit")
            << u"market-index-belowThreshold0"_s << below << 0 << u"£-12.40/MWh"_s << -12.4 << u"-12.40"_s;
        QTest::newRow("a minus sign") << u"market-index-belowThreshold0"_s << below << 0 << u"−3"_s << -3.0
                                      << u"-3.00"_s;
        QTest::newRow("above the range") << u"market-index-belowThreshold0"_s << below << 0 << u"7000"_s << 6000.0
                                         << u"6000.00"_s;
        QTest::newRow("no number") << u"market-index-belowThreshold0"_s << below << 0 << u"abc"_s << 0.0 << u"0.00"_s;
        QTest::newRow("the high frequency, with its unit")
            << u"frequency-outsideThreshold1"_s << outside << 1 << u"50.5 Hz"_s << 50.5 << u"50.50"_s;
        QTest::newRow("the high frequency below its range")
            << u"frequency-outsideThreshold1"_s << outside << 1 << u"49.5"_s << 50.1 << u"50.10"_s;
    }
    void thresholdTyped()
    {
        QFETCH(QString, editor);
        QFETCH(int, kind);
        QFETCH(int, index);
        QFETCH(QString, typed);
        QFETCH(double, threshold);
        QFETCH(QString, shown);
        startDesktop();
        if (QTest::currentTestFailed())
            return;
        startWindow();
        if (QTest::currentTestFailed())
            return;
        QQuickItem *button = findNamed(*m_window, u"alertsButton"_s);
        QVERIFY(button);
        QVERIFY(QMetaObject::invokeMethod(button, "clicked"));
        // The alert's card in view (the panel lists the alerts in their order).
        QQuickItem *list = nullptr;
        QTRY_VERIFY((list = findNamed(*m_window, u"alertList"_s)) != nullptr);
        constexpr int kContain = 4; // ListView.Contain
        QVERIFY(QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, kind), Q_ARG(int, kContain)));
        QQuickItem *spin = nullptr;
        QTRY_VERIFY((spin = findNamed(*m_window, editor)) != nullptr && wattmere::test::shown(spin));
        auto *input = spin->property("contentItem").value<QQuickItem *>();
        QVERIFY(input);
        input->forceActiveFocus();
        QTRY_VERIFY(input->hasActiveFocus());
        QVERIFY(QMetaObject::invokeMethod(input, "selectAll"));
        for (const QChar c : typed)
            QTest::sendKeyEvent(QTest::Click, m_window, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::keyClick(m_window, Qt::Key_Return);

        const auto &choice = m_alerts->state()->choices()[std::size_t(kind)];
        QCOMPARE(choice.thresholds[std::size_t(index)], threshold);
        QCOMPARE(input->property("text").toString(), shown);
        // What is kept reads back the same.
        const alerts::AlertChoices kept = alerts::AlertSettings(m_dir.filePath(u"alerts-%1.ini"_s.arg(m_files))).read();
        QCOMPARE(kept[std::size_t(kind)].thresholds[std::size_t(index)], threshold);
        stopWindow();
    }

    // An alert on that the simulated prices cross: its notification, whose
    // click shows the window at Prices; the tray with the figures; closing
    // into the tray, said once; Quit from the tray's menu.
    void alertOnNotifiesAndKeepsRunning()
    {
#ifndef WATTMERE_DESKTOP_DBUS
        QSKIP("The desktop's services on a private D-Bus session are Linux's; Windows: tst_desktop_notifier");
#else
        startDesktop();
        if (QTest::currentTestFailed())
            return;
        startWindow();
        if (QTest::currentTestFailed())
            return;
        alerts::AlertsState *state = m_alerts->state();
        // Any traded price is above the lowest threshold.
        QVERIFY(state->setThreshold(u"market-index-above"_s, 0, -1000));
        QVERIFY(state->setEnabled(u"market-index-above"_s, true));
        QVERIFY(m_alerts->tray());
        QTRY_COMPARE_WITH_TIMEOUT(m_watcher->registrations.size(), 1, kGuardMs);
        QCOMPARE(m_watcher->registrations.at(0).service, m_alerts->tray()->serviceName());

        QTRY_VERIFY_WITH_TIMEOUT(!m_server->calls.isEmpty(), kGuardMs);
        const FakeNotificationServer::Call &call = m_server->calls.at(0);
        QCOMPARE(call.summary, u"Market index price above £-1000.00/MWh"_s);
        QVERIFY2(call.body.startsWith(u"Market index price £"_s), qPrintable(call.body));
        QVERIFY2(call.body.contains(u"/MWh at "_s), qPrintable(call.body));
        QVERIFY2(call.body.endsWith(u"\nSee Prices"_s), qPrintable(call.body));
        QVERIFY(call.actions.contains(u"default"_s));
        QVERIFY2(m_alerts->tray()->toolTip().startsWith(u"Market index £"_s), qPrintable(m_alerts->tray()->toolTip()));
        QVERIFY(!state->alerts()->rows().at(int(alerts::AlertKind::MarketIndexAbove)).lastRaised.isEmpty());

        // Hidden at the Dashboard, a click shows the window at Prices.
        QObject *shell = m_window->property("shell").value<QObject *>();
        QVERIFY(shell);
        QCOMPARE(shell->property("selectedIndex").toInt(), 0);
        m_window->hide();
        Q_EMIT m_server->ActionInvoked(7, u"default"_s);
        QTRY_VERIFY_WITH_TIMEOUT(m_window->isVisible(), kGuardMs);
        QTRY_COMPARE(shell->property("selectedIndex").toInt(), kPrices);

        // Closing leaves it in the tray, and says so the first time only.
        QVERIFY(m_alerts->keepsRunningOnClose());
        const qsizetype before = m_server->calls.size();
        QCloseEvent close;
        QCoreApplication::sendEvent(m_window, &close);
        QVERIFY(!close.isAccepted());
        QVERIFY(!m_window->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(m_server->calls.size(), before + 1, kGuardMs);
        QCOMPARE(m_server->calls.last().summary, AppAlerts::stillWatchingTitle());
        QCOMPARE(m_server->calls.last().body, AppAlerts::stillWatchingBody());
        m_window->show();
        QCloseEvent again;
        QCoreApplication::sendEvent(m_window, &again);
        QVERIFY(!again.isAccepted());
        QVERIFY(!m_window->isVisible());

        // The tray's menu: Show brings the window back, Quit asks to quit.
        QSignalSpy quit(m_alerts.get(), &AppAlerts::quitRequested);
        const QString item = m_alerts->tray()->serviceName();
        const auto menuEvent = [&](int id) {
            QDBusMessage call = QDBusMessage::createMethodCall(item, u"/MenuBar"_s, u"com.canonical.dbusmenu"_s,
                                                               u"Event"_s);
            call.setArguments({id, u"clicked"_s, QVariant::fromValue(QDBusVariant(0)), uint(1234)});
            return callAndWait(m_host, call);
        };
        QCOMPARE(menuEvent(1).type(), QDBusMessage::ReplyMessage);
        QTRY_VERIFY(m_window->isVisible());
        QCOMPARE(quit.size(), 0);
        QCOMPARE(menuEvent(2).type(), QDBusMessage::ReplyMessage);
        QTRY_COMPARE(quit.size(), 1);
        // No second notice came with the second close.
        QCOMPARE(m_server->calls.size(), before + 1);

        // Every alert off again: the tray goes, and closing closes.
        QVERIFY(state->setEnabled(u"market-index-above"_s, false));
        QVERIFY(!m_alerts->tray()->isVisible());
        QVERIFY(!m_alerts->keepsRunningOnClose());
        QVERIFY(QTest::qWaitFor([this] { return !m_alerts->watcher()->anyChecking(); }, kGuardMs));
        stopWindow();
#endif
    }

    void cleanup()
    {
        stopWindow();
    }

private:
    // The desktop (Linux: a private bus with a notification server and a
    // tray watcher) and the application's alerts on it, every alert off.
    void startDesktop()
    {
        m_desktopMade = 0;
        AppAlerts::Desktop desktop;
#ifdef WATTMERE_DESKTOP_DBUS
        m_bus = std::make_unique<PrivateBus>();
        QVERIFY2(m_bus->start(), qPrintable(m_bus->error()));
        m_server = std::make_unique<FakeNotificationServer>(QStringList{u"actions"_s, u"body"_s});
        QVERIFY(m_server->serve(m_bus->connect(u"server"_s)));
        m_watcher = std::make_unique<FakeWatcher>();
        QVERIFY(m_watcher->serve(m_bus->connect(u"watcher"_s)));
        m_host = m_bus->connect(u"host"_s);
        const QDBusConnection app = m_bus->connect(u"app"_s);
        desktop.tray = [this, app](QObject *parent) {
            ++m_desktopMade;
            return new TrayIcon(app, parent);
        };
        desktop.notifier = [this, app](TrayIcon *, QObject *parent) {
            ++m_desktopMade;
            return new DesktopNotifier(app, parent);
        };
#else
        desktop = AppAlerts::systemDesktop();
        desktop.tray = [this, tray = desktop.tray](QObject *parent) {
            ++m_desktopMade;
            return tray(parent);
        };
#endif
        const QString file = m_dir.filePath(u"alerts-%1.ini"_s.arg(++m_files));
        m_alerts = std::make_unique<AppAlerts>(std::make_unique<alerts::AlertSettings>(file), false,
                                               std::make_unique<alerts::AlertWatcher>(Services::allAt(m_sim->origin())),
                                               std::move(desktop));
    }

    void startWindow()
    {
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(u"qrc:/qt/qml"_s);
        loadRootView(*m_engine, Services::allAt(m_sim->origin()), m_alerts.get());
        QCOMPARE(m_engine->rootObjects().size(), 1);
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
    }

    void stopWindow()
    {
        m_window = nullptr;
        m_engine.reset();
        m_alerts.reset();
#ifdef WATTMERE_DESKTOP_DBUS
        m_server.reset();
        m_watcher.reset();
        m_host = QDBusConnection(QString());
        m_bus.reset();
#endif
    }

    QTemporaryDir m_dir;
    int m_files = 0;
    int m_desktopMade = 0;
    std::unique_ptr<AppAlerts> m_alerts;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
#ifdef WATTMERE_DESKTOP_DBUS
    std::unique_ptr<PrivateBus> m_bus;
    std::unique_ptr<FakeNotificationServer> m_server;
    std::unique_ptr<FakeWatcher> m_watcher;
    QDBusConnection m_host{QString()};
#endif
};

QTEST_MAIN(TestAppAlerts)
#include "tst_app_alerts.moc"

// DesktopNotifier. Linux: against a notification server of the test's own on
// a private D-Bus session (what Notify is sent, which clicks reach the
// caller, no server). Windows: the balloons of the notification area's icon.

#include "desktop/desktop_notifier.h"
#include "desktop/tray_icon.h"

#include <QSignalSpy>
#include <QTest>

#ifdef WATTMERE_DESKTOP_DBUS
#include "fake_desktop.h"
#include "private_bus.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#endif
#ifdef Q_OS_WIN
#include "desktop/notification_area_win.h"

#include <shellapi.h>
#endif

using namespace Qt::StringLiterals;

#ifdef WATTMERE_DESKTOP_DBUS

namespace {

using wattmere::test::FakeNotificationServer;

// The id the server gives the notification asked for `index`-th.
uint idOf(int index)
{
    // Has to match the server's first id, 7: index 0 is 7 and index 2 is 9.
    return 7 + uint(index);
}

} // namespace

#endif

// Each test is declared on both platforms and skips itself where it doesn't apply. The D-Bus tests
// build their own bus as the first local, so that it is destroyed last and the daemon outlives the
// server and the notifier on it; a new server also starts its ids at 7 again.
class TestDesktopNotifier : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void notifyArguments_data();
    void notifyArguments();
    void clicks_data();
    void clicks();
    void rememberedNotificationsAreBounded();
    void withoutServer();

    void balloonClick();
    void withoutNotificationArea();
};

void TestDesktopNotifier::notifyArguments_data()
{
#ifndef WATTMERE_DESKTOP_DBUS
    // A skip in the data function ends the test before its body runs, so QFETCH never looks for
    // columns that were not added.
    QSKIP("Notifications go through D-Bus on Linux only; Windows shows them as balloons (balloonClick)");
#endif
    QTest::addColumn<QStringList>("capabilities");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("bodySent");

    // The two sets differ only in body-markup, so a difference in the body sent can only come from
    // that.
    const QStringList plain{u"actions"_s, u"body"_s};
    const QStringList markup{u"actions"_s, u"body"_s, u"body-markup"_s};
    QTest::newRow("plain text") << plain << u"Low frequency"_s << u"49.71 Hz at 14:05"_s << u"49.71 Hz at 14:05"_s;
    QTest::newRow("lines") << plain << u"Prices"_s << u"SBP £212.50/MWh\nSSP £198.00/MWh"_s
                           << u"SBP £212.50/MWh\nSSP £198.00/MWh"_s;
    // D-Bus has no null string: the null body arrives empty, and QString compares null and empty
    // as equal.
    QTest::newRow("no body") << plain << u"Wind record"_s << QString() << QString();
    // A server that reads markup in the body gets the text's own < and & escaped.
    QTest::newRow("markup server") << markup << u"Prices < £50"_s << u"SSP < £50 & falling"_s
                                   << u"SSP &lt; £50 &amp; falling"_s;
    // The same text as in the row above: escaped here, it would be shown to the user as a literal
    // &lt;.
    QTest::newRow("plain server keeps < and &")
        << plain << u"Prices < £50"_s << u"SSP < £50 & falling"_s << u"SSP < £50 & falling"_s;
}

void TestDesktopNotifier::notifyArguments()
{
#ifdef WATTMERE_DESKTOP_DBUS
    QFETCH(QStringList, capabilities);
    QFETCH(QString, title);
    QFETCH(QString, body);
    QFETCH(QString, bodySent);

    wattmere::test::PrivateBus bus;
    QVERIFY2(bus.start(), qPrintable(bus.error()));
    FakeNotificationServer server(capabilities);
    QVERIFY(server.serve(bus.connect(u"server"_s)));
    wattmere::DesktopNotifier notifier(bus.connect(u"app"_s));

    // The fake server lives on this thread, so it gets the call only while QTRY_COMPARE runs the
    // event loop.
    notifier.notify(title, body, u"dashboard"_s);
    QTRY_COMPARE(server.calls.size(), 1);
    const FakeNotificationServer::Call &call = server.calls.constFirst();
    // In order: a string, a uint, three strings, a string list, a map of string to variant and an
    // int.
    QCOMPARE(call.signature, u"susssasa{sv}i"_s);
    QCOMPARE(call.appName, u"Wattmere"_s);
    // 0 asks for a new notification instead of replacing an earlier one.
    QCOMPARE(call.replacesId, 0u);
    QCOMPARE(call.appIcon, u"wattmere"_s);
    // The summary is plain text whatever the server reads.
    QCOMPARE(call.summary, title);
    QCOMPARE(call.body, bodySent);
    // Actions come in pairs of key and label. "default" is the key a server reports for a click on
    // the notification itself, and the one clicks() sends back.
    QCOMPARE(call.actions, QStringList({u"default"_s, u"Show"_s}));
    QCOMPARE(call.hints.value(u"desktop-entry"_s), QVariant(u"wattmere"_s));
    QCOMPARE(call.hints.value(u"category"_s), QVariant(u"x-wattmere.alert"_s));
    // The hint has to travel as a byte. The type is checked on its own because value<uchar>()
    // would convert an int and pass.
    QCOMPARE(call.hints.value(u"urgency"_s).metaType(), QMetaType::fromType<uchar>());
    QCOMPARE(call.hints.value(u"urgency"_s).value<uchar>(), uchar(1));
    // -1 leaves it to the server how long the notification stays.
    QCOMPARE(call.expireTimeout, -1);
    QVERIFY(notifier.isAvailable());
#else
    QSKIP("Notifications go through D-Bus on Linux only; Windows shows them as balloons (balloonClick)");
#endif
}

void TestDesktopNotifier::clicks_data()
{
#ifndef WATTMERE_DESKTOP_DBUS
    QSKIP("Notifications go through D-Bus on Linux only; Windows shows them as balloons (balloonClick)");
#endif
    QTest::addColumn<int>("index");        // which of the three notifications the server reports on
    QTest::addColumn<QString>("action");   // the action invoked
    QTest::addColumn<bool>("closedFirst"); // the notification closed before the action
    // Null stands for no activation. The test asks isNull(), so an empty but non-null string would
    // count as an expected target.
    QTest::addColumn<QString>("expected"); // the target activated, if any

    QTest::newRow("click on the first") << 0 << u"default"_s << false << u"dashboard"_s;
    QTest::newRow("click on the second") << 1 << u"default"_s << false << u"prices"_s;
    QTest::newRow("another action") << 1 << u"snooze"_s << false << QString();
    // Index 40 gives id 47, while the three notifications of the test have 7, 8 and 9.
    QTest::newRow("another application's notification") << 40 << u"default"_s << false << QString();
    QTest::newRow("closed, then clicked") << 0 << u"default"_s << true << QString();
}

// Sends three notifications, has the server report on one of them and compares the whole list of
// activated targets. The third serves as an end mark, so that a click which must do nothing is
// tested without waiting for a timeout.
void TestDesktopNotifier::clicks()
{
#ifdef WATTMERE_DESKTOP_DBUS
    QFETCH(int, index);
    QFETCH(QString, action);
    QFETCH(bool, closedFirst);
    QFETCH(QString, expected);

    wattmere::test::PrivateBus bus;
    QVERIFY2(bus.start(), qPrintable(bus.error()));
    FakeNotificationServer server({u"actions"_s});
    QVERIFY(server.serve(bus.connect(u"server"_s)));
    wattmere::DesktopNotifier notifier(bus.connect(u"app"_s));
    QSignalSpy activated(&notifier, &wattmere::DesktopNotifier::activated);

    notifier.notify(u"Low frequency"_s, u"49.71 Hz"_s, u"dashboard"_s);
    notifier.notify(u"High prices"_s, u"SBP £212.50/MWh"_s, u"prices"_s);
    notifier.notify(u"Wind"_s, u"12.4 GW"_s, u"wind"_s);
    // By the time this passes, the slot has returned for all three calls, so the ids have left the
    // server ahead of the signals below.
    QTRY_COMPARE(server.calls.size(), 3);

    const uint id = idOf(index);
    // Reason 2 is a notification dismissed by the user.
    if (closedFirst)
        Q_EMIT server.NotificationClosed(id, 2);
    // serve() exported the scriptable signals, so emitting one on the object sends it over the
    // bus.
    Q_EMIT server.ActionInvoked(id, action);
    // The signals arrive in the order sent: once the third one's click is
    // in, the case's own has been handled.
    Q_EMIT server.ActionInvoked(idOf(2), u"default"_s);
    QTRY_VERIFY(!activated.isEmpty() && activated.constLast().constFirst() == u"wind"_s);

    // A wrong activation would show up as an extra entry before "wind". The click on the second
    // has to give "prices", "wind"; another action just "wind".
    QStringList targets;
    for (const QList<QVariant> &signal : std::as_const(activated))
        targets.append(signal.constFirst().toString());
    QStringList wanted;
    if (!expected.isNull())
        wanted.append(expected);
    wanted.append(u"wind"_s);
    QCOMPARE(targets, wanted);
#else
    QSKIP("Notifications go through D-Bus on Linux only; Windows shows them as balloons (balloonClick)");
#endif
}

void TestDesktopNotifier::rememberedNotificationsAreBounded()
{
#ifdef WATTMERE_DESKTOP_DBUS
    wattmere::test::PrivateBus bus;
    QVERIFY2(bus.start(), qPrintable(bus.error()));
    FakeNotificationServer server({u"actions"_s});
    QVERIFY(server.serve(bus.connect(u"server"_s)));
    wattmere::DesktopNotifier notifier(bus.connect(u"app"_s));
    QSignalSpy activated(&notifier, &wattmere::DesktopNotifier::activated);

    // None of them closed: the oldest is forgotten once one more is shown.
    const int count = wattmere::DesktopNotifier::kRemembered + 1;
    for (int i = 0; i < count; ++i)
        notifier.notify(u"Alert %1"_s.arg(i), QString(), u"target-%1"_s.arg(i));
    QTRY_COMPARE(server.calls.size(), count);

    // The forgotten one is clicked first. Signals keep their order, so once the two later clicks
    // are in, this one has been handled as well, and "target-1" at the front shows that it
    // activated nothing. Index 1 is the oldest that must still be remembered.
    Q_EMIT server.ActionInvoked(idOf(0), u"default"_s);
    Q_EMIT server.ActionInvoked(idOf(1), u"default"_s);
    Q_EMIT server.ActionInvoked(idOf(count - 1), u"default"_s);
    QTRY_COMPARE(activated.size(), 2);
    QCOMPARE(activated.at(0).constFirst().toString(), u"target-1"_s);
    QCOMPARE(activated.at(1).constFirst().toString(), u"target-%1"_s.arg(count - 1));
#else
    QSKIP("Notifications go through D-Bus on Linux only");
#endif
}

// Follows one notifier from a bus without a server to one where a server appears, with a
// notification asked for in each state.
void TestDesktopNotifier::withoutServer()
{
#ifdef WATTMERE_DESKTOP_DBUS
    wattmere::test::PrivateBus bus;
    QVERIFY2(bus.start(), qPrintable(bus.error()));
    wattmere::DesktopNotifier notifier(bus.connect(u"app"_s));
    QSignalSpy availability(&notifier, &wattmere::DesktopNotifier::availableChanged);

    // Said once, however many notifications are asked for.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^No desktop notification service"_s));
    // ignoreMessage() takes up a single matching warning and fails the test if none comes; this
    // fails it on a second. Together they demand exactly one.
    QTest::failOnWarning(QRegularExpression(u"notification"_s, QRegularExpression::CaseInsensitiveOption));
    notifier.notify(u"Low frequency"_s, u"49.71 Hz"_s, u"dashboard"_s);
    // wait() counts only signals emitted after it is called, so the change has to come from the
    // event loop, after notify() has returned.
    QVERIFY(availability.wait());
    QVERIFY(!notifier.isAvailable());
    // Asked for while the server is known to be missing: it must neither warn again nor turn up
    // later.
    notifier.notify(u"High prices"_s, u"SBP £212.50/MWh"_s, u"prices"_s);

    // A server that starts later gets the notifications from then on, and
    // none of those asked for before it.
    FakeNotificationServer server({u"actions"_s});
    QVERIFY(server.serve(bus.connect(u"server"_s)));
    // Nothing is asked of the notifier in between: it has to notice the new server by itself.
    QTRY_VERIFY(notifier.isAvailable());
    // One change to unavailable and one back.
    QCOMPARE(availability.size(), 2);
    notifier.notify(u"Wind"_s, u"12.4 GW"_s, u"wind"_s);
    QTRY_COMPARE(server.calls.size(), 1);
    QCOMPARE(server.calls.constFirst().summary, u"Wind"_s);
#else
    QSKIP("Notifications go through D-Bus on Linux only; Windows: withoutNotificationArea");
#endif
}

void TestDesktopNotifier::balloonClick()
{
#ifdef Q_OS_WIN
    if (!wattmere::desktop::NotificationAreaIcon::areaExists())
        QSKIP("No notification area (Wine without a display): the test runs under the virtual display");
    // Never made visible at first, so the icon checked below is there for the balloon alone.
    wattmere::TrayIcon tray;
    wattmere::DesktopNotifier notifier(&tray);
    QSignalSpy activated(&notifier, &wattmere::DesktopNotifier::activated);
    const HWND window = tray.notificationArea()->window();
    // Plays the shell's part: the low word of lParam holds the event, the high word the icon's id.
    // SendMessageW returns only once the window has handled the message, so the results can be
    // compared without waiting.
    const auto event = [window](UINT what) {
        SendMessageW(window, wattmere::desktop::NotificationAreaIcon::kCallbackMessage, 0,
                     MAKELPARAM(what, wattmere::desktop::NotificationAreaIcon::kIconId));
    };

    notifier.notify(u"Low frequency"_s, u"49.71 Hz"_s, u"dashboard"_s);
    QVERIFY(notifier.isAvailable());
    // The hidden tray shows its icon while the balloon is up.
    QVERIFY(tray.notificationArea()->isAdded());
    // Takes the place of the first balloon, so the click must activate "prices" and not
    // "dashboard".
    notifier.notify(u"High prices"_s, u"SBP £212.50/MWh"_s, u"prices"_s);
    event(NIN_BALLOONUSERCLICK);
    QCOMPARE(activated.size(), 1);
    QCOMPARE(activated.constFirst().constFirst().toString(), u"prices"_s);
    // With the balloon gone, the tray that is still hidden has to take its icon away again.
    QVERIFY(!tray.notificationArea()->isAdded());

    // A click on the icon itself asks for the window, not a target.
    QSignalSpy shown(&tray, &wattmere::TrayIcon::showRequested);
    tray.setVisible(true);
    event(NIN_SELECT);
    QCOMPARE(shown.size(), 1);
    // Still the one activation of the balloon click above.
    QCOMPARE(activated.size(), 1);

    // A balloon of a tray that shows its icon leaves the icon there.
    notifier.notify(u"Wind"_s, u"12.4 GW"_s, u"wind"_s);
    event(NIN_BALLOONTIMEOUT);
    QVERIFY(tray.notificationArea()->isAdded());
#else
    QSKIP("Balloons of the notification area are Windows' own; Linux: clicks");
#endif
}

void TestDesktopNotifier::withoutNotificationArea()
{
#ifdef Q_OS_WIN
    if (wattmere::desktop::NotificationAreaIcon::areaExists())
        QSKIP("This desktop has a notification area: the test runs without a display");
    // Without a tray, and with no event loop run below: the warning and the change of availability
    // have to come within notify() itself.
    wattmere::DesktopNotifier notifier;
    QSignalSpy availability(&notifier, &wattmere::DesktopNotifier::availableChanged);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^No notification area"_s));
    QTest::failOnWarning(QRegularExpression(u"notification"_s, QRegularExpression::CaseInsensitiveOption));
    notifier.notify(u"Low frequency"_s, u"49.71 Hz"_s, u"dashboard"_s);
    QVERIFY(!notifier.isAvailable());
    QCOMPARE(availability.size(), 1);
    notifier.notify(u"High prices"_s, u"SBP £212.50/MWh"_s, u"prices"_s);
    // The signal tells of a change, not of each notification that can't be shown.
    QCOMPARE(availability.size(), 1);
#else
    QSKIP("The notification area is Windows' own; Linux: withoutServer");
#endif
}

QTEST_MAIN(TestDesktopNotifier)
#include "tst_desktop_notifier.moc"

// TrayIcon. Linux: the StatusNotifierItem and its dbusmenu as a desktop's
// tray reads them, against a StatusNotifierWatcher of the test's own on a
// private D-Bus session. Windows: the icon in the notification area
// (Shell_NotifyIconW, where Wine has an area: on a display) and what its
// window does with the shell's messages.

#include "desktop/tray_icon.h"

#include <QSignalSpy>
#include <QTest>

#include <iterator>
#include <memory>

#ifdef WATTMERE_DESKTOP_DBUS
#include "desktop/dbus_types.h"
#include "fake_desktop.h"
#include "private_bus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QXmlStreamReader>
#endif
#ifdef Q_OS_WIN
#include "desktop/notification_area_win.h"

#include <shellapi.h>
#endif

using namespace Qt::StringLiterals;

#ifdef WATTMERE_DESKTOP_DBUS

namespace {

using wattmere::test::callAndWait;

const QString kWatcherService = u"org.kde.StatusNotifierWatcher"_s;
// This name is also the stem of the tray's own bus name: registration() checks that the registered
// service starts with it and a dash.
const QString kItemInterface = u"org.kde.StatusNotifierItem"_s;
const QString kMenuInterface = u"com.canonical.dbusmenu"_s;

using wattmere::test::FakeWatcher;

// Builds the call without sending it; callAndWait() does that. D-Bus marshals the arguments by
// their exact types, an int as "i" and a uint as "u", so callers must give the types the member's
// signature asks for.
QDBusMessage method(const QString &service, const QString &path, const QString &interface, const QString &name,
                    const QVariantList &arguments = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, name);
    call.setArguments(arguments);
    return call;
}

// A property of the item (or the menu), as org.freedesktop.DBus.Properties gives it.
QDBusMessage readProperty(const QDBusConnection &host, const QString &service, const QString &path,
                          const QString &interface, const QString &name)
{
    // `path` comes without its leading slash, which is put before it here: "StatusNotifierItem" is
    // asked at "/StatusNotifierItem".
    return callAndWait(host,
                       method(service, u"/"_s + path, u"org.freedesktop.DBus.Properties"_s, u"Get"_s,
                              {interface, name}));
}

// Get answers with one argument, a variant around the value, and this takes that wrapping off. A
// reply with no argument, or with something else in its place, ends as an invalid QVariant, so a
// comparison fails instead of the test crashing.
QVariant propertyValue(const QDBusMessage &reply)
{
    return reply.arguments().value(0).value<QDBusVariant>().variant();
}

// Qt D-Bus leaves structures and arrays of structures as a QDBusArgument that still knows its wire
// signature. Simple values such as strings and booleans arrive already converted and give an empty
// string here, so this suits properties like ToolTip and IconPixmap only.
QString signatureOf(const QVariant &value)
{
    return value.canConvert<QDBusArgument>() ? value.value<QDBusArgument>().currentSignature() : QString();
}

bool nameHasOwner(const QDBusConnection &host, const QString &name)
{
    // The question goes to the bus itself and not to the tray, so it can be asked whether or not
    // the tray holds the name.
    const QDBusMessage reply = callAndWait(host,
                                           method(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                                  u"org.freedesktop.DBus"_s, u"NameHasOwner"_s, {name}));
    return reply.arguments().value(0).toBool();
}

// Gives the unique connection name (of the form ":1.5") behind a well-known name. registration()
// compares it with the sender of the registration, to see that the tray registered a name it owns
// itself.
QString ownerOf(const QDBusConnection &host, const QString &name)
{
    const QDBusMessage reply = callAndWait(host,
                                           method(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                                  u"org.freedesktop.DBus"_s, u"GetNameOwner"_s, {name}));
    return reply.arguments().value(0).toString();
}

// The tray, a watcher and a host (the desktop's side that reads the item),
// each a client of one private bus.
struct TrayFixture
{
    // The order of the members matters: they are destroyed from the last to the first, so the tray
    // goes before the host and the watcher, and the bus they are all connected to goes last.
    wattmere::test::PrivateBus bus;
    std::unique_ptr<FakeWatcher> watcher;
    // QDBusConnection has no default constructor, so this holds an unconnected one until start()
    // puts the real connection in.
    QDBusConnection host{QString()};
    std::unique_ptr<wattmere::TrayIcon> tray;

    // `withWatcher`: whether a watcher is there before the tray.
    bool start(bool withWatcher)
    {
        if (!bus.start())
            return false;
        host = bus.connect(u"host"_s);
        // The watcher has to be serving before the tray is constructed, because registration()
        // expects the tray to be available at once in that case. Without a watcher the tray starts
        // on a bus that has none.
        if (withWatcher && !startWatcher(u"watcher"_s))
            return false;
        tray = std::make_unique<wattmere::TrayIcon>(bus.connect(u"tray"_s));
        return true;
    }
    bool startWatcher(const QString &name)
    {
        // Each call makes a new FakeWatcher with its own list of registrations, and the one held
        // before is destroyed. That is why watcherRestarts() counts one registration after the
        // restart and not two.
        watcher = std::make_unique<FakeWatcher>();
        return watcher->serve(bus.connect(name));
    }
    // The tray owns its service name only while it is visible, so setVisible(true) has to come
    // before this call, callMenu() and itemProperty().
    QDBusMessage callItem(const QString &name, const QVariantList &arguments = {}) const
    {
        return callAndWait(host,
                           method(tray->serviceName(), u"/StatusNotifierItem"_s, kItemInterface, name, arguments));
    }
    QDBusMessage callMenu(const QString &name, const QVariantList &arguments = {}) const
    {
        return callAndWait(host, method(tray->serviceName(), u"/MenuBar"_s, kMenuInterface, name, arguments));
    }
    QVariant itemProperty(const QString &name) const
    {
        return propertyValue(readProperty(host, tray->serviceName(), u"StatusNotifierItem"_s, kItemInterface, name));
    }
};

// Catches one D-Bus signal.
class SignalCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QDBusMessage> caught;

public Q_SLOTS:
    // Qt D-Bus hands the whole message to a slot that takes a QDBusMessage, whatever the signal's
    // arguments are. The connection is made with the SLOT() macro, which needs a QObject with a
    // declared slot.
    void catchSignal(const QDBusMessage &message) { caught.append(message); }
};

// The members of `interface` as the object's own description (the XML of
// D-Bus's standard interface for it) lists them: "method Name"
// → its arguments' types in, ">", out; "signal Name" → its arguments' types;
// "property Name" → its type.
QMap<QString, QString> membersOf(const QDBusConnection &host, const QString &service, const QString &path,
                                 const QString &interface)
{
    // Introspect returns the XML as one string. Text that is empty or not well formed puts the
    // reader in its error state, which ends the loop below and leaves the map without the member
    // looked for.
    const QDBusMessage reply = callAndWait(host,
                                           method(service, path, u"org.freedesktop.DBus.Introspectable"_s,
                                                  u"Introspect"_s));
    QXmlStreamReader xml(reply.arguments().value(0).toString());
    QMap<QString, QString> members;
    // An object describes its other interfaces in the same XML, and they may have members of the
    // same name, so members are collected only between the start and the end of the interface
    // asked for.
    bool inInterface = false;
    QString member;
    QString in;
    QString out;
    while (!xml.atEnd()) {
        xml.readNext();
        const QString name = xml.name().toString();
        const auto attribute = [&xml](const char *key) {
            return xml.attributes().value(QLatin1String(key)).toString();
        };
        // This test stands before the one on inInterface, since a start tag is what switches the
        // collecting on. The start of another interface switches it off again.
        if (xml.isStartElement() && name == u"interface"_s) {
            inInterface = attribute("name") == interface;
        } else if (!inInterface) {
            continue;
        } else if (xml.isStartElement() && (name == u"method"_s || name == u"signal"_s)) {
            member = name + u' ' + attribute("name");
            // The types of the arguments add up between a member's start and end tags, so both
            // strings start empty for each member. An argument without a direction counts as an
            // input.
            in.clear();
            out.clear();
        } else if (xml.isStartElement() && name == u"arg"_s) {
            (attribute("direction") == u"out"_s ? out : in) += attribute("type");
        } else if (xml.isEndElement() && name == u"method"_s) {
            // Stored at the end tag, once the arguments are known. GetLayout has "i", "i" and "as"
            // in, "u" and "(ia{sv}av)" out, and becomes "iias>u(ia{sv}av)".
            members.insert(member, in + u'>' + out);
        } else if (xml.isEndElement() && name == u"signal"_s) {
            members.insert(member, in + out); // (Qt D-Bus marks a signal's arguments "out")
        } else if (xml.isStartElement() && name == u"property"_s) {
            // A property has its type in its own start tag, so it can be stored right away,
            // without the ">" that a method's types have.
            members.insert(u"property "_s + attribute("name"), attribute("type"));
        } else if (xml.isEndElement() && name == u"interface"_s) {
            inInterface = false;
        }
    }
    return members;
}

// Writes the direct children as "id:label", joined by commas: the whole menu gives
// "1:Show,2:Quit". An item without children gives an empty string, and a child without a label
// gives its id and a bare colon.
QString labelsOf(const wattmere::desktop::DBusMenuLayoutItem &item)
{
    QStringList labels;
    for (const wattmere::desktop::DBusMenuLayoutItem &child : item.children)
        labels.append(u"%1:%2"_s.arg(child.id).arg(child.properties.value(u"label"_s).toString()));
    return labels.join(u',');
}

} // namespace

#endif

// The slots are declared on every platform, and those of the other platform skip themselves with a
// message. The slots up to menuGroups() need D-Bus, those from windowMessages_data() on need
// Windows. A data function that skips also keeps its test from running.
class TestTrayIcon : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void interfaces_data();
    void interfaces();
    void registration_data();
    void registration();
    void watcherRestarts();
    void hiddenLeavesTheTray();
    void itemProperties();
    void toolTip_data();
    void toolTip();
    void activation_data();
    void activation();
    void menuLayout_data();
    void menuLayout();
    void menuEvents_data();
    void menuEvents();
    void menuGroups();

    void windowMessages_data();
    void windowMessages();
    void popupMenu();
    void iconInTheArea();
    void iconBackWhenExplorerRestarts();
    void iconRemovedWithTheTray();
};

void TestTrayIcon::interfaces_data()
{
#ifndef WATTMERE_DESKTOP_DBUS
    QSKIP("The StatusNotifierItem and its dbusmenu are Linux's");
#endif
    // Each row is one entry of the map membersOf() builds: the member as its key and the signature
    // as its value. "ii>" is a method with two integers in and nothing out; a signal or a property
    // has no ">".
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("signature");

    const QString item = u"/StatusNotifierItem"_s;
    for (const QString &name : {u"Activate"_s, u"SecondaryActivate"_s, u"ContextMenu"_s})
        QTest::newRow(qPrintable(name)) << item << u"method "_s + name << u"ii>"_s;
    QTest::newRow("Scroll") << item << u"method Scroll"_s << u"is>"_s;
    for (const QString &name :
         {u"NewTitle"_s, u"NewIcon"_s, u"NewAttentionIcon"_s, u"NewOverlayIcon"_s, u"NewToolTip"_s})
        QTest::newRow(qPrintable(name)) << item << u"signal "_s + name << QString();
    QTest::newRow("NewStatus") << item << u"signal NewStatus"_s << u"s"_s;
    for (const QString &name : {u"Category"_s, u"Id"_s, u"Title"_s, u"Status"_s, u"IconName"_s, u"IconThemePath"_s,
                                u"OverlayIconName"_s, u"AttentionIconName"_s, u"AttentionMovieName"_s})
        QTest::newRow(qPrintable(name)) << item << u"property "_s + name << u"s"_s;
    QTest::newRow("WindowId") << item << u"property WindowId"_s << u"i"_s;
    for (const QString &name : {u"IconPixmap"_s, u"OverlayIconPixmap"_s, u"AttentionIconPixmap"_s})
        QTest::newRow(qPrintable(name)) << item << u"property "_s + name << u"a(iiay)"_s;
    // The tool tip is one structure: the icon's name, its pixmaps (width, height, bytes), the
    // title and the description. toolTip() reads the same four parts back.
    QTest::newRow("ToolTip") << item << u"property ToolTip"_s << u"(sa(iiay)ss)"_s;
    QTest::newRow("ItemIsMenu") << item << u"property ItemIsMenu"_s << u"b"_s;
    QTest::newRow("Menu") << item << u"property Menu"_s << u"o"_s;

    const QString menu = u"/MenuBar"_s;
    // In: the parent's id, the depth and the names of the properties wanted. Out: the layout's
    // revision and the item. Its children are variants ("av") because a D-Bus signature cannot
    // contain itself.
    QTest::newRow("GetLayout") << menu << u"method GetLayout"_s << u"iias>u(ia{sv}av)"_s;
    QTest::newRow("GetGroupProperties") << menu << u"method GetGroupProperties"_s << u"aias>a(ia{sv})"_s;
    QTest::newRow("GetProperty") << menu << u"method GetProperty"_s << u"is>v"_s;
    QTest::newRow("Event") << menu << u"method Event"_s << u"isvu>"_s;
    QTest::newRow("EventGroup") << menu << u"method EventGroup"_s << u"a(isvu)>ai"_s;
    QTest::newRow("AboutToShow") << menu << u"method AboutToShow"_s << u"i>b"_s;
    QTest::newRow("AboutToShowGroup") << menu << u"method AboutToShowGroup"_s << u"ai>aiai"_s;
    QTest::newRow("ItemsPropertiesUpdated") << menu << u"signal ItemsPropertiesUpdated"_s << u"a(ia{sv})a(ias)"_s;
    QTest::newRow("LayoutUpdated") << menu << u"signal LayoutUpdated"_s << u"ui"_s;
    QTest::newRow("ItemActivationRequested") << menu << u"signal ItemActivationRequested"_s << u"iu"_s;
    QTest::newRow("Version") << menu << u"property Version"_s << u"u"_s;
    QTest::newRow("TextDirection") << menu << u"property TextDirection"_s << u"s"_s;
    // The item has a Status and an IconThemePath too, so the menu's rows carry a prefix to keep
    // the row names apart. The two IconThemePath properties also differ in type: "s" for the item,
    // "as" for the menu.
    QTest::newRow("menu Status") << menu << u"property Status"_s << u"s"_s;
    QTest::newRow("menu IconThemePath") << menu << u"property IconThemePath"_s << u"as"_s;
}

void TestTrayIcon::interfaces()
{
#ifdef WATTMERE_DESKTOP_DBUS
    QFETCH(QString, path);
    QFETCH(QString, member);
    QFETCH(QString, signature);
    TrayFixture f;
    QVERIFY2(f.start(true), qPrintable(f.bus.error()));
    // Shown first, because the name the host asks for has an owner only while the tray is visible.
    f.tray->setVisible(true);

    // What a host finds, with the types it expects.
    const QMap<QString, QString> members = membersOf(f.host, f.tray->serviceName(), path,
                                                     path == u"/MenuBar"_s ? kMenuInterface : kItemInterface);
    // Presence is checked apart from the signature: for a missing member value() gives an empty
    // string, which is also the right signature of a signal without arguments such as NewTitle. On
    // failure the members that were found are printed.
    QVERIFY2(members.contains(member), qPrintable(QStringList(members.keys()).join(u", "_s)));
    QCOMPARE(members.value(member), signature);
#else
    QSKIP("The StatusNotifierItem and its dbusmenu are Linux's");
#endif
}

void TestTrayIcon::registration_data()
{
#ifndef WATTMERE_DESKTOP_DBUS
    QSKIP("The StatusNotifierItem is Linux's; Windows: iconInTheArea");
#endif
    QTest::addColumn<bool>("watcherFirst");
    QTest::newRow("watcher before the tray") << true;
    QTest::newRow("watcher after the tray") << false;
}

void TestTrayIcon::registration()
{
#ifdef WATTMERE_DESKTOP_DBUS
    QFETCH(bool, watcherFirst);
    TrayFixture f;
    QVERIFY2(f.start(watcherFirst), qPrintable(f.bus.error()));
    // The spy starts after the fixture, so it counts only what changes from here on: one change
    // when the watcher comes late.
    QSignalSpy availability(f.tray.get(), &wattmere::TrayIcon::availableChanged);
    QCOMPARE(f.tray->isAvailable(), watcherFirst);

    f.tray->setVisible(true);
    if (!watcherFirst) {
        // Shown, with no tray to show it yet.
        QVERIFY(!f.tray->isAvailable());
        // The tray is already visible here and nobody asks it again, so it has to notice the new
        // watcher by itself and register with it.
        QVERIFY(f.startWatcher(u"watcher"_s));
        QTRY_VERIFY(f.tray->isAvailable());
        QCOMPARE(availability.size(), 1);
    }
    // Both rows end the same way, with one registration. It comes over the bus, so the macro runs
    // the event loop while it waits.
    QTRY_COMPARE(f.watcher->registrations.size(), 1);
    const FakeWatcher::Registration registration = f.watcher->registrations.constFirst();
    QCOMPARE(registration.service, f.tray->serviceName());
    QVERIFY(registration.service.startsWith(u"org.kde.StatusNotifierItem-"_s));
    // The name registered is the tray's own.
    QCOMPARE(ownerOf(f.host, registration.service), registration.sender);
#else
    QSKIP("The StatusNotifierItem is Linux's; Windows: iconInTheArea");
#endif
}

void TestTrayIcon::watcherRestarts()
{
#ifdef WATTMERE_DESKTOP_DBUS
    TrayFixture f;
    QVERIFY2(f.start(true), qPrintable(f.bus.error()));
    f.tray->setVisible(true);
    QTRY_COMPARE(f.watcher->registrations.size(), 1);
    // Made once the first registration is in, so the two changes expected at the end are the loss
    // of the watcher and its return.
    QSignalSpy availability(f.tray.get(), &wattmere::TrayIcon::availableChanged);

    f.watcher->stop();
    QTRY_VERIFY(!f.tray->isAvailable());
    QVERIFY(f.startWatcher(u"watcher-again"_s));
    // The list belongs to the new watcher and started empty, so its one entry is a registration
    // made after the restart, under the same service name as before.
    QTRY_COMPARE(f.watcher->registrations.size(), 1);
    QCOMPARE(f.watcher->registrations.constFirst().service, f.tray->serviceName());
    QVERIFY(f.tray->isAvailable());
    QCOMPARE(availability.size(), 2);
#else
    QSKIP("The StatusNotifierItem is Linux's; Windows: iconBackWhenExplorerRestarts");
#endif
}

void TestTrayIcon::hiddenLeavesTheTray()
{
#ifdef WATTMERE_DESKTOP_DBUS
    TrayFixture f;
    QVERIFY2(f.start(true), qPrintable(f.bus.error()));
    // The tray knows its service name before it owns it on the bus, so the test can ask about the
    // name while the tray is still hidden.
    const QString name = f.tray->serviceName();
    // Not shown until asked.
    QVERIFY(!nameHasOwner(f.host, name));
    QCOMPARE(f.watcher->registrations.size(), 0);

    f.tray->setVisible(true);
    QTRY_COMPARE(f.watcher->registrations.size(), 1);
    QVERIFY(nameHasOwner(f.host, name));

    // Giving the name up takes the item off every watcher.
    f.tray->setVisible(false);
    // Checked without waiting: the name must be free by the time setVisible(false) has returned.
    // The same holds for the item's own calls, which reach nobody while it is hidden.
    QVERIFY(!nameHasOwner(f.host, name));
    f.tray->setVisible(true);
    // The watcher is the same one throughout, so the second showing adds to its list and makes
    // two.
    QTRY_COMPARE(f.watcher->registrations.size(), 2);
    QCOMPARE(f.itemProperty(u"Status"_s).toString(), u"Active"_s);
#else
    QSKIP("The StatusNotifierItem is Linux's; Windows: iconInTheArea");
#endif
}

void TestTrayIcon::itemProperties()
{
#ifdef WATTMERE_DESKTOP_DBUS
    TrayFixture f;
    QVERIFY2(f.start(true), qPrintable(f.bus.error()));
    f.tray->setVisible(true);

    const QDBusMessage all = callAndWait(f.host,
                                         method(f.tray->serviceName(), u"/StatusNotifierItem"_s,
                                                u"org.freedesktop.DBus.Properties"_s, u"GetAll"_s, {kItemInterface}));
    QCOMPARE(all.type(), QDBusMessage::ReplyMessage);
    // The map arrives still marshalled. qdbus_cast unpacks only the outer level, so structured
    // values such as ToolTip stay QDBusArguments and signatureOf() can read their types.
    const QVariantMap properties = qdbus_cast<QVariantMap>(all.arguments().value(0));
    QCOMPARE(properties.value(u"Category"_s).toString(), u"ApplicationStatus"_s);
    QCOMPARE(properties.value(u"Id"_s).toString(), u"wattmere"_s);
    QCOMPARE(properties.value(u"Title"_s).toString(), u"Wattmere"_s);
    QCOMPARE(properties.value(u"Status"_s).toString(), u"Active"_s);
    QCOMPARE(properties.value(u"IconName"_s).toString(), u"wattmere"_s);
    // The type is checked as well as the value, since a property missing from the map would also
    // read as false.
    QCOMPARE(properties.value(u"ItemIsMenu"_s).metaType(), QMetaType::fromType<bool>());
    QCOMPARE(properties.value(u"ItemIsMenu"_s).toBool(), false);
    QCOMPARE(properties.value(u"Menu"_s).value<QDBusObjectPath>().path(), u"/MenuBar"_s);
    QCOMPARE(signatureOf(properties.value(u"ToolTip"_s)), u"(sa(iiay)ss)"_s);

    // The icon at each size, ARGB32 of width × height pixels.
    const QVariant pixmapValue = properties.value(u"IconPixmap"_s);
    QCOMPARE(signatureOf(pixmapValue), u"a(iiay)"_s);
    const auto pixmaps = qdbus_cast<wattmere::desktop::DBusImageList>(pixmapValue);
    QList<int> widths;
    for (const wattmere::desktop::DBusImage &image : pixmaps) {
        widths.append(image.width);
        QCOMPARE(image.height, image.width);
        // Four bytes for each pixel, with no padding at the end of a row: 16 × 16 pixels take 1024
        // bytes.
        QCOMPARE(image.pixels.size(), qsizetype(image.width) * image.height * 4);
    }
    // The order counts too: the checks below take the first image to be the one 16 pixels wide.
    QCOMPARE(widths, QList<int>({16, 24, 32, 48, 64}));
    // A corner of the logo is see-through, its middle opaque (alpha first).
    const wattmere::desktop::DBusImage &small = pixmaps.constFirst();
    // Alpha is the first of a pixel's four bytes. For (8, 8) in the image 16 pixels wide that is
    // byte (8 × 16 + 8) × 4 = 544. The cast is needed because char may be signed, and 255 would
    // then read as -1.
    const auto alphaAt = [&small](int x, int y) { return uchar(small.pixels.at((y * small.width + x) * 4)); };
    QCOMPARE(alphaAt(0, 0), uchar(0));
    QCOMPARE(alphaAt(8, 8), uchar(255));
#else
    QSKIP("The StatusNotifierItem is Linux's");
#endif
}

void TestTrayIcon::toolTip_data()
{
#ifndef WATTMERE_DESKTOP_DBUS
    QSKIP("The StatusNotifierItem is Linux's; Windows: iconInTheArea");
#endif
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("description");

    // The description is markup, so line breaks become "<br/>" and the characters that mean
    // something in markup are escaped, as the next row shows.
    QTest::newRow("lines") << u"Demand 31.2 GW\nWind 12.4 GW\nSSP £48.20/MWh"_s
                           << u"Demand 31.2 GW<br/>Wind 12.4 GW<br/>SSP £48.20/MWh"_s;
    QTest::newRow("markup characters") << u"SSP < £50 & falling"_s << u"SSP &lt; £50 &amp; falling"_s;
    QTest::newRow("nothing yet") << QString() << QString();
}

void TestTrayIcon::toolTip()
{
#ifdef WATTMERE_DESKTOP_DBUS
    QFETCH(QString, text);
    QFETCH(QString, description);
    TrayFixture f;
    QVERIFY2(f.start(true), qPrintable(f.bus.error()));
    // A first text is set before anything is counted. Without it the row with the empty text would
    // change nothing, and the single change expected below would not come.
    f.tray->setToolTip(u"Frequency 50.02 Hz"_s);
    f.tray->setVisible(true);
    SignalCatcher newToolTip;
    // The host subscribes before the text changes, so the signal cannot pass unseen.
    QVERIFY(f.host.connect(f.tray->serviceName(), u"/StatusNotifierItem"_s, kItemInterface, u"NewToolTip"_s,
                           &newToolTip, SLOT(catchSignal(QDBusMessage))));
    QSignalSpy changed(f.tray.get(), &wattmere::TrayIcon::toolTipChanged);

    f.tray->setToolTip(text);
    QCOMPARE(f.tray->toolTip(), text);
    // The tray's own signal is emitted inside setToolTip(), so it is counted at once. NewToolTip
    // travels over the bus and has to be waited for.
    QCOMPARE(changed.size(), 1);
    QTRY_COMPARE(newToolTip.caught.size(), 1);
    const QVariant value = f.itemProperty(u"ToolTip"_s);
    QCOMPARE(signatureOf(value), u"(sa(iiay)ss)"_s);
    const auto tip = qdbus_cast<wattmere::desktop::DBusToolTip>(value);
    QCOMPARE(tip.iconName, u"wattmere"_s);
    QCOMPARE(tip.title, u"Wattmere"_s);
    QCOMPARE(tip.description, description);

    // The same text again announces nothing.
    f.tray->setToolTip(text);
    QCOMPARE(changed.size(), 1);
    f.tray->setToolTip(u"Frequency 49.98 Hz"_s);
    QTRY_COMPARE(newToolTip.caught.size(), 2);
#else
    QSKIP("The StatusNotifierItem is Linux's; Windows: iconInTheArea");
#endif
}

void TestTrayIcon::activation_data()
{
#ifndef WATTMERE_DESKTOP_DBUS
    QSKIP("The StatusNotifierItem is Linux's; Windows: windowMessages");
#endif
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("shows");

    QTest::newRow("Activate") << u"Activate"_s << 1;
    QTest::newRow("SecondaryActivate") << u"SecondaryActivate"_s << 0;
    QTest::newRow("ContextMenu") << u"ContextMenu"_s << 0;
}

void TestTrayIcon::activation()
{
#ifdef WATTMERE_DESKTOP_DBUS
    // This local string hides the helper function of the same name, so calls in this test go
    // through callItem().
    QFETCH(QString, method);
    QFETCH(int, shows);
    TrayFixture f;
    QVERIFY2(f.start(true), qPrintable(f.bus.error()));
    f.tray->setVisible(true);
    QSignalSpy show(f.tray.get(), &wattmere::TrayIcon::showRequested);
    QSignalSpy quit(f.tray.get(), &wattmere::TrayIcon::quitRequested);

    // The two integers are the place on the screen the click came from. The test sends the same
    // ones to all three methods.
    const QDBusMessage reply = f.callItem(method, {120, 8});
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    // What the call starts is emitted before its answer comes back.
    QCOMPARE(show.size(), shows);
    QCOMPARE(quit.size(), 0);
    // Scrolling is answered like any other call but asks for nothing, so the count of show
    // requests stays as it was.
    QCOMPARE(f.callItem(u"Scroll"_s, {120, u"vertical"_s}).type(), QDBusMessage::ReplyMessage);
    QCOMPARE(show.size(), shows);
#else
    QSKIP("The StatusNotifierItem is Linux's; Windows: windowMessages");
#endif
}

void TestTrayIcon::menuLayout_data()
{
#ifndef WATTMERE_DESKTOP_DBUS
    QSKIP("The dbusmenu is Linux's; Windows: popupMenu");
#endif
    QTest::addColumn<int>("parent");
    QTest::addColumn<int>("depth");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("children"); // id:label of each child
    QTest::addColumn<QStringList>("keys"); // the properties of the parent

    // A depth of -1 asks for all levels, 0 for the item alone and 1 for its direct children. The
    // menu has a single level, so -1 and 1 give the same. An empty list of names asks for every
    // property.
    QTest::newRow("whole menu") << 0 << -1 << QStringList() << u"1:Show,2:Quit"_s << QStringList{u"children-display"_s};
    QTest::newRow("root only") << 0 << 0 << QStringList() << QString() << QStringList{u"children-display"_s};
    QTest::newRow("one level") << 0 << 1 << QStringList() << u"1:Show,2:Quit"_s << QStringList{u"children-display"_s};
    QTest::newRow("an entry, its label") << 2 << -1 << QStringList{u"label"_s} << QString() << QStringList{u"label"_s};
    // The keys are listed alphabetically because the properties come back in a sorted map, and the
    // test compares the lists in order.
    QTest::newRow("an entry, all") << 1 << -1 << QStringList() << QString()
                                   << QStringList{u"enabled"_s, u"label"_s, u"visible"_s};
}

void TestTrayIcon::menuLayout()
{
#ifdef WATTMERE_DESKTOP_DBUS
    QFETCH(int, parent);
    QFETCH(int, depth);
    QFETCH(QStringList, names);
    QFETCH(QString, children);
    QFETCH(QStringList, keys);
    TrayFixture f;
    QVERIFY2(f.start(true), qPrintable(f.bus.error()));
    f.tray->setVisible(true);

    QCOMPARE(f.itemProperty(u"Menu"_s).value<QDBusObjectPath>().path(), u"/MenuBar"_s);
    const QDBusMessage reply = f.callMenu(u"GetLayout"_s, {parent, depth, names});
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    QCOMPARE(reply.signature(), u"u(ia{sv}av)"_s);
    // Argument 0 is the layout's revision, which the test leaves alone; the item itself is
    // argument 1.
    const auto layout = qdbus_cast<wattmere::desktop::DBusMenuLayoutItem>(reply.arguments().value(1));
    QCOMPARE(layout.id, parent);
    QCOMPARE(labelsOf(layout), children);
    QCOMPARE(layout.properties.keys(), keys);
    // Only a layout of the root with no filter on names has children that carry "enabled" and
    // "visible". The row that asks for depth 0 gets this far too, with no children to go through.
    if (!names.isEmpty() || parent != 0)
        return;
    for (const wattmere::desktop::DBusMenuLayoutItem &child : layout.children) {
        QCOMPARE(child.properties.value(u"enabled"_s), QVariant(true));
        QCOMPARE(child.properties.value(u"visible"_s), QVariant(true));
    }
#else
    QSKIP("The dbusmenu is Linux's; Windows: popupMenu");
#endif
}

void TestTrayIcon::menuEvents_data()
{
#ifndef WATTMERE_DESKTOP_DBUS
    QSKIP("The dbusmenu is Linux's; Windows: windowMessages");
#endif
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("event");
    QTest::addColumn<bool>("answered"); // without an error
    QTest::addColumn<int>("shows");
    QTest::addColumn<int>("quits");

    QTest::newRow("Show clicked") << 1 << u"clicked"_s << true << 1 << 0;
    QTest::newRow("Quit clicked") << 2 << u"clicked"_s << true << 0 << 1;
    QTest::newRow("Show hovered") << 1 << u"hovered"_s << true << 0 << 0;
    // The root is a known id, so the event is answered without an error although nothing happens.
    // The id in the next row is not known and gets an error.
    QTest::newRow("root clicked") << 0 << u"clicked"_s << true << 0 << 0;
    QTest::newRow("no such entry") << 9 << u"clicked"_s << false << 0 << 0;
}

void TestTrayIcon::menuEvents()
{
#ifdef WATTMERE_DESKTOP_DBUS
    QFETCH(int, id);
    QFETCH(QString, event);
    QFETCH(bool, answered);
    QFETCH(int, shows);
    QFETCH(int, quits);
    TrayFixture f;
    QVERIFY2(f.start(true), qPrintable(f.bus.error()));
    f.tray->setVisible(true);
    QSignalSpy show(f.tray.get(), &wattmere::TrayIcon::showRequested);
    QSignalSpy quit(f.tray.get(), &wattmere::TrayIcon::quitRequested);

    // As a host opens the menu and picks an entry.
    QCOMPARE(f.callMenu(u"AboutToShow"_s, {0}).arguments().value(0), QVariant(false));
    // The signature is "isvu": the QDBusVariant makes the third argument a variant on the wire
    // instead of a plain integer, and the last one, the time, has to be unsigned.
    const QDBusMessage reply = f.callMenu(u"Event"_s, {id, event, QVariant::fromValue(QDBusVariant(0)), uint(1234)});
    // Compared as a boolean so that one line serves the rows that expect an answer and the row
    // that expects an error.
    QCOMPARE(reply.type() == QDBusMessage::ReplyMessage, answered);
    QCOMPARE(show.size(), shows);
    QCOMPARE(quit.size(), quits);
#else
    QSKIP("The dbusmenu is Linux's; Windows: windowMessages");
#endif
}

void TestTrayIcon::menuGroups()
{
#ifdef WATTMERE_DESKTOP_DBUS
    TrayFixture f;
    QVERIFY2(f.start(true), qPrintable(f.bus.error()));
    f.tray->setVisible(true);

    const QDBusMessage properties = f.callMenu(u"GetGroupProperties"_s,
                                               {QVariant::fromValue(QList<int>{2, 9, 1}), QStringList{u"label"_s}});
    QCOMPARE(properties.signature(), u"a(ia{sv})"_s);
    const auto items = qdbus_cast<wattmere::desktop::DBusMenuItemList>(properties.arguments().value(0));
    QStringList seen;
    for (const wattmere::desktop::DBusMenuItem &item : items)
        seen.append(u"%1:%2"_s.arg(item.id).arg(item.properties.value(u"label"_s).toString()));
    // The entries come back in the order asked for, 2 before 1, and the unknown id 9 is left out
    // without failing the call. GetLayout below does fail for an unknown parent.
    QCOMPARE(seen, QStringList({u"2:Quit"_s, u"1:Show"_s}));

    const QDBusMessage label = f.callMenu(u"GetProperty"_s, {2, u"label"_s});
    QCOMPARE(label.arguments().value(0).value<QDBusVariant>().variant(), QVariant(u"Quit"_s));
    QCOMPARE(f.callMenu(u"GetLayout"_s, {7, -1, QStringList()}).type(), QDBusMessage::ErrorMessage);

    const QDBusMessage shown = f.callMenu(u"AboutToShowGroup"_s, {QVariant::fromValue(QList<int>{0, 5})});
    QCOMPARE(shown.signature(), u"aiai"_s);
    // The first list holds the entries that need updating before they are shown, none here. The
    // second holds the ids that are not known: 5, but not the root, 0.
    QCOMPARE(qdbus_cast<QList<int>>(shown.arguments().value(0)), QList<int>());
    QCOMPARE(qdbus_cast<QList<int>>(shown.arguments().value(1)), QList<int>{5});

    // Several events at once: the known ones happen, the unknown ones come back.
    QSignalSpy quit(f.tray.get(), &wattmere::TrayIcon::quitRequested);
    // The test sends a list of the program's own structure here, and Qt D-Bus can marshal such a
    // type only once it is registered.
    wattmere::desktop::registerDBusTypes();
    // The unknown id 8 stands first, which shows that it does not keep the click on Quit behind it
    // from being carried out.
    const wattmere::desktop::DBusMenuEventList events{{8, u"clicked"_s, QDBusVariant(0), 1},
                                                      {2, u"clicked"_s, QDBusVariant(0), 2}};
    const QDBusMessage group = f.callMenu(u"EventGroup"_s, {QVariant::fromValue(events)});
    QVERIFY2(group.type() == QDBusMessage::ReplyMessage, qPrintable(group.errorMessage()));
    QCOMPARE(qdbus_cast<QList<int>>(group.arguments().value(0)), QList<int>{8});
    QCOMPARE(quit.size(), 1);
#else
    QSKIP("The dbusmenu is Linux's");
#endif
}

void TestTrayIcon::windowMessages_data()
{
    // The values in the rows are cast to uint or written with "u" because QTest requires a value
    // to have exactly the type of its column.
    QTest::addColumn<uint>("message");
    QTest::addColumn<uint>("wParam");
    QTest::addColumn<uint>("event"); // the low word of lParam of the icon's message
    QTest::addColumn<int>("shows");
    QTest::addColumn<int>("quits");

#ifdef Q_OS_WIN
    using wattmere::desktop::NotificationAreaIcon;
    const uint callback = NotificationAreaIcon::kCallbackMessage;
    QTest::newRow("click") << callback << 0u << uint(NIN_SELECT) << 1 << 0;
    QTest::newRow("Enter on the icon") << callback << 0u << uint(NIN_KEYSELECT) << 1 << 0;
    QTest::newRow("mouse over") << callback << 0u << uint(WM_MOUSEMOVE) << 0 << 0;
    QTest::newRow("balloon clicked") << callback << 0u << uint(NIN_BALLOONUSERCLICK) << 0 << 0;
    QTest::newRow("menu: Show") << uint(WM_COMMAND) << uint(NotificationAreaIcon::ShowCommand) << 0u << 1 << 0;
    QTest::newRow("menu: Quit") << uint(WM_COMMAND) << uint(NotificationAreaIcon::QuitCommand) << 0u << 0 << 1;
    QTest::newRow("another command") << uint(WM_COMMAND) << 77u << 0u << 0 << 0;
#else
    QSKIP("The notification area's window is Windows' own; Linux: activation, menuEvents");
#endif
}

void TestTrayIcon::windowMessages()
{
#ifdef Q_OS_WIN
    QFETCH(uint, message);
    QFETCH(uint, wParam);
    QFETCH(uint, event);
    QFETCH(int, shows);
    QFETCH(int, quits);
    // The tray is not made visible: its window exists and handles messages without an icon in the
    // area, so this test needs no display.
    wattmere::TrayIcon tray;
    QSignalSpy show(&tray, &wattmere::TrayIcon::showRequested);
    QSignalSpy quit(&tray, &wattmere::TrayIcon::quitRequested);
    const HWND window = tray.notificationArea()->window();
    QVERIFY(window);

    // SendMessageW returns after the window has handled the message, so the counts can be compared
    // without waiting. The low word of lParam is the event and the high word the icon's id; for
    // WM_COMMAND the command is in wParam.
    SendMessageW(window, message, wParam, MAKELPARAM(event, wattmere::desktop::NotificationAreaIcon::kIconId));
    QCOMPARE(show.size(), shows);
    QCOMPARE(quit.size(), quits);
#else
    QSKIP("The notification area's window is Windows' own; Linux: activation, menuEvents");
#endif
}

#ifdef Q_OS_WIN
namespace {

QString menuText(HMENU menu, int position)
{
    wchar_t text[64] = {};
    GetMenuStringW(menu, UINT(position), text, int(std::size(text)), MF_BYPOSITION);
    return QString::fromWCharArray(text);
}

// Presses keys in the popup menu once it is open (inside the menu's own loop).
void CALLBACK pickLastEntry(HWND, UINT, UINT_PTR timer, DWORD)
{
    // "#32768" is the window class Windows uses for popup menus. Until one is visible the function
    // returns with the timer still running and tries again at its next tick.
    const HWND popup = FindWindowW(L"#32768", nullptr);
    if (!popup || !IsWindowVisible(popup))
        return;
    // Stopped before the keys are posted, so that they are sent only once.
    KillTimer(nullptr, timer);
    // With no entry selected yet, Up goes to the last one, which is Quit, and Return then picks
    // it.
    PostMessageW(popup, WM_KEYDOWN, VK_UP, 0);
    PostMessageW(popup, WM_KEYDOWN, VK_RETURN, 0);
}

} // namespace
#endif

void TestTrayIcon::popupMenu()
{
#ifdef Q_OS_WIN
    using wattmere::desktop::NotificationAreaIcon;
    // The menu belongs to the caller, so the test destroys it below. These checks come before the
    // skip because they need no display.
    HMENU menu = NotificationAreaIcon::createMenu();
    QVERIFY(menu);
    QCOMPARE(GetMenuItemCount(menu), 2);
    QCOMPARE(menuText(menu, 0), u"Show"_s);
    QCOMPARE(menuText(menu, 1), u"Quit"_s);
    QCOMPARE(GetMenuItemID(menu, 0), UINT(NotificationAreaIcon::ShowCommand));
    QCOMPARE(GetMenuItemID(menu, 1), UINT(NotificationAreaIcon::QuitCommand));
    QCOMPARE(GetMenuDefaultItem(menu, FALSE, 0), UINT(NotificationAreaIcon::ShowCommand));
    DestroyMenu(menu);

    // A right click opens it; the last entry, chosen with the keyboard, quits.
    if (!NotificationAreaIcon::areaExists())
        QSKIP("No popup menu without a display (Wine): the rest runs under the virtual display");
    wattmere::TrayIcon tray;
    tray.setVisible(true);
    QSignalSpy show(&tray, &wattmere::TrayIcon::showRequested);
    QSignalSpy quit(&tray, &wattmere::TrayIcon::quitRequested);
    // Opening the menu blocks this thread until it closes, so the keys have to come from inside.
    // The menu's loop dispatches timer messages, and this timer has no window but a callback of
    // its own, called every 50 ms.
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, pickLastEntry);
    QVERIFY(timer);
    // The wParam holds the point where the menu is to open, x and y both 40. The call comes back
    // once the menu has closed.
    SendMessageW(tray.notificationArea()->window(), NotificationAreaIcon::kCallbackMessage, MAKEWPARAM(40, 40),
                 MAKELPARAM(WM_CONTEXTMENU, NotificationAreaIcon::kIconId));
    // pickLastEntry() has normally stopped the timer already. This covers the case where no menu
    // came up, so that no later test's menu gets the keys.
    KillTimer(nullptr, timer);
    QTRY_COMPARE(quit.size(), 1);
    QCOMPARE(show.size(), 0);
#else
    QSKIP("The popup menu is Windows' own; Linux: menuLayout");
#endif
}

#ifdef Q_OS_WIN
namespace {

// What the shell says of the icon of `window` (not the tray's own record).
bool shellHasIcon(HWND window)
{
    // Asks by trying to modify the icon: the shell refuses if it has none with this window and id.
    // When it has one, the probe replaces the icon's tip with "probe", so a tip cannot be checked
    // after this.
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = window;
    data.uID = wattmere::desktop::NotificationAreaIcon::kIconId;
    data.uFlags = NIF_TIP;
    wcscpy_s(data.szTip, L"probe");
    return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

} // namespace
#endif

void TestTrayIcon::iconInTheArea()
{
#ifdef Q_OS_WIN
    using wattmere::desktop::NotificationAreaIcon;
    if (!NotificationAreaIcon::areaExists())
        QSKIP("No notification area (Wine without a display): the test runs under the virtual display");
    NotificationAreaIcon icon;
    // The window exists from the start, before any icon is added.
    QVERIFY(!shellHasIcon(icon.window()));

    QVERIFY(icon.setShown(true));
    QVERIFY(icon.isAdded());
    QVERIFY(shellHasIcon(icon.window()));
    // A tip longer than the 127 characters it holds is cut, not refused.
    QVERIFY(icon.setToolTip(u"Demand 31.2 GW\nWind 12.4 GW"_s));
    QVERIFY(icon.setToolTip(QString(300, u'x')));
    // The balloon's text is cut in the same way: its buffer holds 256 characters with the closing
    // zero, so 255 of the 400 fit.
    QVERIFY(icon.showBalloon(u"Low frequency"_s, QString(400, u'y')));
    // The balloon's end leaves the icon the tray shows.
    SendMessageW(icon.window(), NotificationAreaIcon::kCallbackMessage, 0,
                 MAKELPARAM(NIN_BALLOONTIMEOUT, NotificationAreaIcon::kIconId));
    QVERIFY(shellHasIcon(icon.window()));

    QVERIFY(icon.setShown(false));
    QVERIFY(!icon.isAdded());
    QVERIFY(!shellHasIcon(icon.window()));

    // Hidden, a balloon brings the icon for as long as it is up.
    QVERIFY(icon.showBalloon(u"High prices"_s, u"SBP £212.50/MWh"_s));
    QVERIFY(shellHasIcon(icon.window()));
    SendMessageW(icon.window(), NotificationAreaIcon::kCallbackMessage, 0,
                 MAKELPARAM(NIN_BALLOONTIMEOUT, NotificationAreaIcon::kIconId));
    QVERIFY(!shellHasIcon(icon.window()));
    QVERIFY(!icon.isAdded());

    // The tray's facade does the same.
    wattmere::TrayIcon tray;
    QVERIFY(tray.isAvailable());
    tray.setVisible(true);
    QVERIFY(shellHasIcon(tray.notificationArea()->window()));
    tray.setVisible(false);
    QVERIFY(!shellHasIcon(tray.notificationArea()->window()));
#else
    QSKIP("The notification area is Windows' own; Linux: registration");
#endif
}

void TestTrayIcon::iconBackWhenExplorerRestarts()
{
#ifdef Q_OS_WIN
    using wattmere::desktop::NotificationAreaIcon;
    if (!NotificationAreaIcon::areaExists())
        QSKIP("No notification area (Wine without a display): the test runs under the virtual display");
    wattmere::TrayIcon tray;
    tray.setVisible(true);
    const HWND window = tray.notificationArea()->window();
    QVERIFY(shellHasIcon(window));

    // A new Explorer has lost every icon, and says so to every window.
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = window;
    data.uID = NotificationAreaIcon::kIconId;
    // Deleted behind the tray's back, as if the shell had lost it. The tray is not told, so
    // nothing but the message below can make it add the icon again.
    QVERIFY(Shell_NotifyIconW(NIM_DELETE, &data));
    QVERIFY(!shellHasIcon(window));
    // RegisterWindowMessageW gives the same number for the same text everywhere in a session, so
    // this is the message the tray's window listens for. It is sent to that window alone, leaving
    // other programs undisturbed.
    SendMessageW(window, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    QVERIFY(shellHasIcon(window));
    QVERIFY(tray.isAvailable());

    // A hidden tray stays out of it.
    tray.setVisible(false);
    SendMessageW(window, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    QVERIFY(!shellHasIcon(window));
#else
    QSKIP("Explorer is Windows' own; Linux: watcherRestarts");
#endif
}

void TestTrayIcon::iconRemovedWithTheTray()
{
#ifdef Q_OS_WIN
    using wattmere::desktop::NotificationAreaIcon;
    if (!NotificationAreaIcon::areaExists())
        QSKIP("No notification area (Wine without a display): the test runs under the virtual display");
    // Held by pointer so that it can be destroyed in the middle of the test. The window's handle
    // is copied first, since the tray can no longer be asked for it afterwards.
    auto tray = std::make_unique<wattmere::TrayIcon>();
    tray->setVisible(true);
    const HWND window = tray->notificationArea()->window();
    QVERIFY(shellHasIcon(window));
    tray.reset();
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = window;
    data.uID = NotificationAreaIcon::kIconId;
    // Already gone: nothing left to delete.
    QVERIFY(!Shell_NotifyIconW(NIM_DELETE, &data));
#else
    QSKIP("The notification area is Windows' own; Linux: hiddenLeavesTheTray");
#endif
}

// The macro provides main() with the application object whose event loop the waiting macros and
// D-Bus signals need. The .moc file is included below because classes with Q_OBJECT are defined in
// this source file and not in a header.
QTEST_MAIN(TestTrayIcon)
#include "tst_tray_icon.moc"

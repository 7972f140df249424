#pragma once

// The structures of the desktop's D-Bus interfaces that Qt D-Bus does not
// know by itself, with their marshalling (Linux):
// - a StatusNotifierItem's icon pixmaps a(iiay) and tool tip (sa(iiay)ss);
// - com.canonical.dbusmenu's layout (ia{sv}av), items (ia{sv}), removed
//   properties (ias) and events (isvu).
// registerDBusTypes() makes them known to Qt D-Bus; every class of the
// library that uses them calls it first.

#include <QDBusArgument>
#include <QDBusVariant>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace wattmere::desktop {

struct DBusImage
{
    int width = 0;
    int height = 0;
    QByteArray pixels; // ARGB32, network byte order (toNetworkOrderArgb)
};
using DBusImageList = QList<DBusImage>;

struct DBusToolTip
{
    QString iconName;
    DBusImageList iconPixmap;
    QString title;
    QString description;
};

struct DBusMenuLayoutItem
{
    int id = 0;
    QVariantMap properties;
    QList<DBusMenuLayoutItem> children;
};

struct DBusMenuItem
{
    int id = 0;
    QVariantMap properties;
};
using DBusMenuItemList = QList<DBusMenuItem>;

struct DBusMenuItemKeys
{
    int id = 0;
    QStringList properties;
};
using DBusMenuItemKeysList = QList<DBusMenuItemKeys>;

struct DBusMenuEvent
{
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
};
using DBusMenuEventList = QList<DBusMenuEvent>;

void registerDBusTypes();

QDBusArgument &operator<<(QDBusArgument &argument, const DBusImage &image);
const QDBusArgument &operator>>(const QDBusArgument &argument, DBusImage &image);
QDBusArgument &operator<<(QDBusArgument &argument, const DBusToolTip &toolTip);
const QDBusArgument &operator>>(const QDBusArgument &argument, DBusToolTip &toolTip);
QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuLayoutItem &item);
const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuLayoutItem &item);
QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuItem &item);
const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuItem &item);
QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuItemKeys &keys);
const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuItemKeys &keys);
QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuEvent &event);
const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuEvent &event);

} // namespace wattmere::desktop

Q_DECLARE_METATYPE(wattmere::desktop::DBusImage)
Q_DECLARE_METATYPE(wattmere::desktop::DBusToolTip)
Q_DECLARE_METATYPE(wattmere::desktop::DBusMenuLayoutItem)
Q_DECLARE_METATYPE(wattmere::desktop::DBusMenuItem)
Q_DECLARE_METATYPE(wattmere::desktop::DBusMenuItemKeys)
Q_DECLARE_METATYPE(wattmere::desktop::DBusMenuEvent)

#pragma once

// The tray icon's menu, exported as com.canonical.dbusmenu (Linux): the
// object a StatusNotifierItem's Menu property names. Two entries, "Show"
// and "Quit", under the root item; a "clicked" event on one emits
// triggered() with its id (after the call has been answered).

#include "dbus_types.h"

#include <QDBusAbstractAdaptor>
#include <QDBusContext>
#include <QObject>

#include <optional>

namespace wattmere::desktop {

class DBusMenu : public QObject, protected QDBusContext
{
    Q_OBJECT

public:
    enum Entry : int { Root = 0, ShowEntry = 1, QuitEntry = 2 };
    // The layout never changes.
    static constexpr uint kRevision = 1;

    explicit DBusMenu(QObject *parent = nullptr);

    // The properties of an item, or nothing when there is no such id.
    static std::optional<QVariantMap> properties(int id);
    static QList<int> childrenOf(int id);

    // What the adaptor does; an unknown id is answered with an error.
    uint layout(int parentId, int recursionDepth, const QStringList &propertyNames, DBusMenuLayoutItem &layout);
    DBusMenuItemList groupProperties(const QList<int> &ids, const QStringList &propertyNames) const;
    QDBusVariant property(int id, const QString &name);
    void event(int id, const QString &eventId);
    QList<int> eventGroup(const DBusMenuEventList &events);
    bool aboutToShow(int id);
    QList<int> unknownIds(const QList<int> &ids) const;

Q_SIGNALS:
    void triggered(int id);

private:
    void sendUnknownId(int id);
};

class DBusMenuAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)

public:
    explicit DBusMenuAdaptor(DBusMenu *menu);

    uint version() const { return 3; }
    QString textDirection() const;
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return {}; }

public Q_SLOTS:
    uint GetLayout(int parentId, int recursionDepth, const QStringList &propertyNames,
                   wattmere::desktop::DBusMenuLayoutItem &layout);
    QList<wattmere::desktop::DBusMenuItem> GetGroupProperties(const QList<int> &ids, const QStringList &propertyNames);
    QDBusVariant GetProperty(int id, const QString &name);
    void Event(int id, const QString &eventId, const QDBusVariant &data, uint timestamp);
    QList<int> EventGroup(const QList<wattmere::desktop::DBusMenuEvent> &events);
    bool AboutToShow(int id);
    QList<int> AboutToShowGroup(const QList<int> &ids, QList<int> &idErrors);

Q_SIGNALS:
    void ItemsPropertiesUpdated(const QList<wattmere::desktop::DBusMenuItem> &updatedProps,
                                const QList<wattmere::desktop::DBusMenuItemKeys> &removedProps);
    void LayoutUpdated(uint revision, int parent);
    void ItemActivationRequested(int id, uint timestamp);

private:
    DBusMenu *m_menu;
};

} // namespace wattmere::desktop

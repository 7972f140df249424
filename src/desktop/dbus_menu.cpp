/*
 * Answers the tray menu's D-Bus calls from a fixed set of three items: a root and the two entries
 * under it. The adaptor's slots pass calls on to the DBusMenu that owns it, and answers are built
 * from properties(), whose empty result marks an id as unknown. No item state is stored, so the
 * layout and its revision stay constant. What flows back into the application is a click, which is
 * queued and comes out as triggered(). Calls about a single id turn an unknown one into a D-Bus
 * error, while the group calls leave it out or list it in their result.
 */
#include "dbus_menu.h"
#include "desktop_identity.h"

#include <QDBusError>
#include <QGuiApplication>
#include <QMetaObject>

namespace wattmere::desktop {

namespace {

QVariantMap entry(const QString &label)
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("enabled"), true}, {QStringLiteral("visible"), true}};
}

// An empty list of names means no filter. Otherwise a name the item lacks is dropped without an
// error: asking an entry for "label" and "icon-name" yields the label alone.
QVariantMap filtered(const QVariantMap &properties, const QStringList &names)
{
    if (names.isEmpty())
        return properties;
    QVariantMap kept;
    for (const QString &name : names) {
        if (properties.contains(name))
            kept.insert(name, properties.value(name));
    }
    return kept;
}

} // namespace

DBusMenu::DBusMenu(QObject *parent)
    : QObject(parent)
{
    // The types are registered before the adaptor exists, so its slots can be marshalled from the
    // first call on.
    registerDBusTypes();
    new DBusMenuAdaptor(this);
}

std::optional<QVariantMap> DBusMenu::properties(int id)
{
    switch (id) {
    case Root:
        // The root has no label; this property tells the client that the item opens a submenu.
        return QVariantMap{{QStringLiteral("children-display"), QStringLiteral("submenu")}};
    case ShowEntry:
        return entry(showText());
    case QuitEntry:
        return entry(quitText());
    default:
        return std::nullopt;
    }
}

QList<int> DBusMenu::childrenOf(int id)
{
    return id == Root ? QList<int>{ShowEntry, QuitEntry} : QList<int>{};
}

void DBusMenu::sendUnknownId(int id)
{
    // An error reply needs a D-Bus call in progress; a direct C++ call has none and sees just the
    // return value. Once the error is sent, Qt D-Bus ignores what the slot returns.
    if (calledFromDBus())
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("No menu item has the id %1").arg(id));
}

QList<int> DBusMenu::unknownIds(const QList<int> &ids) const
{
    QList<int> unknown;
    for (const int id : ids) {
        if (!properties(id))
            unknown.append(id);
    }
    return unknown;
}

uint DBusMenu::layout(int parentId, int recursionDepth, const QStringList &propertyNames, DBusMenuLayoutItem &layout)
{
    const std::optional<QVariantMap> found = properties(parentId);
    if (!found) {
        // `layout` stays as the caller passed it, since no tree is built for an unknown id.
        sendUnknownId(parentId);
        return kRevision;
    }
    // A depth of -1: every level below.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): id then depth, the order of the bus call GetLayout it answers
    const auto build = [&propertyNames](const auto &self, int id, int depth) -> DBusMenuLayoutItem {
        DBusMenuLayoutItem item{id, filtered(properties(id).value_or(QVariantMap()), propertyNames), {}};
        // From the root, depth 0 gives the root alone and depth 1 adds both entries. A negative
        // depth is passed down unchanged, so the recursion then ends where an item has no
        // children.
        if (depth != 0) {
            for (const int child : childrenOf(id))
                item.children.append(self(self, child, depth < 0 ? depth : depth - 1));
        }
        return item;
    };
    // A lambda cannot call itself by name, so it receives itself as its first argument.
    layout = build(build, parentId, recursionDepth);
    return kRevision;
}

DBusMenuItemList DBusMenu::groupProperties(const QList<int> &ids, const QStringList &propertyNames) const
{
    // No ids: every item.
    const QList<int> asked = ids.isEmpty() ? QList<int>{Root, ShowEntry, QuitEntry} : ids;
    DBusMenuItemList items;
    for (const int id : asked) {
        // Unknown ids are left out of the answer without an error, and an id asked for twice is
        // answered twice.
        if (const std::optional<QVariantMap> found = properties(id))
            items.append({id, filtered(*found, propertyNames)});
    }
    return items;
}

QDBusVariant DBusMenu::property(int id, const QString &name)
{
    const std::optional<QVariantMap> found = properties(id);
    if (!found) {
        sendUnknownId(id);
        return QDBusVariant(QVariant(0));
    }
    // Stricter than the filter used for lists: a known item without the property is an error, as
    // with "label" on the root.
    if (!found->contains(name)) {
        if (calledFromDBus())
            sendErrorReply(QDBusError::InvalidArgs,
                           QStringLiteral("Menu item %1 has no property %2").arg(id).arg(name));
        return QDBusVariant(QVariant(0));
    }
    return QDBusVariant(found->value(name));
}

void DBusMenu::event(int id, const QString &eventId)
{
    // The id is checked for all kinds of event; on a known id, anything but a click on an entry is
    // accepted without effect.
    if (!properties(id)) {
        sendUnknownId(id);
        return;
    }
    // After the answer: whatever the click starts (the end of the
    // application) must not run inside the call.
    if (eventId == QLatin1String("clicked") && id != Root)
        QMetaObject::invokeMethod(
            this, [this, id] { Q_EMIT triggered(id); }, Qt::QueuedConnection);
}

QList<int> DBusMenu::eventGroup(const DBusMenuEventList &events)
{
    QList<int> unknown;
    for (const DBusMenuEvent &event : events) {
        // One unknown id does not stop the rest: clicks on 1 and 9 queue triggered(1) and return
        // 9.
        if (!properties(event.id)) {
            unknown.append(event.id);
            continue;
        }
        // The id is copied into the lambda because the event list may be gone by the time the
        // queued call runs.
        if (event.eventId == QLatin1String("clicked") && event.id != Root)
            QMetaObject::invokeMethod(
                this, [this, id = event.id] { Q_EMIT triggered(id); }, Qt::QueuedConnection);
    }
    // Only when none of them was known is the call itself in error.
    if (!events.isEmpty() && unknown.size() == events.size() && calledFromDBus())
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("No menu item has any of the ids given"));
    return unknown;
}

bool DBusMenu::aboutToShow(int id)
{
    if (!properties(id))
        sendUnknownId(id);
    // False tells the client that it need not fetch the layout again before opening the menu.
    return false;
}

DBusMenuAdaptor::DBusMenuAdaptor(DBusMenu *menu)
    : QDBusAbstractAdaptor(menu)
    , m_menu(menu)
{
    // Signals of the DBusMenu are not relayed through the adaptor, so triggered() stays inside the
    // process.
    setAutoRelaySignals(false);
}

QString DBusMenuAdaptor::textDirection() const
{
    return QGuiApplication::layoutDirection() == Qt::RightToLeft ? QStringLiteral("rtl") : QStringLiteral("ltr");
}

uint DBusMenuAdaptor::GetLayout(int parentId, int recursionDepth, const QStringList &propertyNames,
                                DBusMenuLayoutItem &layout)
{
    return m_menu->layout(parentId, recursionDepth, propertyNames, layout);
}

QList<DBusMenuItem> DBusMenuAdaptor::GetGroupProperties(const QList<int> &ids, const QStringList &propertyNames)
{
    return m_menu->groupProperties(ids, propertyNames);
}

QDBusVariant DBusMenuAdaptor::GetProperty(int id, const QString &name)
{
    return m_menu->property(id, name);
}

void DBusMenuAdaptor::Event(int id, const QString &eventId, const QDBusVariant &data, uint timestamp)
{
    // Both parameters are unused but must stay: the slot's parameter list is what defines the
    // method's D-Bus signature.
    Q_UNUSED(data);
    Q_UNUSED(timestamp);
    m_menu->event(id, eventId);
}

QList<int> DBusMenuAdaptor::EventGroup(const QList<DBusMenuEvent> &events)
{
    return m_menu->eventGroup(events);
}

bool DBusMenuAdaptor::AboutToShow(int id)
{
    return m_menu->aboutToShow(id);
}

QList<int> DBusMenuAdaptor::AboutToShowGroup(const QList<int> &ids, QList<int> &idErrors)
{
    // The reply has two lists, the items needing an update and, through this reference, the ids
    // that do not exist.
    idErrors = m_menu->unknownIds(ids);
    return {}; // nothing to update: the layout is fixed
}

} // namespace wattmere::desktop

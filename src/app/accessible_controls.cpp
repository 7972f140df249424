#include "accessible_controls.h"

#include <QAccessible>
#include <QMetaProperty>
#include <QQuickItem>

#include <QtQuick/private/qaccessiblequickitem_p.h>
#include <QtQuick/private/qquickaccessibleattached_p.h>
#include <QtQuick/private/qquickitem_p.h>

namespace wattmere {

namespace {

// The property by which a control that shows and hides content (a guide
// tile) says whether it is expanded: `property bool accessibleExpanded`.
constexpr char kExpandedProperty[] = "accessibleExpanded";

void announce(QObject *item, const QAccessible::State &changed)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleStateChangeEvent event(item, changed);
    QAccessible::updateAccessibility(&event);
}

// Announces the changes of a control's `accessibleExpanded`.
class ExpandedAnnouncer : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

public Q_SLOTS:
    void changed()
    {
        QAccessible::State state;
        state.expanded = true;
        state.collapsed = true;
        announce(parent(), state);
    }
};

// Qt Quick's own interface for an item, with the item's enabled state
// added, and for a control with `accessibleExpanded` its expandable,
// expanded or collapsed state instead of a checked one. Changes of these
// states are announced for as long as the item lives.
class AccessibleControl : public QAccessibleQuickItem
{
public:
    explicit AccessibleControl(QQuickItem *item)
        : QAccessibleQuickItem(item)
    {
        QObject::connect(item, &QQuickItem::enabledChanged, item, [item] {
            QAccessible::State changed;
            changed.disabled = true;
            announce(item, changed);
        });
        const int index = item->metaObject()->indexOfProperty(kExpandedProperty);
        if (index >= 0 && !item->findChild<ExpandedAnnouncer *>(QString(), Qt::FindDirectChildrenOnly)) {
            const QMetaProperty property = item->metaObject()->property(index);
            auto *announcer = new ExpandedAnnouncer(item);
            const QMetaMethod slot = announcer->metaObject()->method(announcer->metaObject()->indexOfSlot("changed()"));
            if (property.hasNotifySignal())
                QObject::connect(item, property.notifySignal(), announcer, slot);
        }
    }

    // Press on a button whose QML gives no handler of its own (the buttons
    // inside Qt's controls, such as a dialog's Save and Cancel): clicked, as
    // a click would. Qt Quick 6.4 lists the action but runs nothing for it.
    void doAction(const QString &actionName) override
    {
        QQuickItem *button = item();
        if (actionName != QAccessibleActionInterface::pressAction() || !button->inherits("QQuickAbstractButton")
            || role() != QAccessible::Button) {
            QAccessibleQuickItem::doAction(actionName);
            return;
        }
        if (QQuickAccessibleAttached *attached = QQuickAccessibleAttached::attachedProperties(button)) {
            if (attached->doAction(actionName))
                return;
        }
        if (button->isEnabled())
            QMetaObject::invokeMethod(button, "clicked");
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleQuickItem::state();
        if (!item()->isEnabled()) {
            state.disabled = true;
            state.focusable = false;
        }
        const QVariant expanded = item()->property(kExpandedProperty);
        if (expanded.isValid()) {
            state.checkable = false;
            state.checked = false;
            state.expandable = true;
            state.expanded = expanded.toBool();
            state.collapsed = !expanded.toBool();
        }
        return state;
    }
};

// Answers for the controls (every class below QQuickControl in an item's
// class chain is asked first), before Qt Quick's factory is asked for the
// plain QQuickItem; the rules for which items are accessible stay Qt's.
QAccessibleInterface *controlFactory(const QString &className, QObject *object)
{
    if (className != QLatin1String("QQuickControl"))
        return nullptr;
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item || !QQuickItemPrivate::get(item)->isAccessible)
        return nullptr;
    return new AccessibleControl(item);
}

} // namespace

void installAccessibleControls()
{
    QAccessible::installFactory(controlFactory);
}

} // namespace wattmere

#include "accessible_controls.moc"

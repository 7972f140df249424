#include "accessible_controls.h"

#include <QAccessible>
#include <QQuickItem>

#include <QtQuick/private/qaccessiblequickitem_p.h>
#include <QtQuick/private/qquickitem_p.h>

namespace wattmere {

namespace {

// Qt Quick's own interface for an item, with the item's enabled state
// added. Changes of that state are announced for as long as the item lives.
class AccessibleControl : public QAccessibleQuickItem
{
public:
    explicit AccessibleControl(QQuickItem *item)
        : QAccessibleQuickItem(item)
    {
        QObject::connect(item, &QQuickItem::enabledChanged, item, [item] {
            if (!QAccessible::isActive())
                return;
            QAccessible::State changed;
            changed.disabled = true;
            QAccessibleStateChangeEvent event(item, changed);
            QAccessible::updateAccessibility(&event);
        });
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleQuickItem::state();
        if (!item()->isEnabled()) {
            state.disabled = true;
            state.focusable = false;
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

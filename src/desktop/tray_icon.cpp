/*
 * Holds the wished visibility and tip of the tray icon and passes them to the one backend compiled
 * in: a StatusNotifierItem on D-Bus, a NotificationAreaIcon on Windows, or none. The backend's
 * requests are relayed as this class's own signals. Without a backend the setters still store
 * their values and emit changes, but isAvailable() stays false.
 */
#include "tray_icon.h"

#ifdef WATTMERE_DESKTOP_DBUS
#include "status_notifier_item.h"

#include <QDBusConnection>
#elif defined(Q_OS_WIN)
#include "notification_area_win.h"
#endif

namespace wattmere {

// The backend is a raw pointer because the TrayIcon is its QObject parent and deletes it.
struct TrayIcon::Private
{
    bool visible = false;
    QString toolTip;
#ifdef WATTMERE_DESKTOP_DBUS
    desktop::StatusNotifierItem *item = nullptr;
#elif defined(Q_OS_WIN)
    desktop::NotificationAreaIcon *icon = nullptr;
    bool available = false;
#endif
};

#ifdef WATTMERE_DESKTOP_DBUS

TrayIcon::TrayIcon(QObject *parent)
    : TrayIcon(QDBusConnection::sessionBus(), parent)
{
}

TrayIcon::TrayIcon(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    d->item = new desktop::StatusNotifierItem(bus, this);
    connect(d->item, &desktop::StatusNotifierItem::showRequested, this, &TrayIcon::showRequested);
    connect(d->item, &desktop::StatusNotifierItem::quitRequested, this, &TrayIcon::quitRequested);
    // Availability is not copied here: isAvailable() reads the item, which updates its flag before
    // it emits this signal.
    connect(d->item, &desktop::StatusNotifierItem::watcherPresenceChanged, this, &TrayIcon::availableChanged);
}

bool TrayIcon::isAvailable() const
{
    return d->item->watcherPresent();
}

QString TrayIcon::serviceName() const
{
    return d->item->serviceName();
}

#elif defined(Q_OS_WIN)

TrayIcon::TrayIcon(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    d->icon = new desktop::NotificationAreaIcon(this);
    d->available = desktop::NotificationAreaIcon::areaExists();
    connect(d->icon, &desktop::NotificationAreaIcon::showRequested, this, &TrayIcon::showRequested);
    connect(d->icon, &desktop::NotificationAreaIcon::quitRequested, this, &TrayIcon::quitRequested);
    connect(d->icon, &desktop::NotificationAreaIcon::areaChanged, this, [this] {
        const bool available = desktop::NotificationAreaIcon::areaExists();
        // Explorer may start again with the area still there, so only a difference from the kept
        // value is announced.
        if (available != d->available) {
            d->available = available;
            Q_EMIT availableChanged();
        }
    });
}

bool TrayIcon::isAvailable() const
{
    return d->available;
}

desktop::NotificationAreaIcon *TrayIcon::notificationArea() const
{
    return d->icon;
}

#else

TrayIcon::TrayIcon(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
}

bool TrayIcon::isAvailable() const
{
    return false;
}

#endif

// Defaulted here, where Private is complete, as unique_ptr needs that to delete it.
TrayIcon::~TrayIcon() = default;

bool TrayIcon::isVisible() const
{
    return d->visible;
}

void TrayIcon::setVisible(bool visible)
{
    if (visible == d->visible)
        return;
    d->visible = visible;
#ifdef WATTMERE_DESKTOP_DBUS
    d->item->setShown(visible);
#elif defined(Q_OS_WIN)
    d->icon->setShown(visible);
#endif
    Q_EMIT visibleChanged();
}

QString TrayIcon::toolTip() const
{
    return d->toolTip;
}

void TrayIcon::setToolTip(const QString &toolTip)
{
    if (toolTip == d->toolTip)
        return;
    // The text is kept as given, so toolTip() returns all of it even where the backend escapes or
    // cuts what it shows.
    d->toolTip = toolTip;
#ifdef WATTMERE_DESKTOP_DBUS
    d->item->setToolTip(toolTip);
#elif defined(Q_OS_WIN)
    d->icon->setToolTip(toolTip);
#endif
    Q_EMIT toolTipChanged();
}

} // namespace wattmere

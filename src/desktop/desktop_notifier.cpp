/*
 * Gives DesktopNotifier one of three bodies, chosen at build time: D-Bus, Windows, or one that
 * shows nothing. With D-Bus, calls and signals pass straight through to a NotificationService. On
 * Windows a balloon is shown on a notification area icon, and the latest target is kept here to be
 * emitted when the balloon is clicked. There a failed balloon switches availability off, and the
 * icon's areaChanged signal can switch it on again.
 */
#include "desktop_notifier.h"
#include "tray_icon.h"

#include <QDebug>
#include <QPointer>

#ifdef WATTMERE_DESKTOP_DBUS
#include "notification_service.h"

#include <QDBusConnection>
#elif defined(Q_OS_WIN)
#include "notification_area_win.h"
#endif

namespace wattmere {

struct DesktopNotifier::Private
{
#ifdef WATTMERE_DESKTOP_DBUS
    desktop::NotificationService *service = nullptr;
#elif defined(Q_OS_WIN)
    // The icon may belong to the tray; the pointer turns null if it is deleted first, and notify()
    // then does nothing.
    QPointer<desktop::NotificationAreaIcon> icon;
    QString target;
    bool available = true;
    // Stays set when the area comes back, so the warning is logged once per notifier.
    bool toldAbsent = false;
#endif
};

#ifdef WATTMERE_DESKTOP_DBUS

DesktopNotifier::DesktopNotifier(TrayIcon *tray, QObject *parent)
    : DesktopNotifier(QDBusConnection::sessionBus(), parent)
{
    Q_UNUSED(tray);
}

DesktopNotifier::DesktopNotifier(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    // The service is a child of the notifier, which deletes it.
    d->service = new desktop::NotificationService(bus, kRemembered, this);
    connect(d->service, &desktop::NotificationService::activated, this, &DesktopNotifier::activated);
    connect(d->service, &desktop::NotificationService::availableChanged, this, &DesktopNotifier::availableChanged);
}

bool DesktopNotifier::isAvailable() const
{
    return d->service->isAvailable();
}

void DesktopNotifier::notify(const QString &title, const QString &body, const QString &target)
{
    d->service->notify(title, body, target);
}

#elif defined(Q_OS_WIN)

DesktopNotifier::DesktopNotifier(TrayIcon *tray, QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    // A tray's icon is borrowed, whereas one made here is a child of the notifier.
    d->icon = tray ? tray->notificationArea() : new desktop::NotificationAreaIcon(this);
    connect(d->icon, &desktop::NotificationAreaIcon::balloonClicked, this, [this] {
        // A null target, as before the first balloon, emits nothing; an empty but non-null one is
        // still emitted.
        if (!d->target.isNull())
            Q_EMIT activated(d->target);
    });
    // Explorer started again: notifications may be shown again.
    connect(d->icon, &desktop::NotificationAreaIcon::areaChanged, this, [this] {
        // The signal alone does not prove that there is an area, so it is looked up before
        // availability returns.
        if (!d->available && desktop::NotificationAreaIcon::areaExists()) {
            d->available = true;
            Q_EMIT availableChanged();
        }
    });
}

bool DesktopNotifier::isAvailable() const
{
    return d->available;
}

void DesktopNotifier::notify(const QString &title, const QString &body, const QString &target)
{
    if (!d->available || !d->icon)
        return;
    if (d->icon->showBalloon(title, body)) {
        // Stored after the balloon is accepted, so a failed one does not replace the target of an
        // earlier one.
        d->target = target;
        return;
    }
    if (!d->toldAbsent) {
        d->toldAbsent = true;
        qWarning() << "No notification area on this desktop: notifications are not shown";
    }
    // Set before the signal, so that a slot calling isAvailable() reads the new value. Later
    // notifications are dropped until the area returns.
    d->available = false;
    Q_EMIT availableChanged();
}

#else

DesktopNotifier::DesktopNotifier(TrayIcon *tray, QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    Q_UNUSED(tray);
}

bool DesktopNotifier::isAvailable() const
{
    return false;
}

void DesktopNotifier::notify(const QString &title, const QString &body, const QString &target)
{
    Q_UNUSED(title);
    Q_UNUSED(body);
    Q_UNUSED(target);
}

#endif

// Defined here because unique_ptr needs the complete Private to delete it, and the header only
// declares it.
DesktopNotifier::~DesktopNotifier() = default;

} // namespace wattmere

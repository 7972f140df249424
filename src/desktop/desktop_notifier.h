#pragma once

// Tells the user of something through the desktop's notifications, and says
// which one they clicked.
//
//     auto *notifier = new DesktopNotifier(tray, app);
//     connect(notifier, &DesktopNotifier::activated, app, [](const QString &target) { ... show that screen ... });
//     notifier->notify(u"Low frequency"_s, u"49.71 Hz at 14:05"_s, u"dashboard"_s);
//
// `target` is the caller's own (the screen to show): a click on the
// notification, or its "Show" action, emits activated(target).
//
// Linux: the session bus's notification service (org.freedesktop.Notifications),
// naming the application, its icon and its desktop entry. Where there is none,
// the first notification says so once in the log, and the later ones show
// nothing until a service starts. Of the notifications still shown, the
// latest kRemembered are kept for their clicks; a closed one is forgotten.
// Windows: a balloon (a toast on Windows 10 and later) of the tray's icon in
// the notification area, or of an icon of the notifier's own when given no
// tray; an icon not shown is there for as long as the balloon is. A click
// activates the latest notification's target.

#include <QObject>
#include <QString>

#include <memory>

class QDBusConnection;

namespace wattmere {

class TrayIcon;

class DesktopNotifier : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool available READ isAvailable NOTIFY availableChanged)

public:
    static constexpr int kRemembered = 32;

    // `tray`: whose icon shows the balloons on Windows (it must outlive the
    // notifier); not needed elsewhere.
    explicit DesktopNotifier(TrayIcon *tray = nullptr, QObject *parent = nullptr);
#ifdef WATTMERE_DESKTOP_DBUS
    // Through the notification service on `bus` rather than the session bus
    // (tests use a private one).
    explicit DesktopNotifier(const QDBusConnection &bus, QObject *parent = nullptr);
#endif
    ~DesktopNotifier() override;

    // False once the desktop turned out to have no notification service
    // (Linux: until one starts) or notification area (Windows).
    bool isAvailable() const;

    void notify(const QString &title, const QString &body, const QString &target);

Q_SIGNALS:
    void activated(const QString &target);
    void availableChanged();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace wattmere

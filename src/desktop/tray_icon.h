#pragma once

// The application's icon in the desktop's tray, shown on request.
//
//     auto *tray = new TrayIcon(app);
//     connect(tray, &TrayIcon::showRequested, app, [&engine] { raiseRootWindow(engine); });
//     connect(tray, &TrayIcon::quitRequested, app, &QCoreApplication::quit);
//     tray->setToolTip(u"Demand 31.2 GW\nWind 12.4 GW"_s);
//     tray->setVisible(true);
//
// A click on it (or "Show" in its menu) asks for the window, "Quit" for the
// end. Its tip reads "Wattmere" over the caller's lines.
//
// Linux: a StatusNotifierItem on the session bus, its menu exported as
// com.canonical.dbusmenu, registered with the desktop's
// org.kde.StatusNotifierWatcher: only where the desktop runs one (GNOME
// needs its AppIndicator extension), and again whenever a watcher starts.
// Windows: an icon in the notification area, put back when Explorer starts
// again. Elsewhere it is never available.

#include <QObject>
#include <QString>

#include <memory>

class QDBusConnection;

namespace wattmere {

namespace desktop {
class NotificationAreaIcon;
class StatusNotifierItem;
} // namespace desktop

class TrayIcon : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible WRITE setVisible NOTIFY visibleChanged)
    Q_PROPERTY(bool available READ isAvailable NOTIFY availableChanged)
    Q_PROPERTY(QString toolTip READ toolTip WRITE setToolTip NOTIFY toolTipChanged)

public:
    explicit TrayIcon(QObject *parent = nullptr);
#ifdef WATTMERE_DESKTOP_DBUS
    // On `bus` rather than the session bus (tests use a private one).
    explicit TrayIcon(const QDBusConnection &bus, QObject *parent = nullptr);
#endif
    ~TrayIcon() override;

    // Whether it is asked to be shown; it is on the desktop while this and
    // isAvailable() hold.
    bool isVisible() const;
    void setVisible(bool visible);

    // Whether the desktop has a tray to show it in now.
    bool isAvailable() const;

    // Lines under the application's name, e.g. the latest figures.
    QString toolTip() const;
    void setToolTip(const QString &toolTip);

#ifdef WATTMERE_DESKTOP_DBUS
    // The bus name the item is registered under.
    QString serviceName() const;
#endif
#ifdef Q_OS_WIN
    // The icon behind it (DesktopNotifier shows its balloons there).
    desktop::NotificationAreaIcon *notificationArea() const;
#endif

Q_SIGNALS:
    void showRequested();
    void quitRequested();
    void visibleChanged();
    void availableChanged();
    void toolTipChanged();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace wattmere

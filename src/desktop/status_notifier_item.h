#pragma once

// The tray icon as a StatusNotifierItem on a D-Bus connection (Linux):
// TrayIcon's part there.
//
// While shown, the connection owns the name serviceName(), exports the item
// at kItemPath (org.kde.StatusNotifierItem) and its menu at kMenuPath
// (com.canonical.dbusmenu), and has registered the name with the desktop's
// StatusNotifierWatcher, again each time a watcher starts. Hidden, it gives
// the name up, which takes it off every watcher.

#include "dbus_types.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

class QDBusServiceWatcher;

namespace wattmere::desktop {

class DBusMenu;

class StatusNotifierItem : public QObject
{
    Q_OBJECT

public:
    static constexpr char kWatcherService[] = "org.kde.StatusNotifierWatcher";
    static constexpr char kWatcherPath[] = "/StatusNotifierWatcher";
    static constexpr char kWatcherInterface[] = "org.kde.StatusNotifierWatcher";
    static constexpr char kItemInterface[] = "org.kde.StatusNotifierItem";
    static constexpr char kItemPath[] = "/StatusNotifierItem";
    static constexpr char kMenuPath[] = "/MenuBar";

    explicit StatusNotifierItem(const QDBusConnection &bus, QObject *parent = nullptr);
    ~StatusNotifierItem() override;

    // Whether a StatusNotifierWatcher is on the bus.
    bool watcherPresent() const { return m_watcherPresent; }
    QString serviceName() const { return m_serviceName; }

    void setShown(bool shown);
    void setToolTip(const QString &toolTip);

    // What the item's properties read.
    DBusToolTip toolTip() const;
    const DBusImageList &iconPixmap() const { return m_pixmap; }

Q_SIGNALS:
    void showRequested();
    void quitRequested();
    void watcherPresenceChanged();
    void toolTipChanged();

private:
    void watcherOwnerChanged(const QString &newOwner);
    QCoro::Task<> registerWithWatcher();
    void publish();
    void withdraw();

    QDBusConnection m_bus;
    QString m_serviceName;
    DBusMenu *m_menu = nullptr;
    QDBusServiceWatcher *m_watcher = nullptr;
    DBusImageList m_pixmap;
    QString m_toolTip;
    bool m_shown = false;
    bool m_watcherPresent = false;
    bool m_toldFailure = false;
};

class StatusNotifierItemAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconThemePath READ empty)
    Q_PROPERTY(QString IconName READ iconName)
    Q_PROPERTY(QList<wattmere::desktop::DBusImage> IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ empty)
    Q_PROPERTY(QList<wattmere::desktop::DBusImage> OverlayIconPixmap READ noPixmap)
    Q_PROPERTY(QString AttentionIconName READ empty)
    Q_PROPERTY(QList<wattmere::desktop::DBusImage> AttentionIconPixmap READ noPixmap)
    Q_PROPERTY(QString AttentionMovieName READ empty)
    Q_PROPERTY(wattmere::desktop::DBusToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)

public:
    explicit StatusNotifierItemAdaptor(StatusNotifierItem *item);

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const;
    QString title() const;
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    QString empty() const { return {}; }
    QString iconName() const;
    DBusImageList iconPixmap() const { return m_item->iconPixmap(); }
    DBusImageList noPixmap() const { return {}; }
    DBusToolTip toolTip() const { return m_item->toolTip(); }
    // A click activates; the menu is the exported one.
    bool itemIsMenu() const { return false; }
    QDBusObjectPath menu() const;

public Q_SLOTS:
    void Activate(int x, int y);
    void SecondaryActivate(int x, int y);
    void ContextMenu(int x, int y);
    void Scroll(int delta, const QString &orientation);

Q_SIGNALS:
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString &status);

private:
    StatusNotifierItem *m_item;
};

} // namespace wattmere::desktop

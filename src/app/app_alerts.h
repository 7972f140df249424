#pragma once

#include "alerts/alert_rules.h"
#include "alerts/alerts_state.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class QQuickWindow;
class QWindow;

namespace wattmere {

class DesktopNotifier;
class TrayIcon;

namespace alerts {
class AlertWatcher;
class AlertSettings;
} // namespace alerts

// The alerts of the running application: the panel's state, the watcher
// that checks the data of the alerts that are on, and the desktop's side of
// them. Each alert raised is a desktop notification whose click shows the
// window at the alert's screen. While any alert is on the tray icon is shown
// (its tip the watcher's latest figures, its menu Show and Quit), and closing
// the window hides it in the tray instead of quitting, where the desktop has
// a tray; the first time in a run a notification says so.
//
// The tray icon and the notifier are made only when an alert is first on:
// with every alert off there is no icon, no notification and no traffic with
// the desktop's services, and the watcher has no timer.
class AppAlerts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The alerts are made by the application")
    Q_PROPERTY(wattmere::alerts::AlertsState *state READ state CONSTANT)

public:
    // How the desktop's parts are made (tests put them on a private bus).
    struct Desktop
    {
        std::function<TrayIcon *(QObject *parent)> tray;
        std::function<DesktopNotifier *(TrayIcon *tray, QObject *parent)> notifier;
    };
    // The desktop's own session.
    static Desktop systemDesktop();

    AppAlerts(std::unique_ptr<alerts::AlertSettings> settings, bool startAllOff,
              std::unique_ptr<alerts::AlertWatcher> watcher, Desktop desktop, QObject *parent = nullptr);
    ~AppAlerts() override;

    alerts::AlertsState *state() const { return m_state; }
    alerts::AlertWatcher *watcher() const { return m_watcher.get(); }
    // Null until an alert is first on.
    TrayIcon *tray() const { return m_tray; }
    DesktopNotifier *notifier() const { return m_notifier; }

    // Takes the window whose close it may turn into hiding, and that a
    // notification's click or the tray shows.
    void attachWindow(QQuickWindow *window);
    // Whether closing the window now leaves the application in the tray:
    // an alert is on and the desktop has a tray.
    bool keepsRunningOnClose() const;

    // What a raised alert's notification says: the alert, then the value,
    // its time and the screen concerned.
    static QString notificationTitle(const alerts::AlertEvent &event);
    static QString notificationBody(const alerts::AlertEvent &event);
    // The notice of the first close that leaves the application in the tray.
    static QString stillWatchingTitle();
    static QString stillWatchingBody();

    // The tray's tip of the watcher's figures (AlertWatcher::tooltipText):
    // its lines under the application's name, which the tray shows itself.
    static QString trayToolTip(const QString &figures);

    // The index in the destination list of `name`; -1 for none.
    static int destinationIndex(const QString &name);

Q_SIGNALS:
    // The window is to show destination `index` (a notification was
    // clicked); the window itself is already shown and raised.
    void showRequested(int index);
    // "Quit" in the tray's menu.
    void quitRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onAnyEnabledChanged();
    void makeDesktop();
    void raiseWindow();
    void notify(const alerts::AlertEvent &event);

    Desktop m_desktop;
    alerts::AlertsState *m_state = nullptr;
    std::unique_ptr<alerts::AlertWatcher> m_watcher;
    TrayIcon *m_tray = nullptr;
    DesktopNotifier *m_notifier = nullptr;
    // The window, as a QObject: it is compared with the objects filtered
    // while it is destroyed too.
    QPointer<QObject> m_window;
    QWindow *window() const;
    bool m_toldStillWatching = false;
};

} // namespace wattmere

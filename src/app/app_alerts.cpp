/*
 * Ties the alerts' state and watcher to the tray, the notifications and the window. The state's
 * anyEnabledChanged drives the tray icon, an alert raised by the watcher becomes a notification,
 * and a click on one comes back as a destination name that is turned into an index for
 * showRequested. An event filter on the attached window turns a close into hiding. The tray and
 * notifier pointers stay null until makeDesktop has run, so code that can run earlier tests them.
 */
#include "app_alerts.h"

#include "alerts/alert_settings.h"
#include "alerts/alert_watcher.h"
#include "desktop/desktop_notifier.h"
#include "desktop/tray_icon.h"
#include "screens/destinations.h"

#include <QEvent>
#include <QQuickWindow>

namespace wattmere {

// The factories must give what they make to `parent`, because AppAlerts keeps plain pointers and
// never deletes them.
AppAlerts::Desktop AppAlerts::systemDesktop()
{
    return {[](QObject *parent) { return new TrayIcon(parent); },
            [](TrayIcon *tray, QObject *parent) { return new DesktopNotifier(tray, parent); }};
}

AppAlerts::AppAlerts(std::unique_ptr<alerts::AlertSettings> settings, bool startAllOff,
                     std::unique_ptr<alerts::AlertWatcher> watcher, Desktop desktop, QObject *parent)
    : QObject(parent)
    , m_desktop(std::move(desktop))
    , m_state(new alerts::AlertsState(std::move(settings), startAllOff, this))
    , m_watcher(std::move(watcher))
{
    alerts::connectAlerts(*m_state, *m_watcher);
    connect(m_watcher.get(), &alerts::AlertWatcher::alertRaised, this,
            [this](const alerts::AlertEvent &event) { notify(event); });
    connect(m_state, &alerts::AlertsState::anyEnabledChanged, this, &AppAlerts::onAnyEnabledChanged);
    // Called once by hand, because choices already on when the state was built send no signal to
    // this connection. Without it, alerts kept in the settings would have no icon or notifier
    // until a later change.
    onAnyEnabledChanged();
}

AppAlerts::~AppAlerts()
{
    // The watcher is a member and goes before the base class deletes the children, so the state
    // outlives it.
    if (m_window)
        m_window->removeEventFilter(this);
}

void AppAlerts::attachWindow(QQuickWindow *window)
{
    // Removing first keeps the filter on one window at a time; a null `window` just detaches.
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (window)
        window->installEventFilter(this);
}

bool AppAlerts::keepsRunningOnClose() const
{
    return m_state->anyEnabled() && m_tray && m_tray->isAvailable();
}

QString AppAlerts::notificationTitle(const alerts::AlertEvent &event)
{
    return event.title;
}

QString AppAlerts::notificationBody(const alerts::AlertEvent &event)
{
    // A destination that is not in the list leaves the text alone, without the "See" line; at()
    // needs a valid index.
    const int index = destinationIndex(event.destination);
    if (index < 0)
        return event.text;
    return event.text + QStringLiteral("\nSee ") + destinations().at(index).label;
}

QString AppAlerts::stillWatchingTitle()
{
    return QStringLiteral("Wattmere is still running");
}

QString AppAlerts::stillWatchingBody()
{
    return QStringLiteral("Wattmere is still watching your alerts in the notification area. "
                          "Quit from its menu to stop.");
}

QString AppAlerts::trayToolTip(const QString &figures)
{
    // The tray puts the application's name over the lines itself.
    const qsizetype end = figures.indexOf(QLatin1Char('\n'));
    // Drops the first line: "Name\nfirst\nsecond" gives "first\nsecond", and a text of one line
    // gives an empty tip.
    return end < 0 ? QString() : figures.mid(end + 1);
}

int AppAlerts::destinationIndex(const QString &name)
{
    const QList<Destination> &list = destinations();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).name == name)
            return int(i);
    }
    return -1;
}

bool AppAlerts::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window.data() && event->type() == QEvent::Close && keepsRunningOnClose()) {
        // Ignoring the event tells Qt not to close the window, and returning true keeps it from
        // the window's own close handling. Both are needed for hiding to replace closing.
        event->ignore();
        window()->hide();
        if (!m_toldStillWatching && m_notifier) {
            m_toldStillWatching = true;
            m_notifier->notify(stillWatchingTitle(), stillWatchingBody(), QString());
        }
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void AppAlerts::onAnyEnabledChanged()
{
    const bool on = m_state->anyEnabled();
    if (on)
        makeDesktop();
    // With the last alert off the icon is hidden, not deleted, and is shown again when one is
    // turned on.
    if (m_tray)
        m_tray->setVisible(on);
}

void AppAlerts::makeDesktop()
{
    // Later calls stop here, so the connections below are made once.
    if (m_tray)
        return;
    m_tray = m_desktop.tray(this);
    m_notifier = m_desktop.notifier(m_tray, this);
    // figuresChanged reports later changes only, so the present figures are set now.
    m_tray->setToolTip(trayToolTip(m_watcher->tooltipText()));
    connect(m_watcher.get(), &alerts::AlertWatcher::figuresChanged, m_tray,
            [this] { m_tray->setToolTip(trayToolTip(m_watcher->tooltipText())); });
    connect(m_tray, &TrayIcon::showRequested, this, &AppAlerts::raiseWindow);
    connect(m_tray, &TrayIcon::quitRequested, this, &AppAlerts::quitRequested);
    connect(m_notifier, &DesktopNotifier::activated, this, [this](const QString &target) {
        raiseWindow();
        const int index = destinationIndex(target);
        // A target that names no destination still brings the window up, but leaves the screen as
        // it is.
        if (index >= 0)
            Q_EMIT showRequested(index);
    });
}

QWindow *AppAlerts::window() const
{
    return qobject_cast<QWindow *>(m_window.data());
}

void AppAlerts::raiseWindow()
{
    QWindow *shown = window();
    if (!shown)
        return;
    if (shown->windowState() & Qt::WindowMinimized)
        shown->setWindowStates(shown->windowStates() & ~Qt::WindowMinimized);
    shown->show();
    shown->raise();
    shown->requestActivate();
}

void AppAlerts::notify(const alerts::AlertEvent &event)
{
    if (m_notifier)
        m_notifier->notify(notificationTitle(event), notificationBody(event), event.destination);
}

} // namespace wattmere

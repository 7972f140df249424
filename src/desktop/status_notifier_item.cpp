#include "status_notifier_item.h"
#include "dbus_menu.h"
#include "desktop_icon.h"
#include "desktop_identity.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusServiceWatcher>
#include <QDebug>
#include <QMetaObject>
#include <QPointer>

#include <qcoro/qcorodbuspendingcall.h>

#include <atomic>

namespace wattmere::desktop {

namespace {

QString uniqueServiceName()
{
    // The form hosts expect: the process and a number of its own.
    static std::atomic<int> made{0};
    return QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(QCoreApplication::applicationPid()).arg(++made);
}

// The caller's lines as the tip's description, which may hold markup: its
// own characters escaped, its line ends as breaks.
QString describe(const QString &text)
{
    return text.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br/>"));
}

} // namespace

StatusNotifierItem::StatusNotifierItem(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
    , m_serviceName(uniqueServiceName())
{
    registerDBusTypes();
    for (const QImage &image : appIconImages())
        m_pixmap.append({image.width(), image.height(), toNetworkOrderArgb(image)});
    new StatusNotifierItemAdaptor(this);
    m_menu = new DBusMenu(this);
    connect(m_menu, &DBusMenu::triggered, this, [this](int id) {
        if (id == DBusMenu::ShowEntry)
            Q_EMIT showRequested();
        else if (id == DBusMenu::QuitEntry)
            Q_EMIT quitRequested();
    });
    const QString watcherService = QString::fromLatin1(kWatcherService);
    m_watcher = new QDBusServiceWatcher(watcherService, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &newOwner) { watcherOwnerChanged(newOwner); });
    if (QDBusConnectionInterface *daemon = m_bus.isConnected() ? m_bus.interface() : nullptr)
        m_watcherPresent = daemon->isServiceRegistered(watcherService).value();
}

StatusNotifierItem::~StatusNotifierItem()
{
    if (m_shown && m_bus.isConnected())
        withdraw();
}

void StatusNotifierItem::watcherOwnerChanged(const QString &newOwner)
{
    const bool present = !newOwner.isEmpty();
    // A new watcher (also one that took over from another) knows nothing of
    // the item yet.
    if (present && m_shown)
        registerWithWatcher();
    if (present != m_watcherPresent) {
        m_watcherPresent = present;
        Q_EMIT watcherPresenceChanged();
    }
}

void StatusNotifierItem::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    // Without a session bus there is nothing to show it in.
    if (!m_bus.isConnected())
        return;
    if (shown) {
        publish();
        if (m_watcherPresent)
            registerWithWatcher();
    } else {
        withdraw();
    }
}

void StatusNotifierItem::publish()
{
    // The objects first, so that a host reading them as soon as the name
    // appears finds them.
    m_bus.registerObject(QString::fromLatin1(kItemPath), this, QDBusConnection::ExportAdaptors);
    m_bus.registerObject(QString::fromLatin1(kMenuPath), m_menu, QDBusConnection::ExportAdaptors);
    if (!m_bus.registerService(m_serviceName))
        qWarning().noquote() << "The tray icon could not take the bus name" << m_serviceName << ":"
                             << m_bus.lastError().message();
}

void StatusNotifierItem::withdraw()
{
    m_bus.unregisterService(m_serviceName);
    m_bus.unregisterObject(QString::fromLatin1(kMenuPath));
    m_bus.unregisterObject(QString::fromLatin1(kItemPath));
}

QCoro::Task<> StatusNotifierItem::registerWithWatcher()
{
    QPointer<StatusNotifierItem> self(this);
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kWatcherService),
                                                       QString::fromLatin1(kWatcherPath),
                                                       QString::fromLatin1(kWatcherInterface),
                                                       QStringLiteral("RegisterStatusNotifierItem"));
    call << m_serviceName;
    const QDBusPendingCall pending = m_bus.asyncCall(call);
    const QDBusMessage reply = co_await pending;
    if (!self || reply.type() != QDBusMessage::ErrorMessage || self->m_toldFailure)
        co_return;
    self->m_toldFailure = true;
    qWarning().noquote() << "The tray icon could not be registered with the desktop's tray:" << reply.errorName()
                         << reply.errorMessage();
}

void StatusNotifierItem::setToolTip(const QString &toolTip)
{
    if (toolTip == m_toolTip)
        return;
    m_toolTip = toolTip;
    Q_EMIT toolTipChanged();
}

DBusToolTip StatusNotifierItem::toolTip() const
{
    return {iconName(), {}, appName(), describe(m_toolTip)};
}

StatusNotifierItemAdaptor::StatusNotifierItemAdaptor(StatusNotifierItem *item)
    : QDBusAbstractAdaptor(item)
    , m_item(item)
{
    setAutoRelaySignals(false);
    connect(item, &StatusNotifierItem::toolTipChanged, this, &StatusNotifierItemAdaptor::NewToolTip);
}

QString StatusNotifierItemAdaptor::id() const
{
    return desktopEntry();
}

QString StatusNotifierItemAdaptor::title() const
{
    return appName();
}

QString StatusNotifierItemAdaptor::iconName() const
{
    return desktop::iconName();
}

QDBusObjectPath StatusNotifierItemAdaptor::menu() const
{
    return QDBusObjectPath(QString::fromLatin1(StatusNotifierItem::kMenuPath));
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): x then y, the bus method's signature, as everywhere in Qt
void StatusNotifierItemAdaptor::Activate(int x, int y)
{
    Q_UNUSED(x);
    Q_UNUSED(y);
    // After the answer, as the menu's clicks.
    QMetaObject::invokeMethod(m_item, &StatusNotifierItem::showRequested, Qt::QueuedConnection);
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): x then y, the bus method's signature, as everywhere in Qt
void StatusNotifierItemAdaptor::SecondaryActivate(int x, int y)
{
    // A middle click: nothing of its own.
    Q_UNUSED(x);
    Q_UNUSED(y);
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): x then y, the bus method's signature, as everywhere in Qt
void StatusNotifierItemAdaptor::ContextMenu(int x, int y)
{
    // The host shows the exported menu itself.
    Q_UNUSED(x);
    Q_UNUSED(y);
}

void StatusNotifierItemAdaptor::Scroll(int delta, const QString &orientation)
{
    Q_UNUSED(delta);
    Q_UNUSED(orientation);
}

} // namespace wattmere::desktop

#pragma once

// The desktop's side of the notifications and the tray, as the application
// sees it on a private D-Bus session (private_bus.h): a notification server
// and a StatusNotifierWatcher of the tests' own.
//
//     FakeNotificationServer server({u"actions"_s, u"body"_s});
//     QVERIFY(server.serve(bus.connect(u"server"_s)));
//     FakeWatcher watcher;
//     QVERIFY(watcher.serve(bus.connect(u"watcher"_s)));

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace wattmere::test {

// What a desktop's notification server is to the notifier: Notify answered
// with ids counting up from 7, a chosen set of capabilities, and the signals
// a click or a close sends.
class FakeNotificationServer : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Call
    {
        QString appName;
        uint replacesId = 0;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
        QString signature;
    };

    explicit FakeNotificationServer(QStringList capabilities)
        : m_capabilities(std::move(capabilities))
    {
    }

    bool serve(QDBusConnection bus)
    {
        m_bus = bus;
        return bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                  QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportScriptableSignals)
            && bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }

    QList<Call> calls;

public Q_SLOTS:
    Q_SCRIPTABLE uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
                             const QString &body, const QStringList &actions, const QVariantMap &hints,
                             int expireTimeout)
    {
        calls.append(
            {appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout, message().signature()});
        return m_nextId++;
    }
    Q_SCRIPTABLE QStringList GetCapabilities() { return m_capabilities; }
    Q_SCRIPTABLE void CloseNotification(uint id) { Q_EMIT NotificationClosed(id, 3); }

Q_SIGNALS:
    Q_SCRIPTABLE void ActionInvoked(uint id, const QString &actionKey);
    Q_SCRIPTABLE void NotificationClosed(uint id, uint reason);

private:
    QDBusConnection m_bus{QString()};
    QStringList m_capabilities;
    uint m_nextId = 7;
};

// The desktop's StatusNotifierWatcher, as far as an item sees it: it takes
// registrations and notes who made them.
class FakeWatcher : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    struct Registration
    {
        QString service; // what the item named
        QString sender;  // the connection that asked
    };

    bool serve(QDBusConnection bus)
    {
        m_bus = bus;
        return bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), this,
                                  QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportScriptableProperties)
            && bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    }
    // As a watcher that ends: its name is given up.
    void stop()
    {
        m_bus.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
        m_bus.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
    }

    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }

    QList<Registration> registrations;

public Q_SLOTS:
    Q_SCRIPTABLE void RegisterStatusNotifierItem(const QString &service)
    {
        registrations.append({service, message().service()});
    }
    Q_SCRIPTABLE void RegisterStatusNotifierHost(const QString &service) { Q_UNUSED(service); }

private:
    QDBusConnection m_bus{QString()};
};

} // namespace wattmere::test

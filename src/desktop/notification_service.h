#pragma once

// The desktop's notification service (org.freedesktop.Notifications) on a
// D-Bus connection (Linux): DesktopNotifier's part there.

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>

class QDBusMessage;
class QDBusServiceWatcher;

namespace wattmere::desktop {

class NotificationService : public QObject
{
    Q_OBJECT

public:
    static constexpr char kService[] = "org.freedesktop.Notifications";
    static constexpr char kPath[] = "/org/freedesktop/Notifications";
    static constexpr char kInterface[] = "org.freedesktop.Notifications";
    // The notifications' category hint (a vendor's own, as the service's
    // conventions allow).
    static constexpr char kCategory[] = "x-wattmere.alert";

    NotificationService(const QDBusConnection &bus, int remembered, QObject *parent = nullptr);
    ~NotificationService() override;

    bool isAvailable() const { return m_available; }
    void notify(const QString &title, const QString &body, const QString &target);

Q_SIGNALS:
    void activated(const QString &target);
    void availableChanged();

private Q_SLOTS:
    void actionInvoked(uint id, const QString &actionKey);
    void notificationClosed(uint id, uint reason);

private:
    QCoro::Task<> send(QString title, QString body, QString target);
    void failed(const QDBusMessage &reply);
    void setAvailable(bool available);
    void serviceOwnerChanged(const QString &newOwner);

    QDBusConnection m_bus;
    int m_remembered;
    QDBusServiceWatcher *m_watcher = nullptr;
    // The notifications shown and not yet closed, oldest first.
    QList<std::pair<uint, QString>> m_shown;
    // Whether the service reads markup in a body (its "body-markup"
    // capability), once asked; asked again when another service starts.
    std::optional<bool> m_bodyMarkup;
    bool m_available = true;
    bool m_toldAbsent = false;
    bool m_toldFailure = false;
};

} // namespace wattmere::desktop

/*
 * Sends desktop notifications over D-Bus and turns a click on one back into the target its caller
 * gave. notify() starts the coroutine send(), which first learns whether the service reads markup,
 * then sends the text and keeps the returned id with its target in m_shown; actionInvoked() looks
 * the id up there and notificationClosed() drops it. A call that finds no service turns
 * availability off, and notify() then does nothing until a service takes the bus name.
 */
#include "notification_service.h"
#include "desktop_identity.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusServiceWatcher>
#include <QDebug>
#include <QPointer>
#include <QVariantMap>

#include <qcoro/qcorodbuspendingcall.h>

#include <algorithm>

namespace wattmere::desktop {

namespace {

// The service's own default time before a notification expires.
constexpr int kServerDefaultTimeout = -1;
// The type matters too: a uchar in a QVariant goes out as a D-Bus byte, an int would not.
constexpr uchar kNormalUrgency = 1;

bool meansNoService(const QDBusError &error)
{
    // QDBusError has no type of its own for NameHasNoOwner, so it is told by its name.
    return error.type() == QDBusError::ServiceUnknown || error.type() == QDBusError::Disconnected
        || error.name() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
}

} // namespace

NotificationService::NotificationService(const QDBusConnection &bus, int remembered, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
    , m_remembered(remembered)
{
    const QString service = QString::fromLatin1(kService);
    const QString path = QString::fromLatin1(kPath);
    const QString interface = QString::fromLatin1(kInterface);
    m_bus.connect(service, path, interface, QStringLiteral("ActionInvoked"), this, SLOT(actionInvoked(uint, QString)));
    m_bus.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                  SLOT(notificationClosed(uint, uint)));
    m_watcher = new QDBusServiceWatcher(service, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &newOwner) { serviceOwnerChanged(newOwner); });
}

NotificationService::~NotificationService() = default;

void NotificationService::serviceOwnerChanged(const QString &newOwner)
{
    // Another service may treat bodies differently, so the next send() asks again. An empty
    // newOwner, the name given up, leaves m_available alone until a call fails.
    m_bodyMarkup.reset();
    // A service that starts after none was found is used from then on.
    if (!newOwner.isEmpty())
        setAvailable(true);
}

void NotificationService::notify(const QString &title, const QString &body, const QString &target)
{
    // The returned task is not kept: a QCoro task starts at once and finishes without its handle.
    if (m_available)
        send(title, body, target);
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): title, body and target, the order of the notification's summary and body on the bus
QCoro::Task<> NotificationService::send(QString title, QString body, QString target)
{
    // This object may be deleted while a reply is awaited, so self is tested after each co_await
    // before a member is touched. The parameters are copies because the caller's strings may be
    // gone by then.
    QPointer<NotificationService> self(this);
    const auto method = [](const QString &name) {
        return QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                              QString::fromLatin1(kInterface), name);
    };
    if (!m_bodyMarkup) {
        const QDBusPendingCall asked = m_bus.asyncCall(method(QStringLiteral("GetCapabilities")));
        const QDBusMessage capabilities = co_await asked;
        if (!self)
            co_return;
        // An error other than an absent service does not stop the notification: the error reply
        // does not list the capability, so m_bodyMarkup becomes false and the body goes out as
        // given.
        if (capabilities.type() != QDBusMessage::ReplyMessage) {
            self->failed(capabilities);
            if (!self->m_available)
                co_return;
        }
        self->m_bodyMarkup = capabilities.arguments().value(0).toStringList().contains(QLatin1String("body-markup"));
    }

    QDBusMessage call = method(QStringLiteral("Notify"));
    const QVariantMap hints{
        {QStringLiteral("desktop-entry"), desktopEntry()},
        {QStringLiteral("category"), QString::fromLatin1(kCategory)},
        {QStringLiteral("urgency"), QVariant::fromValue(kNormalUrgency)},
    };
    // The "default" action is what a click on the notification invokes.
    const QStringList actions{QStringLiteral("default"), showText()};
    // The caller's text is plain: where the body is read as markup, its own
    // <, > and & are escaped.
    const QString shownBody = *self->m_bodyMarkup ? body.toHtmlEscaped() : body;
    // The order and types here make up the signature of Notify. The uint 0 asks for a new
    // notification instead of replacing one.
    call << appName() << uint(0) << iconName() << title << shownBody << actions << hints << kServerDefaultTimeout;
    const QDBusPendingCall pending = self->m_bus.asyncCall(call);
    const QDBusMessage reply = co_await pending;
    if (!self)
        co_return;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        self->failed(reply);
        co_return;
    }
    const uint id = reply.arguments().constFirst().toUInt();
    if (id == 0)
        co_return;
    self->m_shown.append({id, target});
    // With m_remembered at 2, a third entry pushes out the oldest, and a click on that one no
    // longer finds its target.
    while (self->m_shown.size() > self->m_remembered)
        self->m_shown.removeFirst();
}

void NotificationService::failed(const QDBusMessage &reply)
{
    const QDBusError error(reply);
    if (meansNoService(error)) {
        if (!m_toldAbsent) {
            m_toldAbsent = true;
            qWarning().noquote() << "No desktop notification service (" << kService
                                 << "on the session bus): notifications are not shown";
        }
        setAvailable(false);
        return;
    }
    if (!m_toldFailure) {
        m_toldFailure = true;
        qWarning().noquote() << "A desktop notification could not be shown:" << error.name() << error.message();
    }
}

void NotificationService::setAvailable(bool available)
{
    if (m_available == available)
        return;
    m_available = available;
    Q_EMIT availableChanged();
}

void NotificationService::actionInvoked(uint id, const QString &actionKey)
{
    if (actionKey != QLatin1String("default"))
        return;
    const auto shown = std::find_if(m_shown.cbegin(), m_shown.cend(),
                                    [id](const auto &entry) { return entry.first == id; });
    // The signal is not matched by application, so an id may belong to another program's
    // notification; unknown ids are ignored.
    if (shown != m_shown.cend())
        Q_EMIT activated(shown->second);
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the signature of the notification server's NotificationClosed signal
void NotificationService::notificationClosed(uint id, uint reason)
{
    Q_UNUSED(reason);
    m_shown.removeIf([id](const auto &entry) { return entry.first == id; });
}

} // namespace wattmere::desktop

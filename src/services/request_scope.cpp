#include "services/request_scope.h"

#include <QNetworkReply>

#include <utility>

namespace wattmere {

namespace {

thread_local std::shared_ptr<RequestScope> t_current;

// Set on a reply once Qt has written its request to the connection.
constexpr char kSentProperty[] = "wattmere.requestSent";

} // namespace

std::shared_ptr<RequestScope> RequestScope::current()
{
    return t_current;
}

RequestScope::Use::Use(std::shared_ptr<RequestScope> scope)
    : m_previous(std::exchange(t_current, std::move(scope)))
{
}

RequestScope::Use::~Use()
{
    t_current = std::move(m_previous);
}

void RequestScope::abandon()
{
    m_abandoned = true;
    // Aborting resumes the request's caller at once, which may try another
    // request of this scope (refused now): the list is taken first.
    const QList<QPointer<QNetworkReply>> unsent = std::exchange(m_unsent, {});
    for (const QPointer<QNetworkReply> &reply : unsent) {
        if (reply && !reply->isFinished() && !reply->property(kSentProperty).toBool())
            reply->abort();
    }
}

void RequestScope::add(QNetworkReply *reply)
{
    m_unsent.removeIf(
        [](const QPointer<QNetworkReply> &r) { return !r || r->isFinished() || r->property(kSentProperty).toBool(); });
    // Once Qt starts on it, it counts as sent (it may be on the wire before
    // this thread hears of it).
    QObject::connect(reply, &QNetworkReply::socketStartedConnecting, reply,
                     [reply] { reply->setProperty(kSentProperty, true); });
    QObject::connect(reply, &QNetworkReply::requestSent, reply, [reply] { reply->setProperty(kSentProperty, true); });
    m_unsent.append(reply);
}

bool FinishedInScope::await_ready() const noexcept
{
    return reply->isFinished();
}

void FinishedInScope::await_suspend(std::coroutine_handle<> awaiting) const
{
    // Queued, as QCoro's own wait does: the awaiting code runs on from the
    // event loop, never inside the emission of the reply's signal.
    QObject::connect(
        reply, &QNetworkReply::finished, reply,
        [awaiting, scope = scope] {
            RequestScope::Use use(scope);
            awaiting.resume();
        },
        Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
}

} // namespace wattmere

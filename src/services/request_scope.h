#pragma once

// The requests of one load, so that a load replaced by a newer one stops
// costing the service anything more.

#include <QList>
#include <QPointer>

#include <coroutine>
#include <memory>

class QNetworkReply;

namespace wattmere {

// The requests of one load: those the clients send while the scope is
// current (LoadStatus::run makes its load's scope current while it starts
// the load), and those sent where one of them is answered, since the code
// that runs on after a reply carries the reply's scope on.
//
// When the load is replaced, abandon() aborts each of its requests not yet
// sent (queued behind the connections in use) and refuses any new one. A
// request already sent runs on to its answer or its time limit, holding its
// connection: aborting it would only let the next load open another and ask
// the service again.
class RequestScope
{
public:
    // The scope of the code running now; null when none.
    static std::shared_ptr<RequestScope> current();

    // Makes `scope` current while this lives.
    class Use
    {
    public:
        explicit Use(std::shared_ptr<RequestScope> scope);
        ~Use();
        Use(const Use &) = delete;
        Use &operator=(const Use &) = delete;

    private:
        std::shared_ptr<RequestScope> m_previous;
    };

    void abandon();
    bool abandoned() const { return m_abandoned; }

    // A request of this scope that waits for a connection: aborted by
    // abandon() until Qt starts sending it.
    void add(QNetworkReply *reply);

private:
    bool m_abandoned = false;
    QList<QPointer<QNetworkReply>> m_unsent;
};

// Awaits the end of `reply` and resumes the awaiting code from the event
// loop with `scope` (the scope of the request) current. The reply must not be
// deleted before it has finished.
struct FinishedInScope
{
    QNetworkReply *reply;
    std::shared_ptr<RequestScope> scope;

    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<> awaiting) const;
    void await_resume() const noexcept {}
};

// The error text of a request refused or aborted because its load was replaced.
inline constexpr const char *kAbandonedText = "request cancelled: replaced by a newer load";

} // namespace wattmere

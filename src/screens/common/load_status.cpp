#include "load_status.h"

#include "clock.h"

#include "screens/common/error_view.h"

namespace wattmere {

LoadStatus::LoadStatus(QObject *parent)
    : QObject(parent)
{
}

int LoadStatus::begin()
{
    const int ticket = ++m_ticket;
    m_state = State::Loading;
    m_error = nullptr;
    m_errorMessage.clear();
    const std::shared_ptr<RequestScope> replaced = std::exchange(m_scope, std::make_shared<RequestScope>());
    Q_EMIT changed();
    // Its callers resume at once with the failure, which is dropped: their
    // load is no longer the newest.
    replaced->abandon();
    return ticket;
}

void LoadStatus::succeed(int ticket)
{
    if (!isCurrent(ticket))
        return;
    m_state = State::Ready;
    m_loadedAt = clock::nowUtc();
    Q_EMIT changed();
}

void LoadStatus::fail(int ticket, const std::exception_ptr &error)
{
    if (!isCurrent(ticket))
        return;
    m_state = State::Failed;
    m_error = error;
    m_errorMessage = errorMessageFor(error);
    Q_EMIT changed();
}

} // namespace wattmere

#include "screens/screen_states.h"

#include "screens/destinations.h"

namespace wattmere {

ScreenStates::ScreenStates(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_live(new LiveMode([this](int index) { return state(index); }, this))
{
}

ScreenState *ScreenStates::state(int index)
{
    if (index < 0 || index >= destinations().size())
        return nullptr;
    return destinations().at(index).state(*this);
}

void ScreenStates::makeAll()
{
    for (const Destination &destination : destinations())
        destination.state(*this);
    if (!m_allMade) {
        m_allMade = true;
        Q_EMIT allMadeChanged();
    }
}

void ScreenStates::makeAllAfterFirstFrame(QQuickWindow *window)
{
    if (!window) {
        makeAll();
        return;
    }
    // Queued: a threaded render loop signals a swapped frame from its own thread.
    connect(window, &QQuickWindow::frameSwapped, this, &ScreenStates::makeAll,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
}

} // namespace wattmere

#include "screens/screen_states.h"

namespace wattmere {

ScreenStates::ScreenStates(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
}

void ScreenStates::makeAll()
{
    dashboard();
    generation();
    wind();
    demand();
    prices();
    kestrane();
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

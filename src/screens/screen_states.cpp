#include "screens/screen_states.h"

namespace wattmere {

ScreenStates::ScreenStates(QObject *parent)
    : QObject(parent)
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

void ScreenStates::setDefaultOriginForTesting(const QString &origin)
{
    DashboardState::setDefaultOriginForTesting(origin);
    GenerationState::setDefaultOriginForTesting(origin);
    WindForecastScreenState::setDefaultOriginForTesting(origin);
    DemandScreenState::setDefaultOriginForTesting(origin);
    PricesState::setDefaultOriginForTesting(origin);
    KestraneState::setDefaultOriginForTesting(origin);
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

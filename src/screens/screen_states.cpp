#include "screens/screen_states.h"

namespace wattmere {

ScreenStates::ScreenStates(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_live(new LiveMode([this](int index) { return liveTarget(index); }, this))
{
}

LiveTarget ScreenStates::liveTarget(int index)
{
    const auto of = [](auto *state, QList<LoadStatus *> statuses) {
        return LiveTarget{std::move(statuses), [state] { state->refresh(); }};
    };
    switch (index) {
    case 0:
        return of(dashboard(), {dashboard()->status()});
    case 1:
        return of(generation(),
                  {generation()->selectedDayStatus(), generation()->statsStatus(), generation()->multiDayStatus()});
    case 2:
        return of(wind(), {wind()->status()});
    case 3:
        return of(demand(), {demand()->status()});
    case 4:
        return of(prices(), {prices()->status()});
    case 5:
        return of(kestrane(), {kestrane()->sipStatus(), kestrane()->bmuStatus(), kestrane()->bsuosStatus()});
    default:
        return {};
    }
}

void ScreenStates::makeAll()
{
    dashboard();
    generation();
    wind();
    demand();
    prices();
    kestrane();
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

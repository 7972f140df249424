#pragma once

#include "screens/dashboard/dashboard_state.h"
#include "screens/demand/demand_state.h"
#include "screens/generation/generation_state.h"
#include "screens/kestrane/kestrane_state.h"
#include "screens/common/live_mode.h"
#include "screens/prices/prices_state.h"
#include "screens/wind_forecast/wind_forecast_state.h"
#include "services/services.h"

#include <QObject>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

namespace wattmere {

// The states of the six screens of one window (one for each entry of the
// destination list, destinations.h), all reaching the services of
// one bundle, each made when first asked for (making a state starts its
// screen's first loads). The application makes it and hands it to the root
// view as its `screens` property. The shown screen asks for its state while
// the window is built. The others are all made as soon as the window's first
// frame is on screen (`allMade` then turns true): their loads start at once,
// and none competes with building the first frame; their views are built
// later, once the shown screen has its content (ScreenSlot). Live mode
// (`live`), one for the window, refreshes whichever of them is shown.
class ScreenStates : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The screens' states are made by the application")
    Q_PROPERTY(wattmere::DashboardState *dashboard READ dashboard CONSTANT)
    Q_PROPERTY(wattmere::GenerationState *generation READ generation CONSTANT)
    Q_PROPERTY(wattmere::WindForecastState *wind READ wind CONSTANT)
    Q_PROPERTY(wattmere::DemandState *demand READ demand CONSTANT)
    Q_PROPERTY(wattmere::PricesState *prices READ prices CONSTANT)
    Q_PROPERTY(wattmere::KestraneState *kestrane READ kestrane CONSTANT)
    Q_PROPERTY(wattmere::LiveMode *live READ live CONSTANT)
    // Whether every state has been made (reading a state above makes it).
    Q_PROPERTY(bool allMade READ allMade NOTIFY allMadeChanged)

public:
    explicit ScreenStates(Services services, QObject *parent = nullptr);

    DashboardState *dashboard() { return made(m_dashboard); }
    GenerationState *generation() { return made(m_generation); }
    WindForecastState *wind() { return made(m_wind); }
    DemandState *demand() { return made(m_demand); }
    PricesState *prices() { return made(m_prices); }
    KestraneState *kestrane() { return made(m_kestrane); }
    LiveMode *live() const { return m_live; }
    bool allMade() const { return m_allMade; }

    // The state of destination `index` (the order of the destination list),
    // made if need be; null for an index out of range. Live mode and the
    // shell's slots reach the screens through this.
    Q_INVOKABLE wattmere::ScreenState *state(int index);

    // Makes every state not made yet.
    void makeAll();

    // Makes every state not made yet once `window` has drawn its first frame
    // (at once without a window).
    Q_INVOKABLE void makeAllAfterFirstFrame(QQuickWindow *window);

Q_SIGNALS:
    void allMadeChanged();

private:
    template<typename State>
    State *made(State *&state)
    {
        if (!state)
            state = new State(m_services, this);
        return state;
    }

    Services m_services;
    DashboardState *m_dashboard = nullptr;
    GenerationState *m_generation = nullptr;
    WindForecastState *m_wind = nullptr;
    DemandState *m_demand = nullptr;
    PricesState *m_prices = nullptr;
    KestraneState *m_kestrane = nullptr;
    LiveMode *m_live = nullptr;
    bool m_allMade = false;
};

} // namespace wattmere

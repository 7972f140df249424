#pragma once

#include "screens/dashboard/dashboard_screen.h"
#include "screens/demand/demand_screen.h"
#include "screens/generation/generation_screen.h"
#include "screens/kestrane/kestrane_screen.h"
#include "screens/prices/prices_screen.h"
#include "screens/wind_forecast/wind_forecast_screen.h"

#include <QObject>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

namespace wattmere {

// The states of the six screens of one window, each made when first asked for
// (making a state starts its screen's first loads). The shown screen asks for
// its state while the window is built. The others are all made as soon as the
// window's first frame is on screen, rather than when their views are built
// between the frames that follow: their loads start at once, and none competes
// with building the first frame.
class ScreenStates : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(wattmere::DashboardState *dashboard READ dashboard CONSTANT)
    Q_PROPERTY(wattmere::GenerationState *generation READ generation CONSTANT)
    Q_PROPERTY(wattmere::WindForecastScreenState *wind READ wind CONSTANT)
    Q_PROPERTY(wattmere::DemandScreenState *demand READ demand CONSTANT)
    Q_PROPERTY(wattmere::PricesState *prices READ prices CONSTANT)
    Q_PROPERTY(wattmere::KestraneState *kestrane READ kestrane CONSTANT)

public:
    explicit ScreenStates(QObject *parent = nullptr);

    DashboardState *dashboard() { return made(m_dashboard); }
    GenerationState *generation() { return made(m_generation); }
    WindForecastScreenState *wind() { return made(m_wind); }
    DemandScreenState *demand() { return made(m_demand); }
    PricesState *prices() { return made(m_prices); }
    KestraneState *kestrane() { return made(m_kestrane); }

    // Makes every state not made yet.
    void makeAll();

    // Points the services of every state made from now on at `origin`
    // (an empty origin: back to the configured ones).
    static void setDefaultOriginForTesting(const QString &origin);

    // Makes every state not made yet once `window` has drawn its first frame
    // (at once without a window).
    Q_INVOKABLE void makeAllAfterFirstFrame(QQuickWindow *window);

private:
    template<typename State>
    State *made(State *&state)
    {
        if (!state)
            state = new State(this);
        return state;
    }

    DashboardState *m_dashboard = nullptr;
    GenerationState *m_generation = nullptr;
    WindForecastScreenState *m_wind = nullptr;
    DemandScreenState *m_demand = nullptr;
    PricesState *m_prices = nullptr;
    KestraneState *m_kestrane = nullptr;
};

} // namespace wattmere

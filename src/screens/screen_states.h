#pragma once

#include "screens/dashboard/dashboard_screen.h"
#include "screens/demand/demand_screen.h"
#include "screens/generation/generation_screen.h"
#include "screens/kestrane/kestrane_screen.h"
#include "screens/prices/prices_screen.h"
#include "screens/wind_forecast/wind_forecast_screen.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace wattmere {

// The states of the six screens of one window. Making a state starts its
// screen's first loads, so the application makes them before it loads the
// window's scene (prepare()): the requests are under way while the scene is
// being built, and the shell hands each screen its state. An engine that
// finds none prepared makes its own when the shell first asks.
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
    ~ScreenStates() override;

    // Makes the states for the next engine's shell, starting every first load.
    static void prepare();
    // The engine's instance: the prepared one, or else a new one.
    static ScreenStates *create(QQmlEngine *engine, QJSEngine *scriptEngine);

    DashboardState *dashboard() const { return m_dashboard; }
    GenerationState *generation() const { return m_generation; }
    WindForecastScreenState *wind() const { return m_wind; }
    DemandScreenState *demand() const { return m_demand; }
    PricesState *prices() const { return m_prices; }
    KestraneState *kestrane() const { return m_kestrane; }

private:
    // Not default-constructible from outside, so that engines use create().
    ScreenStates();

    DashboardState *m_dashboard;
    GenerationState *m_generation;
    WindForecastScreenState *m_wind;
    DemandScreenState *m_demand;
    PricesState *m_prices;
    KestraneState *m_kestrane;
};

} // namespace wattmere

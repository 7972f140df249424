#include "screens/screen_states.h"

namespace wattmere {
namespace {

// Made by prepare() and not yet taken by an engine.
ScreenStates *s_prepared = nullptr;

} // namespace

ScreenStates::ScreenStates()
    : QObject(nullptr)
    , m_dashboard(new DashboardState(this))
    , m_generation(new GenerationState(this))
    , m_wind(new WindForecastScreenState(this))
    , m_demand(new DemandScreenState(this))
    , m_prices(new PricesState(this))
    , m_kestrane(new KestraneState(this))
{
}

ScreenStates::~ScreenStates()
{
    if (s_prepared == this)
        s_prepared = nullptr;
}

void ScreenStates::prepare()
{
    delete s_prepared;
    s_prepared = new ScreenStates;
}

ScreenStates *ScreenStates::create(QQmlEngine *, QJSEngine *)
{
    // The engine owns the instance it is given.
    ScreenStates *states = s_prepared ? s_prepared : new ScreenStates;
    s_prepared = nullptr;
    return states;
}

} // namespace wattmere

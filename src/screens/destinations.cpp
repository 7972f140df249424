/*
 * Ties each slot of the navigation bar to its texts, its icons, the URL of its QML view and a
 * function that finds its state. The rows hold no state object: a caller hands its own
 * ScreenStates to a row's function pointer, which runs the matching getter on it. One table
 * therefore serves whichever ScreenStates it is given.
 */
#include "screens/destinations.h"

#include "screens/screen_states.h"

namespace wattmere {

namespace {

// Turns a ScreenStates getter, fixed at compile time, into a plain function of the type
// Destination::state points to. The getter's result must convert to ScreenState *.
template<auto get>
ScreenState *stateOf(ScreenStates &states)
{
    return (states.*get)();
}

// The view `file` of the screen module under Wattmere/Screens/`module`.
QUrl viewOf(QStringView module, QStringView file)
{
    // Both places are filled in one pass: viewOf(u"Prices", u"PricesScreen") ends in
    // Screens/Prices/PricesScreen.qml.
    return QUrl(QStringLiteral("qrc:/qt/qml/Wattmere/Screens/%1/%2.qml").arg(module, file));
}

} // namespace

const QList<Destination> &destinations()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid between calls.
    static const QList<Destination> list = {
        {.name = QStringLiteral("dashboard"),
         .label = QStringLiteral("Dashboard"),
         .icon = QStringLiteral("space_dashboard"),
         .selectedIcon = QStringLiteral("dashboard"),
         .view = viewOf(u"Dashboard", u"DashboardScreen"),
         .state = stateOf<&ScreenStates::dashboard>},
        {.name = QStringLiteral("generation"),
         .label = QStringLiteral("Generation"),
         .icon = QStringLiteral("offline_bolt"),
         .selectedIcon = QStringLiteral("bolt"),
         .view = viewOf(u"Generation", u"GenerationScreen"),
         .state = stateOf<&ScreenStates::generation>},
        {.name = QStringLiteral("wind"),
         .label = QStringLiteral("Wind"),
         .icon = QStringLiteral("air"),
         .selectedIcon = QStringLiteral("air"),
         .view = viewOf(u"WindForecast", u"WindForecastScreen"),
         .state = stateOf<&ScreenStates::wind>},
        {.name = QStringLiteral("demand"),
         .label = QStringLiteral("Demand"),
         .icon = QStringLiteral("trending_up"),
         .selectedIcon = QStringLiteral("trending_up"),
         .view = viewOf(u"Demand", u"DemandScreen"),
         .state = stateOf<&ScreenStates::demand>},
        {.name = QStringLiteral("prices"),
         .label = QStringLiteral("Prices"),
         .icon = QStringLiteral("attach_money"),
         .selectedIcon = QStringLiteral("monetization_on"),
         .view = viewOf(u"Prices", u"PricesScreen"),
         .state = stateOf<&ScreenStates::prices>},
        {.name = QStringLiteral("kestrane"),
         .label = QStringLiteral("HALD"),
         .icon = QStringLiteral("insert_chart_outlined"),
         .selectedIcon = QStringLiteral("analytics"),
         .view = viewOf(u"Kestrane", u"KestraneScreen"),
         .state = stateOf<&ScreenStates::kestrane>},
    };
    return list;
}

} // namespace wattmere

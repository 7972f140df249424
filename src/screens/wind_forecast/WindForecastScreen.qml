import QtQuick
import Wattmere.Screens.Common
import Wattmere.Screens.WindForecast

// Wind: today's wind generation forecast against actual wind output. No date
// bar.
ScreenPage {
    id: root
    // The screen's state as its own type.
    readonly property WindForecastState wind: root.screenState as WindForecastState

    content: ForecastBody {
        // Outer ids in a component a Loader builds (see scripts/lint-qml.sh).
        // qmllint disable unqualified
        chart: root.wind.chart
        emptyText: root.wind.emptyText
        // qmllint enable unqualified
        chartName: "Wind generation forecast against actual wind output"
    }
}

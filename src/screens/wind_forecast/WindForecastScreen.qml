pragma ComponentBehavior: Bound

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
        chart: root.wind.chart
        emptyText: root.wind.emptyText
        chartName: "Wind generation forecast against actual wind output"
    }
}

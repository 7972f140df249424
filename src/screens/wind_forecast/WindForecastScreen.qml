import QtQuick
import Wattmere.Widgets
import Wattmere.Screens.Common
import Wattmere.Screens.WindForecast

// Wind: today's wind generation forecast against actual wind output. No date
// bar.
ScreenPage {
    id: root
    // The state this screen shows (made by the application).
    required property WindForecastState screenState
    exporter: root.screenState
    readonly property bool loading: root.screenState.status.loading

    status: root.screenState.status
    content: ForecastBody {
        chart: root.screenState.chart
        emptyText: root.screenState.emptyText
        chartName: "Wind generation forecast against actual wind output"
    }
    onRefreshRequested: root.screenState.refresh()
}

import QtQuick
import Wattmere.Screens.Common

// Wind: today's wind generation forecast against actual wind output. No date
// bar.
ScreenPage {
    id: root

    content: ForecastBody {
        chart: root.screenState.chart
        emptyText: root.screenState.emptyText
        chartName: "Wind generation forecast against actual wind output"
    }
}

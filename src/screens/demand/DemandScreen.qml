import QtQuick
import QtQuick.Layouts
import Wattmere.Widgets
import Wattmere.Screens.Common
import Wattmere.Screens.Demand

// Demand: the national demand forecast against actual demand, for today or
// from 24 hours back to 48 hours ahead. No date bar.
ScreenPage {
    id: root
    // The state this screen shows (made by the application).
    required property DemandState screenState
    exporter: root.screenState
    readonly property bool loading: root.screenState.status.loading

    // The look-ahead: one segment selected at a time.
    bars: SegmentedButtons {
        objectName: "lookaheadSegments"
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 12
        Layout.bottomMargin: 4
        iconSize: 14
        segmentPadding: 40
        roundedEnds: true
        options: root.screenState.lookaheadOptions
        currentIndex: root.screenState.lookahead
        onActivated: index => root.screenState.selectLookahead(index)
    }
    status: root.screenState.status
    content: ForecastBody {
        chart: root.screenState.chart
        emptyText: root.screenState.emptyText
        chartName: "National demand forecast against actual demand"
    }
    onRefreshRequested: root.screenState.refresh()
}

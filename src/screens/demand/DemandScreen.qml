import QtQuick
import QtQuick.Layouts
import Wattmere.Widgets
import Wattmere.Screens.Common

// Demand: the national demand forecast against actual demand, for today or
// from 24 hours back to 48 hours ahead. No date bar.
ScreenPage {
    id: root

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
    content: ForecastBody {
        chart: root.screenState.chart
        emptyText: root.screenState.emptyText
        chartName: "National demand forecast against actual demand"
    }
}

import QtQuick
import QtQuick.Layouts
import Corvane.Design
import Wattmere.Widgets
import Wattmere.Screens.Common

// Demand: the national demand forecast against actual demand, with national
// demand incl. embedded generation beside them, for today or from 24 hours
// back to 48 hours ahead. No date bar. A note above the chart says when the
// embedded generation did not load.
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
    content: ColumnLayout {
        spacing: 0
        Text {
            objectName: "companionNote"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 8
            visible: text !== ""
            text: root.screenState.companionNote
            color: "grey"
            elide: Text.ElideRight
            font.pixelSize: CorvaneThemes.dark.bodySmall
        }
        ForecastBody {
            Layout.fillWidth: true
            Layout.fillHeight: true
            chart: root.screenState.chart
            emptyText: root.screenState.emptyText
            chartName: "National demand forecast against actual demand and demand incl. embedded generation"
        }
    }
}

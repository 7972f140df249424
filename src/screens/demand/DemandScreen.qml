import QtQuick
import QtQuick.Layouts
import Corvane.Design
import Wattmere.Widgets
import Wattmere.Screens.Common
import Wattmere.Screens.Demand

// Demand: the national demand forecast against actual demand, with national
// demand incl. embedded generation beside them, for today or from 24 hours
// back to 48 hours ahead. No date bar. A note above the chart says when the
// embedded generation did not load.
ScreenPage {
    id: root
    // The screen's state as its own type.
    readonly property DemandState demand: root.screenState as DemandState

    // The look-ahead: one segment selected at a time.
    bars: SegmentedButtons {
        objectName: "lookaheadSegments"
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 12
        Layout.bottomMargin: 4
        iconSize: 14
        segmentPadding: 40
        roundedEnds: true
        options: root.demand.lookaheadOptions
        currentIndex: root.demand.lookahead
        onActivated: index => root.demand.selectLookahead(index)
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
            // Outer ids in a component a Loader builds (see scripts/lint-qml.sh).
            // qmllint disable unqualified
            text: root.demand.companionNote
            // qmllint enable unqualified
            color: "grey"
            elide: Text.ElideRight
            font.pixelSize: CorvaneThemes.dark.bodySmall
        }
        ForecastBody {
            Layout.fillWidth: true
            Layout.fillHeight: true
            // qmllint disable unqualified
            chart: root.demand.chart
            emptyText: root.demand.emptyText
            // qmllint enable unqualified
            chartName: "National demand forecast against actual demand and demand incl. embedded generation"
        }
    }
}

import QtQuick
import QtQuick.Controls
import Corvane.Design
import Wattmere.Charts
import Wattmere.Screens.Generation

// Stacked bars of energy per day (or per run of days), with its zoom row, in
// a horizontally scrolling strip; "No data" without records.
Column {
    id: root
    required property DailyBarChartModel model
    // What the chart shows (its accessible name).
    property string title
    readonly property bool empty: root.model.empty

    Binding {
        target: root.model
        property: "availableWidth"
        value: root.width
    }

    Item {
        objectName: "dailyNoData"
        visible: root.empty
        width: root.width
        height: 140
        Text {
            anchors.centerIn: parent
            text: "No data"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            color: "#9E9E9E"
            font.pixelSize: CorvaneThemes.dark.bodyMedium
        }
    }

    ZoomRow {
        objectName: "dailyZoom"
        visible: !root.empty
        anchors.right: parent.right
        anchors.rightMargin: 8
        zoomText: root.model.zoomText
        canZoomIn: root.model.canZoomIn
        canZoomOut: root.model.canZoomOut
        onZoomIn: root.model.zoomIn()
        onZoomOut: root.model.zoomOut()
    }

    Flickable {
        id: strip
        objectName: "dailyStrip"
        visible: !root.empty
        width: root.width
        height: 160 + 8
        contentWidth: root.model.boxWidth + 16
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.horizontal: ScrollBar { policy: strip.contentWidth > strip.width ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

        Item {
            x: 8
            width: root.model.boxWidth
            height: 160
            StackedBarChart {
                id: dailyBars
                objectName: "dailyChart"
                anchors.horizontalCenter: parent.horizontalCenter
                width: root.model.chartWidth
                height: 160
                bars: root.model.bars
                barWidth: root.model.barWidth
                barSpacing: root.model.barSpacing
                animationDuration: 150
                leftAxis {
                    reservedSize: 40
                    fontSize: 9
                    labeler: root.model.leftLabeler
                    intervalUnit: 1 // labelled in whole GWh
                }
                bottomAxis {
                    reservedSize: 22
                    fontSize: 8
                    interval: 1
                    labeler: root.model.bottomLabeler
                }
                tooltipBuilder: root.model.tooltipBuilder
                Accessible.role: Accessible.Chart
                Accessible.name: root.title
                // The span drawn, then every tooltip's values.
                summary: root.model.rangeText
                Accessible.description: dailyBars.description
            }
        }
    }
}

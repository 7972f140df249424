import QtQuick
import QtQuick.Controls
import Wattmere.Charts
import Wattmere.Widgets
import Wattmere.Screens.Generation

// The selected day's stacked bars per settlement period, with its zoom row,
// in a horizontally scrolling strip.
Column {
    id: root
    required property HalfHourlyChartModel model
    // Scrolls back to the start when the day changes.
    property string dayKey
    // The shown day as the date bar writes it (accessible description).
    property string dateText

    onDayKeyChanged: strip.contentX = 0

    Binding {
        target: root.model
        property: "availableWidth"
        value: root.width
    }

    ZoomRow {
        objectName: "halfHourlyZoom"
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
        objectName: "halfHourlyStrip"
        width: root.width
        height: 180
        contentWidth: root.model.chartWidth + 16
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.horizontal: ScrollBar { policy: strip.contentWidth > strip.width ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

        StackedBarChart {
            id: halfHourlyBars
            objectName: "halfHourlyChart"
            x: 8
            width: root.model.chartWidth
            height: 180
            bars: root.model.bars
            barWidth: root.model.barWidth
            barSpacing: root.model.barSpacing
            animationDuration: 150
            leftAxis {
                reservedSize: 40
                fontSize: 9
                labeler: root.model.leftLabeler
                intervalUnit: 1000 // MW labelled in whole GW
            }
            bottomAxis {
                reservedSize: 22
                fontSize: 8
                interval: root.model.labelInterval
                labeler: root.model.bottomLabeler
            }
            tooltipBuilder: root.model.tooltipBuilder
            // Wide enough for "Carbon intensity: 190 gCO₂/kWh" on one line.
            tooltipMaxWidth: 200
            Accessible.role: Accessible.Chart
            Accessible.name: "Half-hourly generation by fuel type"
            // The span drawn, then every tooltip's values.
            summary: root.dateText
            Accessible.description: halfHourlyBars.description
        }
        SideWheel { flickable: strip }
    }
}

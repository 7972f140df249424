pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Corvane.Design
import Wattmere.Charts
import Wattmere.Widgets

// One chart of the Prices screen: its title, the line chart and a wrapping
// row of legend entries.
ColumnLayout {
    id: root
    property string title
    property real chartHeight: 200
    property var series
    // A RowModel of legend entries {label, colour, dashed}.
    property RowModel legend
    property var priceLabeler
    property var periodLabeler
    // The shown day (the chart's accessible description).
    property string dateText
    readonly property alias chart: chart
    spacing: 4

    SectionLabel {
        Layout.fillWidth: true
        text: root.title
    }
    LineChart {
        id: chart
        Layout.fillWidth: true
        Layout.leftMargin: 8
        Layout.rightMargin: 16
        Layout.preferredHeight: root.chartHeight
        series: root.series
        horizontalGridLines: true
        verticalGridLines: false
        gridColour: "#30363D"
        gridWidth: 0.5
        animationDuration: 150
        Accessible.role: Accessible.Chart
        Accessible.name: root.title
        // The span drawn, then every tooltip's values.
        summary: root.dateText
        Accessible.description: chart.description
        leftAxis {
            reservedSize: 52
            fontSize: 9
            labeler: root.priceLabeler
            intervalUnit: 1 // labelled in whole pounds
        }
        bottomAxis {
            reservedSize: 22
            fontSize: 9
            interval: 8
            includeEnds: true
            labeler: root.periodLabeler
        }
    }
    Flow {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        spacing: 16
        Repeater {
            model: root.legend
            LineLegend {
                required colour
                required label
                required dashed
                sampleWidth: 20
                strokeWidth: 1.5
                spacing: 4
            }
        }
    }
}

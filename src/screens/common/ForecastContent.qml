import QtQuick
import QtQuick.Layouts
import Corvane.Design
import Wattmere.Charts
import Wattmere.Widgets
import Wattmere.Screens.Common

// The forecast-against-actual content shared by the demand and wind screens:
// the chart filling the area, the legend (only with more than the forecast) and the row
// of value cards. Everything shown comes from `model`, a ForecastChart.
ColumnLayout {
    id: root
    required property ForecastChart model
    // What the chart shows (its accessible name); its description is the
    // span it covers.
    property string chartName

    spacing: 12

    LineChart {
        id: chart
        objectName: "forecastChart"
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.minimumHeight: 120
        series: root.model.series
        horizontalGridLines: true
        verticalGridLines: root.model.verticalGridLines
        gridColour: "#30363D"
        gridWidth: 0.5
        animationDuration: 150
        tooltipColour: "#1C2128"
        tooltipFontSize: 11
        tooltipBuilder: root.model.tooltipBuilder
        Accessible.role: Accessible.Chart
        Accessible.name: root.chartName
        // The span drawn, then every tooltip's values.
        summary: root.model.rangeText
        Accessible.description: chart.description
        leftAxis {
            min: 0
            max: root.model.yMax
            reservedSize: root.model.leftReservedSize
            labeler: root.model.leftLabeler
            // Ticks on whole label units, so that each label is exact.
            intervalUnit: root.model.leftIntervalUnit
            fontSize: 9
            name: "GW"
            nameSize: 16
            nameFontSize: 10
        }
        bottomAxis {
            reservedSize: 22
            interval: root.model.bottomInterval
            includeEnds: root.model.labelEnds
            labeler: root.model.bottomLabeler
            fontSize: 9
        }
    }

    Row {
        objectName: "forecastLegend"
        Layout.alignment: Qt.AlignHCenter
        visible: root.model.hasLegend
        spacing: 20
        Repeater {
            model: root.model.legend
            LineLegend {
                required label
                required colour
                required dashed
                sampleWidth: 24
                strokeWidth: 2.0
                spacing: 6
            }
        }
    }

    RowLayout {
        objectName: "forecastCards"
        Layout.fillWidth: true
        spacing: 8
        Repeater {
            model: root.model.cards
            StatCard {
                id: card
                required label
                required value
                required icon
                required colour
                objectName: "card_" + card.label
                Layout.fillWidth: true
                // Equal widths whatever the texts.
                Layout.preferredWidth: 1
            }
        }
    }
}

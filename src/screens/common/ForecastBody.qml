import QtQuick
import Corvane.Design
import Wattmere.Widgets
import Wattmere.Screens.Common

// The loaded body of the demand and wind screens: `emptyText` centred when
// the chart has nothing to show, otherwise the forecast content, scrolling
// once the space is smaller than the content's least height.
Item {
    id: root
    required property ForecastChart chart
    required property string emptyText
    // The chart's accessible name.
    required property string chartName

    Text {
        objectName: "emptyText"
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        anchors.fill: parent
        visible: root.chart.empty
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: root.emptyText
        color: "grey"
        font.pixelSize: CorvaneThemes.dark.bodyMedium
    }
    FitScroll {
        objectName: "contentScroll"
        anchors.fill: parent
        visible: !root.chart.empty
        minimumContentHeight: forecastContent.implicitHeight + 32
        ForecastContent {
            id: forecastContent
            anchors.fill: parent
            anchors.margins: 16
            model: root.chart
            chartName: root.chartName
        }
    }
}

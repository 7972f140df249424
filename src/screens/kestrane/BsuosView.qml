pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Design
import Wattmere.Charts
import Wattmere.Widgets
import Wattmere.Screens.Common
import Wattmere.Screens.Kestrane

// The BSUoS view: the window (1, 2 or 4 weeks), then the daily mean BSUoS
// tariff against the daily mean actual SIP, a note for each thing that could
// not be loaded, the legend and three cards.
ColumnLayout {
    id: root
    required property KestraneState screenState
    spacing: 0

    SegmentedButtons {
        objectName: "weekSegments"
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 8
        Layout.bottomMargin: 4
        implicitHeight: 36
        segmentPrefix: "weeks_"
        options: root.screenState.weekOptions
        currentIndex: root.screenState.weekIndex
        onActivated: index => root.screenState.selectWeekAt(index)
    }

    LoadSwitch {
        objectName: "bsuosLoadSwitch"
        Layout.fillWidth: true
        Layout.fillHeight: true
        status: root.screenState.bsuosStatus
        onRetry: root.screenState.retryBsuos()

        FitScroll {
            objectName: "bsuosScroll"
            anchors.fill: parent
            minimumContentHeight: bsuosContent.implicitHeight + 24

            ColumnLayout {
                id: bsuosContent
                objectName: "bsuosContent"
                anchors.fill: parent
                anchors.margins: 16
                anchors.topMargin: 8
                spacing: 12

                LineChart {
                    id: bsuosLineChart
                    objectName: "bsuosChart"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    // Room for three value labels and a whole tooltip; a
                    // smaller window scrolls the view instead.
                    Layout.minimumHeight: 180
                    series: root.screenState.bsuos.series
                    horizontalGridLines: true
                    verticalGridLines: root.screenState.bsuos.verticalGridLines
                    gridColour: "#30363D"
                    gridWidth: 0.5
                    animationDuration: 150
                    tooltipColour: "#1C2128"
                    tooltipFontSize: 11
                    tooltipBuilder: root.screenState.bsuos.tooltipBuilder
                    Accessible.role: Accessible.Chart
                    Accessible.name: "Daily BSUoS tariff against daily actual SIP"
                    // The span drawn, then every tooltip's values.
                    summary: root.screenState.bsuos.rangeText
                    Accessible.description: bsuosLineChart.description
                    leftAxis {
                        min: root.screenState.bsuos.yMin
                        max: root.screenState.bsuos.yMax
                        wholeNumbers: true
                        reservedSize: root.screenState.bsuos.leftReservedSize
                        labeler: root.screenState.bsuos.leftLabeler
                        fontSize: 9
                        labelColour: "grey"
                        name: "£/MWh"
                        nameSize: 16
                        nameFontSize: 10
                    }
                    bottomAxis {
                        reservedSize: 22
                        interval: root.screenState.bsuos.bottomInterval
                        includeEnds: root.screenState.bsuos.labelEnds
                        labeler: root.screenState.bsuos.bottomLabeler
                        fontSize: 9
                        labelColour: "grey"
                    }
                }

                // What could not be loaded (failed BSUoS days, the SIP actuals).
                Repeater {
                    model: root.screenState.bsuos.notes
                    Text {
                        required property string modelData
                        objectName: "bsuosNote"
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        text: modelData
                        color: "#FFAA33"
                        font.pixelSize: CorvaneThemes.dark.bodySmall
                    }
                }

                LegendRow {
                    objectName: "bsuosLegend"
                    Layout.fillWidth: true
                    entries: root.screenState.bsuos.legend
                }

                ValueCards {
                    objectName: "bsuosCards"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 0
                    cards: root.screenState.bsuos.cards
                }
            }
        }
    }
}

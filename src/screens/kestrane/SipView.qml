pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Design
import Wattmere.Charts
import Wattmere.Widgets
import Wattmere.Screens.Common
import Wattmere.Screens.Kestrane

// The SIP view: a date line that moves a day at a time, then the SIP model
// against the actual SIP for that day, its legend and two cards.
ColumnLayout {
    id: root
    required property KestraneState screenState
    readonly property DayCursor day: root.screenState.sipDay
    spacing: 0

    // The date line: previous day, the day, next day (both always enabled).
    RowLayout {
        objectName: "sipDateLine"
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 4
        spacing: 8
        IconToolButton {
            objectName: "previousDay"
            iconName: "chevron_left"
            toolTipText: qsTr("Previous day (Alt+Left)")
            Accessible.name: qsTr("Previous day")
            onClicked: root.day.previous()
        }
        Text {
            objectName: "sipDate"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            Layout.minimumWidth: 120
            horizontalAlignment: Text.AlignHCenter
            text: root.day.text
            color: "white"
            font.pixelSize: CorvaneThemes.dark.titleSmall
            font.weight: Font.Medium
        }
        IconToolButton {
            objectName: "nextDay"
            iconName: "chevron_right"
            toolTipText: qsTr("Next day (Alt+Right)")
            Accessible.name: qsTr("Next day")
            onClicked: root.day.next()
        }
    }

    LoadSwitch {
        objectName: "sipLoadSwitch"
        Layout.fillWidth: true
        Layout.fillHeight: true
        status: root.screenState.sipStatus
        onRetry: root.screenState.retrySip()

        Text {
            objectName: "sipEmptyText"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            anchors.fill: parent
            visible: root.screenState.sip.empty
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: "No SIP data available"
            color: "grey"
            font.pixelSize: CorvaneThemes.dark.bodyMedium
        }

        FitScroll {
            objectName: "sipScroll"
            anchors.fill: parent
            visible: !root.screenState.sip.empty
            minimumContentHeight: sipContent.implicitHeight + 20

            ColumnLayout {
                id: sipContent
                objectName: "sipContent"
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                anchors.bottomMargin: 16
                anchors.topMargin: 4
                spacing: 12

                LineChart {
                    id: sipLineChart
                    objectName: "sipChart"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    // Room for three value labels and a whole tooltip; a
                    // smaller window scrolls the view instead.
                    Layout.minimumHeight: 180
                    series: root.screenState.sip.series
                    horizontalGridLines: true
                    verticalGridLines: root.screenState.sip.verticalGridLines
                    gridColour: "#30363D"
                    gridWidth: 0.5
                    animationDuration: 150
                    tooltipColour: "#1C2128"
                    tooltipFontSize: 11
                    tooltipBuilder: root.screenState.sip.tooltipBuilder
                    Accessible.role: Accessible.Chart
                    Accessible.name: "SIP model against actual SIP"
                    // The span drawn, then every tooltip's values.
                    summary: root.day.text
                    Accessible.description: sipLineChart.description
                    leftAxis {
                        min: root.screenState.sip.yMin
                        max: root.screenState.sip.yMax
                        wholeNumbers: true
                        reservedSize: root.screenState.sip.leftReservedSize
                        labeler: root.screenState.sip.leftLabeler
                        fontSize: 9
                        labelColour: "grey"
                        name: "£/MWh"
                        nameSize: 16
                        nameFontSize: 10
                    }
                    bottomAxis {
                        reservedSize: 22
                        interval: root.screenState.sip.bottomInterval
                        includeEnds: root.screenState.sip.labelEnds
                        labeler: root.screenState.sip.bottomLabeler
                        fontSize: 9
                        labelColour: "grey"
                    }
                }

                LegendRow {
                    objectName: "sipLegend"
                    Layout.fillWidth: true
                    entries: root.screenState.sip.legend
                }

                ValueCards {
                    objectName: "sipCards"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 0
                    cards: root.screenState.sip.cards
                }
            }
        }
    }
}

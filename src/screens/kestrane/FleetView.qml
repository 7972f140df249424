pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Design
import Wattmere.Widgets
import Wattmere.Screens.Common
import Wattmere.Screens.Kestrane

// The fleet view: period and unit count, three totals, the status filter
// chips and the list of units (built lazily as rows scroll into view).
LoadSwitch {
    id: root
    required property KestraneState screenState
    status: screenState.bmuStatus
    onRetry: screenState.retryBmu()

    Text {
        objectName: "fleetEmptyText"
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        anchors.fill: parent
        visible: root.screenState.fleet.empty
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: "No fleet data available"
        color: "grey"
        font.pixelSize: CorvaneThemes.dark.bodyMedium
    }

    ColumnLayout {
        objectName: "fleetContent"
        anchors.fill: parent
        anchors.margins: 16
        anchors.topMargin: 8
        visible: !root.screenState.fleet.empty
        spacing: 10

        Text {
            objectName: "fleetHeading"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            Layout.fillWidth: true
            text: root.screenState.fleet.heading
            color: "grey"
            font.pixelSize: CorvaneThemes.dark.labelMedium
            font.weight: Font.Medium
        }

        ValueCards {
            objectName: "fleetCards"
            Layout.fillWidth: true
            cards: root.screenState.fleet.cards
        }

        Flow {
            objectName: "fleetChips"
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: root.screenState.fleet.filters
                FilterChip {
                    required property string modelData
                    objectName: "chip_" + modelData
                    text: modelData
                    selected: root.screenState.fleet.filter === modelData
                    onClicked: root.screenState.selectFilter(modelData)
                }
            }
        }

        ListView {
            objectName: "fleetList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: root.screenState.fleet.rows
            delegate: BmuRow {
                width: ListView.view.width
            }
            ScrollBar.vertical: ScrollBar {}
        }
    }
}

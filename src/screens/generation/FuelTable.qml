import QtQuick
import QtQuick.Layouts
import Corvane.Design
import Wattmere.Screens.Generation

// A fuel table panel: title, heading row, divider and one row per fuel
// (dot, name, value, share), or "No data".
Rectangle {
    id: root
    required property FuelTableModel model

    color: "#161B22"
    radius: 8
    implicitHeight: column.implicitHeight + 20
    Accessible.role: Accessible.Table
    Accessible.name: root.model.title

    ColumnLayout {
        id: column
        x: 10
        y: 10
        width: root.width - 20
        spacing: 4

        Text {
            objectName: "tableTitle"
            text: root.model.title
            color: "#9E9E9E"
            font.pixelSize: 11
            Layout.bottomMargin: 2
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            Item { implicitWidth: 8 }
            Text {
                objectName: "headingFuel"
                Accessible.role: Accessible.ColumnHeader
                Accessible.name: text
                text: "Fuel"
                color: "#9E9E9E"
                font.pixelSize: 10
                Layout.fillWidth: true
            }
            Text {
                objectName: "headingAmount"
                Accessible.role: Accessible.ColumnHeader
                Accessible.name: text
                text: root.model.unit
                color: "#9E9E9E"
                font.pixelSize: 10
                horizontalAlignment: Text.AlignRight
                Layout.preferredWidth: 52
            }
            Text {
                objectName: "headingShare"
                Accessible.role: Accessible.ColumnHeader
                Accessible.name: qsTr("Share (%)")
                text: "%"
                color: "#9E9E9E"
                font.pixelSize: 10
                horizontalAlignment: Text.AlignRight
                Layout.preferredWidth: 28
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: "#30363D"
        }
        Text {
            objectName: "noData"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            visible: root.model.empty
            text: "No data"
            color: "#9E9E9E"
            font.pixelSize: 10
        }
        Repeater {
            model: root.model.rows
            RowLayout {
                id: fuelRow
                required property string name
                required property color colour
                required property string value
                required property string share
                objectName: "fuelRow"
                Layout.fillWidth: true
                spacing: 6
                Rectangle {
                    implicitWidth: 8
                    implicitHeight: 8
                    radius: 4
                    color: fuelRow.colour
                }
                Text {
                    objectName: "fuelName"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    text: fuelRow.name
                    color: CorvaneThemes.dark.onSurface
                    font.pixelSize: 10
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Layout.fillWidth: true
                }
                Text {
                    objectName: "fuelValue"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    text: fuelRow.value
                    color: CorvaneThemes.dark.onSurface
                    font.pixelSize: 10
                    horizontalAlignment: Text.AlignRight
                    Layout.preferredWidth: 52
                }
                Text {
                    objectName: "fuelShare"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    text: fuelRow.share
                    color: "#9E9E9E"
                    font.pixelSize: 10
                    horizontalAlignment: Text.AlignRight
                    Layout.preferredWidth: 28
                }
            }
        }
    }
}

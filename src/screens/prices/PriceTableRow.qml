pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts

// One line of the settlement-period table: SP and UTC at fixed widths, then
// four right-aligned columns sharing the rest with gaps of 6.
RowLayout {
    id: root
    property var cells: ["", "", "", "", "", ""]
    property var colours: ["#9E9E9E", "#9E9E9E", "#9E9E9E", "#9E9E9E", "#9E9E9E", "#9E9E9E"]
    property int fontSize: 10
    property int timeFontSize: 10
    property int weight: Font.Normal
    spacing: 0

    Text {
        Layout.preferredWidth: 26
        text: root.cells[0]; color: root.colours[0]
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        font.pixelSize: root.fontSize; font.weight: root.weight
    }
    Text {
        Layout.preferredWidth: 42
        text: root.cells[1]; color: root.colours[1]
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        font.pixelSize: root.timeFontSize; font.weight: root.weight
    }
    Repeater {
        model: 4
        RowLayout {
            id: column
            required property int index
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            spacing: 0
            Item { Layout.preferredWidth: column.index > 0 ? 6 : 0 }
            Text {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignRight
                elide: Text.ElideLeft
                text: root.cells[column.index + 2]; color: root.colours[column.index + 2]
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                font.pixelSize: root.fontSize; font.weight: root.weight
            }
        }
    }
}

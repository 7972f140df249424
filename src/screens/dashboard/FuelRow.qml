import QtQuick
import QtQuick.Layouts
import Corvane.Design

// One fuel of the generation list: dot, fuel type, share bar and "GW  %".
Item {
    id: root
    property string fuelType
    property color colour
    property real fraction
    property string valueText

    implicitHeight: row.implicitHeight + 8

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        Rectangle {
            Layout.preferredWidth: 10
            Layout.preferredHeight: 10
            radius: 5
            color: root.colour
        }
        Text {
            Layout.preferredWidth: 80
            text: root.fuelType
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            color: "#DCE6F5"
            font.pixelSize: CorvaneThemes.dark.bodySmall
            elide: Text.ElideRight
        }
        Rectangle {
            id: track
            Layout.fillWidth: true
            Layout.preferredHeight: 8
            radius: 4
            color: "#143A7D"
            Rectangle {
                height: parent.height
                radius: parent.radius
                width: parent.width * Math.max(0, Math.min(1, root.fraction))
                color: root.colour
            }
        }
        Text {
            Layout.preferredWidth: 90
            horizontalAlignment: Text.AlignRight
            text: root.valueText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            color: "#9FB7D9"
            font.pixelSize: CorvaneThemes.dark.bodySmall
        }
    }
}

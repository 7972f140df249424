import QtQuick
import Corvane.Design

// A dot legend entry: a coloured dot and its label.
Row {
    id: root
    property string label
    property color colour: "white"
    spacing: 6

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: 10; height: 10; radius: 5
        color: root.colour
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: root.label
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        color: "#DCE6F5"
        font.pixelSize: CorvaneThemes.dark.labelSmall
    }
}

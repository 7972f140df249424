import QtQuick
import Corvane.Design
import Wattmere.Widgets

// One legend entry: a short line sample and its label. The sample size, gap
// and stroke width differ per screen (24/6/2.0, 22/5/2.0, 20/4/1.5).
Row {
    id: root
    property color colour: "white"
    property string label
    property bool dashed: false
    property real sampleWidth: 24
    property real strokeWidth: 2.0
    spacing: 6

    LineSample {
        anchors.verticalCenter: parent.verticalCenter
        width: root.sampleWidth
        height: 3
        colour: root.colour
        dashed: root.dashed
        strokeWidth: root.strokeWidth
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: root.label
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        color: "#D1D5DB"
        font.pixelSize: CorvaneThemes.dark.labelSmall
    }
}

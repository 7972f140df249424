import QtQuick
import Corvane.Design

// A value card: icon, value on one line and a small caption under it.
CorvaneSurfaceCard {
    id: root
    property string label
    property string value
    property string icon
    property color colour: "#53B1F2"

    implicitWidth: 160
    implicitHeight: column.implicitHeight + 2 * padding
    Accessible.role: Accessible.StaticText
    Accessible.name: root.label + ": " + root.value

    Column {
        id: column
        width: parent.width
        spacing: 4
        Icon { name: root.icon; size: 16; color: root.colour }
        Text {
            width: parent.width
            text: root.value
            color: "white"
            font.pixelSize: CorvaneThemes.dark.titleLarge
            font.weight: Font.DemiBold
            // In a narrow card the value shrinks to fit before it is elided.
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 14
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Text {
            width: parent.width
            text: root.label
            color: "#8B9BB4"
            font.pixelSize: CorvaneThemes.dark.labelSmall
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}

import QtQuick
import Corvane.Design

// A section heading, indented like the content below it.
Item {
    id: root
    property string text
    implicitWidth: label.implicitWidth + 16
    implicitHeight: label.implicitHeight + 20 + 8

    Text {
        id: label
        x: 16
        y: 20
        text: root.text
        color: CorvaneThemes.dark.onSurface
        font.pixelSize: CorvaneThemes.dark.titleSmall
        font.weight: Font.Medium
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
}

import QtQuick
import Corvane.Design

// A rounded navy card holding its children inside a 14-unit inner margin.
Rectangle {
    id: root
    default property alias content: inner.data
    property real padding: 14

    implicitWidth: inner.childrenRect.width + 2 * padding
    implicitHeight: inner.childrenRect.height + 2 * padding
    color: CorvaneThemes.dark.cardBackground
    border.color: CorvaneThemes.dark.cardBorder
    border.width: 1
    radius: 20

    Item {
        id: inner
        anchors.fill: parent
        anchors.margins: root.padding
    }
}

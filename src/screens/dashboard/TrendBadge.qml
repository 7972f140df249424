import QtQuick

// The NIV trend pill: "↗ Tightening" in red or "↘ Easing" in blue.
Rectangle {
    id: root
    property string text
    property color textColour
    property color background
    property color borderColour

    implicitWidth: label.implicitWidth + 16
    implicitHeight: label.implicitHeight + 6
    radius: 12
    color: root.background
    border.width: 1
    border.color: root.borderColour

    Text {
        id: label
        objectName: "trendText"
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        anchors.centerIn: parent
        text: root.text
        color: root.textColour
        font.pixelSize: 10
    }
}

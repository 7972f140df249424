import QtQuick
import QtQuick.Layouts

// One unit of the fleet list: fuel dot, unit name, status badge and FPN.
Item {
    id: root
    required property string bmuName
    required property color dotColour
    required property string badgeText
    required property color statusColour
    required property color badgeFill
    required property color badgeBorder
    required property string fpnText

    implicitHeight: row.implicitHeight + 6

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.topMargin: 3
        anchors.bottomMargin: 3
        spacing: 8

        Rectangle {
            objectName: "dot"
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: 6
            implicitHeight: 6
            radius: 3
            color: root.dotColour
        }
        Text {
            objectName: "name"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            Layout.fillWidth: true
            text: root.bmuName
            color: "#B3FFFFFF"
            font.pixelSize: 12
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Rectangle {
            objectName: "badge"
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: badgeLabel.implicitWidth + 12
            implicitHeight: badgeLabel.implicitHeight + 4
            radius: 4
            color: root.badgeFill
            border.color: root.badgeBorder
            border.width: 0.5
            Text {
                id: badgeLabel
                objectName: "badgeText"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                anchors.centerIn: parent
                text: root.badgeText
                color: root.statusColour
                font.pixelSize: 10
            }
        }
        Text {
            objectName: "fpn"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            Layout.preferredWidth: 62
            horizontalAlignment: Text.AlignRight
            text: root.fpnText
            color: "grey"
            font.pixelSize: 10
        }
    }
}

pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Design
import Wattmere.Widgets

// An expandable tile of the power source guide: a coloured dot, title and
// subtitle; expanded, the description and the bullets. Collapsed at first.
Column {
    id: root
    property color colour
    property string title
    property string subtitle
    property string description
    property var bullets: []
    property bool expanded: false

    AbstractButton {
        id: header
        objectName: "tileHeader"
        width: root.width
        implicitHeight: contentItem.implicitHeight + 16
        Accessible.role: Accessible.Button
        Accessible.name: root.title
        Accessible.description: root.subtitle
        // Reported as expandable, expanded or collapsed (not as checked).
        property bool accessibleExpanded: root.expanded
        Accessible.onPressAction: header.clicked()
        onClicked: root.expanded = !root.expanded
        // Space is handled by the button; Enter and Return activate it too.
        Keys.onReturnPressed: header.clicked()
        Keys.onEnterPressed: header.clicked()

        FocusRing { control: header; outset: -2; radius: 4 }
        background: Rectangle { color: header.hovered ? "#0DFFFFFF" : "transparent" }
        // Sized by its one child, which carries no id (the button creates
        // its content item when it needs it).
        contentItem: Item {
            implicitHeight: children[0].implicitHeight
            RowLayout {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 16
                Rectangle {
                    objectName: "tileDot"
                    implicitWidth: 12
                    implicitHeight: 12
                    radius: 6
                    color: root.colour
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        objectName: "tileTitle"
                        Layout.fillWidth: true
                        text: root.title
                        color: CorvaneThemes.dark.onSurface
                        font.pixelSize: 13
                        font.weight: Font.Medium
                        wrapMode: Text.Wrap
                    }
                    Text {
                        objectName: "tileSubtitle"
                        Layout.fillWidth: true
                        text: root.subtitle
                        color: "#9E9E9E"
                        font.pixelSize: 11
                        wrapMode: Text.Wrap
                    }
                }
                Icon {
                    name: root.expanded ? "expand_less" : "expand_more"
                    size: 20
                    color: CorvaneThemes.dark.onSurfaceVariant
                }
            }
        }
    }

    Column {
        objectName: "tileBody"
        visible: root.expanded
        x: 44
        width: root.width - 44 - 16
        spacing: 4
        bottomPadding: 12

        Text {
            objectName: "tileDescription"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            visible: root.description.length > 0
            width: parent.width
            text: root.description
            color: CorvaneThemes.dark.onSurface
            font.pixelSize: 12
            lineHeight: 1.5
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }
        Repeater {
            model: root.bullets
            Row {
                id: bullet
                required property string modelData
                objectName: "tileBullet"
                width: parent.width
                Text {
                    id: mark
                    text: "•  "
                    color: "#9E9E9E"
                    font.pixelSize: 12
                    lineHeight: 1.4
                }
                Text {
                    objectName: "bulletText"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    width: parent.width - mark.width
                    text: bullet.modelData
                    color: CorvaneThemes.dark.onSurface
                    font.pixelSize: 12
                    lineHeight: 1.4
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import Corvane.Design
import Wattmere.Widgets

// A single-choice chip: outlined, filled with a check mark when selected.
AbstractButton {
    id: root
    property bool selected: false

    implicitHeight: 32
    implicitWidth: contentItem.implicitWidth + 24
    checkable: false
    checked: selected
    Accessible.role: Accessible.RadioButton
    Accessible.name: text
    Accessible.checkable: true
    Accessible.checked: selected
    Accessible.onPressAction: root.clicked()
    Accessible.onToggleAction: root.clicked()
    // Space is handled by the button; Enter and Return activate it too.
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    FocusRing { control: root; radius: 11 }

    background: Rectangle {
        radius: 8
        color: root.selected ? CorvaneThemes.dark.secondaryContainer
                             : (root.hovered ? "#1AFFFFFF" : "transparent")
        border.width: root.selected ? 0 : 1
        border.color: CorvaneThemes.dark.outline
    }
    // Sized by its one child, which carries no id (the button creates its
    // content item when it needs it).
    contentItem: Item {
        implicitWidth: children[0].implicitWidth
        implicitHeight: children[0].implicitHeight
        Row {
            anchors.centerIn: parent
            spacing: 6
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                visible: root.selected
                name: "check"
                size: 14
                color: CorvaneThemes.dark.onSecondaryContainer
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.text
                font.pixelSize: 12
                font.weight: Font.Medium
                color: root.selected ? CorvaneThemes.dark.onSecondaryContainer : CorvaneThemes.dark.onSurface
            }
        }
    }
}

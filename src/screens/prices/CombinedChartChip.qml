import QtQuick
import QtQuick.Controls
import Corvane.Design
import Wattmere.Widgets

// A compact selectable chip: a check mark and the label when selected.
AbstractButton {
    id: root
    checkable: true
    text: "Combined Chart"
    implicitHeight: 32
    implicitWidth: contentItem.implicitWidth + 24
    Accessible.role: Accessible.CheckBox
    Accessible.name: text
    Accessible.checked: checked
    Accessible.onPressAction: { root.toggle(); root.toggled() }
    Accessible.onToggleAction: { root.toggle(); root.toggled() }
    // Space is handled by the button; Enter and Return activate it too.
    Keys.onReturnPressed: { root.toggle(); root.toggled() }
    Keys.onEnterPressed: { root.toggle(); root.toggled() }

    FocusRing { control: root; radius: 11 }

    background: Rectangle {
        radius: 8
        color: root.checked ? CorvaneThemes.dark.secondaryContainer
                            : root.hovered ? Qt.rgba(1, 1, 1, 0.06) : "transparent"
        border.width: root.checked ? 0 : 1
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
                visible: root.checked
                name: "check"
                size: 16
                color: CorvaneThemes.dark.onSecondaryContainer
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.text
                color: root.checked ? CorvaneThemes.dark.onSecondaryContainer : CorvaneThemes.dark.onSurfaceVariant
                font.pixelSize: CorvaneThemes.dark.labelLarge
                font.weight: Font.Medium
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import Corvane.Design
import Wattmere.Widgets

// A compact selectable chip: a check mark and the label while selected. The
// owner binds `checked` and takes the new value on `toggled` (as the
// Combined Chart chip: a check box to assistive technology).
AbstractButton {
    id: chip
    checkable: true
    implicitHeight: 32
    implicitWidth: contentItem.implicitWidth + 24
    Accessible.role: Accessible.CheckBox
    Accessible.name: chip.text
    Accessible.checkable: true
    Accessible.checked: chip.checked
    Accessible.onPressAction: { chip.toggle(); chip.toggled() }
    Accessible.onToggleAction: { chip.toggle(); chip.toggled() }
    // Space is handled by the button; Enter and Return activate it too.
    Keys.onReturnPressed: { chip.toggle(); chip.toggled() }
    Keys.onEnterPressed: { chip.toggle(); chip.toggled() }

    FocusRing { control: chip; radius: 11 }

    background: Rectangle {
        radius: 8
        color: chip.checked ? CorvaneThemes.dark.secondaryContainer
                            : (chip.hovered ? "#14FFFFFF" : "transparent")
        border.width: chip.checked ? 0 : 1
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
                visible: chip.checked
                anchors.verticalCenter: parent.verticalCenter
                name: "check"
                size: 16
                color: CorvaneThemes.dark.onSecondaryContainer
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: chip.text
                font.pixelSize: CorvaneThemes.dark.labelLarge
                font.weight: Font.Medium
                color: chip.checked ? CorvaneThemes.dark.onSecondaryContainer : CorvaneThemes.dark.onSurfaceVariant
            }
        }
    }
}

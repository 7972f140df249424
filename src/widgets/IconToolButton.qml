import QtQuick
import QtQuick.Controls
import Corvane.Design

// A round tool button that shows one icon: the keyboard focus ring, a tooltip
// on hover when `toolTipText` is set, and the accessible press action (which
// does nothing while the button is disabled). A disabled button shows its
// icon dimmed. The user gives it its Accessible.name.
ToolButton {
    id: button
    property string iconName
    property color iconColor: "white"
    property real iconSize: 24
    property string toolTipText

    FocusRing { control: button; outset: -4; radius: height / 2 }
    ToolTip.visible: hovered && toolTipText.length > 0
    ToolTip.delay: 700
    ToolTip.text: toolTipText
    Accessible.onPressAction: if (enabled) clicked()
    contentItem: Icon {
        name: button.iconName
        size: button.iconSize
        color: button.enabled ? button.iconColor : "#555B66"
    }
}

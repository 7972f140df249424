import QtQuick
import QtQuick.Templates as T
import Corvane.Design

// The keyboard-focus indicator of a custom control: a ring around the item
// it is placed in, shown while `control` has focus from the keyboard (its
// visualFocus). Put it inside the control (or inside the part the ring should
// surround): FocusRing { control: chip; radius: 10 }.
Rectangle {
    id: ring
    objectName: "focusRing"
    property T.Control control: parent as T.Control
    // Distance of the ring outside its parent's edges (negative: inside).
    property real outset: 3

    anchors.fill: parent
    anchors.margins: -outset
    visible: control !== null && control.visualFocus
    color: "transparent"
    border.width: 2
    border.color: CorvaneThemes.dark.primary
    radius: 8
    z: 100
    Accessible.ignored: true
}

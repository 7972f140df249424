import QtQuick

// Put inside a sideways-scrolling Flickable, over its content: Shift + wheel
// (and a sideways wheel) scrolls `flickable` sideways; a plain wheel goes on
// to the page around it. Takes no presses or hovers.
MouseArea {
    id: root
    required property Flickable flickable
    width: flickable.contentWidth
    height: flickable.contentHeight
    acceptedButtons: Qt.NoButton

    onWheel: wheel => {
        const f = root.flickable
        const delta = (wheel.modifiers & Qt.ShiftModifier) && wheel.angleDelta.y !== 0 ? wheel.angleDelta.y
                                                                                       : wheel.angleDelta.x
        const room = f.contentWidth - f.width
        if (delta === 0 || room <= 0) {
            wheel.accepted = false
            return
        }
        f.contentX = Math.max(0, Math.min(room, f.contentX - delta))
        wheel.accepted = true
    }
}

import QtQuick

// One destination of the shell: builds its screen once and keeps it alive.
// The screen shown at start is built with the window; the others are built
// right after the first frame, a piece at a time between frames, so the
// window appears at once and every screen still starts its loads straight
// away. A slot that is shown before its screen is complete finishes building
// it at once.
Loader {
    id: slot
    // Whether this slot is the one shown.
    property bool shown: false
    // True until the screen exists and has finished its loads (the meaning
    // of a screen's own `loading`).
    readonly property bool loading: slot.item === null || slot.item.loading === true

    asynchronous: !slot.shown
}

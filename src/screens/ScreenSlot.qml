import QtQuick

// One destination of the shell: builds its screen once and keeps it alive.
//
// The screen shown at start is built with the window. The others are built
// only once that screen has its content (`othersMayBuild`) and their own
// first loads have ended (`stateLoading` false), so nothing delays what the
// user is looking at; they are then built a piece at a time between frames,
// with their content, and no frame waits for a whole screen. A slot shown
// before its screen is complete builds it at once (finishing a build under
// way), and shows the screen's own loading view while its loads run.
Loader {
    id: slot
    // Whether this slot is the one shown.
    property bool shown: false
    // Whether the screen shown first has its content.
    property bool othersMayBuild: false
    // Whether the slot's state is in its loads.
    property bool stateLoading: true
    // True until the screen exists and has finished its loads (the meaning
    // of a screen's own `loading`).
    readonly property bool loading: slot.status !== Loader.Ready || slot.item.loading === true

    readonly property bool due: slot.shown || (slot.othersMayBuild && !slot.stateLoading)
    // Once built, a screen stays.
    onDueChanged: if (slot.due) slot.active = true
    Component.onCompleted: if (slot.due) slot.active = true
    active: false
    asynchronous: !slot.shown
}

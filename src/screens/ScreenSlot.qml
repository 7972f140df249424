import QtQuick
import QtQuick.Templates as T
import Wattmere.Screens
import Wattmere.Screens.Common

// One destination of the shell: builds its screen once and keeps it alive.
// It is the delegate of the destination list (ShellScaffoldState's
// `destinations`): `index` is its place in the bar's order, `name` and `view`
// those of its entry.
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
    // The states of the window's screens.
    required property ScreenStates screens
    required property int index
    required property string name
    required property url view
    // Whether this slot is the one shown.
    property bool shown: false
    // Whether the screen shown first has its content.
    property bool othersMayBuild: false
    // The window's alerts panel, which the screen's header opens.
    property T.Popup alertsPanel: null
    // The destination's state once it may be asked for: the destination
    // shown at start (the first) has its state made with the window, the
    // others once every state is made.
    readonly property ScreenState screenState: slot.index === 0 || slot.screens.allMade
                                               ? slot.screens.state(slot.index) : null
    // Whether the slot's state is in its loads.
    readonly property bool stateLoading: slot.screenState === null || slot.screenState.loading
    // True until the screen exists and has finished its loads (the meaning
    // of a screen's own `loading`).
    readonly property bool loading: slot.status !== Loader.Ready || (slot.item as ScreenPage).loading

    readonly property bool due: slot.shown || (slot.othersMayBuild && !slot.stateLoading)
    // The view's component, loaded with the shell, so that building the view
    // never waits for its file: the Loader then finds it loaded, and a build
    // made synchronous while under way (the slot shown) keeps its properties.
    readonly property Component viewComponent: Qt.createComponent(slot.view)
    // Builds the destination's view with its state (made if need be) and
    // the window's live mode. Once built, a screen stays.
    function build() {
        if (slot.active)
            return
        slot.setSource(slot.view, {
                           objectName: slot.name + "Screen",
                           screenState: slot.screens.state(slot.index),
                           liveMode: slot.screens.live,
                           alertsPanel: slot.alertsPanel
                       })
        slot.active = true
    }
    onDueChanged: if (slot.due) slot.build()
    Component.onCompleted: if (slot.due) slot.build()
    objectName: slot.name + "Slot"
    active: false
    asynchronous: !slot.shown
}

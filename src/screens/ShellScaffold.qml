pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Wattmere.Screens
// The screens' modules, whose views the destination list names.
import Wattmere.Screens.Demand
import Wattmere.Screens.WindForecast
import Wattmere.Screens.Dashboard
import Wattmere.Screens.Prices
import Wattmere.Screens.Generation
import Wattmere.Screens.Kestrane

// The navigation shell: the selected screen above a bottom bar of the six
// destinations, one slot and one button for each entry of the destination
// list (src/screens/destinations.cpp), in its order. All six screens are
// built at start (the first with the window, the others just after its first
// frame) and kept alive. Their states
// come from `screens`: the shown screen's with the window, the others' as
// soon as the first frame is drawn, before their views are built.
Item {
    id: root
    property alias selectedIndex: shellState.selectedIndex
    // The six slots, in bar order; each holds its screen as `item` once built.
    readonly property alias slots: stack.children
    // The shown screen. Each screen's root item offers the window's keyboard
    // shortcuts the same small interface: refresh(), and where it shows a
    // date bar canGoPrevious / canGoNext with previousDay() / nextDay().
    readonly property Item currentScreen: stack.currentIndex >= 0 && stack.currentIndex < stack.count
                                          ? stack.children[stack.currentIndex].item : null

    // Shows destination `index` and moves the keyboard focus into its screen,
    // so that the next Tab reaches the screen's first control.
    function show(index) {
        shellState.select(index)
        if (root.currentScreen !== null)
            root.currentScreen.forceActiveFocus(Qt.ShortcutFocusReason)
    }
    // Set once the screen shown first has its content (or its error): the
    // other screens' views are built only from then on.
    property bool othersMayBuild: false
    readonly property bool currentDone: stack.currentIndex >= 0 && stack.currentIndex < stack.count
                                        && !stack.children[stack.currentIndex].loading
    onCurrentDoneChanged: if (root.currentDone) root.othersMayBuild = true
    property Item navigator: null
    // The window's alerts panel, opened from each screen's header.
    property T.Popup alertsPanel: null
    required property ScreenStates screens

    ShellScaffoldState { id: shellState }
    // One slot per destination, in the bar's order, each a child of the stack.
    Instantiator {
        model: shellState.destinations
        delegate: ScreenSlot {
            id: screenSlot
            parent: stack
            screens: root.screens
            alertsPanel: root.alertsPanel
            shown: stack.currentIndex === screenSlot.index
            // One screen built at a time: each after the one before it in the bar.
            othersMayBuild: root.othersMayBuild
                            && (screenSlot.index === 0
                                || (stack.children[screenSlot.index - 1] as ScreenSlot).status !== Loader.Loading)
        }
    }
    // Live mode refreshes the destination shown.
    Binding {
        target: root.screens.live
        property: "screen"
        value: shellState.selectedIndex
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        StackLayout {
            id: stack
            objectName: "screenStack"
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: shellState.selectedIndex
        }

        NavigationBar {
            objectName: "navigationBar"
            Layout.fillWidth: true
            destinations: shellState.destinations
            selectedIndex: shellState.selectedIndex
            onActivated: index => shellState.select(index)
        }
    }
}

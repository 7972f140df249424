import QtQuick
import QtQuick.Layouts
import Wattmere.Screens
import Wattmere.Screens.Demand
import Wattmere.Screens.WindForecast
import Wattmere.Screens.Dashboard
import Wattmere.Screens.Prices
import Wattmere.Screens.Generation
import Wattmere.Screens.Kestrane

// The navigation shell: the selected screen above a bottom bar of six
// destinations. All six screens are built at start (the first with the
// window, the others just after its first frame) and kept alive. Their states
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
    required property ScreenStates screens

    ShellScaffoldState { id: shellState }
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

            ScreenSlot {
                id: dashboardSlot
                objectName: "dashboardSlot"
                othersMayBuild: root.othersMayBuild
                stateLoading: root.screens.dashboard.status.loading
                shown: stack.currentIndex === 0
                sourceComponent: Component { DashboardScreen { objectName: "dashboardScreen"; screenState: root.screens.dashboard; liveMode: root.screens.live } }
            }
            ScreenSlot {
                id: generationSlot
                objectName: "generationSlot"
                // One screen built at a time.
                othersMayBuild: root.othersMayBuild && dashboardSlot.status !== Loader.Loading
                stateLoading: !root.screens.allMade || root.screens.generation.loading
                shown: stack.currentIndex === 1
                sourceComponent: Component { GenerationScreen { objectName: "generationScreen"; screenState: root.screens.generation; liveMode: root.screens.live } }
            }
            ScreenSlot {
                id: windSlot
                objectName: "windSlot"
                // One screen built at a time.
                othersMayBuild: root.othersMayBuild && generationSlot.status !== Loader.Loading
                stateLoading: !root.screens.allMade || root.screens.wind.status.loading
                shown: stack.currentIndex === 2
                sourceComponent: Component { WindForecastScreen { objectName: "windScreen"; screenState: root.screens.wind; liveMode: root.screens.live } }
            }
            ScreenSlot {
                id: demandSlot
                objectName: "demandSlot"
                // One screen built at a time.
                othersMayBuild: root.othersMayBuild && windSlot.status !== Loader.Loading
                stateLoading: !root.screens.allMade || root.screens.demand.status.loading
                shown: stack.currentIndex === 3
                sourceComponent: Component { DemandScreen { objectName: "demandScreen"; screenState: root.screens.demand; liveMode: root.screens.live } }
            }
            ScreenSlot {
                id: pricesSlot
                objectName: "pricesSlot"
                // One screen built at a time.
                othersMayBuild: root.othersMayBuild && demandSlot.status !== Loader.Loading
                stateLoading: !root.screens.allMade || root.screens.prices.status.loading
                shown: stack.currentIndex === 4
                sourceComponent: Component { PricesScreen { objectName: "pricesScreen"; screenState: root.screens.prices; liveMode: root.screens.live } }
            }
            ScreenSlot {
                id: kestraneSlot
                objectName: "kestraneSlot"
                // One screen built at a time.
                othersMayBuild: root.othersMayBuild && pricesSlot.status !== Loader.Loading
                stateLoading: !root.screens.allMade || root.screens.kestrane.loading
                shown: stack.currentIndex === 5
                sourceComponent: Component { KestraneScreen { objectName: "kestraneScreen"; screenState: root.screens.kestrane; liveMode: root.screens.live } }
            }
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

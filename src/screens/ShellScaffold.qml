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
// destinations. All six screens are built at once and kept alive.
Item {
    id: root
    property alias selectedIndex: shellState.selectedIndex
    readonly property alias screens: stack.children
    // The shown screen. Each screen's root item offers the window's keyboard
    // shortcuts the same small interface: refresh(), and where it shows a
    // date bar canGoPrevious / canGoNext with previousDay() / nextDay().
    readonly property Item currentScreen: stack.currentIndex >= 0 && stack.currentIndex < stack.count
                                          ? stack.children[stack.currentIndex] : null

    // Shows destination `index` and moves the keyboard focus into its screen,
    // so that the next Tab reaches the screen's first control.
    function show(index) {
        shellState.select(index)
        if (root.currentScreen !== null)
            root.currentScreen.forceActiveFocus(Qt.ShortcutFocusReason)
    }
    property Item navigator: null

    ShellScaffoldState { id: shellState }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        StackLayout {
            id: stack
            objectName: "screenStack"
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: shellState.selectedIndex

            DashboardScreen { objectName: "dashboardScreen" }
            GenerationScreen { objectName: "generationScreen" }
            WindForecastScreen { objectName: "windScreen" }
            DemandScreen { objectName: "demandScreen" }
            PricesScreen { objectName: "pricesScreen" }
            KestraneScreen { objectName: "kestraneScreen" }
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

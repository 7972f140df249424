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

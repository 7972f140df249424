import QtQuick
import Wattmere.Screens.Common
import Wattmere.Screens.Dashboard

// The Dashboard: header with a refresh action above the loading, error or
// content view of the latest load. The content is built afresh for every
// successful load (so the gauge starts again at ±1000). No date bar.
ScreenPage {
    id: root

    rebuildOnLoad: true
    // Outer ids in a component a Loader builds (see scripts/lint-qml.sh).
    // qmllint disable unqualified
    content: DashboardContent { dashboard: root.screenState as DashboardState }
    // qmllint enable unqualified
}

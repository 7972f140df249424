pragma ComponentBehavior: Bound

import QtQuick
import Wattmere.Screens.Common
import Wattmere.Screens.Dashboard

// The Dashboard: header with a refresh action above the loading, error or
// content view of the latest load. The content is built afresh for every
// successful load (so the gauge starts again at ±1000). No date bar.
ScreenPage {
    id: root

    rebuildOnLoad: true
    content: DashboardContent { dashboard: root.screenState as DashboardState }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Design
import Wattmere.Widgets
import Wattmere.Screens.Dashboard

// The Dashboard: header with a refresh action above the loading, error or
// content view of the latest load. The content is built afresh for every
// successful load (so the gauge starts again at ±1000).
Item {
    id: root
    // The screen makes its own state unless one is given at creation (the
    // shell gives one, so that the first load starts before the view exists).
    property DashboardState dashboard: null
    readonly property bool loading: root.dashboard === null || root.dashboard.status.loading

    Component { id: stateMaker; DashboardState {} }
    Component.onCompleted: if (root.dashboard === null) root.dashboard = stateMaker.createObject(root)

    // The window's shortcuts act through these (F5 / Ctrl+R); no date bar here.
    function refresh() { if (root.dashboard !== null) root.dashboard.refresh() }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        CorvaneAppHeader {
            Layout.fillWidth: true
            title: "Wattmere"
            logo: AppInfo.logo
            ToolButton {
                FocusRing { control: parent; outset: -4; radius: height / 2 }
                objectName: "refreshButton"
                ToolTip.visible: hovered
                ToolTip.delay: 700
                ToolTip.text: qsTr("Refresh (F5)")
                Accessible.name: "Refresh"
                Accessible.onPressAction: if (enabled) clicked()
                contentItem: Icon { name: "refresh"; color: "white" }
                onClicked: root.refresh()
            }
        }

        LoadSwitch {
            objectName: "loadSwitch"
            Layout.fillWidth: true
            Layout.fillHeight: true
            status: root.dashboard !== null ? root.dashboard.status : null
            onRetry: root.refresh()

            Loader {
                objectName: "contentLoader"
                anchors.fill: parent
                active: root.dashboard !== null && root.dashboard.status.ready
                sourceComponent: DashboardContent { dashboard: root.dashboard }
            }
        }
    }
}

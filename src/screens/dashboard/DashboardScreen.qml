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
    // The state this screen shows (made by the application).
    required property DashboardState screenState
    readonly property bool loading: root.screenState.status.loading


    // The window's shortcuts act through these (F5 / Ctrl+R); no date bar here.
    function refresh() { root.screenState.refresh() }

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
            status: root.screenState.status
            onRetry: root.refresh()

            Loader {
                objectName: "contentLoader"
                anchors.fill: parent
                active: root.screenState.status.ready
                sourceComponent: DashboardContent { dashboard: root.screenState }
            }
        }
    }
}

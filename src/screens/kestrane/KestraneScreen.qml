import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Design
import Wattmere.Widgets
import Wattmere.Screens.Kestrane

// HALD: the SIP model against the actual SIP for a day, the BMU fleet status
// and the daily BSUoS tariff against the daily actual SIP, one view at a time.
Item {
    id: root
    // The state this screen shows (made by the application).
    required property KestraneState screenState
    readonly property bool loading: root.screenState.loading

    // The window's shortcuts act through these: refresh (F5 / Ctrl+R), and the
    // SIP view's day (Alt+Left / Alt+Right) while that view is shown.
    readonly property bool canGoPrevious: root.screenState.segment === 0
    readonly property bool canGoNext: root.screenState.segment === 0
    function refresh() { root.screenState.refresh() }
    function previousDay() { if (root.canGoPrevious) root.screenState.previousDay() }
    function nextDay() { if (root.canGoNext) root.screenState.nextDay() }


    Loader {
        anchors.fill: parent
        sourceComponent: body
    }

    Component {
        id: body
        ColumnLayout {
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
                    Accessible.name: qsTr("Refresh")
                    Accessible.onPressAction: if (enabled) clicked()
                    contentItem: Icon { name: "refresh"; color: "white" }
                    onClicked: root.refresh()
                }
            }

            SegmentedButtons {
                objectName: "viewSegments"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 12
                Layout.bottomMargin: 4
                segmentPrefix: "segment_"
                options: root.screenState.segmentOptions
                currentIndex: root.screenState.segment
                onActivated: index => root.screenState.selectSegment(index)
            }

            StackLayout {
                objectName: "viewStack"
                Layout.fillWidth: true
                Layout.fillHeight: true
                currentIndex: root.screenState.segment

                SipView { objectName: "sipView"; screenState: root.screenState }
                FleetView { objectName: "fleetView"; screenState: root.screenState }
                BsuosView { objectName: "bsuosView"; screenState: root.screenState }
            }
        }
    }
}

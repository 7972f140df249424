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
    // The screen makes its own state unless one is given at creation (tests).
    property KestraneState state: null
    readonly property bool loading: root.state === null || root.state.loading

    // The window's shortcuts act through these: refresh (F5 / Ctrl+R), and the
    // SIP view's day (Alt+Left / Alt+Right) while that view is shown.
    readonly property bool canGoPrevious: root.state !== null && root.state.segment === 0
    readonly property bool canGoNext: root.state !== null && root.state.segment === 0
    function refresh() { if (root.state !== null) root.state.refresh() }
    function previousDay() { if (root.canGoPrevious) root.state.previousDay() }
    function nextDay() { if (root.canGoNext) root.state.nextDay() }

    Component { id: stateMaker; KestraneState {} }
    Component.onCompleted: if (root.state === null) root.state = stateMaker.createObject(root)

    Loader {
        anchors.fill: parent
        active: root.state !== null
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
                options: root.state.segmentOptions
                currentIndex: root.state.segment
                onActivated: index => root.state.selectSegment(index)
            }

            StackLayout {
                objectName: "viewStack"
                Layout.fillWidth: true
                Layout.fillHeight: true
                currentIndex: root.state.segment

                SipView { objectName: "sipView"; screenState: root.state }
                FleetView { objectName: "fleetView"; screenState: root.state }
                BsuosView { objectName: "bsuosView"; screenState: root.state }
            }
        }
    }
}

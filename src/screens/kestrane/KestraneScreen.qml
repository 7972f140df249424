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
                    objectName: "refreshButton"
                    Accessible.name: qsTr("Refresh")
                    contentItem: Icon { name: "refresh"; color: "white" }
                    onClicked: root.state.refresh()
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

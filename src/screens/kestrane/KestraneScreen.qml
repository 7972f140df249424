import QtQuick
import QtQuick.Layouts
import Wattmere.Widgets
import Wattmere.Screens.Common
import Wattmere.Screens.Kestrane

// HALD: the SIP model against the actual SIP for a day, the BMU fleet status
// and the daily BSUoS tariff against the daily actual SIP, one view at a time.
// Each view follows its own loads; the SIP view has its own date line, whose
// day the window's Alt+Left / Alt+Right move while that view is shown.
ScreenPage {
    id: root
    // The screen's state as its own type.
    readonly property KestraneState hald: root.screenState as KestraneState

    // The SIP view's day, moved by the window's shortcuts while it is shown.
    day: root.hald.sipDay
    canGoPrevious: root.hald.segment === 0
    canGoNext: root.hald.segment === 0

    bars: SegmentedButtons {
        objectName: "viewSegments"
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 12
        Layout.bottomMargin: 4
        options: root.hald.segmentOptions
        currentIndex: root.hald.segment
        onActivated: index => root.hald.selectSegment(index)
    }
    content: StackLayout {
        objectName: "viewStack"
        // Outer ids in a component a Loader builds (see scripts/lint-qml.sh).
        // qmllint disable unqualified
        currentIndex: root.hald.segment

        SipView { objectName: "sipView"; screenState: root.hald }
        FleetView { objectName: "fleetView"; screenState: root.hald }
        BsuosView { objectName: "bsuosView"; screenState: root.hald }
        // qmllint enable unqualified
    }
}

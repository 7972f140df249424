import QtQuick
import QtQuick.Controls
import Corvane.Design
import Wattmere.Widgets

// The zoom control above a chart: minus, the zoom in percent, plus.
Row {
    id: root
    property string zoomText
    property bool canZoomIn: true
    property bool canZoomOut: true
    signal zoomIn()
    signal zoomOut()

    spacing: 0

    ToolButton {
        FocusRing { control: parent; outset: -4; radius: height / 2 }
        objectName: "zoomOutButton"
        enabled: root.canZoomOut
        implicitWidth: 28
        implicitHeight: 28
        padding: 0
        Accessible.name: qsTr("Zoom out")
        Accessible.onPressAction: if (enabled) clicked()
        contentItem: Icon {
            name: "remove"
            size: 16
            color: parent.enabled ? CorvaneThemes.dark.onSurface : "#555B66"
        }
        onClicked: root.zoomOut()
    }
    Text {
        objectName: "zoomText"
        anchors.verticalCenter: parent.verticalCenter
        text: root.zoomText
        color: "#9E9E9E"
        font.pixelSize: 9
        horizontalAlignment: Text.AlignHCenter
        width: 30
    }
    ToolButton {
        FocusRing { control: parent; outset: -4; radius: height / 2 }
        objectName: "zoomInButton"
        enabled: root.canZoomIn
        implicitWidth: 28
        implicitHeight: 28
        padding: 0
        Accessible.name: qsTr("Zoom in")
        Accessible.onPressAction: if (enabled) clicked()
        contentItem: Icon {
            name: "add"
            size: 16
            color: parent.enabled ? CorvaneThemes.dark.onSurface : "#555B66"
        }
        onClicked: root.zoomIn()
    }
}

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

    IconToolButton {
        objectName: "zoomOutButton"
        enabled: root.canZoomOut
        implicitWidth: 28
        implicitHeight: 28
        padding: 0
        iconName: "remove"
        iconSize: 16
        iconColor: CorvaneThemes.dark.onSurface
        Accessible.name: qsTr("Zoom out")
        onClicked: root.zoomOut()
    }
    Text {
        objectName: "zoomText"
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        Accessible.description: qsTr("Zoom level")
        anchors.verticalCenter: parent.verticalCenter
        text: root.zoomText
        color: "#9E9E9E"
        font.pixelSize: 9
        horizontalAlignment: Text.AlignHCenter
        width: 30
    }
    IconToolButton {
        objectName: "zoomInButton"
        enabled: root.canZoomIn
        implicitWidth: 28
        implicitHeight: 28
        padding: 0
        iconName: "add"
        iconSize: 16
        iconColor: CorvaneThemes.dark.onSurface
        Accessible.name: qsTr("Zoom in")
        onClicked: root.zoomIn()
    }
}

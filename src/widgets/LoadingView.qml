import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// A pending load: an indeterminate circular indicator, centred.
Item {
    implicitWidth: indicator.implicitWidth
    implicitHeight: indicator.implicitHeight
    BusyIndicator {
        id: indicator
        anchors.centerIn: parent
        running: parent.visible
        Material.accent: "#53B1F2"
        Accessible.name: qsTr("Loading")
    }
}

import QtQuick
import QtQuick.Layouts
import Corvane.Design
import Wattmere.Widgets

// Stands in for a destination whose screen is not part of this build yet.
Item {
    id: root
    property string title

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        CorvaneAppHeader {
            Layout.fillWidth: true
            title: "Wattmere"
            logo: AppInfo.logo
        }
        Text {
            Layout.fillWidth: true
            Layout.fillHeight: true
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: qsTr("%1 is coming soon").arg(root.title)
            color: CorvaneThemes.dark.onSurfaceVariant
            font.pixelSize: CorvaneThemes.dark.bodyLarge
        }
    }
}

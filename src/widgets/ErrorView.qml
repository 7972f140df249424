import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Corvane.Design

// A failed load: cloud-off icon, the message and a "Retry" button, centred.
Item {
    id: root
    property string message
    signal retry()

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    Column {
        id: column
        anchors.centerIn: parent
        spacing: 12

        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "cloud_off"
            size: 48
            color: "#8B9BB4"
        }
        Text {
            id: messageText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, Math.max(root.width - 32, 120))
            text: root.message
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pixelSize: CorvaneThemes.dark.bodyMedium
            color: "#8B9BB4"
        }
        Button {
            id: retryButton
            anchors.horizontalCenter: parent.horizontalCenter
            highlighted: true
            Material.background: CorvaneThemes.dark.primary
            Material.foreground: CorvaneThemes.dark.onPrimary
            icon.width: 18
            text: qsTr("Retry")
            Accessible.name: qsTr("Retry")
            Accessible.onPressAction: if (enabled) clicked()
            FocusRing { control: retryButton; outset: -3; radius: height / 2 }
            // A filled pill, as the app's other filled controls.
            background: Rectangle {
                objectName: "retryBackground"
                implicitWidth: 112
                implicitHeight: 40
                radius: height / 2
                color: retryButton.down ? Qt.darker(CorvaneThemes.dark.primary, 1.2)
                     : retryButton.hovered ? Qt.lighter(CorvaneThemes.dark.primary, 1.08)
                     : CorvaneThemes.dark.primary
            }
            contentItem: Row {
                spacing: 8
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "refresh"; size: 18; color: CorvaneThemes.dark.onPrimary
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Retry")
                    font.pixelSize: 14
                    font.weight: Font.Medium
                    color: CorvaneThemes.dark.onPrimary
                }
            }
            onClicked: root.retry()
        }
    }
}

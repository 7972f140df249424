import QtQuick
import QtQuick.Controls
import Corvane.Design

// The about footer: application and company names, version line, support
// e-mail link and rights line.
Item {
    id: root
    property alias appName: state.appName
    property alias supportEmail: state.supportEmail
    property alias companyName: state.companyName
    property real bottomInset: 0

    implicitWidth: column.implicitWidth + 40
    implicitHeight: column.implicitHeight + 12 + bottomInset + 20

    AboutFooterState { id: state }

    Column {
        id: column
        x: 20
        y: 12
        width: root.width - 40

        Row {
            spacing: 8
            Item {
                width: 28; height: 28
                Icon { anchors.centerIn: parent; name: "apps"; size: 24; color: CorvaneThemes.dark.primary }
            }
            Column {
                Text {
                    text: state.appName
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    font.pixelSize: 13
                    font.weight: Font.Bold
                    color: CorvaneThemes.dark.onSurface
                }
                Text {
                    text: state.companyName
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    font.pixelSize: 11
                    color: CorvaneThemes.dark.onSurfaceVariant
                }
            }
        }
        Item { width: 1; height: 8 }
        Text {
            visible: state.versionLine.length > 0
            text: state.versionLine
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            font.pixelSize: 12
            color: CorvaneThemes.dark.onSurfaceVariant
        }
        Item { width: 1; height: state.versionLine.length > 0 ? 6 : 0 }
        Text {
            objectName: "aboutFooterNotice"
            visible: state.notice.length > 0
            width: parent.width
            text: state.notice
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: CorvaneThemes.dark.error
        }
        Item { width: 1; height: state.notice.length > 0 ? 6 : 0 }
        Row {
            id: emailRow
            spacing: 6
            Accessible.role: Accessible.Link
            Accessible.name: qsTr("E-mail support at %1").arg(state.supportEmail)
            Accessible.onPressAction: activate()
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "mail_outline"; size: 14; color: CorvaneThemes.dark.primary
            }
            Text {
                id: emailText
                text: state.supportEmail
                font.pixelSize: 12
                font.underline: true
                color: CorvaneThemes.dark.primary
                // The focus ring around the whole link (a child here, so that
                // the row does not lay it out).
                Rectangle {
                    objectName: "focusRing"
                    x: -emailText.x - 4
                    y: -emailText.y - 3
                    width: emailRow.width + 8
                    height: emailRow.height + 6
                    visible: emailRow.activeFocus
                    color: "transparent"
                    radius: 4
                    border.width: 2
                    border.color: CorvaneThemes.dark.primary
                }
            }
            // Reached with Tab and opened with Space or Enter like a link.
            activeFocusOnTab: true
            function activate() {
                if (!state.emailSupport())
                    snackbar.open()
            }
            Keys.onSpacePressed: activate()
            Keys.onReturnPressed: activate()
            Keys.onEnterPressed: activate()
            TapHandler {
                cursorShape: Qt.PointingHandCursor
                onTapped: emailRow.activate()
            }
        }
        Item { width: 1; height: 4 }
        Text {
            text: state.rightsLine
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            font.pixelSize: 11
            color: CorvaneThemes.dark.onSurfaceVariant
        }
    }

    // Transient message at the bottom of the window.
    Popup {
        id: snackbar
        parent: Overlay.overlay
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? parent.height - height - 24 : 0
        closePolicy: Popup.NoAutoClose
        padding: 14
        background: Rectangle { radius: 4; color: CorvaneThemes.dark.inverseSurface }
        contentItem: Text {
            text: qsTr("Could not open email client")
            color: CorvaneThemes.dark.inverseOnSurface
            font.pixelSize: 14
        }
        Timer {
            running: snackbar.visible
            interval: 4000
            onTriggered: snackbar.close()
        }
    }
}

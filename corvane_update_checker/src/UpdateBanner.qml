import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Corvane.Design
import Corvane.UpdateChecker

// The update banner: nothing while up to date; a blue strip offering "Update"
// when a newer build is published ("Download", opening the browser, when it
// cannot be verified here; red with "Retry" after a failed attempt; a spinner,
// percentage and "Cancel" while downloading); when the update is forced, no
// strip but one modal dialog that nothing can dismiss, which shows what the
// last attempt did and, while downloading, offers "Cancel".
Item {
    id: root

    // The service watched; the process-wide one unless a test sets another.
    property alias service: bannerState.service

    width: parent ? parent.width : implicitWidth
    implicitHeight: bannerState.stripVisible ? strip.implicitHeight : 0
    height: implicitHeight

    function maybeShowForcedDialog() {
        if (!root.visible || root.Window.window === null)
            return; // no longer on screen
        if (bannerState.beginForcedDialog())
            forcedDialog.open();
    }

    UpdateBannerState {
        id: bannerState
        objectName: "updateBannerState"
        onChanged: if (dialogWanted) forcedDialogLater.restart()
    }

    // Shows the forced dialog once the current event has been handled (several
    // changes in a row ask once).
    Timer {
        id: forcedDialogLater
        interval: 0
        onTriggered: root.maybeShowForcedDialog()
    }

    Component.onCompleted: if (bannerState.dialogWanted) forcedDialogLater.restart()

    Rectangle {
        id: strip
        objectName: "updateStrip"
        visible: bannerState.stripVisible
        width: root.width
        height: root.height
        // The same height whether the action or the progress is shown.
        implicitHeight: Math.max(stripRow.implicitHeight, 32) + 20
        color: bannerState.stripColor

        RowLayout {
            id: stripRow
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.topMargin: 10
            anchors.bottomMargin: 10
            spacing: 12

            Icon {
                name: bannerState.stripIcon
                size: 18
                color: "white"
            }

            Text {
                objectName: "updateStripMessage"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                Layout.fillWidth: true
                text: bannerState.message
                color: "white"
                font.pixelSize: 14
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
            }

            Button {
                id: action
                objectName: "updateStripAction"
                Accessible.onPressAction: if (enabled) clicked()
                visible: !bannerState.downloading
                flat: true
                font.capitalization: Font.MixedCase
                text: bannerState.actionLabel
                Accessible.name: text
                topInset: 0
                bottomInset: 0
                leftPadding: 12
                rightPadding: 12
                topPadding: 0
                bottomPadding: 0
                implicitHeight: 32
                contentItem: Text {
                    text: action.text
                    color: "white"
                    font.pixelSize: 14
                    font.bold: true
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                onClicked: bannerState.update()
            }

            Item {
                objectName: "updateStripSpinner"
                visible: bannerState.downloading
                implicitWidth: 14
                implicitHeight: 14

                Canvas {
                    anchors.fill: parent
                    onPaint: {
                        const ctx = getContext("2d");
                        ctx.reset();
                        ctx.strokeStyle = "white";
                        ctx.lineWidth = 2;
                        ctx.lineCap = "round";
                        ctx.beginPath();
                        ctx.arc(width / 2, height / 2, width / 2 - 1, 0, Math.PI * 1.5);
                        ctx.stroke();
                    }
                }

                NumberAnimation on rotation {
                    from: 0
                    to: 360
                    duration: 900
                    loops: Animation.Infinite
                    running: bannerState.downloading
                }
            }

            Text {
                objectName: "updateStripPercent"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                visible: bannerState.downloading
                text: bannerState.percent
                color: "white"
                font.pixelSize: 13
            }

            Button {
                id: cancelAction
                objectName: "updateStripCancel"
                Accessible.onPressAction: if (enabled) clicked()
                visible: bannerState.downloading
                flat: true
                font.capitalization: Font.MixedCase
                text: bannerState.cancelLabel
                Accessible.name: text
                topInset: 0
                bottomInset: 0
                leftPadding: 12
                rightPadding: 12
                topPadding: 0
                bottomPadding: 0
                implicitHeight: 32
                contentItem: Text {
                    text: cancelAction.text
                    color: "white"
                    font.pixelSize: 14
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                onClicked: bannerState.cancel()
            }
        }
    }

    Dialog {
        id: forcedDialog
        objectName: "forcedUpdateDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(440, (parent ? parent.width : 440) - 48)
        modal: true
        focus: true
        // Neither a click outside, Escape nor the back action closes it.
        closePolicy: Popup.NoAutoClose
        title: bannerState.dialogTitle
        // Dark surface and scrim whatever style the window carries.
        Material.theme: Material.Dark
        background: Rectangle { color: "#292A2F"; radius: 28 }
        Overlay.modal: Rectangle { color: "#99000000" }

        onClosed: bannerState.forcedDialogClosed()

        Column {
            width: parent.width
            spacing: 12

            Label {
                objectName: "forcedUpdateDialogText"
                width: parent.width
                text: bannerState.dialogText
                wrapMode: Text.WordWrap
            }

            // Why the last attempt failed (or what it did): never a silent retry.
            Label {
                objectName: "forcedUpdateDialogOutcome"
                width: parent.width
                visible: text.length > 0
                text: bannerState.dialogOutcome
                color: bannerState.dialogOutcomeIsError ? "#ef9a9a" : "#e0e0e0"
                wrapMode: Text.WordWrap
            }
        }

        footer: Item {
            implicitHeight: 68
            implicitWidth: 200

            Button {
                objectName: "forcedUpdateDialogAction"
                Accessible.onPressAction: if (enabled) clicked()
                anchors.right: parent.right
                anchors.rightMargin: 24
                anchors.verticalCenter: parent.verticalCenter
                visible: !bannerState.downloading
                highlighted: true
                // Dark text on the light accent: readable (white on it was not).
                Material.background: CorvaneThemes.dark.primary
                Material.foreground: CorvaneThemes.dark.onPrimary
                font.capitalization: Font.MixedCase
                text: bannerState.dialogActionLabel
                Accessible.name: text
                onClicked: bannerState.update()
            }

            Label {
                objectName: "forcedUpdateDialogProgress"
                anchors.right: dialogCancel.left
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                visible: bannerState.downloading
                text: bannerState.dialogProgressText
            }

            // A download that crawls can be stopped; the dialog then shows
            // the outcome and offers Retry.
            Button {
                id: dialogCancel
                objectName: "forcedUpdateDialogCancel"
                Accessible.onPressAction: if (enabled) clicked()
                anchors.right: parent.right
                anchors.rightMargin: 24
                anchors.verticalCenter: parent.verticalCenter
                visible: bannerState.downloading
                flat: true
                font.capitalization: Font.MixedCase
                text: bannerState.cancelLabel
                Accessible.name: text
                onClicked: bannerState.cancel()
            }
        }
    }
}

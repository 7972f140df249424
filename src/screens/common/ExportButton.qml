pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Dialogs
import Corvane.Design
import Wattmere.Widgets
import Wattmere.Screens.Common

// The header's Export button: a menu of the sections the shown screen can
// save as CSV ("Export … as CSV…"), each opening a save dialog with a
// suggested file name; a file that cannot be written is reported in a dialog
// with the reason, and nothing is left of it.
//
// The sections are the screen state's `exports` (a row model: one entry
// with its sectionId, text, fileUrl and folderUrl per section shown with data),
// saved by its exportCsv(id, url),
// which returns "" once written or the message to show. Without sections the
// button is disabled and its tool tip says why.
Item {
    id: root
    property ScreenState screenState: null
    // Read only while shown: a screen built out of sight does not work out
    // its tables (the list is made from them) until it is shown.
    readonly property RowModel sections: root.visible && root.screenState !== null ? root.screenState.exports : null
    readonly property bool available: root.sections !== null && root.sections.count > 0
    readonly property alias menu: menu
    readonly property alias fileDialog: fileDialog
    readonly property alias errorDialog: errorDialog
    // The id of the section chosen in the menu, while its save dialog is open.
    property string pendingId: ""

    // Opens the menu of sections (the button and Ctrl+E); nothing without any.
    function openMenu() {
        if (root.available)
            menu.open()
    }

    // Opens the save dialog for the section `sectionId` of `sections`,
    // starting at its suggested file `fileUrl` in `folderUrl`.
    function choose(sectionId: string, fileUrl: url, folderUrl: url) {
        root.pendingId = sectionId
        fileDialog.currentFolder = folderUrl
        fileDialog.selectedFile = fileUrl
        fileDialog.open()
        // Qt's own dialog, where the desktop has none: named for a screen
        // reader, wide enough for the whole name.
        saveDialogAccess.adapt(root.Window.window)
    }

    // Writes the pending section to `file`; a failure opens the error dialog.
    function save(file) {
        if (root.pendingId.length === 0 || root.screenState === null)
            return
        const message = root.screenState.exportCsv(root.pendingId, file)
        root.pendingId = ""
        if (message.length > 0) {
            errorDialog.message = message
            errorDialog.open()
        }
    }

    implicitWidth: button.implicitWidth
    implicitHeight: button.implicitHeight

    IconToolButton {
        id: button
        objectName: "exportButton"
        anchors.fill: parent
        iconName: "file_download"
        enabled: root.available
        Accessible.name: qsTr("Export as CSV")
        // Why it is disabled; nothing while it is not.
        Accessible.description: root.available ? "" : qsTr("Nothing to export: this screen has no data loaded")
        onClicked: root.openMenu()
    }

    // On the wrapper, so that the reason shows also while the button is disabled.
    HoverHandler { id: hover }
    ToolTip {
        visible: hover.hovered && !menu.visible
        delay: 700
        text: root.available ? qsTr("Export as CSV (Ctrl+E)")
                             : qsTr("Nothing to export: this screen has no data loaded")
    }

    Menu {
        id: menu
        objectName: "exportMenu"
        // Under the button, its right edge at the button's, as wide as the
        // widest entry.
        width: {
            let w = 200
            for (let i = 0; i < menu.count; ++i)
                w = Math.max(w, menu.itemAt(i).implicitWidth + menu.leftPadding + menu.rightPadding + 8)
            return w
        }
        x: root.width - menu.width
        y: root.height
        Material.background: CorvaneThemes.dark.surfaceContainerHigh
        // A plain surface: the style's own one is drawn through a shader
        // effect, which the software renderer leaves out.
        background: Rectangle {
            implicitWidth: 200
            color: CorvaneThemes.dark.surfaceContainerHigh
            radius: 4
        }
        Repeater {
            model: root.sections
            delegate: MenuItem {
                id: entry
                required property string sectionId
                required text
                required property url fileUrl
                required property url folderUrl
                objectName: "exportItem_" + entry.sectionId
                Accessible.name: entry.text
                // A menu item has no action of its own for assistive technology.
                Accessible.onPressAction: {
                    menu.close()
                    root.choose(entry.sectionId, entry.fileUrl, entry.folderUrl)
                }
                onTriggered: root.choose(entry.sectionId, entry.fileUrl, entry.folderUrl)
            }
        }
    }

    SaveDialogAccess { id: saveDialogAccess }

    // The desktop's own dialog where it has one (through the XDG desktop
    // portal or its platform theme), otherwise Qt's.
    FileDialog {
        id: fileDialog
        objectName: "exportFileDialog"
        title: qsTr("Export as CSV")
        acceptLabel: qsTr("Save")
        fileMode: FileDialog.SaveFile
        defaultSuffix: "csv"
        nameFilters: [qsTr("CSV files (*.csv)"), qsTr("All files (*)")]
        onAccepted: root.save(fileDialog.selectedFile)
        onRejected: root.pendingId = ""
    }

    Dialog {
        id: errorDialog
        objectName: "exportErrorDialog"
        property string message
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(440, parent ? parent.width - 32 : 440)
        modal: true
        title: qsTr("Export failed")
        standardButtons: Dialog.Ok
        Material.background: CorvaneThemes.dark.surfaceContainerHigh
        background: Rectangle {
            color: CorvaneThemes.dark.surfaceContainerHigh
            radius: 4
        }
        Overlay.modal: Rectangle { color: "#99000000" }
        Label {
            objectName: "exportErrorText"
            width: parent.width
            wrapMode: Text.Wrap
            text: errorDialog.message
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
    }
}

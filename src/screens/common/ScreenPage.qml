import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Design
import Wattmere.Widgets

// The frame of every screen, top to bottom: the app header with the screen's
// `tools` and Refresh, the date bar (with `dateBar`), the screen's `bars`, and
// the body built from `content`.
//
// With `status` set the body is that load's switch: the loading view while it
// is pending, the error view with Retry (which refreshes) when it failed, and
// the content once it succeeded. The content is built once, or with
// `rebuildOnLoad` afresh for every successful load, so what one load showed
// never stays under the next. Without `status` (a screen whose parts load on
// their own) the content is the whole body.
//
// The window's shortcuts act on the shown screen through refresh() (F5 /
// Ctrl+R) and, where `canGoPrevious` / `canGoNext` hold, previousDay() /
// nextDay() (Alt+Left / Alt+Right). The date bar's buttons are enabled by the
// same two properties and call the same functions; a screen answers with its
// handlers of the *Requested signals.
//
// With `exporter` set (the screen's state) the header's Export button offers
// the sections the state can save as CSV; openExportMenu() (Ctrl+E) opens
// its menu.
//
// With `liveMode` set (the shell's LiveMode) the header also shows the Live
// toggle and, while it is on, the "Updated HH:mm" text it gives.
Item {
    id: page
    // Header buttons shown before Refresh.
    property alias tools: toolRow.data
    // Items between the header (or the date bar) and the body, in a column.
    property alias bars: barColumn.data

    property bool dateBar: false
    property string dateText
    property bool canGoPrevious: false
    property bool canGoNext: false

    property QtObject status: null
    property QtObject liveMode: null
    property bool rebuildOnLoad: false
    property QtObject exporter: null
    readonly property alias exportButton: exportButton
    required property Component content

    signal refreshRequested()
    signal previousDayRequested()
    signal nextDayRequested()
    // The date bar's date was pressed: the screen opens its date picker.
    signal pickRequested()

    function refresh() { page.refreshRequested() }
    function previousDay() { if (page.canGoPrevious) page.previousDayRequested() }
    function nextDay() { if (page.canGoNext) page.nextDayRequested() }
    function openExportMenu() { exportButton.openMenu() }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        CorvaneAppHeader {
            Layout.fillWidth: true
            title: "Wattmere"
            logo: AppInfo.logo
            Row {
                id: liveRow
                // The header's action row lines its items up at the top.
                anchors.verticalCenter: parent.verticalCenter
                visible: page.liveMode !== null
                spacing: 10
                Text {
                    objectName: "liveUpdatedText"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: text.length > 0
                    text: page.liveMode !== null ? page.liveMode.updatedText : ""
                    color: "white"
                    font.pixelSize: 13
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                // The Live toggle: a chip, filled with a lit dot while on.
                AbstractButton {
                    id: liveButton
                    objectName: "liveButton"
                    anchors.verticalCenter: parent.verticalCenter
                    checkable: true
                    checked: page.liveMode !== null && page.liveMode.enabled
                    onToggled: page.liveMode.enabled = liveButton.checked
                    text: qsTr("Live")
                    implicitHeight: 32
                    implicitWidth: liveChipRow.implicitWidth + 24
                    ToolTip.visible: hovered
                    ToolTip.delay: 700
                    ToolTip.text: qsTr("Keep this screen up to date")
                    Accessible.role: Accessible.CheckBox
                    Accessible.name: qsTr("Live mode")
                    Accessible.checkable: true
                    Accessible.checked: liveButton.checked
                    Accessible.onPressAction: { liveButton.toggle(); liveButton.toggled() }
                    Accessible.onToggleAction: { liveButton.toggle(); liveButton.toggled() }
                    // Space is handled by the button; Enter and Return toggle it too.
                    Keys.onReturnPressed: { liveButton.toggle(); liveButton.toggled() }
                    Keys.onEnterPressed: { liveButton.toggle(); liveButton.toggled() }

                    FocusRing { control: liveButton; radius: 19 }
                    background: Rectangle {
                        radius: 16
                        color: liveButton.checked ? CorvaneThemes.dark.primaryContainer
                                                  : liveButton.hovered ? Qt.rgba(1, 1, 1, 0.08) : "transparent"
                        border.width: liveButton.checked ? 0 : 1
                        border.color: CorvaneThemes.dark.outline
                    }
                    contentItem: Item {
                        Row {
                            id: liveChipRow
                            anchors.centerIn: parent
                            spacing: 6
                            Rectangle {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 8
                                height: 8
                                radius: 4
                                color: liveButton.checked ? CorvaneThemes.dark.primary : CorvaneThemes.dark.outline
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: liveButton.text
                                color: liveButton.checked ? CorvaneThemes.dark.onPrimaryContainer : "white"
                                font.pixelSize: 13
                                font.weight: Font.Medium
                            }
                        }
                    }
                }
            }
            Row { id: toolRow }
            ExportButton {
                id: exportButton
                exporter: page.exporter
            }
            IconToolButton {
                objectName: "refreshButton"
                iconName: "refresh"
                toolTipText: qsTr("Refresh (F5)")
                Accessible.name: qsTr("Refresh")
                onClicked: page.refresh()
            }
        }

        Loader {
            Layout.fillWidth: true
            active: page.dateBar
            sourceComponent: PageDateBar { screenPage: page }
        }

        Item {
            Layout.fillWidth: true
            implicitHeight: barColumn.implicitHeight
            ColumnLayout {
                id: barColumn
                width: parent.width
                spacing: 0
            }
        }

        Loader {
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: page.status !== null ? loadSwitch : page.content
        }
    }

    Component {
        id: loadSwitch
        LoadSwitch {
            objectName: "loadSwitch"
            status: page.status
            onRetry: page.refresh()

            Loader {
                objectName: "contentLoader"
                anchors.fill: parent
                active: !page.rebuildOnLoad || page.status.ready
                sourceComponent: page.content
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import QtQuick.Layouts
import Corvane.Design
import Wattmere.Widgets
import Wattmere.Screens.Common

// The frame of every screen, top to bottom: the app header with the screen's
// `tools` and Refresh, the date bar (with `dateBar`), the screen's `bars`, and
// the body built from `content`.
//
// Everything the frame does with the screen's state goes through
// `screenState`. A screen with one load has that load's switch as its body:
// the loading view while it is pending, the error view with Retry (which
// refreshes) when it failed, and the content once it succeeded. The content is
// built once, or with `rebuildOnLoad` afresh for every successful load, so
// what one load showed never stays under the next. A screen with several
// loads (whose parts follow their own) has the content as its whole body.
// `loading` is the state's: true while any of its loads runs.
//
// The window's shortcuts act on the shown screen through refresh() (F5 /
// Ctrl+R), which refreshes the state, and, where `canGoPrevious` /
// `canGoNext` hold, previousDay() / nextDay() (Alt+Left / Alt+Right), which
// move `day`. The date bar (PageDateBar) shows `day`, its buttons are enabled
// by the same two properties and call the same functions, and its date opens
// the date picker on the day (when the day is pickable).
//
// The header's Export button offers the sections the state can save as CSV;
// openExportMenu() (Ctrl+E) opens its menu.
//
// With `liveMode` set (the shell's LiveMode) the header also shows the Live
// toggle and, while it is on, the "Updated HH:mm" text it gives.
//
// With `alertsPanel` set (the window's) the header's Alerts button opens it.
Item {
    id: page
    // Header buttons shown before Refresh.
    property alias tools: toolRow.data
    // Items between the header (or the date bar) and the body, in a column.
    property alias bars: barColumn.data

    // The state this screen shows (made by the application).
    required property ScreenState screenState
    readonly property bool loading: page.screenState.loading
    // The load whose switch is the body: the state's only one, if it has one.
    readonly property LoadStatus status: page.screenState.loads.length === 1 ? page.screenState.loads[0] : null

    // The day the date bar shows and the day shortcuts move; null for none.
    property DayCursor day: null
    property bool dateBar: false
    property bool canGoPrevious: page.day !== null && page.day.previousEnabled
    property bool canGoNext: page.day !== null && page.day.nextEnabled

    // The shell's live mode.
    property LiveMode liveMode: null
    // The window's alerts panel; null: no Alerts button.
    property T.Popup alertsPanel: null
    property bool rebuildOnLoad: false
    readonly property alias exportButton: exportButton
    // The date picker of a pickable day; null without one.
    // (A Loader's item is a QtObject to qmllint, which sees no `dialog` on it.)
    // qmllint disable type
    readonly property DatePickerDialog datePicker: pickerLoader.item !== null ? pickerLoader.item.dialog : null
    // qmllint enable type
    required property Component content

    function refresh() { page.screenState.refresh() }
    function previousDay() { if (page.canGoPrevious) page.day.previous() }
    function nextDay() { if (page.canGoNext) page.day.next() }
    function openExportMenu() { exportButton.openMenu() }
    // Opens the date picker on the day, from the first pickable day to today
    // (read from the clock now).
    function openDatePicker() {
        const picker = page.datePicker
        if (picker === null)
            return
        picker.firstDate = page.day.firstDate
        picker.lastDate = page.day.lastDate
        picker.currentDate = picker.lastDate
        picker.initialDate = page.day.initialDate
        picker.open()
    }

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
                    implicitWidth: contentItem.implicitWidth + 24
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
                    // Sized by its one child, which carries no id (the
                    // button creates its content item when it needs it).
                    contentItem: Item {
                        implicitWidth: children[0].implicitWidth
                        implicitHeight: children[0].implicitHeight
                        Row {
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
                screenState: page.screenState
            }
            IconToolButton {
                objectName: "alertsButton"
                visible: page.alertsPanel !== null
                iconName: "notifications"
                toolTipText: qsTr("Alerts (Ctrl+Shift+A)")
                Accessible.name: qsTr("Alerts")
                onClicked: page.alertsPanel.open()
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
            // The page's own date bar, as PageDateBar shows it (which a page
            // whose whole body scrolls puts in its column).
            sourceComponent: DateSelector {
                objectName: "dateSelector"
                // Outer ids in a component a Loader builds (see scripts/lint-qml.sh).
                // qmllint disable unqualified
                dateText: page.day.text
                previousEnabled: page.canGoPrevious
                nextEnabled: page.canGoNext
                pickEnabled: page.day.pickable
                onPrevious: page.previousDay()
                onNext: page.nextDay()
                onPick: page.openDatePicker()
                // qmllint enable unqualified
            }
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

    Loader {
        id: pickerLoader
        active: page.day !== null && page.day.pickable
        sourceComponent: Item {
            readonly property alias dialog: picker
            DatePickerDialog {
                id: picker
                objectName: "datePicker"
                onPicked: date => page.day.pick(date)
            }
        }
    }

    Component {
        id: loadSwitch
        LoadSwitch {
            objectName: "loadSwitch"
            // Outer ids in a component a Loader builds (see scripts/lint-qml.sh).
            // qmllint disable unqualified
            status: page.status
            onRetry: page.refresh()

            Loader {
                objectName: "contentLoader"
                anchors.fill: parent
                active: !page.rebuildOnLoad || page.status.ready
                sourceComponent: page.content
                // qmllint enable unqualified
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Design
import Wattmere.Widgets
import Wattmere.Screens.Prices

// The Prices screen: header with a refresh action, the date bar, the
// "Combined Chart" chip and the loading, error or content view of the
// selected day. The content is built afresh for every successful load, so a
// change of day never shows the previous day's data.
Item {
    id: root
    // The state this screen shows (made by the application).
    required property PricesState screenState
    readonly property bool loading: root.screenState.status.loading


    // The window's shortcuts act through these: refresh (F5 / Ctrl+R) and the
    // date bar's day (Alt+Left / Alt+Right); the date bar's buttons are
    // enabled by the same two properties.
    readonly property bool canGoPrevious: true
    readonly property bool canGoNext: root.screenState.nextEnabled
    function refresh() { root.screenState.refresh() }
    function previousDay() { if (root.canGoPrevious) root.screenState.previousDay() }
    function nextDay() { if (root.canGoNext) root.screenState.nextDay() }

    function openPicker() {
        picker.firstDate = root.screenState.firstPickableDate
        picker.lastDate = root.screenState.lastPickableDate()
        picker.currentDate = picker.lastDate
        picker.initialDate = root.screenState.dayKey
        picker.open()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        CorvaneAppHeader {
            Layout.fillWidth: true
            title: "Wattmere"
            logo: AppInfo.logo
            ToolButton {
                FocusRing { control: parent; outset: -4; radius: height / 2 }
                objectName: "refreshButton"
                ToolTip.visible: hovered
                ToolTip.delay: 700
                ToolTip.text: qsTr("Refresh (F5)")
                Accessible.name: "Refresh"
                Accessible.onPressAction: if (enabled) clicked()
                contentItem: Icon { name: "refresh"; color: "white" }
                onClicked: root.refresh()
            }
        }

        DateSelector {
            objectName: "dateSelector"
            Layout.fillWidth: true
            dateText: root.screenState.dateText
            previousEnabled: root.canGoPrevious
            nextEnabled: root.canGoNext
            onPrevious: root.previousDay()
            onNext: root.nextDay()
            onPick: root.openPicker()
        }

        Item {
            Layout.fillWidth: true
            implicitHeight: chip.implicitHeight + 16
            CombinedChartChip {
                id: chip
                objectName: "combinedChip"
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                checked: root.screenState.combined
                onToggled: root.screenState.combined = checked
            }
        }

        LoadSwitch {
            objectName: "loadSwitch"
            Layout.fillWidth: true
            Layout.fillHeight: true
            status: root.screenState.status
            onRetry: root.refresh()

            Loader {
                objectName: "contentLoader"
                anchors.fill: parent
                // Inactive from the moment a load begins (a new day begins
                // its load before the day is announced): the content of a
                // day is never shown under another.
                active: root.screenState.status.ready
                sourceComponent: PricesContent { prices: root.screenState }
            }
        }
    }

    DatePickerDialog {
        id: picker
        objectName: "datePicker"
        onPicked: date => { root.screenState.pickDate(date) }
    }
}

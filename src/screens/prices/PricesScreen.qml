import QtQuick
import QtQuick.Layouts
import Wattmere.Widgets
import Wattmere.Screens.Common
import Wattmere.Screens.Prices

// The Prices screen: header with a refresh action, the date bar, the
// "Combined Chart" chip and the loading, error or content view of the
// selected day. The content is built afresh for every successful load, so a
// change of day never shows the previous day's data.
ScreenPage {
    id: root
    // The state this screen shows (made by the application).
    required property PricesState screenState
    exporter: root.screenState
    readonly property bool loading: root.screenState.status.loading

    dateBar: true
    dateText: root.screenState.dateText
    canGoPrevious: true
    canGoNext: root.screenState.nextEnabled
    onRefreshRequested: root.screenState.refresh()
    onPreviousDayRequested: root.screenState.previousDay()
    onNextDayRequested: root.screenState.nextDay()
    onPickRequested: {
        picker.firstDate = root.screenState.firstPickableDate
        picker.lastDate = root.screenState.lastPickableDate()
        picker.currentDate = picker.lastDate
        picker.initialDate = root.screenState.dayKey
        picker.open()
    }

    bars: Item {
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
    status: root.screenState.status
    // Inactive from the moment a load begins (a new day begins its load
    // before the day is announced): the content of a day is never shown
    // under another.
    rebuildOnLoad: true
    content: PricesContent { prices: root.screenState }

    DatePickerDialog {
        id: picker
        objectName: "datePicker"
        onPicked: date => { root.screenState.pickDate(date) }
    }
}

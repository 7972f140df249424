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
    // The screen makes its own state unless one is given at creation (the
    // shell gives one, so that the first load starts before the view exists).
    property PricesState prices: null
    readonly property bool loading: root.prices === null || root.prices.status.loading

    Component { id: stateMaker; PricesState {} }
    Component.onCompleted: if (root.prices === null) root.prices = stateMaker.createObject(root)

    // The window's shortcuts act through these: refresh (F5 / Ctrl+R) and the
    // date bar's day (Alt+Left / Alt+Right); the date bar's buttons are
    // enabled by the same two properties.
    readonly property bool canGoPrevious: root.prices !== null
    readonly property bool canGoNext: root.prices !== null && root.prices.nextEnabled
    function refresh() { if (root.prices !== null) root.prices.refresh() }
    function previousDay() { if (root.canGoPrevious) root.prices.previousDay() }
    function nextDay() { if (root.canGoNext) root.prices.nextDay() }

    function openPicker() {
        if (root.prices === null)
            return
        picker.firstDate = root.prices.firstPickableDate
        picker.lastDate = root.prices.lastPickableDate()
        picker.currentDate = picker.lastDate
        picker.initialDate = root.prices.dayKey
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
            dateText: root.prices !== null ? root.prices.dateText : ""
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
                checked: root.prices !== null && root.prices.combined
                onToggled: if (root.prices !== null) root.prices.combined = checked
            }
        }

        LoadSwitch {
            objectName: "loadSwitch"
            Layout.fillWidth: true
            Layout.fillHeight: true
            status: root.prices !== null ? root.prices.status : null
            onRetry: root.refresh()

            Loader {
                objectName: "contentLoader"
                anchors.fill: parent
                // Inactive from the moment a load begins (a new day begins
                // its load before the day is announced): the content of a
                // day is never shown under another.
                active: root.prices !== null && root.prices.status.ready
                sourceComponent: PricesContent { prices: root.prices }
            }
        }
    }

    DatePickerDialog {
        id: picker
        objectName: "datePicker"
        onPicked: date => { if (root.prices !== null) root.prices.pickDate(date) }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Design
import Wattmere.Widgets
import Wattmere.Screens.Generation

// Generation: the selected day's half-hourly mix, the current instant and
// day-to-date tables, the last 7 days and 4 weeks, each section with its own
// load; a "Simplify" chip and the power source guide.
Item {
    id: root
    // The screen makes its own state unless one is given at creation (tests).
    property GenerationState state: null
    readonly property bool loading: root.state === null || root.state.loading
    readonly property alias helpSheet: helpSheet
    readonly property alias datePicker: picker

    Component { id: stateMaker; GenerationState {} }
    Component.onCompleted: if (root.state === null) root.state = stateMaker.createObject(root)

    function showHelpSheet() { helpSheet.open() }

    // The window's shortcuts act through these: refresh (F5 / Ctrl+R) and the
    // date bar's day (Alt+Left / Alt+Right); the date bar's buttons are
    // enabled by the same two properties.
    readonly property bool canGoPrevious: root.state !== null
    readonly property bool canGoNext: root.state !== null && root.state.nextEnabled
    function refresh() { if (root.state !== null) root.state.refresh() }
    function previousDay() { if (root.canGoPrevious) root.state.previousDay() }
    function nextDay() { if (root.canGoNext) root.state.nextDay() }

    Loader {
        anchors.fill: parent
        active: root.state !== null
        sourceComponent: body
    }

    // The screen dimmed under the power source guide; a press on it only
    // closes the guide.
    Rectangle {
        objectName: "guideDim"
        anchors.fill: parent
        z: 100
        visible: helpSheet.visible
        color: "#80000000"
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            onWheel: wheel => wheel.accepted = true
        }
    }

    HelpSheet { id: helpSheet }

    DatePickerDialog {
        id: picker
        objectName: "datePicker"
        firstDate: root.state ? root.state.pickerFirstDate : ""
        lastDate: root.state ? root.state.pickerLastDate : ""
        initialDate: root.state ? root.state.pickerInitialDate : ""
        currentDate: root.state ? root.state.pickerLastDate : ""
        onPicked: date => root.state.pickDate(date)
    }

    Component {
        id: body
        ColumnLayout {
            spacing: 0

            CorvaneAppHeader {
                Layout.fillWidth: true
                title: "Wattmere"
                logo: AppInfo.logo
                ToolButton {
                    FocusRing { control: parent; outset: -4; radius: height / 2 }
                    objectName: "helpButton"
                    ToolTip.visible: hovered
                    ToolTip.delay: 700
                    ToolTip.text: qsTr("Power source guide")
                    Accessible.name: qsTr("Power source guide")
                    Accessible.onPressAction: if (enabled) clicked()
                    contentItem: Icon { name: "help_outline"; color: "white" }
                    onClicked: root.showHelpSheet()
                }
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

            Flickable {
                id: page
                objectName: "pageScroll"
                Layout.fillWidth: true
                Layout.fillHeight: true
                contentWidth: width
                contentHeight: column.implicitHeight
                flickableDirection: Flickable.VerticalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                ScrollBar.vertical: ScrollBar {}

                KeepFocusInView { flickable: page }

                Column {
                    id: column
                    width: page.width

                    DateSelector {
                        objectName: "dateSelector"
                        width: parent.width
                        dateText: root.state.dateText
                        previousEnabled: root.canGoPrevious
                        nextEnabled: root.canGoNext
                        onPrevious: root.previousDay()
                        onNext: root.nextDay()
                        onPick: picker.open()
                    }

                    Item {
                        width: parent.width
                        height: chip.height + 16
                        SimplifyChip {
                            id: chip
                            objectName: "simplifyChip"
                            x: 16
                            y: 8
                            text: "Simplify"
                            checked: root.state.simplify
                            onClicked: root.state.simplify = !root.state.simplify
                        }
                    }

                    // The selected day.
                    SectionSwitch {
                        objectName: "selectedDaySection"
                        width: parent.width
                        status: root.state.selectedDayStatus
                        loadingHeight: 200
                        errorHeight: 160
                        contentHeight: root.state.selectedDayEmpty ? 160 : halfHourly.implicitHeight
                        onRetry: root.state.retrySelectedDay()

                        Text {
                            objectName: "selectedDayNoData"
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            visible: root.state.selectedDayEmpty
                            width: parent.width
                            height: 160
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            text: "No data"
                            color: "#9E9E9E"
                            font.pixelSize: CorvaneThemes.dark.bodyMedium
                        }
                        HalfHourlyChart {
                            id: halfHourly
                            visible: !root.state.selectedDayEmpty
                            width: parent.width
                            model: root.state.halfHourly
                            dayKey: root.state.selectedDayKey
                            dateText: root.state.dateText
                        }
                    }

                    Item { width: 1; height: 8 }

                    // The current position.
                    SectionSwitch {
                        objectName: "statsSection"
                        width: parent.width
                        status: root.state.statsStatus
                        loadingHeight: 120
                        errorHeight: 220
                        contentHeight: tables.implicitHeight
                        onRetry: root.state.retryStats()

                        Row {
                            id: tables
                            x: 8
                            width: parent.width - 16
                            spacing: 8
                            FuelTable {
                                objectName: "instantTable"
                                width: (tables.width - 8) / 2
                                model: root.state.instantTable
                            }
                            FuelTable {
                                objectName: "dayTable"
                                width: (tables.width - 8) / 2
                                model: root.state.dayTable
                            }
                        }
                    }

                    // The last 7 days and 4 weeks.
                    SectionSwitch {
                        objectName: "multiDaySection"
                        width: parent.width
                        status: root.state.multiDayStatus
                        loadingHeight: 360
                        errorHeight: 220
                        contentHeight: multiDay.implicitHeight
                        onRetry: root.state.retryMultiDay()

                        Row {
                            id: multiDay
                            width: parent.width
                            Column {
                                width: multiDay.width / 2
                                SectionLabel { text: "Last 7 Days" }
                                DailyBarChart {
                                    objectName: "sevenDayChart"
                                    title: "Daily generation by fuel type, last 7 days"
                                    width: parent.width
                                    model: root.state.sevenDayChart
                                }
                                FuelTable {
                                    objectName: "sevenDayTable"
                                    x: 8
                                    width: parent.width - 12
                                    model: root.state.sevenDayTable
                                }
                            }
                            Column {
                                width: multiDay.width / 2
                                SectionLabel { text: "Last 4 Weeks" }
                                DailyBarChart {
                                    objectName: "fourWeekChart"
                                    title: "Weekly generation by fuel type, last 4 weeks"
                                    width: parent.width
                                    model: root.state.fourWeekChart
                                }
                                FuelTable {
                                    objectName: "fourWeekTable"
                                    x: 4
                                    width: parent.width - 12
                                    model: root.state.fourWeekTable
                                }
                            }
                        }
                    }

                    Item { width: 1; height: 16 }
                }
            }
        }
    }
}

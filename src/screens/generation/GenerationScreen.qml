import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Design
import Wattmere.Widgets
import Wattmere.Screens.Common
import Wattmere.Screens.Generation

// Generation: the selected day's half-hourly mix, the current instant and
// day-to-date tables, the last 7 days and 4 weeks, each section with its own
// load; a "Simplify" chip and the power source guide. The whole page scrolls,
// its date bar with it.
ScreenPage {
    id: root
    // The screen's state as its own type.
    readonly property GenerationState generation: root.screenState as GenerationState
    readonly property alias helpSheet: helpSheet

    function showHelpSheet() { helpSheet.open() }

    day: root.generation.day

    tools: IconToolButton {
        objectName: "helpButton"
        iconName: "help_outline"
        toolTipText: qsTr("Power source guide")
        Accessible.name: qsTr("Power source guide")
        onClicked: root.showHelpSheet()
    }

    content: Flickable {
        id: page
        objectName: "pageScroll"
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

            PageDateBar {
                width: parent.width
                // Outer ids in a component a Loader builds (see scripts/lint-qml.sh).
                // qmllint disable unqualified
                screenPage: root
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
                    checked: root.generation.simplify
                    onToggled: root.generation.simplify = chip.checked
                }
            }

            // The selected day.
            SectionSwitch {
                objectName: "selectedDaySection"
                width: parent.width
                status: root.generation.selectedDayStatus
                loadingHeight: 200
                errorHeight: 160
                contentHeight: root.generation.selectedDayEmpty ? 160 : selectedDay.implicitHeight
                onRetry: root.generation.retrySelectedDay()

                Text {
                    objectName: "selectedDayNoData"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    visible: root.generation.selectedDayEmpty
                    width: parent.width
                    height: 160
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    text: "No data"
                    color: "#9E9E9E"
                    font.pixelSize: CorvaneThemes.dark.bodyMedium
                }
                Column {
                    id: selectedDay
                    visible: !root.generation.selectedDayEmpty
                    width: parent.width
                    spacing: 8
                    HalfHourlyChart {
                        id: halfHourly
                        width: parent.width
                        model: root.generation.halfHourly
                        dayKey: root.generation.day.key
                        dateText: root.generation.day.text
                    }
                    // What the day's solar segments are (or why none), and
                    // the day's table with them, opened on request.
                    SolarNoteRow {
                        id: solarRow
                        objectName: "solarNoteRow"
                        x: 8
                        width: parent.width - 16
                        note: root.generation.solarNote
                    }
                    SelectedDayTable {
                        visible: solarRow.open
                        x: 8
                        width: parent.width - 16
                        height: visible ? implicitHeight : 0
                        model: root.generation.selectedDayTable
                        note: root.generation.solarNote
                    }
                }
            }

            Item { width: 1; height: 8 }

            // The current position.
            SectionSwitch {
                objectName: "statsSection"
                width: parent.width
                status: root.generation.statsStatus
                loadingHeight: 120
                errorHeight: 220
                contentHeight: tables.implicitHeight
                onRetry: root.generation.retryStats()

                Row {
                    id: tables
                    x: 8
                    width: parent.width - 16
                    spacing: 8
                    FuelTable {
                        objectName: "instantTable"
                        width: (tables.width - 8) / 2
                        model: root.generation.instantTable
                    }
                    FuelTable {
                        objectName: "dayTable"
                        width: (tables.width - 8) / 2
                        model: root.generation.dayTable
                    }
                }
            }

            // The last 7 days and 4 weeks.
            SectionSwitch {
                objectName: "multiDaySection"
                width: parent.width
                status: root.generation.multiDayStatus
                loadingHeight: 360
                errorHeight: 220
                contentHeight: multiDay.implicitHeight
                onRetry: root.generation.retryMultiDay()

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
                            model: root.generation.sevenDayChart
                        }
                        FuelTable {
                            objectName: "sevenDayTable"
                            x: 8
                            width: parent.width - 12
                            model: root.generation.sevenDayTable
                        }
                    }
                    Column {
                        width: multiDay.width / 2
                        SectionLabel { text: "Last 4 Weeks" }
                        DailyBarChart {
                            objectName: "fourWeekChart"
                            title: "Weekly generation by fuel type, last 4 weeks"
                            width: parent.width
                            model: root.generation.fourWeekChart
                        }
                        FuelTable {
                            objectName: "fourWeekTable"
                            x: 4
                            width: parent.width - 12
                            model: root.generation.fourWeekTable
                            // qmllint enable unqualified
                        }
                    }
                }
            }

            Item { width: 1; height: 16 }
        }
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
}

pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Corvane.Design
import Wattmere.Widgets

// A modal date picker: a month grid between a first and a last date, month
// navigation, "Cancel" and "OK". Dates are "yyyy-MM-dd" texts. Each opening
// starts again from initialDate (moved into the range when outside it);
// "OK" emits picked(date), "Cancel", Escape or a tap outside change nothing.
// From the keyboard the month grid is one stop: the arrow keys move the
// selected day (a week up and down), Page Up / Page Down by a month, Enter
// confirms like "OK".
Dialog {
    id: root
    property string firstDate
    property string lastDate
    property string initialDate
    // Marked with a ring when shown (usually today); "" for none.
    property string currentDate
    signal picked(string date)

    readonly property alias model: pickerModel
    readonly property string selectedDate: pickerModel.selectedDate
    // The side of a day's cell in the month grid.
    readonly property real cellSize: 40

    modal: true
    focus: true
    // Not shown (the header below stands in its place): the dialog's
    // accessible name.
    title: qsTr("Choose date")
    padding: 0
    topPadding: 0
    bottomPadding: 0
    parent: Overlay.overlay
    anchors.centerIn: parent
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Material.background: CorvaneThemes.dark.surfaceContainerHigh
    // A plain surface: the style's own one is drawn through a shader effect,
    // which the software renderer leaves out (a see-through dialog).
    background: Rectangle {
        color: CorvaneThemes.dark.surfaceContainerHigh
        radius: 4
    }
    // A dark scrim, as under the app's other modal surfaces.
    Overlay.modal: Rectangle { color: "#99000000" }
    Material.accent: CorvaneThemes.dark.primary

    DatePickerModel {
        id: pickerModel
        currentDate: root.currentDate
    }

    // A day's cell of the month grid (blank before the first day).
    component DayCell: Item {
        id: cellItem
        required property var modelData
        readonly property bool blank: modelData.day === 0
        // Whether the month grid has the keyboard focus.
        property bool gridFocused
        signal chosen(string date)

        AbstractButton {
            id: dayButton
            objectName: cellItem.blank ? "" : "pickerDay-" + cellItem.modelData.date
            anchors.fill: parent
            anchors.margins: 2
            visible: !cellItem.blank
            enabled: cellItem.modelData.enabled
            // The grid takes the keyboard focus as a whole.
            focusPolicy: Qt.NoFocus
            Accessible.name: cellItem.modelData.date
            Accessible.onPressAction: if (enabled) clicked()
            Accessible.role: Accessible.Button
            background: Rectangle {
                radius: width / 2
                color: cellItem.modelData.selected ? CorvaneThemes.dark.primary
                     : dayButton.hovered ? Qt.rgba(1, 1, 1, 0.08) : "transparent"
                border.width: cellItem.modelData.current && !cellItem.modelData.selected ? 1 : 0
                border.color: CorvaneThemes.dark.primary
            }
            contentItem: Text {
                text: cellItem.modelData.day
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: CorvaneThemes.dark.bodySmall
                color: cellItem.modelData.selected ? CorvaneThemes.dark.onPrimary
                     : !cellItem.modelData.enabled ? "#5C6270"
                     : cellItem.modelData.current ? CorvaneThemes.dark.primary
                     : CorvaneThemes.dark.onSurface
            }
            onClicked: cellItem.chosen(cellItem.modelData.date)
            // The selected day carries the ring while the grid has the focus.
            Rectangle {
                objectName: "focusRing"
                anchors.fill: parent
                anchors.margins: -1
                radius: width / 2
                visible: cellItem.gridFocused && cellItem.modelData.selected
                color: "transparent"
                border.width: 2
                border.color: CorvaneThemes.dark.onSurface
            }
        }
    }

    onAboutToShow: pickerModel.reset(root.firstDate, root.lastDate, root.initialDate)
    onAccepted: root.picked(pickerModel.selectedDate)

    header: Rectangle {
        implicitHeight: headerColumn.implicitHeight + 32
        color: CorvaneThemes.dark.primaryContainer
        radius: 4
        Column {
            id: headerColumn
            x: 24
            y: 16
            spacing: 8
            Text {
                objectName: "pickerHeading"
                Accessible.role: Accessible.Heading
                Accessible.name: qsTr("Select date")
                text: qsTr("SELECT DATE")
                color: CorvaneThemes.dark.onPrimaryContainer
                font.pixelSize: CorvaneThemes.dark.labelSmall
                font.weight: Font.Medium
            }
            Text {
                objectName: "pickerSelectedTitle"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                text: pickerModel.selectedTitle
                color: CorvaneThemes.dark.onPrimaryContainer
                font.pixelSize: 30
            }
        }
    }

    contentItem: ColumnLayout {
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 8
            Layout.topMargin: 8
            Text {
                objectName: "pickerMonthTitle"
                Layout.fillWidth: true
                text: pickerModel.monthTitle
                color: CorvaneThemes.dark.onSurface
                font.pixelSize: CorvaneThemes.dark.titleSmall
                font.weight: Font.Medium
            }
            IconToolButton {
                objectName: "pickerPreviousMonth"
                enabled: pickerModel.previousMonthEnabled
                iconName: "chevron_left"
                iconColor: CorvaneThemes.dark.onSurface
                Accessible.name: qsTr("Previous month")
                onClicked: pickerModel.previousMonth()
            }
            IconToolButton {
                objectName: "pickerNextMonth"
                enabled: pickerModel.nextMonthEnabled
                iconName: "chevron_right"
                iconColor: CorvaneThemes.dark.onSurface
                Accessible.name: qsTr("Next month")
                onClicked: pickerModel.nextMonth()
            }
        }

        // No ids inside the content item: the dialog creates it when needed.
        Grid {
            Layout.alignment: Qt.AlignHCenter
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.preferredHeight: 28 + 6 * root.cellSize
            columns: 7
            objectName: "pickerGrid"
            focus: true
            activeFocusOnTab: true
            Accessible.role: Accessible.Table
            Accessible.name: pickerModel.monthTitle
            Accessible.description: pickerModel.selectedTitle
            Keys.onLeftPressed: pickerModel.moveSelection(-1)
            Keys.onRightPressed: pickerModel.moveSelection(1)
            Keys.onUpPressed: pickerModel.moveSelection(-7)
            Keys.onDownPressed: pickerModel.moveSelection(7)
            Keys.onPressed: event => {
                if (event.key === Qt.Key_PageUp) {
                    pickerModel.moveSelectionMonths(-1)
                    event.accepted = true
                } else if (event.key === Qt.Key_PageDown) {
                    pickerModel.moveSelectionMonths(1)
                    event.accepted = true
                }
            }
            Keys.onReturnPressed: root.accept()
            Keys.onEnterPressed: root.accept()

            Repeater {
                model: pickerModel.weekdayNames
                Text {
                    required property string modelData
                    width: root.cellSize
                    height: 28
                    text: modelData
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: CorvaneThemes.dark.onSurfaceVariant
                    font.pixelSize: CorvaneThemes.dark.bodySmall
                }
            }
            Repeater {
                objectName: "pickerDays"
                model: pickerModel.days
                delegate: DayCell {
                    width: root.cellSize
                    height: root.cellSize
                    // The month grid (the Repeater's parent) has the focus.
                    gridFocused: parent !== null && parent.activeFocus
                    onChosen: date => pickerModel.select(date)
                }
            }
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        Button {
            id: cancelButton
            objectName: "pickerCancel"
            FocusRing { control: cancelButton; outset: -4; radius: 6 }
            flat: true
            font.capitalization: Font.MixedCase
            text: qsTr("Cancel")
            Accessible.onPressAction: if (enabled) clicked()
            DialogButtonBox.buttonRole: Dialog.RejectRole
        }
        Button {
            id: okButton
            objectName: "pickerOk"
            FocusRing { control: okButton; outset: -4; radius: 6 }
            flat: true
            font.capitalization: Font.MixedCase
            text: qsTr("OK")
            Accessible.onPressAction: if (enabled) clicked()
            DialogButtonBox.buttonRole: Dialog.AcceptRole
        }
    }
}

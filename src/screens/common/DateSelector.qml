import QtQuick
import QtQuick.Controls
import Corvane.Design
import Wattmere.Widgets

// The date bar: previous day, the date (opens the picker), next day.
// The screen formats the date text; a control whose action is disabled is
// shown disabled.
Rectangle {
    id: root
    property string dateText
    property bool previousEnabled: true
    property bool nextEnabled: true
    property bool pickEnabled: true
    signal previous()
    signal next()
    signal pick()

    implicitWidth: row.implicitWidth
    implicitHeight: 52
    color: "#161B22"

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4

        IconToolButton {
            objectName: "previousDayButton"
            enabled: root.previousEnabled
            iconName: "chevron_left"
            toolTipText: qsTr("Previous day (Alt+Left)")
            Accessible.name: qsTr("Previous day")
            onClicked: root.previous()
        }
        Button {
            objectName: "pickDateButton"
            FocusRing { control: parent; outset: -4; radius: 6 }
            flat: true
            enabled: root.pickEnabled
            text: root.dateText
            font.pixelSize: CorvaneThemes.dark.titleSmall
            // The date as written ("05 Mar 2024"), not the style's capitals.
            font.capitalization: Font.MixedCase
            Accessible.name: qsTr("Choose date, %1").arg(root.dateText)
            Accessible.onPressAction: if (enabled) clicked()
            onClicked: root.pick()
        }
        IconToolButton {
            objectName: "nextDayButton"
            enabled: root.nextEnabled
            iconName: "chevron_right"
            toolTipText: qsTr("Next day (Alt+Right)")
            Accessible.name: qsTr("Next day")
            onClicked: root.next()
        }
    }
}

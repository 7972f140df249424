pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Wattmere.Widgets

// One line under the selected day's chart: the footnote on its estimated
// solar and a toggle that opens the day's table (energy per fuel, solar
// included). The note comes from C++ and is shown as plain text.
Item {
    id: root
    property string note
    readonly property alias open: toggle.checked

    implicitHeight: Math.max(noteText.implicitHeight, toggle.implicitHeight)

    Text {
        id: noteText
        objectName: "solarNote"
        anchors.left: parent.left
        anchors.right: toggle.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: root.note
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        color: "#9E9E9E"
        font.pixelSize: 11
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        HoverHandler { id: noteHover }
        ToolTip.visible: noteHover.hovered && noteText.truncated
        ToolTip.text: root.note
    }

    AbstractButton {
        id: toggle
        objectName: "dayTableToggle"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        checkable: true
        text: toggle.checked ? qsTr("Hide the day's table") : qsTr("Show the day's table")
        implicitWidth: toggle.implicitContentWidth + 12
        implicitHeight: toggle.implicitContentHeight + 4
        Accessible.role: Accessible.CheckBox
        Accessible.name: qsTr("The day's table")
        Accessible.checkable: true
        Accessible.checked: toggle.checked
        Keys.onReturnPressed: toggle.toggle()
        Keys.onEnterPressed: toggle.toggle()

        FocusRing { control: toggle; radius: 4 }
        contentItem: Text {
            text: toggle.text + (toggle.checked ? " ▴" : " ▾")
            textFormat: Text.PlainText
            color: toggle.hovered ? "white" : "#53B1F2"
            font.pixelSize: 11
            horizontalAlignment: Text.AlignHCenter
        }
    }
}

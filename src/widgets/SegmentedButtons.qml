import QtQuick
import QtQuick.Controls
import Corvane.Design
import Wattmere.Widgets

// A segmented single-choice control: one segment per option, exactly one
// selected. Options are {label, icon?}; the selected one shows a check mark.
Rectangle {
    id: root
    property var options: []
    property int currentIndex: 0
    // objectName of each segment: prefix + label.
    property string segmentPrefix: "segment_"
    signal activated(int index)

    implicitWidth: segmentRow.implicitWidth
    implicitHeight: 40
    radius: height / 2
    color: "transparent"
    border.color: CorvaneThemes.dark.outline
    border.width: 1
    clip: true

    Row {
        id: segmentRow
        anchors.fill: parent
        Repeater {
            model: root.options
            AbstractButton {
                id: segment
                required property var modelData
                required property int index
                readonly property bool selected: root.currentIndex === index
                objectName: root.segmentPrefix + modelData.label
                text: modelData.label
                height: root.height
                implicitWidth: content.implicitWidth + 36
                checkable: false
                checked: selected
                Accessible.role: Accessible.RadioButton
                Accessible.name: modelData.label
                Accessible.checkable: true
                Accessible.checked: selected
                Accessible.onPressAction: segment.clicked()
                Accessible.onToggleAction: segment.clicked()
                // Space is handled by the button; Enter and Return activate it too.
                Keys.onReturnPressed: segment.clicked()
                Keys.onEnterPressed: segment.clicked()

                // Inside the segment: the control clips at its rounded outline.
                FocusRing { control: segment; outset: -3; radius: 6 }
                background: Rectangle {
                    color: segment.selected ? CorvaneThemes.dark.secondaryContainer
                                            : (segment.hovered ? "#1AFFFFFF" : "transparent")
                    Rectangle {
                        visible: segment.index > 0
                        width: 1; height: parent.height
                        color: CorvaneThemes.dark.outline
                    }
                }
                contentItem: Item {
                    implicitWidth: content.implicitWidth
                    implicitHeight: content.implicitHeight
                    Row {
                        id: content
                        anchors.centerIn: parent
                        spacing: 8
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: segment.selected || (segment.modelData.icon !== undefined)
                            name: segment.selected ? "check" : (segment.modelData.icon || "")
                            size: 16
                            color: segment.selected ? CorvaneThemes.dark.onSecondaryContainer
                                                    : CorvaneThemes.dark.onSurface
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: segment.modelData.label
                            font.pixelSize: CorvaneThemes.dark.labelLarge
                            font.weight: Font.Medium
                            color: segment.selected ? CorvaneThemes.dark.onSecondaryContainer
                                                    : CorvaneThemes.dark.onSurface
                        }
                    }
                }
                onClicked: root.activated(index)
            }
        }
    }
}

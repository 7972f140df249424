pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Corvane.Design
import Wattmere.Widgets

// A segmented single-choice control: one segment per option, exactly one
// selected. The options are a row model of SegmentOption rows (label,
// iconName: "" for none); the selected one shows a check mark.
// Each segment is a radio button to assistive technology; Space, Enter and
// Return choose the focused one.
Rectangle {
    id: root
    property RowModel options: null
    property int currentIndex: 0
    // objectName of each segment: prefix + label.
    property string segmentPrefix: "segment_"
    // Look: the icon's size, the room around a segment's icon and label, and
    // whether the outer segments are rounded at the control's ends (otherwise
    // the segments are square and the control clips them at its box).
    property real iconSize: 16
    property real segmentPadding: 36
    property bool roundedEnds: false
    signal activated(int index)

    implicitWidth: segmentRow.implicitWidth
    implicitHeight: 40
    radius: height / 2
    color: "transparent"
    border.color: CorvaneThemes.dark.outline
    border.width: 1
    clip: !root.roundedEnds

    Row {
        id: segmentRow
        anchors.fill: parent
        Repeater {
            model: root.options
            AbstractButton {
                id: segment
                required property string label
                required property string iconName
                required property int index
                readonly property bool selected: root.currentIndex === index
                readonly property color fill: selected ? CorvaneThemes.dark.secondaryContainer
                                                       : (hovered ? "#1AFFFFFF" : "transparent")
                objectName: root.segmentPrefix + segment.label
                text: segment.label
                height: root.height
                implicitWidth: contentItem.implicitWidth + root.segmentPadding
                checkable: false
                checked: selected
                Accessible.role: Accessible.RadioButton
                Accessible.name: segment.label
                Accessible.checkable: true
                Accessible.checked: selected
                Accessible.onPressAction: segment.clicked()
                Accessible.onToggleAction: segment.clicked()
                // Space is handled by the button; Enter and Return activate it too.
                Keys.onReturnPressed: segment.clicked()
                Keys.onEnterPressed: segment.clicked()

                FocusRing {
                    control: segment
                    outset: -3
                    radius: root.roundedEnds ? height / 2 - 3 : 6
                }
                background: Item {
                    // Rounded ends: a pill inside the outline, squared off
                    // on the side that meets the next segment.
                    Rectangle {
                        visible: root.roundedEnds
                        anchors.fill: parent
                        anchors.margins: 1
                        radius: height / 2
                        color: segment.fill
                    }
                    Rectangle {
                        x: root.roundedEnds && segment.index === 0 ? parent.width / 2 : 0
                        y: root.roundedEnds ? 1 : 0
                        width: root.roundedEnds ? parent.width / 2 : parent.width
                        height: root.roundedEnds ? parent.height - 2 : parent.height
                        color: segment.fill
                    }
                    Rectangle {
                        visible: segment.index > 0
                        width: 1; height: parent.height
                        color: CorvaneThemes.dark.outline
                    }
                }
                // Sized by its one child, which carries no id: the control
                // creates its content item when it needs it.
                contentItem: Item {
                    implicitWidth: children[0].implicitWidth
                    implicitHeight: children[0].implicitHeight
                    Row {
                        anchors.centerIn: parent
                        spacing: 8
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: segment.selected || segment.iconName.length > 0
                            name: segment.selected ? "check" : segment.iconName
                            size: root.iconSize
                            color: segment.selected ? CorvaneThemes.dark.onSecondaryContainer
                                                    : CorvaneThemes.dark.onSurface
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: segment.label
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

pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Shapes
import Corvane.Design
import Wattmere.Widgets

// Bottom navigation bar: one button per destination, the selected one with
// its filled icon on an indicator pill.
Rectangle {
    id: root
    // The shell's destinations: a row model of DestinationEntry rows.
    property RowModel destinations: null
    property int selectedIndex: 0
    signal activated(int index)

    implicitHeight: 80
    color: CorvaneThemes.dark.surfaceContainer

    RowLayout {
        anchors.fill: parent
        spacing: 0
        Repeater {
            model: root.destinations
            delegate: TabButton {
                id: button
                required property string label
                required property string iconName
                required property string selectedIconName
                required property int index
                readonly property bool selected: index === root.selectedIndex
                objectName: "destination_" + button.label
                Layout.fillWidth: true
                Layout.fillHeight: true
                focusPolicy: Qt.TabFocus
                // Checked while selected, so that assistive technology reads the selected
                // destination as checked from the start.
                checked: selected
                padding: 0
                Accessible.role: Accessible.PageTab
                Accessible.name: button.label
                Accessible.checked: selected
                Accessible.onPressAction: button.clicked()
                onClicked: root.activated(index)
                // Space is handled by the button; Enter and Return activate it too.
                Keys.onReturnPressed: button.clicked()
                Keys.onEnterPressed: button.clicked()

                contentItem: Item {
                    Column {
                        anchors.centerIn: parent
                        spacing: 4
                        Rectangle {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 64; height: 32; radius: 16
                            color: button.selected ? CorvaneThemes.dark.secondaryContainer
                                 : (button.hovered ? Qt.rgba(1, 1, 1, 0.06) : "transparent")
                            FocusRing { control: button; radius: 18 }
                            Icon {
                                objectName: "navIconFilled"
                                anchors.centerIn: parent
                                visible: button.selected
                                name: button.selectedIconName
                                size: 24
                                color: CorvaneThemes.dark.onSecondaryContainer
                            }
                            // Unselected: the glyph's outline (the bundled icon
                            // font has filled glyphs only).
                            Shape {
                                objectName: "navIconOutline"
                                anchors.centerIn: parent
                                width: 24
                                height: 24
                                visible: !button.selected
                                ShapePath {
                                    strokeColor: CorvaneThemes.dark.onSurfaceVariant
                                    strokeWidth: 1.5
                                    fillColor: "transparent"
                                    joinStyle: ShapePath.RoundJoin
                                    PathText {
                                        // Where the icon font's glyph stands in
                                        // its 24 px box.
                                        x: 0
                                        y: 3
                                        text: button.iconName
                                        font.family: "Material Icons"
                                        font.pixelSize: 24
                                    }
                                }
                            }
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: button.label
                            font.pixelSize: 12
                            font.weight: button.selected ? Font.Bold : Font.Medium
                            color: button.selected ? CorvaneThemes.dark.onSurface
                                                   : CorvaneThemes.dark.onSurfaceVariant
                        }
                    }
                }
                background: Item {}
            }
        }
    }
}

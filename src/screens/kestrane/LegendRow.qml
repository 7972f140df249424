pragma ComponentBehavior: Bound

import QtQuick
import Wattmere.Widgets

// The line legend under a chart: `entries`, a row model of legend entries
// {label, colour, dashed}, on one centred line when they fit the width
// given, else wrapped onto more lines.
// Give it its width (Layout.fillWidth in a layout): the line breaks then
// depend on that width alone, never on the order items were laid out.
Item {
    id: root
    property RowModel entries
    property real spacing: 16
    // The width of every entry on one line.
    readonly property real naturalWidth: oneLine.implicitWidth

    implicitWidth: naturalWidth
    implicitHeight: flow.implicitHeight

    component Entry: LineLegend {
        required label
        required colour
        required dashed
        sampleWidth: 22
        strokeWidth: 2.0
        spacing: 5
    }

    // Measures only.
    Row {
        id: oneLine
        visible: false
        spacing: root.spacing
        Repeater {
            model: root.entries
            Entry {}
        }
    }

    Flow {
        id: flow
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(root.width, root.naturalWidth)
        spacing: root.spacing
        Repeater {
            model: root.entries
            Entry {
                id: entry
                objectName: "legend_" + entry.label
            }
        }
    }
}

import QtQuick
import Wattmere.Widgets

// The line legend under a chart: `entries` [{label, colour, dashed}], centred.
Flow {
    id: root
    property var entries: []
    spacing: 16

    Repeater {
        model: root.entries
        LineLegend {
            required property var modelData
            objectName: "legend_" + modelData.label
            label: modelData.label
            colour: modelData.colour
            dashed: modelData.dashed
            sampleWidth: 22
            strokeWidth: 2.0
            spacing: 5
        }
    }
}

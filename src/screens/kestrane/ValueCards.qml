import QtQuick
import QtQuick.Layouts
import Wattmere.Widgets

// Value cards side by side, equal widths. `cards`: [{label, value, icon, colour}].
RowLayout {
    id: root
    property var cards: []
    spacing: 8

    Repeater {
        model: root.cards
        StatCard {
            required property var modelData
            objectName: "card_" + modelData.label
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            label: modelData.label
            value: modelData.value
            icon: modelData.icon
            colour: modelData.colour
        }
    }
}

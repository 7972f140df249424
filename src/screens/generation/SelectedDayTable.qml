pragma ComponentBehavior: Bound
import QtQuick
import Wattmere.Screens.Generation

// The selected day's fuel table (its estimated solar a row "Solar (est.)")
// with the footnote on that solar beside it.
Row {
    id: root
    required property FuelTableModel model
    property string note

    spacing: 8

    FuelTable {
        objectName: "selectedDayTable"
        width: (root.width - root.spacing) / 2
        model: root.model
    }
    Text {
        objectName: "selectedDaySolarNote"
        width: (root.width - root.spacing) / 2
        topPadding: 10
        text: root.note
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: "#9E9E9E"
        font.pixelSize: 11
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}

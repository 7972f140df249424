pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Wattmere.Widgets

// The settlement-period table: a header, a thin divider and one row per
// period, latest first, every other row shaded. `rows`: a RowModel of
// PricesState's table rows.
Column {
    id: root
    property RowModel rows

    Rectangle {
        width: root.width
        height: header.implicitHeight + 16
        color: "#0D1117"
        PriceTableRow {
            id: header
            x: 8
            width: parent.width - 16
            anchors.verticalCenter: parent.verticalCenter
            cells: ["SP", "UTC", "SBP", "SSP", "Avg MID", "NIV MWh"]
            weight: Font.DemiBold
        }
    }
    Item {
        width: root.width
        height: 1
        Rectangle {
            width: parent.width
            height: 0.3
            anchors.verticalCenter: parent.verticalCenter
            color: "#9E9E9E"
        }
    }
    Repeater {
        objectName: "tableRows"
        model: root.rows
        Rectangle {
            id: tableRow
            required property string period
            required property string time
            required property string sbp
            required property string ssp
            required property string avgMid
            required property string niv
            required property bool shaded
            required property color spColour
            required property color timeColour
            required property color sbpColour
            required property color sspColour
            required property color midColour
            required property color nivColour
            width: root.width
            height: line.implicitHeight + 12
            color: tableRow.shaded ? "#161B22" : "transparent"
            PriceTableRow {
                id: line
                x: 8
                width: parent.width - 16
                anchors.verticalCenter: parent.verticalCenter
                timeFontSize: 9
                cells: [tableRow.period, tableRow.time, tableRow.sbp, tableRow.ssp, tableRow.avgMid, tableRow.niv]
                colours: [tableRow.spColour, tableRow.timeColour, tableRow.sbpColour, tableRow.sspColour,
                          tableRow.midColour, tableRow.nivColour]
            }
        }
    }
}

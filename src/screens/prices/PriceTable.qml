import QtQuick
import QtQuick.Layouts

// The settlement-period table: a header, a thin divider and one row per
// period, latest first, every other row shaded.
Column {
    id: root
    property var rows: []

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
            required property var modelData
            width: root.width
            height: line.implicitHeight + 12
            color: modelData.shaded ? "#161B22" : "transparent"
            PriceTableRow {
                id: line
                x: 8
                width: parent.width - 16
                anchors.verticalCenter: parent.verticalCenter
                timeFontSize: 9
                cells: [modelData.period, modelData.time, modelData.sbp, modelData.ssp, modelData.avgMid, modelData.niv]
                colours: [modelData.spColour, modelData.timeColour, modelData.sbpColour, modelData.sspColour,
                          modelData.midColour, modelData.nivColour]
            }
        }
    }
}

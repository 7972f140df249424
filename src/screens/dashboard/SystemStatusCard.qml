import QtQuick
import QtQuick.Layouts
import Corvane.Design
import Wattmere.Screens.Dashboard

// The system status: NIV classification, the NIV line, the trend badge and
// the NIV gauge of the recent periods.
Rectangle {
    id: root
    property DashboardState dashboard
    readonly property statusCard status: dashboard.systemStatus

    implicitHeight: column.implicitHeight + 20
    color: "#052156"
    radius: 8
    border.width: 1
    border.color: root.status.borderColour
    Accessible.role: Accessible.Grouping
    Accessible.name: "System Status"
    Accessible.description: statusText.text

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 10
        spacing: 6

        Text {
            text: "System Status"
            color: "#9FB7D9"
            font.pixelSize: CorvaneThemes.dark.labelSmall
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            // The status as a coloured disc, drawn (an emoji needs a colour
            // font that many systems lack).
            Rectangle {
                objectName: "statusSymbol"
                Layout.alignment: Qt.AlignVCenter
                implicitWidth: 20
                implicitHeight: 20
                radius: 10
                color: root.status.statusColour
                border.width: 1
                border.color: Qt.lighter(color, 1.3)
                Rectangle {
                    // the highlight that makes it read as a lit lamp
                    x: 4; y: 3
                    width: 7; height: 5
                    radius: 3
                    color: "#55FFFFFF"
                }
                Accessible.ignored: true
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    id: statusText
                    objectName: "statusText"
                    Layout.fillWidth: true
                    text: root.status.statusText
                    color: root.status.statusColour
                    font.pixelSize: CorvaneThemes.dark.titleSmall
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "nivLine"
                    Layout.fillWidth: true
                    text: root.status.nivLine
                    color: "#6F86AD"
                    font.pixelSize: CorvaneThemes.dark.labelSmall
                    elide: Text.ElideRight
                }
            }
            TrendBadge {
                objectName: "trendBadge"
                visible: root.status.hasTrend
                text: root.status.trendText
                textColour: root.status.trendColour
                background: root.status.trendBackground
                borderColour: root.status.trendBorder
            }
        }

        // The gauge box; the painted item overflows it so that end marks and
        // labels are not cut.
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 50
            NivGauge {
                objectName: "nivGauge"
                x: -overflow
                y: -overflow
                width: parent.width + 2 * overflow
                height: parent.height + 2 * overflow
                niv: root.dashboard.gaugeNiv
                Accessible.role: Accessible.Chart
                Accessible.name: "Net imbalance volume of the recent settlement periods"
                Accessible.description: root.status.nivLine
                history: root.dashboard.gaugeHistory
            }
        }
    }
}

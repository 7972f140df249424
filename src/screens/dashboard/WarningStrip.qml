pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Corvane.Design
import Wattmere.Screens.Dashboard

// The system warnings of the last 24 hours, newest first: each its type, time
// and first line; a press (or Enter / Space) opens its whole text. Every text
// comes from outside and is shown as plain text. Nothing shows without a
// warning; a failed request shows a "—" line with the reason as its tooltip.
Rectangle {
    id: root
    required property DashboardState dashboard

    visible: root.dashboard.warningStrip.shown
    implicitHeight: visible ? column.implicitHeight + 16 : 0
    radius: 8
    color: "#2A1F0A"
    border.width: 1
    border.color: "#7A5A1A"
    Accessible.role: Accessible.Grouping
    Accessible.name: root.dashboard.warningStrip.title
    Accessible.description: root.dashboard.warningStrip.detail

    Column {
        id: column
        x: 12
        y: 8
        width: root.width - 24
        spacing: 4

        Row {
            spacing: 6
            Icon { name: "warning"; size: 16; color: "#FFAA33" }
            Text {
                objectName: "warningsTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: root.dashboard.warningStrip.title
                textFormat: Text.PlainText
                color: "#FFD591"
                font.pixelSize: CorvaneThemes.dark.labelLarge
                font.weight: Font.DemiBold
                HoverHandler { id: titleHover }
                ToolTip.visible: titleHover.hovered && root.dashboard.warningStrip.detail.length > 0
                ToolTip.text: root.dashboard.warningStrip.detail
            }
        }

        Repeater {
            objectName: "warningRows"
            model: root.dashboard.warnings
            delegate: AbstractButton {
                id: entry
                required property string warningType
                required property string timeText
                required property string summary
                required property string fullText
                required property bool shortened
                required property string accessibleName

                width: column.width
                checkable: entry.shortened
                implicitHeight: entry.implicitContentHeight + 6
                Accessible.role: Accessible.Button
                Accessible.name: entry.accessibleName
                Accessible.description: entry.checked ? entry.fullText : ""
                Keys.onReturnPressed: entry.toggle()
                Keys.onEnterPressed: entry.toggle()

                background: Rectangle {
                    radius: 4
                    color: entry.hovered ? Qt.rgba(1, 1, 1, 0.06) : "transparent"
                    border.width: entry.visualFocus ? 2 : 0
                    border.color: CorvaneThemes.dark.primary
                }
                contentItem: Column {
                    spacing: 2
                    Text {
                        width: entry.width - 8
                        x: 4
                        text: entry.warningType + (entry.timeText.length > 0 ? "  ·  " + entry.timeText : "")
                        textFormat: Text.PlainText
                        color: "#FFAA33"
                        font.pixelSize: CorvaneThemes.dark.labelSmall
                        font.weight: Font.Medium
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Text {
                        objectName: "warningText"
                        width: entry.width - 8
                        x: 4
                        text: entry.checked ? entry.fullText : entry.summary
                        textFormat: Text.PlainText
                        color: "white"
                        font.pixelSize: CorvaneThemes.dark.bodySmall
                        wrapMode: Text.Wrap
                        // Closed: the summary on at most two lines.
                        maximumLineCount: entry.checked ? 1000 : 2
                        elide: Text.ElideRight
                    }
                }
            }
        }

        Text {
            objectName: "warningsMore"
            visible: text.length > 0
            text: root.dashboard.warningStrip.moreText
            textFormat: Text.PlainText
            color: "#FFD591"
            font.pixelSize: CorvaneThemes.dark.labelSmall
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Corvane.Design

// A card of two figures side by side under one title: the transmission-metered
// figure (`value`, in `colour`) and the whole-system one (`secondValue`), each
// with its caption; `detail` explains both (tooltip and accessible
// description).
CorvaneSurfaceCard {
    id: root
    property string label
    property string icon
    property string value
    property string caption
    property color colour: "#53B1F2"
    property string secondValue
    property string secondCaption
    property color secondColour: "#53B1F2"
    property string detail

    implicitWidth: 320
    implicitHeight: column.implicitHeight + 2 * padding
    Accessible.role: Accessible.StaticText
    // The name is the first figure's, as a StatCard's; the second is told
    // in the description.
    Accessible.name: root.label + ": " + root.value
    Accessible.description: root.caption + ". " + root.secondCaption + ": " + root.secondValue + ". " + root.detail

    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered && root.detail.length > 0
    ToolTip.delay: 500
    ToolTip.text: root.detail

    component Figure: Column {
        id: figure
        required property string value
        required property string caption
        required property color colour
        spacing: 2
        Text {
            width: parent.width
            text: figure.value
            textFormat: Text.PlainText
            color: figure.colour
            font.pixelSize: CorvaneThemes.dark.titleLarge
            font.weight: Font.DemiBold
            // In a narrow card the value shrinks to fit before it is elided.
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 12
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Text {
            width: parent.width
            text: figure.caption
            textFormat: Text.PlainText
            color: "#8B9BB4"
            font.pixelSize: CorvaneThemes.dark.labelSmall
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }

    Column {
        id: column
        width: parent.width
        spacing: 4
        Row {
            spacing: 6
            Icon { name: root.icon; size: 16; color: root.colour }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.label
                textFormat: Text.PlainText
                color: "#8B9BB4"
                font.pixelSize: CorvaneThemes.dark.labelSmall
            }
        }
        Row {
            id: figures
            width: parent.width
            spacing: 12
            Figure {
                objectName: "firstFigure"
                width: (figures.width - figures.spacing) / 2
                value: root.value
                caption: root.caption
                colour: "white"
            }
            Figure {
                objectName: "secondFigure"
                width: (figures.width - figures.spacing) / 2
                value: root.secondValue
                caption: root.secondCaption
                colour: root.secondColour
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Shapes
import Corvane.Design

// The header bar every screen shows: gradient, optional back arrow, logo,
// title and actions. Preferred height 77.
Item {
    id: root
    property string title
    property url logo
    // Buttons shown at the right, side by side at their own width.
    default property alias actions: actionRow.data
    // The navigator the page lives in (a StackView); the back arrow shows
    // when a page has been opened above another.
    property StackView navigator: null
    readonly property bool canGoBack: navigator !== null && navigator.depth > 1
    property real topInset: 0

    implicitWidth: 360
    implicitHeight: 77 + topInset
    // Diagonal gradient from the top-left to the bottom-right corner.
    Shape {
        anchors.fill: parent
        ShapePath {
            strokeWidth: -1
            fillGradient: LinearGradient {
                x1: 0; y1: 0
                x2: root.width; y2: root.height
                GradientStop { position: 0.0; color: CorvaneThemes.dark.headerGradientStart }
                GradientStop { position: 1.0; color: CorvaneThemes.dark.headerGradientEnd }
            }
            startX: 0; startY: 0
            PathLine { x: root.width; y: 0 }
            PathLine { x: root.width; y: root.height }
            PathLine { x: 0; y: root.height }
            PathLine { x: 0; y: 0 }
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: root.canGoBack ? 0 : 8
        anchors.topMargin: root.topInset + 4
        anchors.rightMargin: 4
        anchors.bottomMargin: 4
        spacing: 0

        ToolButton {
            visible: root.canGoBack
            Accessible.name: qsTr("Back")
            Accessible.onPressAction: if (enabled) clicked()
            // Keyboard focus ring.
            Rectangle {
                anchors.fill: parent
                anchors.margins: 4
                radius: height / 2
                visible: parent.visualFocus
                color: "transparent"
                border.width: 2
                border.color: CorvaneThemes.dark.primary
            }
            contentItem: Icon { name: "arrow_back"; color: "white" }
            onClicked: root.navigator.pop()
        }
        Image {
            Layout.preferredWidth: 44
            Layout.preferredHeight: 44
            source: root.logo
            sourceSize.width: 88
            sourceSize.height: 88
            fillMode: Image.PreserveAspectFit
            smooth: true
            mipmap: true
        }
        Item { Layout.preferredWidth: 10 }
        Text {
            Layout.fillWidth: true
            text: root.title
            color: "white"
            font.pixelSize: 17
            font.weight: Font.Bold
            elide: Text.ElideRight
            maximumLineCount: 1
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Row {
            id: actionRow
            Layout.alignment: Qt.AlignVCenter
        }
    }
}

import QtQuick
import QtQuick.Controls

// A view that fits its content to the space it has and scrolls it
// vertically once the space is smaller than `minimumContentHeight` (the
// content's least sensible height: its charts at their minimum, its cards
// whole). Children are laid out in the content area, which is at least as
// tall as the view: give them `anchors.fill: parent`.
Flickable {
    id: root
    property real minimumContentHeight: 0
    readonly property bool scrolls: contentHeight > height + 0.5

    clip: true
    contentWidth: width
    contentHeight: Math.max(height, minimumContentHeight)
    boundsBehavior: Flickable.StopAtBounds
    interactive: scrolls
    flickableDirection: Flickable.VerticalFlick
    // Back to the top when the content fits again.
    onScrollsChanged: if (!scrolls) contentY = 0

    ScrollBar.vertical: ScrollBar {
        objectName: "fitScrollBar"
        policy: root.scrolls ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
    }
}

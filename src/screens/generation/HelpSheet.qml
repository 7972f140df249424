import QtQuick
import QtQuick.Controls
import Corvane.Design
import Wattmere.Widgets
import Wattmere.Screens.Generation

// The power source guide: a modal sheet from the bottom edge that opens at
// 0.75 of the window's height and can be dragged between 0.4 and 0.95 (a drag
// well below 0.4 closes it). Its content is built on every opening, so no
// tile stays expanded.
Popup {
    id: sheet
    objectName: "helpSheet"
    // The sheet's height as a fraction of the available height.
    property real size: PowerSourceGuide.initialSize
    readonly property real sheetAreaHeight: parent ? parent.height : 0

    parent: Overlay.overlay
    // Not modal: a window-wide dim would cover the update banner above the
    // screens, and a press there would only close the sheet. The screen dims
    // itself under the sheet (`dimmed`), and a press anywhere outside the
    // sheet closes it and still reaches what was pressed (the banner, the
    // navigation bar).
    modal: false
    dim: false
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: parent ? parent.width : 0
    height: sheetAreaHeight * size
    x: 0
    y: sheetAreaHeight - height

    onAboutToShow: size = PowerSourceGuide.initialSize


    background: Rectangle {
        color: CorvaneThemes.dark.surfaceContainerLow
        radius: 28
        // Square lower corners.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: parent.color
        }
    }

    // Resizing by a vertical drag; releasing far below the minimum closes.
    property real dragStartSize: size
    function dragTo(dy) {
        size = PowerSourceGuide.dragged(dragStartSize, dy, sheetAreaHeight)
    }
    function dragEnd(dy) {
        const raw = dragStartSize - dy / Math.max(1, sheetAreaHeight)
        if (raw < PowerSourceGuide.minSize - 0.15)
            sheet.close()
    }

    // Built while the sheet is shown; kept out of the content item, whose
    // creation the sheet defers.
    contentItem: Loader {
        active: sheet.visible
        focus: true
        sourceComponent: sheetContent
    }

    Component {
        id: sheetContent
        Item {
            Item {
                id: top
                objectName: "sheetHeader"
                width: parent.width
                height: title.y + title.height + 12

                Rectangle {
                    objectName: "dragHandle"
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTr("Close the guide")
                    // Outer ids in a component a Loader builds (see scripts/lint-qml.sh).
                    // qmllint disable unqualified
                    Accessible.onPressAction: sheet.close()
                    width: 40
                    height: 4
                    radius: 2
                    color: "#9E9E9E"
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 12
                }
                Text {
                    id: title
                    y: 32
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: PowerSourceGuide.title
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                    color: CorvaneThemes.dark.onSurface
                    font.pixelSize: CorvaneThemes.dark.titleMedium
                    font.weight: Font.Medium
                }
                DragHandler {
                    id: headerDrag
                    objectName: "sheetDrag"
                    target: null
                    xAxis.enabled: false
                    onActiveChanged: active ? sheet.dragStartSize = sheet.size : sheet.dragEnd(translation.y)
                    onTranslationChanged: if (active) sheet.dragTo(translation.y)
                }
            }
            Rectangle {
                id: divider
                anchors.top: top.bottom
                width: parent.width
                height: 1
                color: CorvaneThemes.dark.outlineVariant
            }
            ListView {
                id: list
                objectName: "guideList"
                anchors.top: divider.bottom
                anchors.bottom: parent.bottom
                width: parent.width
                clip: true
                // Below the largest size a drag on the list moves the sheet;
                // at the largest size the list scrolls, and pulling it down
                // from its top moves the sheet again.
                interactive: sheet.size >= PowerSourceGuide.maxSize - 1e-6
                boundsBehavior: Flickable.DragOverBounds
                model: PowerSourceGuide.items
                // The wheel and the keys scroll the list at every size.
                focus: true
                function scrollBy(dy) {
                    const last = originY + Math.max(0, contentHeight - height)
                    contentY = Math.max(originY, Math.min(last, contentY + dy))
                }
                Keys.onPressed: event => {
                    switch (event.key) {
                    case Qt.Key_Down: scrollBy(48); break
                    case Qt.Key_Up: scrollBy(-48); break
                    case Qt.Key_PageDown: scrollBy(height * 0.9); break
                    case Qt.Key_PageUp: scrollBy(-height * 0.9); break
                    case Qt.Key_Home: scrollBy(-contentHeight); break
                    case Qt.Key_End: scrollBy(contentHeight); break
                    default: return
                    }
                    event.accepted = true
                }
                KeepFocusInView { flickable: list }
                onContentYChanged: {
                    if (dragging && contentY < originY) {
                        sheet.size = PowerSourceGuide.dragged(PowerSourceGuide.maxSize, originY - contentY,
                                                              sheet.sheetAreaHeight)
                    }
                }
                DragHandler {
                    objectName: "listDrag"
                    target: null
                    xAxis.enabled: false
                    enabled: !list.interactive
                    onActiveChanged: active ? sheet.dragStartSize = sheet.size : sheet.dragEnd(translation.y)
                    onTranslationChanged: if (active) sheet.dragTo(translation.y)
                }
                delegate: Loader {
                    id: row
                    required property string kind
                    required property string text
                    required property string code
                    required property color colour
                    required property string title
                    required property string summary
                    required property string subtitle
                    required property string description
                    required property list<string> bullets
                    width: ListView.view.width
                    sourceComponent: row.kind === "section" ? sectionItem
                                   : row.kind === "note" ? noteItem
                                   : row.kind === "entry" ? entryItem : interconnectorItem
                    Component {
                        id: sectionItem
                        SectionLabel { text: row.text }
                    }
                    Component {
                        id: noteItem
                        Text {
                            objectName: "guideNote"
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            leftPadding: 16
                            rightPadding: 16
                            bottomPadding: 4
                            text: row.text
                            color: "#9E9E9E"
                            font.pixelSize: 11
                            wrapMode: Text.Wrap
                        }
                    }
                    Component {
                        id: entryItem
                        HelpTile {
                            objectName: "entry_" + row.code
                            colour: row.colour
                            title: row.title
                            subtitle: row.summary
                            description: row.description
                            bullets: row.bullets
                        }
                    }
                    Component {
                        id: interconnectorItem
                        HelpTile {
                            objectName: "interconnector_" + row.code
                            colour: row.colour
                            title: row.title
                            subtitle: row.subtitle
                            description: row.description
                            // qmllint enable unqualified
                        }
                    }
                }
                MouseArea {
                    // Over the list while a drag moves the sheet rather than
                    // scrolling it: the wheel still scrolls.
                    parent: list
                    anchors.fill: parent
                    acceptedButtons: Qt.NoButton
                    enabled: !list.interactive
                    onWheel: wheel => list.scrollBy(-wheel.angleDelta.y)
                }
                footer: Column {
                    width: ListView.view ? ListView.view.width : 0
                    Item { width: 1; height: 16 }
                    Rectangle { width: parent.width; height: 1; color: CorvaneThemes.dark.outlineVariant }
                    CorvaneAboutFooter {
                        objectName: "aboutFooter"
                        width: parent.width
                        appName: AppInfo.appName
                        supportEmail: AppInfo.supportEmail
                        companyName: AppInfo.companyName
                    }
                }
            }
        }
    }
}

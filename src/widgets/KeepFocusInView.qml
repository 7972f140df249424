import QtQuick

// Scrolls `flickable` so that a control inside it that receives the active
// focus (Tab, Shift+Tab) is shown whole: a control below or above the visible
// part is brought just inside it. Put it next to the Flickable:
// KeepFocusInView { flickable: page }.
QtObject {
    id: root
    required property Flickable flickable
    property real margin: 8

    function reveal(item) {
        const f = root.flickable
        if (!item)
            return
        let p = item.parent
        while (p && p !== f.contentItem)
            p = p.parent
        if (!p)
            return // not inside this flickable
        const top = item.mapToItem(f.contentItem, 0, 0).y
        const bottom = top + item.height
        // Content coordinates run from originY (not 0 in a list view).
        const minY = f.originY
        const maxY = Math.max(minY, f.originY + f.contentHeight - f.height)
        if (top < f.contentY + root.margin)
            f.contentY = Math.max(minY, top - root.margin)
        else if (bottom > f.contentY + f.height - root.margin)
            f.contentY = Math.min(maxY, bottom - f.height + root.margin)
    }

    readonly property Connections watcher: Connections {
        target: root.flickable.Window.window
        function onActiveFocusItemChanged() {
            root.reveal(root.flickable.Window.window.activeFocusItem)
        }
    }
}

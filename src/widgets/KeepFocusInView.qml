import QtQuick

// Scrolls `flickable` so that a control inside it that receives the active
// focus (Tab, Shift+Tab) is shown whole: a control below or above the visible
// part is brought just inside it. Put it next to the Flickable:
// KeepFocusInView { flickable: page }.
Connections {
    id: root
    property Flickable flickable: null
    property real margin: 8

    target: flickable ? flickable.Window.window : null

    function onActiveFocusItemChanged() {
        const window = root.target
        const item = window ? window.activeFocusItem : null
        const f = root.flickable
        if (!item || !f)
            return
        let p = item.parent
        while (p && p !== f.contentItem)
            p = p.parent
        if (!p)
            return // not inside this flickable
        const top = item.mapToItem(f.contentItem, 0, 0).y
        const bottom = top + item.height
        const maxY = Math.max(0, f.contentHeight - f.height)
        if (top < f.contentY + root.margin)
            f.contentY = Math.max(0, top - root.margin)
        else if (bottom > f.contentY + f.height - root.margin)
            f.contentY = Math.min(maxY, bottom - f.height + root.margin)
    }
}

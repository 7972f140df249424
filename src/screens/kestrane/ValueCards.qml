pragma ComponentBehavior: Bound

import QtQuick
import Wattmere.Widgets

// Value cards side by side, equal widths. `cards`: a row model of cards
// {label, value, icon, colour}.
// A plain Row (not a RowLayout): the cards are replaced on every load, and a
// layout may still reach a replaced card while it is being destroyed. In a
// layout give it `Layout.preferredWidth: 0` with `Layout.fillWidth`: the
// cards' widths follow the row's, so the row's own implicit width must not
// feed back into the layout that sets it.
Row {
    id: root
    property RowModel cards
    readonly property int count: cards ? cards.count : 0
    spacing: 8

    Repeater {
        model: root.cards
        StatCard {
            id: card
            required label
            required value
            required icon
            required colour
            objectName: "card_" + card.label
            width: root.count > 0 ? Math.max(0, (root.width - root.spacing * (root.count - 1)) / root.count) : 0
        }
    }
}

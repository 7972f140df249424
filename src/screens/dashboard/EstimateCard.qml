pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Wattmere.Widgets

// A value card of an estimated figure: a StatCard whose `detail` (what the
// estimate is, or why it is missing) is its tooltip and accessible
// description.
StatCard {
    id: root
    property string detail

    Accessible.description: root.detail

    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered && root.detail.length > 0
    ToolTip.delay: 500
    ToolTip.text: root.detail
}

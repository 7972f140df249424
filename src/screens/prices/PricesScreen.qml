import QtQuick
import QtQuick.Layouts
import Wattmere.Screens.Common
import Wattmere.Screens.Prices

// The Prices screen: header with a refresh action, the date bar, the
// "Combined Chart" chip and the loading, error or content view of the
// selected day. The content is built afresh for every successful load, so a
// change of day never shows the previous day's data.
ScreenPage {
    id: root
    // The screen's state as its own type.
    readonly property PricesState prices: root.screenState as PricesState

    day: root.prices.day
    dateBar: true

    bars: Item {
        Layout.fillWidth: true
        implicitHeight: chip.implicitHeight + 16
        CombinedChartChip {
            id: chip
            objectName: "combinedChip"
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            checked: root.prices.combined
            onToggled: root.prices.combined = checked
        }
    }
    // Inactive from the moment a load begins (a new day begins its load
    // before the day is announced): the content of a day is never shown
    // under another.
    rebuildOnLoad: true
    // Outer ids in a component a Loader builds (see scripts/lint-qml.sh).
    // qmllint disable unqualified
    content: PricesContent { prices: root.prices }
    // qmllint enable unqualified
}

pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Design
import Wattmere.Widgets
import Wattmere.Screens.Prices

// The content of one loaded day: cards, the chart area (separate or
// combined), the settlement-period table and a gap of 16 at the end.
Flickable {
    id: root
    required property PricesState prices
    contentWidth: width
    contentHeight: column.implicitHeight
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    ColumnLayout {
        id: column
        width: root.width
        spacing: 0

        // Two equal columns, sized here rather than by a layout: the cards are
        // replaced on every load, and a layout could size a new card while a
        // replaced one was still going (seen as a collapsed card).
        Grid {
            id: cardGrid
            objectName: "cards"
            visible: root.prices.cards.count > 0
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.topMargin: 4
            columns: 2
            columnSpacing: 8
            rowSpacing: 8
            Repeater {
                model: root.prices.cards
                StatCard {
                    required label
                    required value
                    required icon
                    required colour
                    width: (cardGrid.width - cardGrid.columnSpacing) / 2
                }
            }
        }

        PriceChartBlock {
            objectName: "sipChart"
            visible: !root.prices.combined && root.prices.hasSipChart
            Layout.fillWidth: true
            title: root.prices.sipTitle
            chartHeight: 200
            series: root.prices.sipSeries
            legend: root.prices.sipLegend
            priceLabeler: root.prices.priceLabeler
            periodLabeler: root.prices.periodLabeler
            dateText: root.prices.day.text
        }
        PriceChartBlock {
            objectName: "midChart"
            visible: !root.prices.combined && root.prices.hasMidChart
            Layout.fillWidth: true
            title: root.prices.midTitle
            chartHeight: 200
            series: root.prices.midSeries
            legend: root.prices.midLegend
            priceLabeler: root.prices.priceLabeler
            periodLabeler: root.prices.periodLabeler
            dateText: root.prices.day.text
        }
        PriceChartBlock {
            objectName: "combinedChart"
            visible: root.prices.combined && root.prices.hasCombinedChart
            Layout.fillWidth: true
            title: root.prices.combinedTitle
            chartHeight: 220
            series: root.prices.combinedSeries
            legend: root.prices.combinedLegend
            priceLabeler: root.prices.priceLabeler
            periodLabeler: root.prices.periodLabeler
            dateText: root.prices.day.text
        }

        SectionLabel {
            objectName: "tableTitle"
            visible: root.prices.tableRows.count > 0
            Layout.fillWidth: true
            text: "Settlement Period Data"
        }
        PriceTable {
            objectName: "priceTable"
            visible: root.prices.tableRows.count > 0
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            rows: root.prices.tableRows
        }

        Item { Layout.preferredHeight: 16; Layout.fillWidth: true }
    }
}

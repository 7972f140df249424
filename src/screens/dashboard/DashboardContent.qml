pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Design
import Wattmere.Widgets
import Wattmere.Charts
import Wattmere.Screens.Dashboard

// One successful load: caption, system status, generation mix ring and
// legend, value cards, price cards and the generation list.
Flickable {
    id: root
    property DashboardState dashboard

    contentWidth: width
    contentHeight: column.implicitHeight + 32
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    Column {
        id: column
        x: 16
        y: 16
        width: root.width - 32
        spacing: 16

        Text {
            objectName: "caption"
            width: parent.width
            text: root.dashboard.caption
            color: "#9FB7D9"
            font.pixelSize: CorvaneThemes.dark.bodySmall
        }

        // The system warnings of the last 24 hours (nothing without one).
        WarningStrip {
            objectName: "warningStrip"
            width: parent.width
            dashboard: root.dashboard
        }

        SystemStatusCard {
            objectName: "systemStatusCard"
            width: parent.width
            visible: root.dashboard.hasStatus
            dashboard: root.dashboard
        }

        Item {
            width: parent.width
            height: 220
            RingChart {
                objectName: "mixChart"
                anchors.fill: parent
                visible: root.dashboard.hasFuel
                sections: root.dashboard.sections
                thickness: 55
                holeRadius: 60
                sectionGap: 1
                animationDuration: 150
                Accessible.role: Accessible.Chart
                Accessible.name: "Generation mix by fuel type"
                Accessible.description: root.dashboard.caption
            }
            Text {
                objectName: "noData"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                anchors.centerIn: parent
                visible: !root.dashboard.hasFuel
                text: "No data"
                color: "#9FB7D9"
                font.pixelSize: CorvaneThemes.dark.bodyMedium
            }
        }

        // 10 between chips (6 of spacing and 4 inside each entry), 6 between lines.
        Flow {
            objectName: "legend"
            width: parent.width
            spacing: 6
            Repeater {
                model: root.dashboard.fuels
                delegate: Item {
                    id: legendEntry
                    required property string fuelType
                    required property color colour
                    width: chip.implicitWidth + 4
                    height: chip.implicitHeight
                    LegendChip {
                        id: chip
                        label: legendEntry.fuelType
                        colour: legendEntry.colour
                    }
                }
            }
        }

        RowLayout {
            width: parent.width
            spacing: 10
            StatCard {
                objectName: "totalCard"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                label: root.dashboard.totalCard.label
                value: root.dashboard.totalCard.value
                icon: root.dashboard.totalCard.icon
                colour: root.dashboard.totalCard.colour
            }
            StatCard {
                objectName: "frequencyCard"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                label: root.dashboard.frequencyCard.label
                value: root.dashboard.frequencyCard.value
                icon: root.dashboard.frequencyCard.icon
                colour: root.dashboard.frequencyCard.colour
            }
            // The transmission figure beside the whole-system one.
            FigurePairCard {
                objectName: "carbonCard"
                Layout.fillWidth: true
                Layout.preferredWidth: 2
                label: root.dashboard.carbonCard.label
                value: root.dashboard.carbonCard.value
                icon: root.dashboard.carbonCard.icon
                colour: root.dashboard.carbonCard.colour
                caption: root.dashboard.carbonPair.firstCaption
                secondValue: root.dashboard.carbonPair.secondValue
                secondCaption: root.dashboard.carbonPair.secondCaption
                secondColour: root.dashboard.carbonPair.secondColour
                detail: root.dashboard.carbonPair.detail
            }
        }

        // Beside the transmission-metered figures: the estimated solar
        // outturn and the renewable share with it.
        RowLayout {
            objectName: "wholeSystemRow"
            width: parent.width
            spacing: 10
            EstimateCard {
                objectName: "solarCard"
                Layout.fillWidth: true
                Layout.preferredWidth: 2
                label: root.dashboard.solarCard.label
                value: root.dashboard.solarCard.value
                icon: root.dashboard.solarCard.icon
                colour: root.dashboard.solarCard.colour
                detail: root.dashboard.solarCard.detail
            }
            FigurePairCard {
                objectName: "renewablesCard"
                Layout.fillWidth: true
                Layout.preferredWidth: 2
                label: root.dashboard.renewablesPair.title
                icon: root.dashboard.renewablesPair.icon
                value: root.dashboard.renewablesPair.firstValue
                caption: root.dashboard.renewablesPair.firstCaption
                colour: root.dashboard.renewablesPair.firstColour
                secondValue: root.dashboard.renewablesPair.secondValue
                secondCaption: root.dashboard.renewablesPair.secondCaption
                secondColour: root.dashboard.renewablesPair.secondColour
                detail: root.dashboard.renewablesPair.detail
            }
        }

        Column {
            objectName: "priceCards"
            width: parent.width
            spacing: 10
            visible: root.dashboard.hasPrices
            Repeater {
                model: root.dashboard.priceRows
                // Each row a row model of cards.
                delegate: RowLayout {
                    id: priceRow
                    required property RowModel modelData
                    width: parent.width
                    spacing: 10
                    Repeater {
                        model: priceRow.modelData
                        delegate: StatCard {
                            required label
                            required value
                            required icon
                            required colour
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                        }
                    }
                }
            }
        }

        Column {
            width: parent.width
            spacing: 0
            Text {
                objectName: "generationMixTitle"
                Accessible.role: Accessible.Heading
                Accessible.name: text
                text: "Generation Mix"
                color: "white"
                font.pixelSize: CorvaneThemes.dark.titleSmall
                font.weight: Font.DemiBold
                bottomPadding: 4
            }
            Repeater {
                objectName: "fuelRows"
                model: root.dashboard.fuels
                delegate: FuelRow {
                    required fuelType
                    required colour
                    required fraction
                    required valueText
                    width: parent.width
                }
            }
        }
    }
}

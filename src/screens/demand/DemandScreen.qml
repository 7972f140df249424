import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Design
import Wattmere.Widgets
import Wattmere.Screens.Demand

// Demand: the national demand forecast against actual demand, for today or
// from 24 hours back to 48 hours ahead.
Item {
    id: root
    // The state this screen shows (made by the application).
    required property DemandState screenState
    readonly property bool loading: root.screenState.status.loading

    // The window's shortcuts act through these (F5 / Ctrl+R); no date bar here.
    function refresh() { root.screenState.refresh() }


    Loader {
        anchors.fill: parent
        sourceComponent: body
    }

    Component {
        id: body
        ColumnLayout {
            spacing: 0

            CorvaneAppHeader {
                Layout.fillWidth: true
                title: "Wattmere"
                logo: AppInfo.logo
                ToolButton {
                    FocusRing { control: parent; outset: -4; radius: height / 2 }
                    objectName: "refreshButton"
                    ToolTip.visible: hovered
                    ToolTip.delay: 700
                    ToolTip.text: qsTr("Refresh (F5)")
                    Accessible.name: qsTr("Refresh")
                    Accessible.onPressAction: if (enabled) clicked()
                    contentItem: Icon { name: "refresh"; color: "white" }
                    onClicked: root.refresh()
                }
            }

            // The look-ahead: one segment selected at a time.
            SegmentedButtons {
                objectName: "lookaheadSegments"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 12
                Layout.bottomMargin: 4
                iconSize: 14
                segmentPadding: 40
                roundedEnds: true
                options: root.screenState.lookaheadOptions
                currentIndex: root.screenState.lookahead
                onActivated: index => root.screenState.selectLookahead(index)
            }

            LoadSwitch {
                objectName: "loadSwitch"
                Layout.fillWidth: true
                Layout.fillHeight: true
                status: root.screenState.status
                onRetry: root.screenState.refresh()

                Text {
                    objectName: "emptyText"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    anchors.fill: parent
                    visible: root.screenState.chart.empty
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    text: root.screenState.emptyText
                    color: "grey"
                    font.pixelSize: CorvaneThemes.dark.bodyMedium
                }
                FitScroll {
                    objectName: "contentScroll"
                    anchors.fill: parent
                    visible: !root.screenState.chart.empty
                    minimumContentHeight: forecastContent.implicitHeight + 32
                    ForecastContent {
                        id: forecastContent
                        anchors.fill: parent
                        anchors.margins: 16
                        model: root.screenState.chart
                        chartName: "National demand forecast against actual demand"
                    }
                }
            }
        }
    }
}

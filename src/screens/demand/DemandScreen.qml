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
            Rectangle {
                id: segments
                objectName: "lookaheadSegments"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 12
                Layout.bottomMargin: 4
                implicitWidth: segmentRow.implicitWidth
                implicitHeight: 40
                radius: height / 2
                color: "transparent"
                border.color: CorvaneThemes.dark.outline
                border.width: 1

                Row {
                    id: segmentRow
                    anchors.fill: parent
                    Repeater {
                        model: root.screenState.lookaheadOptions
                        AbstractButton {
                            id: segment
                            required property var modelData
                            required property int index
                            readonly property bool selected: root.screenState.lookahead === index
                            objectName: "segment_" + modelData.label
                            height: segments.height
                            implicitWidth: content.implicitWidth + 40
                            checkable: false
                            checked: selected
                            Accessible.role: Accessible.RadioButton
                            Accessible.name: modelData.label
                            Accessible.checkable: true
                            Accessible.checked: selected
                            Accessible.onPressAction: segment.clicked()
                            Accessible.onToggleAction: segment.clicked()
                            // Space is handled by the button; Enter and Return activate it too.
                            Keys.onReturnPressed: segment.clicked()
                            Keys.onEnterPressed: segment.clicked()

                            FocusRing { control: segment; outset: -3; radius: height / 2 - 3 }
                            // Rounded at the control's two ends only.
                            background: Item {
                                readonly property color fill: segment.selected
                                    ? CorvaneThemes.dark.secondaryContainer
                                    : (segment.hovered ? "#1AFFFFFF" : "transparent")
                                Rectangle {
                                    anchors.fill: parent
                                    anchors.margins: 1
                                    radius: height / 2
                                    color: parent.fill
                                }
                                Rectangle {
                                    x: segment.index === 0 ? parent.width / 2 : 0
                                    y: 1
                                    width: parent.width / 2
                                    height: parent.height - 2
                                    color: parent.fill
                                }
                                Rectangle {
                                    visible: segment.index > 0
                                    width: 1; height: parent.height
                                    color: CorvaneThemes.dark.outline
                                }
                            }
                            contentItem: Item {
                                implicitWidth: content.implicitWidth
                                implicitHeight: content.implicitHeight
                                Row {
                                    id: content
                                    anchors.centerIn: parent
                                    spacing: 8
                                    Icon {
                                        anchors.verticalCenter: parent.verticalCenter
                                        name: segment.selected ? "check" : segment.modelData.icon
                                        size: 14
                                        color: segment.selected ? CorvaneThemes.dark.onSecondaryContainer
                                                                : CorvaneThemes.dark.onSurface
                                    }
                                    Text {
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: segment.modelData.label
                                        font.pixelSize: CorvaneThemes.dark.labelLarge
                                        font.weight: Font.Medium
                                        color: segment.selected ? CorvaneThemes.dark.onSecondaryContainer
                                                                : CorvaneThemes.dark.onSurface
                                    }
                                }
                            }
                            onClicked: root.screenState.selectLookahead(index)
                        }
                    }
                }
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

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Corvane.Design
import Wattmere.Widgets
import Wattmere.Alerts

// The alerts panel, opened from the screens' header (or Ctrl+Shift+A): one
// card per alert with its switch, its threshold editors (counting in the
// steps of the last decimal shown, with the unit beside them) and when it
// last fired. Every text and range comes from `alertsState`; a change is
// kept at once. Escape, a tap outside or "Close" close it.
Dialog {
    id: panel
    // The application's alerts; null: the panel shows nothing.
    property AlertsState alertsState: null
    // Whether the panel has opened: the cards are made then, so that a
    // window whose alerts are off starts without them.
    property bool made: false

    modal: true
    focus: true
    title: panel.alertsState !== null ? panel.alertsState.title : ""
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(600, parent.width - 32)
    height: Math.min(alertList.contentHeight + 200, parent.height - 32)
    padding: 0
    // The style sets its own above the content.
    topPadding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Material.background: CorvaneThemes.dark.surfaceContainerHigh
    Material.accent: CorvaneThemes.dark.primary
    // A plain surface, as the date picker's (the style's own is a shader
    // effect the software renderer leaves out).
    background: Rectangle {
        color: CorvaneThemes.dark.surfaceContainerHigh
        radius: 4
    }
    Overlay.modal: Rectangle { color: "#99000000" }

    onAboutToShow: {
        panel.made = true
        if (panel.alertsState !== null)
            panel.alertsState.refreshTimes()
    }

    header: Rectangle {
        implicitHeight: headerColumn.implicitHeight + 32
        color: CorvaneThemes.dark.primaryContainer
        radius: 4
        ColumnLayout {
            id: headerColumn
            x: 24
            y: 16
            width: parent.width - 48
            spacing: 6
            Text {
                objectName: "alertsHeading"
                Layout.fillWidth: true
                text: panel.title
                color: CorvaneThemes.dark.onPrimaryContainer
                font.pixelSize: 20
                font.weight: Font.Medium
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Text {
                Layout.fillWidth: true
                text: panel.alertsState !== null ? panel.alertsState.intro : ""
                wrapMode: Text.Wrap
                color: CorvaneThemes.dark.onPrimaryContainer
                font.pixelSize: 13
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }

    // In the dialog's content item (not as the item itself, which is
    // created late, so that the height above can read the list).
    ListView {
        id: alertList
        objectName: "alertList"
        anchors.fill: parent
        clip: true
        spacing: 8
        topMargin: 12
        bottomMargin: 12
        boundsBehavior: Flickable.StopAtBounds
        model: panel.made && panel.alertsState !== null ? panel.alertsState.alerts : null
        ScrollBar.vertical: ScrollBar {}
        // The controls are reached with Tab; the list itself takes no stop.
        activeFocusOnTab: false
        keyNavigationEnabled: false

        delegate: Rectangle {
            id: card
            required property int index
            required property string alertId
            required property string title
            required property bool enabled
            required property string summary
            required property string unit
            required property string lastRaised
            // A RowModel of ThresholdRow editors.
            required property QtObject thresholds

            objectName: card.alertId + "Alert"
            x: 16
            width: ListView.view.width - 32
            implicitHeight: cardColumn.implicitHeight + 24
            radius: 8
            color: CorvaneThemes.dark.surfaceContainer
            border.width: 1
            border.color: card.enabled ? CorvaneThemes.dark.primary : CorvaneThemes.dark.outlineVariant

            ColumnLayout {
                id: cardColumn
                x: 16
                y: 12
                width: parent.width - 32
                spacing: 4

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Text {
                            Layout.fillWidth: true
                            text: card.title
                            elide: Text.ElideRight
                            color: CorvaneThemes.dark.onSurface
                            font.pixelSize: 15
                            font.weight: Font.Medium
                        }
                        Text {
                            Layout.fillWidth: true
                            text: card.summary
                            wrapMode: Text.Wrap
                            color: CorvaneThemes.dark.onSurfaceVariant
                            font.pixelSize: 12
                        }
                    }
                    Switch {
                        id: toggle
                        objectName: card.alertId + "Switch"
                        checked: card.enabled
                        onToggled: panel.alertsState.setEnabled(card.alertId, toggle.checked)
                        Accessible.name: card.title
                        Accessible.description: card.summary
                        // As a click: Qt Quick 6.4 flips the switch for these
                        // actions without saying it was toggled.
                        Accessible.onPressAction: { toggle.toggle(); toggle.toggled() }
                        Accessible.onToggleAction: { toggle.toggle(); toggle.toggled() }
                        FocusRing { control: toggle; radius: height / 2 }
                        // Drawn plainly: the style's knob is a shader effect
                        // that the software renderer leaves out.
                        indicator: Rectangle {
                            x: toggle.leftPadding
                            y: (toggle.height - height) / 2
                            implicitWidth: 44
                            implicitHeight: 24
                            radius: 12
                            color: toggle.checked ? CorvaneThemes.dark.primary : "transparent"
                            border.width: toggle.checked ? 0 : 2
                            border.color: CorvaneThemes.dark.outline
                            Rectangle {
                                x: toggle.checked ? parent.width - width - 4 : 4
                                anchors.verticalCenter: parent.verticalCenter
                                width: 16
                                height: 16
                                radius: 8
                                color: toggle.checked ? CorvaneThemes.dark.onPrimary : CorvaneThemes.dark.outline
                            }
                        }
                    }
                }

                Flow {
                    Layout.fillWidth: true
                    Layout.topMargin: editors.count > 0 ? 4 : 0
                    visible: editors.count > 0
                    spacing: 16
                    Repeater {
                        id: editors
                        model: card.thresholds
                        delegate: RowLayout {
                            id: editor
                            required property int index
                            required property string label
                            required property string accessibleName
                            required property int scaledValue
                            required property int scaledMinimum
                            required property int scaledMaximum
                            required property int scaledStep
                            spacing: 8
                            Text {
                                text: editor.label
                                color: CorvaneThemes.dark.onSurfaceVariant
                                font.pixelSize: 13
                            }
                            SpinBox {
                                id: spin
                                objectName: card.alertId + "Threshold" + editor.index
                                editable: true
                                from: editor.scaledMinimum
                                to: editor.scaledMaximum
                                stepSize: editor.scaledStep
                                value: editor.scaledValue
                                implicitWidth: 150
                                textFromValue: (value, locale) => panel.alertsState.editText(card.alertId,
                                                                                             editor.index, value)
                                valueFromText: (text, locale) => panel.alertsState.scaledFromText(card.alertId,
                                                                                                  editor.index, text,
                                                                                                  spin.value)
                                validator: RegularExpressionValidator { regularExpression: /[£−+\-0-9., ]*[A-Za-z₂\/ ]*/ }
                                onValueModified: panel.alertsState.setScaledThreshold(card.alertId, editor.index,
                                                                                      spin.value)
                                Accessible.name: editor.accessibleName
                            }
                            Text {
                                text: card.unit
                                color: CorvaneThemes.dark.onSurfaceVariant
                                font.pixelSize: 13
                            }
                        }
                    }
                }

                Text {
                    objectName: card.alertId + "LastRaised"
                    Layout.fillWidth: true
                    visible: text.length > 0
                    text: card.lastRaised
                    color: CorvaneThemes.dark.primary
                    font.pixelSize: 12
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
    }

    footer: DialogButtonBox {
        Material.background: "transparent"
        background: Item {}
        Button {
            objectName: "alertsCloseButton"
            text: qsTr("Close")
            flat: true
            DialogButtonBox.buttonRole: Dialog.RejectRole
        }
    }
}

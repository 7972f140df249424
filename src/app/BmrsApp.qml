import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Corvane.Design
import Corvane.UpdateChecker
import Wattmere.Screens
import Wattmere.Alerts
import Wattmere.App
import Wattmere.Screens.Common

// The root view: the update banner strip above the root navigator, whose
// home page is the navigation shell.
ApplicationWindow {
    id: window
    title: "Wattmere"
    width: 1100
    height: 820
    // Narrower, the six destination labels of the bottom bar run into each
    // other and three value cards in a row cannot show their values.
    minimumWidth: 480
    minimumHeight: 480
    visible: true
    color: CorvaneThemes.dark.background
    // The bundled text font (registered at start-up) for every control, on
    // every platform, whatever fonts the system has.
    font.family: "DejaVu Sans"

    Material.theme: Material.Dark
    Material.primary: CorvaneThemes.dark.primary
    Material.accent: CorvaneThemes.dark.primary
    Material.background: CorvaneThemes.dark.background
    Material.foreground: CorvaneThemes.dark.onSurface

    readonly property alias shell: shell
    // The six screens' states, made by the application.
    required property ScreenStates screens
    // The application's alerts (none: no Alerts button, panel or shortcut).
    property AppAlerts alerts: null

    // The screens not shown start their first loads once this window's first
    // frame is drawn (the shown one started with the window).
    Component.onCompleted: window.screens.makeAllAfterFirstFrame(window)

    // Keyboard shortcuts of the whole window. They act on the shown screen
    // through the interface its root item offers (see ShellScaffold); while a
    // modal dialog or sheet is open they are blocked by it.
    Shortcut {
        objectName: "refreshShortcut"
        context: Qt.WindowShortcut
        sequences: ["F5", "Ctrl+R"]
        enabled: window.currentScreen !== null && typeof window.currentScreen.refresh === "function"
        onActivated: window.currentScreen.refresh()
    }
    Shortcut {
        objectName: "previousDayShortcut"
        context: Qt.WindowShortcut
        sequence: "Alt+Left"
        enabled: window.currentScreen !== null && window.currentScreen.canGoPrevious === true
        onActivated: window.currentScreen.previousDay()
    }
    Shortcut {
        objectName: "nextDayShortcut"
        context: Qt.WindowShortcut
        sequence: "Alt+Right"
        enabled: window.currentScreen !== null && window.currentScreen.canGoNext === true
        onActivated: window.currentScreen.nextDay()
    }
    Shortcut {
        objectName: "exportShortcut"
        context: Qt.WindowShortcut
        sequence: "Ctrl+E"
        enabled: window.currentScreen !== null && typeof window.currentScreen.openExportMenu === "function"
        onActivated: window.currentScreen.openExportMenu()
    }
    // Ctrl+1 … Ctrl+6: the destinations in the bar's order.
    // The platform's quit and close keys. Quitting works over any dialog
    // (the forced update's too), closing the window like its close button.
    Shortcut {
        objectName: "quitShortcut"
        context: Qt.ApplicationShortcut
        sequence: "Ctrl+Q"
        onActivated: Qt.quit()
    }
    Shortcut {
        objectName: "closeShortcut"
        context: Qt.WindowShortcut
        sequence: "Ctrl+W"
        onActivated: window.close()
    }
    Shortcut {
        objectName: "alertsShortcut"
        context: Qt.WindowShortcut
        sequence: "Ctrl+Shift+A"
        enabled: window.alerts !== null
        onActivated: alertsPanel.open()
    }
    Shortcut { context: Qt.WindowShortcut; sequence: "Ctrl+1"; onActivated: shell.show(0) }
    Shortcut { context: Qt.WindowShortcut; sequence: "Ctrl+2"; onActivated: shell.show(1) }
    Shortcut { context: Qt.WindowShortcut; sequence: "Ctrl+3"; onActivated: shell.show(2) }
    Shortcut { context: Qt.WindowShortcut; sequence: "Ctrl+4"; onActivated: shell.show(3) }
    Shortcut { context: Qt.WindowShortcut; sequence: "Ctrl+5"; onActivated: shell.show(4) }
    Shortcut { context: Qt.WindowShortcut; sequence: "Ctrl+6"; onActivated: shell.show(5) }

    readonly property ScreenPage currentScreen: shell.currentScreen as ScreenPage

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The update banner strip; takes no height while it has nothing to show.
        Item {
            id: bannerStrip
            objectName: "bannerStrip"
            Layout.fillWidth: true
            Layout.preferredHeight: childrenRect.height

            UpdateBanner {}
        }

        StackView {
            id: navigator
            objectName: "navigator"
            Layout.fillWidth: true
            Layout.fillHeight: true
            initialItem: ShellScaffold {
                id: shell
                navigator: navigator
                screens: window.screens
                alertsPanel: window.alerts !== null ? alertsPanel : null
            }
        }
    }

    AlertsPanel {
        id: alertsPanel
        objectName: "alertsPanel"
        alertsState: window.alerts !== null ? window.alerts.state : null
    }
    // A notification clicked: its screen.
    Connections {
        target: window.alerts
        function onShowRequested(index: int) { shell.show(index) }
    }
}

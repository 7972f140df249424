import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Corvane.Design
import Corvane.UpdateChecker
import Wattmere.Screens

// The root view: the update banner strip above the root navigator, whose
// home page is the navigation shell.
ApplicationWindow {
    id: window
    title: "Wattmere"
    width: 1100
    height: 820
    minimumWidth: 420
    minimumHeight: 560
    visible: true
    color: CorvaneThemes.dark.background

    Material.theme: Material.Dark
    Material.primary: CorvaneThemes.dark.primary
    Material.accent: CorvaneThemes.dark.primary
    Material.background: CorvaneThemes.dark.background
    Material.foreground: CorvaneThemes.dark.onSurface

    readonly property alias shell: shell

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
            }
        }
    }
}

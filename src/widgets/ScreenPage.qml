import QtQuick
import QtQuick.Layouts
import Corvane.Design
import Wattmere.Widgets

// The frame of every screen, top to bottom: the app header with the screen's
// `tools` and Refresh, the date bar (with `dateBar`), the screen's `bars`, and
// the body built from `content`.
//
// With `status` set the body is that load's switch: the loading view while it
// is pending, the error view with Retry (which refreshes) when it failed, and
// the content once it succeeded. The content is built once, or with
// `rebuildOnLoad` afresh for every successful load, so what one load showed
// never stays under the next. Without `status` (a screen whose parts load on
// their own) the content is the whole body.
//
// The window's shortcuts act on the shown screen through refresh() (F5 /
// Ctrl+R) and, where `canGoPrevious` / `canGoNext` hold, previousDay() /
// nextDay() (Alt+Left / Alt+Right). The date bar's buttons are enabled by the
// same two properties and call the same functions; a screen answers with its
// handlers of the *Requested signals.
Item {
    id: page
    // Header buttons shown before Refresh.
    property alias tools: toolRow.data
    // Items between the header (or the date bar) and the body, in a column.
    property alias bars: barColumn.data

    property bool dateBar: false
    property string dateText
    property bool canGoPrevious: false
    property bool canGoNext: false

    property QtObject status: null
    property bool rebuildOnLoad: false
    required property Component content

    signal refreshRequested()
    signal previousDayRequested()
    signal nextDayRequested()
    // The date bar's date was pressed: the screen opens its date picker.
    signal pickRequested()

    function refresh() { page.refreshRequested() }
    function previousDay() { if (page.canGoPrevious) page.previousDayRequested() }
    function nextDay() { if (page.canGoNext) page.nextDayRequested() }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        CorvaneAppHeader {
            Layout.fillWidth: true
            title: "Wattmere"
            logo: AppInfo.logo
            Row { id: toolRow }
            IconToolButton {
                objectName: "refreshButton"
                iconName: "refresh"
                toolTipText: qsTr("Refresh (F5)")
                Accessible.name: qsTr("Refresh")
                onClicked: page.refresh()
            }
        }

        Loader {
            Layout.fillWidth: true
            active: page.dateBar
            sourceComponent: PageDateBar { screenPage: page }
        }

        Item {
            Layout.fillWidth: true
            implicitHeight: barColumn.implicitHeight
            ColumnLayout {
                id: barColumn
                width: parent.width
                spacing: 0
            }
        }

        Loader {
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: page.status !== null ? loadSwitch : page.content
        }
    }

    Component {
        id: loadSwitch
        LoadSwitch {
            objectName: "loadSwitch"
            status: page.status
            onRetry: page.refresh()

            Loader {
                objectName: "contentLoader"
                anchors.fill: parent
                active: !page.rebuildOnLoad || page.status.ready
                sourceComponent: page.content
            }
        }
    }
}

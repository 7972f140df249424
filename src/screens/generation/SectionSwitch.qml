import QtQuick
import Wattmere.Widgets
import Wattmere.Screens.Common

// One section of the screen following its own load: LoadingView in a box of
// `loadingHeight`, ErrorView with "Retry" in a box of `errorHeight`, or the
// content (this item's children) at `contentHeight` once loaded.
Item {
    id: root
    required property LoadStatus status
    property real loadingHeight: 120
    property real errorHeight: 160
    property real contentHeight: 0
    default property alias content: contentArea.data
    signal retry()

    readonly property bool loading: status.loading
    readonly property bool failed: status.failed
    readonly property bool ready: status.ready

    implicitHeight: loading ? loadingHeight : failed ? errorHeight : ready ? contentHeight : 0

    LoadingView {
        objectName: "loadingView"
        anchors.fill: parent
        visible: root.loading
    }
    ErrorView {
        objectName: "errorView"
        anchors.fill: parent
        visible: root.failed
        message: root.status.errorMessage
        onRetry: root.retry()
    }
    Item {
        id: contentArea
        objectName: "content"
        width: parent.width
        height: root.contentHeight
        visible: root.ready
    }
}

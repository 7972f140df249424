import QtQuick
import Wattmere.Widgets
import Wattmere.Screens.Common

// Shows LoadingView while a load is pending, ErrorView when it failed and the
// content (this item's children) once it succeeded. Bind `status` to one of
// a screen state's loads.
Item {
    id: root
    required property LoadStatus status
    default property alias content: contentArea.data
    signal retry()

    readonly property bool loading: status.loading
    readonly property bool failed: status.failed

    LoadingView {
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
        anchors.fill: parent
        visible: root.status.ready
    }
}

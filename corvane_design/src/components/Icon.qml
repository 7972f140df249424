import QtQuick

// A Material Design icon drawn from the bundled icon font by its ligature name,
// e.g. Icon { name: "refresh"; size: 24; color: "white" }.
Text {
    id: root
    property string name
    property real size: 24

    text: name
    color: "white"
    font.family: "Material Icons"
    font.pixelSize: size
    width: size
    height: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    renderType: Text.QtRendering
    Accessible.ignored: true
}

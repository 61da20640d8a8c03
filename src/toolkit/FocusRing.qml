import QtQuick

// The keyboard focus ring: an accent outline just outside the control that has focus from the
// keyboard (Tab), drawn inside the control's background item.
Rectangle {
    property bool shown: false
    property real cornerRadius: Theme.radius
    anchors.fill: parent
    anchors.margins: -3
    radius: cornerRadius + 3
    color: "transparent"
    border.width: 2
    border.color: Theme.focusRing
    visible: shown
    antialiasing: true
}

import QtQuick
import KelvaroToolkit

// A small turning arc: the network activity indicator and the busy overlay's spinner.
Glyph {
    id: spinner
    property bool running: true
    name: "spinner"
    color: Theme.barText
    // About a ninth of the width, never under two pixels.
    lineWidth: Math.max(2, width / 9) * 24 / Math.max(1, width)
    implicitWidth: 20
    implicitHeight: 20
    visible: running
    Accessible.role: Accessible.Indicator
    Accessible.name: qsTr("Loading")

    RotationAnimator on rotation {
        from: 0
        to: 360
        duration: 900
        loops: Animation.Infinite
        running: spinner.running && spinner.visible
    }
}

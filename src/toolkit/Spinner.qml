import QtQuick
import QtQuick.Shapes

// A small turning arc: the network activity indicator and the busy overlay's spinner.
Item {
    id: spinner
    property color color: Theme.barText
    property bool running: true
    implicitWidth: 20
    implicitHeight: 20
    visible: running
    Accessible.role: Accessible.Indicator
    Accessible.name: qsTr("Loading")

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: spinner.color
            strokeWidth: Math.max(2, spinner.width / 9)
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: spinner.width / 2
                centerY: spinner.height / 2
                radiusX: spinner.width / 2 - 2
                radiusY: spinner.height / 2 - 2
                startAngle: 0
                sweepAngle: 270
            }
        }
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
            running: spinner.running && spinner.visible
        }
    }
}

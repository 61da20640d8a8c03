import QtQuick
import KelvaroToolkit

// Shown in place of a screen whose interface file does not exist (yet).
Rectangle {
    id: missing
    required property ViewController controller
    color: Theme.background
    Text {
        anchors.centerIn: parent
        width: parent.width - 2 * Theme.spacingXL
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        color: Theme.secondaryText
        font.pixelSize: Theme.fontBody
        text: qsTr("No interface file %1.qml").arg(missing.controller ? missing.controller.nibName : "")
    }
}

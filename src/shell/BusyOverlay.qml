import QtQuick
import KelvaroToolkit

// The busy overlay (progress HUD): a spinner and its text, holding touches back while shown.
Item {
    id: busy
    objectName: "busyOverlay"
    anchors.fill: parent
    readonly property var hud: ProgressHUDList.current
    visible: hud !== null
    Accessible.role: Accessible.Indicator
    Accessible.name: hud ? hud.text : ""

    MouseArea { anchors.fill: parent }
    Rectangle {
        anchors.centerIn: parent
        width: 180
        height: column.implicitHeight + 2 * Theme.spacingXL
        radius: 16
        color: "#000000"
        opacity: 0.78
    }
    Column {
        id: column
        anchors.centerIn: parent
        spacing: Theme.spacing
        Spinner { anchors.horizontalCenter: parent.horizontalCenter; width: 36; height: 36; running: busy.visible; color: "white" }
        Text {
            width: 150
            text: busy.hud ? busy.hud.text : ""
            color: "white"
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: Theme.fontSmall
        }
    }
}

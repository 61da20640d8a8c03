import QtQuick
import QtQuick.Controls
import KelvaroToolkit

// The busy overlay (progress HUD): a spinner and its text, holding touches back while shown;
// for a request that holds the screen, also its Cancel (the one control input reaches).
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
        width: 220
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
            width: 190
            text: busy.hud ? busy.hud.text : ""
            color: "white"
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: Theme.fontSmall
        }
        AbstractButton {
            id: cancel
            objectName: "cancelRequest"
            visible: busy.hud !== null && busy.hud.cancelTitle !== ""
            anchors.horizontalCenter: parent.horizontalCenter
            implicitWidth: 132
            implicitHeight: Theme.minTouch
            text: busy.hud ? busy.hud.cancelTitle : ""
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.ignored: !visible
            Accessible.onPressAction: if (busy.hud) busy.hud.cancel()
            onClicked: if (busy.hud) busy.hud.cancel()
            background: Rectangle {
                radius: Theme.radius
                color: cancel.down ? "#5d6b7c" : "#3b4654"
                border.color: "white"
                border.width: 1
            }
            contentItem: Text {
                text: cancel.text
                color: "white"
                font.pixelSize: Theme.fontBody
                font.bold: true
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
}

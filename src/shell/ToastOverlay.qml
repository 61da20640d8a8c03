import QtQuick
import KelvaroToolkit

// The brief note (Toast) above the tab bar: it takes no touch but its own (a tap hides it) and
// goes by itself; read out by assistive technology as it appears. The layer fills the window and
// takes no touch itself.
Item {
    id: layer
    property real bottomGap: Theme.tabBarHeight
    anchors.fill: parent

    Rectangle {
        id: toast
        objectName: "toast"
        visible: Toast.shown
        anchors.horizontalCenter: parent.horizontalCenter
        y: parent.height - layer.bottomGap - height - Theme.spacing
        width: Math.min(parent.width - 2 * Theme.spacingL, Math.max(label.implicitWidth, 120) + 2 * Theme.spacingL)
        height: label.implicitHeight + 2 * Theme.spacing
        radius: Theme.radius
        color: Theme.bar
        Accessible.role: Accessible.AlertMessage
        Accessible.name: Theme.displayText(Toast.text)
        Accessible.ignored: !visible

        Text {
            id: label
            objectName: "toastText"
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter
                      leftMargin: Theme.spacingL; rightMargin: Theme.spacingL }
            width: Math.min(implicitWidth, toast.parent.width - 4 * Theme.spacingL)
            text: Toast.text
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: Theme.barText
            font.pixelSize: Theme.fontSmall
            font.bold: true
        }
        MouseArea {
            anchors.fill: parent
            onClicked: Toast.dismiss()
        }
    }
}

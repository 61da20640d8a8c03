import QtQuick
import KelvaroToolkit
import QtQuick.Controls

// A filter field above a long list: what is typed narrows the list (the screen's filterText);
// a clear button empties it, Escape too once. Arrow keys go on to the list below.
Rectangle {
    id: bar
    property alias text: field.text
    property alias placeholderText: field.placeholderText
    // The list the arrow keys move in.
    property KTableView list
    implicitHeight: Theme.minTouch + 2 * Theme.spacingS
    color: Theme.background

    Rectangle {
        id: box
        anchors { fill: parent; margins: Theme.spacingS
                  leftMargin: Math.max(Theme.spacingS, Math.floor((bar.width - Theme.maxContentWidth) / 2) + Theme.spacingS)
                  rightMargin: Math.max(Theme.spacingS, Math.floor((bar.width - Theme.maxContentWidth) / 2) + Theme.spacingS) }
        radius: Theme.radius
        color: Theme.surface
        border.width: 1
        border.color: Theme.separator
        FocusRing { shown: field.activeFocus && field.focusReason === Qt.TabFocusReason; cornerRadius: Theme.radius }

        Glyph {
            id: lens
            anchors { left: parent.left; leftMargin: Theme.spacing; verticalCenter: parent.verticalCenter }
            width: 16; height: 16
            name: "search"
            color: Theme.secondaryText
        }
        TextField {
            id: field
            objectName: "filterField"
            anchors { left: lens.right; leftMargin: Theme.spacingS; right: clear.left; top: parent.top; bottom: parent.bottom }
            font.pixelSize: Theme.fontBody
            color: Theme.text
            placeholderTextColor: Theme.placeholderText
            inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            selectByMouse: true
            background: Item { }
            Accessible.role: Accessible.EditableText
            Accessible.name: placeholderText
            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_Escape && text !== "") {
                    text = ""
                    event.accepted = true
                } else if ((event.key === Qt.Key_Down || event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && bar.list) {
                    bar.list.forceActiveFocus(Qt.TabFocusReason)
                    bar.list.moveBy(1)
                    event.accepted = true
                }
            }
        }
        AbstractButton {
            id: clear
            objectName: "clearFilter"
            anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
            width: field.text !== "" ? Theme.minTouch : 0
            visible: field.text !== ""
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Clear filter")
            Accessible.ignored: !visible
            onClicked: field.text = ""
            contentItem: Item {
                Rectangle {
                    anchors.centerIn: parent
                    width: 20; height: 20; radius: 10
                    color: Theme.secondaryText
                    Text { anchors.centerIn: parent; text: "×"; color: "white"; font.pixelSize: 15; font.bold: true }
                }
            }
            background: null
        }
    }
}

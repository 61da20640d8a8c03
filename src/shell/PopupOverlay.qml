pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import KelvaroToolkit

// Alerts and action sheets: every shown one, the newest on top. Button objectNames are
// "popupButton<index>"; their Accessible.name is the button's title.
Item {
    id: overlay
    anchors.fill: parent
    visible: PopupList.items.length > 0

    Repeater {
        model: PopupList.items
        delegate: Item {
            id: popupLayer
            required property var modelData
            required property int index
            readonly property var popup: modelData
            readonly property bool isSheet: modelData.kind === "sheet"
            readonly property bool isTop: index === PopupList.items.length - 1
            anchors.fill: parent
            objectName: isSheet ? "actionSheet" : "alertView"
            visible: isTop // the ones below wait their turn
            Accessible.role: Accessible.AlertMessage
            Accessible.name: modelData.title

            Rectangle { anchors.fill: parent; color: "#000000"; opacity: 0.4 }
            MouseArea { anchors.fill: parent } // touches do not reach what lies beneath

            Rectangle {
                id: card
                width: popupLayer.isSheet ? parent.width - 2 * Theme.spacing : Math.min(parent.width - 2 * Theme.spacingXL, 300)
                anchors.horizontalCenter: parent.horizontalCenter
                y: popupLayer.isSheet ? parent.height - height - Theme.spacing : (parent.height - height) / 2
                height: content.implicitHeight + 2 * Theme.spacingL
                radius: 14
                color: Theme.surface

                Column {
                    id: content
                    anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.spacingL }
                    spacing: Theme.spacingS
                    Text {
                        width: parent.width
                        visible: text !== ""
                        text: popupLayer.popup.title
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignHCenter
                        font.pixelSize: popupLayer.isSheet ? Theme.fontSmall : Theme.fontBody
                        font.bold: !popupLayer.isSheet
                        color: popupLayer.isSheet ? Theme.secondaryText : Theme.text
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    Text {
                        width: parent.width
                        visible: text !== ""
                        text: popupLayer.popup.message
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignHCenter
                        font.pixelSize: Theme.fontSmall
                        color: Theme.text
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    Item { width: 1; height: Theme.spacingXS }
                    Flow {
                        id: buttons
                        width: parent.width
                        spacing: Theme.spacingS
                        // Two buttons of an alert side by side, anything else stacked.
                        readonly property bool sideBySide: !popupLayer.isSheet && popupLayer.popup.buttonTitles.length === 2
                        Repeater {
                            model: popupLayer.popup.buttonTitles
                            delegate: AbstractButton {
                                id: button
                                required property string modelData
                                required property int index
                                readonly property bool cancel: index === popupLayer.popup.cancelButtonIndex
                                readonly property bool destructive: index === popupLayer.popup.destructiveButtonIndex
                                width: buttons.sideBySide ? (buttons.width - buttons.spacing) / 2 : buttons.width
                                height: Theme.minTouch
                                text: modelData
                                objectName: "popupButton" + index
                                Accessible.role: Accessible.Button
                                Accessible.name: text
                                onClicked: popupLayer.popup.clickButtonAtIndex(index)
                                background: Rectangle {
                                    FocusRing { shown: button.visualFocus; cornerRadius: parent.radius }
                                    radius: 8
                                    color: button.destructive ? (button.down ? Qt.darker(Theme.destructive, 1.2) : Theme.destructive)
                                           : button.cancel ? (button.down ? "#d1d5db" : "#e5e7eb")
                                           : (button.down ? Qt.darker(Theme.accent, 1.2) : Theme.accent)
                                }
                                contentItem: Text {
                                    text: button.text
                                    horizontalAlignment: Text.AlignHCenter
                                    verticalAlignment: Text.AlignVCenter
                                    font.pixelSize: Theme.fontBody
                                    font.bold: !button.cancel
                                    color: button.cancel ? Theme.text : "white"
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import KelvaroToolkit
import Kelvaro.Recordings

// One recording on the grouped background: title and short description, the facts the receiver
// sent, the long description, then play and (in red) delete.
Rectangle {
    id: page
    required property CurrentMovieViewController controller
    color: Theme.background // the grouped-table background
    readonly property var titleLabel: controller.eventTitle
    readonly property var deleteLook: controller.deleteButtonOutlet

    component ActionButton: Button {
        id: action
        property color tint: Theme.accent
        property bool filled: true
        property string glyph
        Layout.fillWidth: true
        implicitHeight: 50
        Accessible.role: Accessible.Button
        Accessible.name: text
        background: Rectangle {
            radius: Theme.radius
            color: action.filled ? (action.down ? Qt.darker(action.tint, 1.2) : action.tint)
                                 : (action.down ? Qt.lighter(action.tint, 1.9) : Theme.surface)
            border.color: action.tint
            border.width: action.filled ? 0 : 1
        }
        contentItem: Item {
            Row {
                anchors.centerIn: parent
                spacing: Theme.spacingS
                Glyph {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20; height: 20
                    name: action.glyph
                    color: action.filled ? "white" : action.tint
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: action.text
                    color: action.filled ? "white" : action.tint
                    font.pixelSize: Theme.fontBody
                    font.bold: true
                }
            }
        }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: content.implicitHeight + 2 * Theme.spacingL
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: content
            x: Theme.spacingL
            y: Theme.spacingL
            width: parent.width - 2 * Theme.spacingL
            spacing: 0

            Rectangle { // title and short description
                Layout.fillWidth: true
                implicitHeight: heading.implicitHeight + 2 * Theme.spacing
                radius: Theme.radius
                color: Theme.surface
                Column {
                    id: heading
                    anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.spacing }
                    spacing: Theme.spacingXS
                    Text {
                        objectName: "eventTitle"
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: Theme.displayText(page.titleLabel.text)
                        font.pixelSize: page.titleLabel.size
                        font.bold: page.titleLabel.bold
                        color: Theme.text
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Text {
                        objectName: "eventStartEnd"
                        width: parent.width
                        visible: text !== ""
                        wrapMode: Text.Wrap
                        text: Theme.displayText(page.controller.eventStartEnd)
                        font.pixelSize: Theme.fontSmall
                        color: Theme.secondaryText
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }

            Rectangle { // what else the receiver told
                objectName: "details"
                visible: page.controller.details.length > 0
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacing
                implicitHeight: facts.implicitHeight
                radius: Theme.radius
                color: Theme.surface
                Column {
                    id: facts
                    width: parent.width
                    Repeater {
                        model: page.controller.details
                        delegate: Item {
                            id: fact
                            required property var modelData
                            required property int index
                            width: facts.width
                            height: Math.max(Theme.minTouch, value.implicitHeight + Theme.spacing)
                            objectName: "detail_" + fact.modelData.name
                            Accessible.role: Accessible.StaticText
                            Accessible.name: fact.modelData.name + ": " + fact.modelData.value
                            Text {
                                id: caption
                                anchors { left: parent.left; leftMargin: Theme.spacing; verticalCenter: parent.verticalCenter }
                                width: 88
                                text: fact.modelData.name
                                font.pixelSize: Theme.fontSmall
                                color: Theme.secondaryText
                            }
                            Text {
                                id: value
                                anchors { left: caption.right; right: parent.right; rightMargin: Theme.spacing
                                          verticalCenter: parent.verticalCenter }
                                wrapMode: Text.Wrap
                                text: Theme.displayText(fact.modelData.value)
                                font.pixelSize: Theme.fontSmall
                                color: Theme.text
                            }
                            Rectangle {
                                visible: fact.index < page.controller.details.length - 1
                                anchors { left: parent.left; leftMargin: Theme.spacing; right: parent.right; bottom: parent.bottom }
                                height: 1
                                color: Theme.separator
                            }
                        }
                    }
                }
            }

            Rectangle { // the long description
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacing
                visible: page.controller.textView !== ""
                implicitHeight: description.implicitHeight + 2 * Theme.spacing
                radius: Theme.radius
                color: Theme.surface
                Text {
                    id: description
                    objectName: "textView"
                    anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.spacing }
                    wrapMode: Text.Wrap
                    text: Theme.displayText(page.controller.textView)
                    font.pixelSize: Theme.fontBody
                    color: Theme.text
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }

            ActionButton {
                objectName: "playButtonAction"
                Layout.topMargin: Theme.spacingXL
                text: qsTr("Play")
                glyph: "play"
                Accessible.description: qsTr("Plays the recording on the receiver")
                onClicked: page.controller.playButtonAction()
            }
            ActionButton {
                objectName: "watchButtonAction"
                Layout.topMargin: Theme.spacing
                text: qsTr("Watch")
                glyph: "play"
                filled: false
                Accessible.description: qsTr("Plays the recording in a player on this device")
                onClicked: page.controller.watchButtonAction()
            }
            ActionButton {
                objectName: "deleteButtonAction"
                Layout.topMargin: Theme.spacing
                text: qsTr("Delete")
                glyph: "exit"
                tint: page.deleteLook.tintColor
                filled: false
                Accessible.description: qsTr("Deletes the recording from the receiver's disk")
                onClicked: page.controller.deleteButtonAction()
            }
        }
    }
}

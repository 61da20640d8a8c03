import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import KelvaroToolkit
import Kelvaro.Keypad

// The full keypad: digits, the cursor cross with OK, menu/info/exit, volume and bouquet, the
// colour keys, audio and video. The "Endpoint" bar button opens the form of the keypad's receiver.
Rectangle {
    id: page
    required property KelvoViewController controller
    color: Theme.remoteBody

    readonly property int keyGap: Theme.spacingS
    readonly property int sideWidth: 64
    readonly property int cell: 68

    component Key: KeyButton {
        // every key fills its layout cell and is at least a touch target
        Layout.fillWidth: true
        Layout.preferredHeight: 50
        Layout.minimumHeight: Theme.minTouch
    }

    Flickable {
        anchors.fill: parent
        contentHeight: keys.implicitHeight + 2 * Theme.spacing
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        interactive: contentHeight > height

        ColumnLayout {
            id: keys
            x: Math.round((parent.width - width) / 2)
            y: Theme.spacing
            width: Math.min(parent.width - 2 * Theme.spacingL, 480)
            spacing: 0

            Text {
                objectName: "sendingTo"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideMiddle
                text: qsTr("Keys go to %1").arg(page.controller.sendingTo)
                color: "#8b98a8"
                font.pixelSize: Theme.fontSmall
                Accessible.name: text
            }

            GridLayout { // the number block, previous and next flanking the zero
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacingS
                columns: 3
                columnSpacing: page.keyGap
                rowSpacing: page.keyGap
                Key { objectName: "btn2one"; text: "1"; fontSize: Theme.fontTitle; Accessible.name: "1"; onClicked: page.controller.btn2one() }
                Key { objectName: "btn3two"; text: "2"; fontSize: Theme.fontTitle; Accessible.name: "2"; onClicked: page.controller.btn3two() }
                Key { objectName: "btn4three"; text: "3"; fontSize: Theme.fontTitle; Accessible.name: "3"; onClicked: page.controller.btn4three() }
                Key { objectName: "btn5four"; text: "4"; fontSize: Theme.fontTitle; Accessible.name: "4"; onClicked: page.controller.btn5four() }
                Key { objectName: "btn6five"; text: "5"; fontSize: Theme.fontTitle; Accessible.name: "5"; onClicked: page.controller.btn6five() }
                Key { objectName: "btn7six"; text: "6"; fontSize: Theme.fontTitle; Accessible.name: "6"; onClicked: page.controller.btn7six() }
                Key { objectName: "btn8seven"; text: "7"; fontSize: Theme.fontTitle; Accessible.name: "7"; onClicked: page.controller.btn8seven() }
                Key { objectName: "btn9eight"; text: "8"; fontSize: Theme.fontTitle; Accessible.name: "8"; onClicked: page.controller.btn9eight() }
                Key { objectName: "btn10nine"; text: "9"; fontSize: Theme.fontTitle; Accessible.name: "9"; onClicked: page.controller.btn10nine() }
                Key { objectName: "btn412goBack"; text: qsTr("\u2039 Prev"); fontSize: Theme.fontSmall; Accessible.name: qsTr("Previous"); onClicked: page.controller.btn412goBack() }
                Key { objectName: "btn11zero"; text: "0"; fontSize: Theme.fontTitle; Accessible.name: "0"; onClicked: page.controller.btn11zero() }
                Key { objectName: "btn407goForward"; text: qsTr("Next \u203a"); fontSize: Theme.fontSmall; Accessible.name: qsTr("Next"); onClicked: page.controller.btn407goForward() }
            }

            RowLayout { // menu, info, exit
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacingL
                spacing: page.keyGap
                Key { objectName: "btn141menu"; glyph: "menu"; Accessible.name: qsTr("Menu"); onClicked: page.controller.btn141menu() }
                Key { objectName: "btn358info"; glyph: "info"; Accessible.name: qsTr("Info"); onClicked: page.controller.btn358info() }
                Key { objectName: "btn1exit"; glyph: "exit"; Accessible.name: qsTr("Exit"); onClicked: page.controller.btn1exit() }
            }

            RowLayout { // volume | cursor cross with OK | bouquet
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacing
                spacing: Theme.spacing

                ColumnLayout {
                    Layout.preferredWidth: page.sideWidth
                    Layout.fillHeight: true
                    spacing: page.keyGap
                    KeyButton { objectName: "btn115volUp"; glyph: "volUp"; Layout.fillWidth: true; Layout.fillHeight: true
                                Accessible.name: qsTr("Volume up"); onClicked: page.controller.btn115volUp() }
                    KeyButton { objectName: "btn113mute"; glyph: "mute"; Layout.fillWidth: true; Layout.fillHeight: true
                                Accessible.name: qsTr("Mute"); onClicked: page.controller.btn113mute() }
                    KeyButton { objectName: "btn114volDown"; glyph: "volDown"; Layout.fillWidth: true; Layout.fillHeight: true
                                Accessible.name: qsTr("Volume down"); onClicked: page.controller.btn114volDown() }
                }

                GridLayout {
                    Layout.fillWidth: true
                    columns: 3
                    columnSpacing: Theme.spacingXS
                    rowSpacing: Theme.spacingXS
                    Item { Layout.fillWidth: true; Layout.preferredHeight: page.cell }
                    KeyButton { objectName: "btn103up"; glyph: "up"; Layout.fillWidth: true; Layout.preferredHeight: page.cell
                                Accessible.name: qsTr("Up"); onClicked: page.controller.btn103up() }
                    Item { Layout.fillWidth: true; Layout.preferredHeight: page.cell }
                    KeyButton { objectName: "btn105left"; glyph: "left"; Layout.fillWidth: true; Layout.preferredHeight: page.cell
                                Accessible.name: qsTr("Left"); onClicked: page.controller.btn105left() }
                    KeyButton { objectName: "btn352ok"; text: "OK"; round: true; faceColor: Theme.accent
                                Layout.preferredWidth: page.cell; Layout.preferredHeight: page.cell
                                Layout.alignment: Qt.AlignCenter
                                Accessible.name: qsTr("OK"); onClicked: page.controller.btn352ok() }
                    KeyButton { objectName: "btn106right"; glyph: "right"; Layout.fillWidth: true; Layout.preferredHeight: page.cell
                                Accessible.name: qsTr("Right"); onClicked: page.controller.btn106right() }
                    Item { Layout.fillWidth: true; Layout.preferredHeight: page.cell }
                    KeyButton { objectName: "btn108down"; glyph: "down"; Layout.fillWidth: true; Layout.preferredHeight: page.cell
                                Accessible.name: qsTr("Down"); onClicked: page.controller.btn108down() }
                    Item { Layout.fillWidth: true; Layout.preferredHeight: page.cell }
                }

                ColumnLayout {
                    Layout.preferredWidth: page.sideWidth
                    Layout.fillHeight: true
                    spacing: page.keyGap
                    KeyButton { objectName: "btn402boqUp"; glyph: "up"; Layout.fillWidth: true; Layout.fillHeight: true
                                Accessible.name: qsTr("Bouquet up"); onClicked: page.controller.btn402boqUp() }
                    Text {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        text: qsTr("BQ")
                        color: "#8b98a8"
                        font.pixelSize: Theme.fontSmall
                        font.bold: true
                        Accessible.ignored: true
                    }
                    KeyButton { objectName: "btn403boqDown"; glyph: "down"; Layout.fillWidth: true; Layout.fillHeight: true
                                Accessible.name: qsTr("Bouquet down"); onClicked: page.controller.btn403boqDown() }
                }
            }

            RowLayout { // the colour keys
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacingL
                spacing: page.keyGap
                Key { objectName: "btn398red"; faceColor: Theme.keyRed; Accessible.name: qsTr("Red"); onClicked: page.controller.btn398red() }
                Key { objectName: "btn399green"; faceColor: Theme.keyGreen; Accessible.name: qsTr("Green"); onClicked: page.controller.btn399green() }
                Key { objectName: "btn400yellow"; faceColor: Theme.keyYellow; Accessible.name: qsTr("Yellow"); onClicked: page.controller.btn400yellow() }
                Key { objectName: "btn401blue"; faceColor: Theme.keyBlue; Accessible.name: qsTr("Blue"); onClicked: page.controller.btn401blue() }
            }

            RowLayout { // audio and video
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacing
                spacing: page.keyGap
                Key { objectName: "btn392audi"; text: qsTr("Audio"); fontSize: Theme.fontSmall; Accessible.name: qsTr("Audio"); onClicked: page.controller.btn392audi() }
                Key { objectName: "btn393video"; text: qsTr("Video"); fontSize: Theme.fontSmall; Accessible.name: qsTr("Video"); onClicked: page.controller.btn393video() }
            }
        }
    }

    // The keypad's receiver: a form over the keys while the bar button has opened it.
    Rectangle {
        anchors.fill: parent
        visible: page.controller.editingEndpoint
        color: "#99000000"
        MouseArea { anchors.fill: parent } // keys under the form are not pressed

        Rectangle {
            id: card
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.spacingL }
            height: form.implicitHeight + 2 * Theme.spacingL
            radius: Theme.radius
            color: Theme.background

            ColumnLayout {
                id: form
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.spacingL }
                spacing: Theme.spacingS

                Text {
                    objectName: "endpointHeading"
                    text: qsTr("Keypad endpoint")
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                    font.pixelSize: Theme.fontTitle
                    font.bold: true
                    color: Theme.text
                }
                Text {
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: qsTr("The keypad sends every key to this receiver, whichever receiver is active.")
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    font.pixelSize: Theme.fontSmall
                    color: Theme.secondaryText
                }

                component EndpointField: TextField {
                    Layout.fillWidth: true
                    Layout.preferredHeight: Theme.minTouch
                    font.pixelSize: Theme.fontBody
                    inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                    selectByMouse: true
                    background: Rectangle { radius: 8; color: Theme.surface; border.color: Theme.separator }
                    leftPadding: Theme.spacing
                }
                EndpointField {
                    objectName: "endpointHost"
                    placeholderText: qsTr("Host")
                    Accessible.name: qsTr("Keypad host")
                    text: page.controller.endpointHost
                    onTextChanged: page.controller.endpointHost = text
                }
                EndpointField {
                    objectName: "endpointUser"
                    placeholderText: qsTr("User name")
                    Accessible.name: qsTr("Keypad user name")
                    text: page.controller.endpointUser
                    onTextChanged: page.controller.endpointUser = text
                }
                EndpointField {
                    objectName: "endpointPassword"
                    placeholderText: qsTr("Password")
                    Accessible.name: qsTr("Keypad password")
                    echoMode: TextInput.Password
                    passwordCharacter: "\u2022"
                    text: page.controller.endpointPassword
                    onTextChanged: page.controller.endpointPassword = text
                }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: Theme.spacingS
                    spacing: Theme.spacing
                    Button {
                        id: cancel
                        objectName: "cancelEndpoint"
                        Layout.fillWidth: true
                        Layout.preferredHeight: Theme.minTouch
                        text: qsTr("Cancel")
                        Accessible.name: qsTr("Cancel endpoint changes")
                        onClicked: page.controller.cancelEndpoint()
                        background: Rectangle { radius: Theme.radius; color: cancel.down ? Theme.headerBackground : Theme.surface; border.color: Theme.separator }
                        contentItem: Text { text: cancel.text; color: Theme.text; font.pixelSize: Theme.fontBody
                                            horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter }
                    }
                    Button {
                        id: saveEndpoint
                        objectName: "saveEndpoint"
                        Layout.fillWidth: true
                        Layout.preferredHeight: Theme.minTouch
                        text: qsTr("Save")
                        Accessible.name: qsTr("Save keypad endpoint")
                        onClicked: page.controller.saveEndpoint()
                        background: Rectangle { radius: Theme.radius; color: saveEndpoint.down ? Qt.darker(Theme.accent, 1.2) : Theme.accent }
                        contentItem: Text { text: saveEndpoint.text; color: "white"; font.pixelSize: Theme.fontBody; font.bold: true
                                            horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter }
                    }
                }
            }
        }
    }
}

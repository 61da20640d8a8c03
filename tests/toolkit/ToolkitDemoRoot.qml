import QtQuick
import QtQuick.Controls
import KelvaroToolkit

// Demo screen of the window test: a key and a button that pushes the list.
Rectangle {
    id: page
    required property var controller
    color: Theme.remoteBody

    Column {
        anchors.centerIn: parent
        spacing: Theme.spacingL
        Text {
            objectName: "channelInfo"
            anchors.horizontalCenter: parent.horizontalCenter
            text: page.controller.title
            color: Theme.keyGlyph
            font.pixelSize: Theme.fontLarge
            Accessible.name: text
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: Theme.spacingS
            KeyButton { objectName: "btn398red"; faceColor: Theme.keyRed; width: 60; height: 44; Accessible.name: "Red" }
            KeyButton { objectName: "btn399green"; faceColor: Theme.keyGreen; width: 60; height: 44; Accessible.name: "Green" }
            KeyButton { objectName: "btn400yellow"; faceColor: Theme.keyYellow; width: 60; height: 44; Accessible.name: "Yellow" }
            KeyButton { objectName: "btn401blue"; faceColor: Theme.keyBlue; width: 60; height: 44; Accessible.name: "Blue" }
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: Theme.spacingS
            KeyButton { objectName: "btn103up"; glyph: "up"; Accessible.name: "Up" }
            KeyButton { objectName: "btn141menu"; glyph: "menu"; Accessible.name: "Menu" }
            KeyButton { objectName: "btn113mute"; glyph: "mute"; Accessible.name: "Mute" }
            KeyButton { objectName: "btn116power"; glyph: "power"; Accessible.name: "Power" }
        }
        KeyButton {
            objectName: "btn352ok"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "OK"
            round: true
            width: 88; height: 88
            Accessible.name: "OK"
            onClicked: page.controller.pressOk()
        }
        Button {
            objectName: "showList"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Receivers"
            Accessible.name: "Show receiver list"
            onClicked: page.controller.showList()
        }
    }
}

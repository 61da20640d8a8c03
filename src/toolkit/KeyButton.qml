import QtQuick
import KelvaroToolkit
import QtQuick.Controls

// A remote-control key: a rounded face with a drawn glyph and/or a label. Set objectName to the
// operation it triggers and Accessible.name to what it means.
AbstractButton {
    id: key
    property string glyph
    property color faceColor: Theme.keyFace
    property color glyphColor: Theme.keyGlyph
    property bool round: false
    property real glyphSize: 24
    property int fontSize: Theme.fontBody

    implicitWidth: Math.max(Theme.minTouch, 64)
    implicitHeight: Math.max(Theme.minTouch, 52)
    // Dimmed while the receiver is not reached; the key still answers (with the reconnect alert).
    property bool dimmed: false
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: if (key.enabled) key.clicked()

    // The face's colours, worked out once per colour rather than at every press.
    readonly property color faceTop: Qt.lighter(faceColor, 1.18)
    readonly property color downTop: Qt.lighter(faceColor, 1.45)
    readonly property color downBottom: Qt.lighter(faceColor, 1.3)

    // A soft top light, so keys read as raised; pressed, the face lights up inside a press ring
    // and sinks a little. The pressed face is a layer of its own that the down state only shows:
    // a release clicks the key only after every binding on the down state has run, so those
    // stay few and cheap.
    background: Rectangle {
        radius: key.round ? Math.min(key.width, key.height) / 2 : Theme.radius
        opacity: !key.enabled ? 0.4 : key.dimmed ? 0.55 : 1
        border.color: Theme.keyRim
        border.width: 1.5
        antialiasing: true
        gradient: Gradient {
            GradientStop { position: 0; color: key.faceTop }
            GradientStop { position: 1; color: key.faceColor }
        }
        scale: key.down ? 0.95 : 1
        Rectangle {
            objectName: "pressedFace"
            anchors.fill: parent
            visible: key.down
            radius: parent.radius
            border.color: Theme.pressRing
            border.width: 3
            antialiasing: true
            gradient: Gradient {
                GradientStop { position: 0; color: key.downTop }
                GradientStop { position: 1; color: key.downBottom }
            }
        }
        FocusRing { shown: key.visualFocus; cornerRadius: parent.radius }
    }

    contentItem: Item {
        opacity: key.dimmed ? 0.6 : 1
        scale: key.down ? 0.95 : 1
        Glyph {
            anchors.centerIn: parent
            visible: key.glyph !== ""
            name: key.glyph
            color: key.glyphColor
            width: key.glyphSize
            height: key.glyphSize
        }
        Text {
            anchors.centerIn: parent
            visible: key.glyph === ""
            text: key.text
            color: key.glyphColor
            font.pixelSize: key.fontSize
            font.bold: true
        }
    }
}

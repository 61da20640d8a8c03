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

    background: Rectangle {
        radius: key.round ? Math.min(key.width, key.height) / 2 : Theme.radius
        opacity: !key.enabled ? 0.4 : key.dimmed ? 0.55 : 1
        border.color: key.down ? Theme.pressRing : Theme.keyRim
        border.width: key.down ? 3 : 1.5
        antialiasing: true
        // A soft top light, so keys read as raised; pressed, the face lights up and sinks a little.
        gradient: Gradient {
            GradientStop { position: 0; color: key.down ? Qt.lighter(key.faceColor, 1.45) : Qt.lighter(key.faceColor, 1.18) }
            GradientStop { position: 1; color: key.down ? Qt.lighter(key.faceColor, 1.3) : key.faceColor }
        }
        scale: key.down ? 0.95 : 1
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

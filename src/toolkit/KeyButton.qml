import QtQuick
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
    focusPolicy: Qt.NoFocus
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: key.clicked()

    background: Rectangle {
        radius: key.round ? Math.min(key.width, key.height) / 2 : Theme.radius
        opacity: key.enabled ? 1 : 0.4
        border.color: Qt.darker(key.faceColor, 1.4)
        border.width: 1
        // A soft top light, so keys read as raised; flatter while pressed.
        gradient: Gradient {
            GradientStop { position: 0; color: key.down ? key.faceColor : Qt.lighter(key.faceColor, 1.18) }
            GradientStop { position: 1; color: key.down ? Qt.darker(key.faceColor, 1.1) : key.faceColor }
        }
    }

    contentItem: Item {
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

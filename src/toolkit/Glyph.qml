import QtQuick
import QtQuick.Shapes

// Key and bar glyphs drawn as shapes in a 24x24 box (no icon theme needed).
// name: up down left right ok menu exit info volUp volDown mute play pause stop record rewind
// forward power refresh search back disclosure checkmark detail remote zap recordings keypad
// receivers tools screenshot settings bouquets
Item {
    id: glyph
    property string name
    property color color: Theme.keyGlyph
    property real lineWidth: 2.2
    implicitWidth: 24
    implicitHeight: 24

    readonly property var paths: ({
        "up": "M 5 16 L 12 8 L 19 16",
        "down": "M 5 8 L 12 16 L 19 8",
        "left": "M 16 5 L 8 12 L 16 19",
        "right": "M 8 5 L 16 12 L 8 19",
        "back": "M 15 4 L 7 12 L 15 20",
        "disclosure": "M 9 5 L 16 12 L 9 19",
        "checkmark": "M 4 13 L 10 19 L 20 6",
        "menu": "M 4 6 L 20 6 M 4 12 L 20 12 M 4 18 L 20 18",
        "exit": "M 6 6 L 18 18 M 18 6 L 6 18",
        "volUp": "M 3 9 L 7 9 L 12 5 L 12 19 L 7 15 L 3 15 Z M 16 12 L 22 12 M 19 9 L 19 15",
        "volDown": "M 3 9 L 7 9 L 12 5 L 12 19 L 7 15 L 3 15 Z M 16 12 L 22 12",
        "mute": "M 3 9 L 7 9 L 12 5 L 12 19 L 7 15 L 3 15 Z M 16 9 L 22 15 M 22 9 L 16 15",
        "stop": "M 6 6 L 18 6 L 18 18 L 6 18 Z",
        "pause": "M 8 5 L 8 19 M 16 5 L 16 19",
        "play": "M 7 5 L 19 12 L 7 19 Z",
        "rewind": "M 12 6 L 4 12 L 12 18 Z M 20 6 L 12 12 L 20 18 Z",
        "forward": "M 4 6 L 12 12 L 4 18 Z M 12 6 L 20 12 L 12 18 Z",
        "power": "M 12 3 L 12 11 M 7 6 A 8 8 0 1 0 17 6",
        "refresh": "M 19 12 A 7 7 0 1 1 16.9 7 M 17 2.5 L 17 7.5 L 12 7.5",
        "search": "M 15 15 L 21 21 M 16 10 A 6 6 0 1 1 4 10 A 6 6 0 1 1 16 10",
        "remote": "M 8 2 L 16 2 L 16 22 L 8 22 Z M 12 6 L 12 6.5 M 10 11 L 14 11 M 10 15 L 14 15",
        "zap": "M 13 2 L 5 14 L 12 14 L 11 22 L 19 10 L 12 10 Z",
        "recordings": "M 3 6 L 21 6 L 21 18 L 3 18 Z M 10 9 L 15 12 L 10 15 Z",
        "keypad": "M 5 5 L 7 5 M 11 5 L 13 5 M 17 5 L 19 5 M 5 11 L 7 11 M 11 11 L 13 11 M 17 11 L 19 11 M 5 17 L 7 17 M 11 17 L 13 17 M 17 17 L 19 17",
        "receivers": "M 3 8 L 21 8 L 21 16 L 3 16 Z M 6 12 L 8 12 M 17 12 L 18 12 M 7 16 L 6 19 M 17 16 L 18 19",
        "tools": "M 4 20 L 13 11 M 14 4 A 5 5 0 1 0 20 10 L 17 7 Z",
        "screenshot": "M 3 7 L 7 7 L 9 4 L 15 4 L 17 7 L 21 7 L 21 19 L 3 19 Z M 16 13 A 4 4 0 1 1 8 13 A 4 4 0 1 1 16 13",
        "settings": "M 4 7 L 20 7 M 4 17 L 20 17 M 9 4 L 9 10 M 15 14 L 15 20",
        "info": "M 12 10 L 12 18 M 12 6 L 12 6.5",
        "ok": "",
        "bouquets": "M 4 6 L 5 6 M 9 6 L 20 6 M 4 12 L 5 12 M 9 12 L 20 12 M 4 18 L 5 18 M 9 18 L 20 18",
        "detail": "M 12 11 L 12 17 M 12 7 L 12 7.5"
    })
    readonly property bool filled: name === "play" || name === "stop" || name === "rewind"
                                   || name === "forward" || name === "zap"
    readonly property bool ring: name === "info" || name === "detail" || name === "record"

    // a ring around info/detail, a solid dot for record
    Rectangle {
        antialiasing: true
        visible: glyph.ring
        anchors.centerIn: parent
        width: parent.width * 0.84
        height: width
        radius: width / 2
        color: glyph.name === "record" ? glyph.color : "transparent"
        border.color: glyph.color
        border.width: glyph.name === "record" ? 0 : glyph.lineWidth * glyph.width / 24
    }

    // Smooth edges: the software renderer antialiases the path itself, the GPU ones through a
    // multisampled layer.
    Shape {
        anchors.fill: parent
        antialiasing: true
        layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software && GraphicsInfo.api !== GraphicsInfo.Unknown
        layer.samples: 4
        visible: (glyph.paths[glyph.name] || "") !== ""
        ShapePath {
            strokeColor: glyph.color
            strokeWidth: glyph.lineWidth * glyph.width / 24
            fillColor: glyph.filled ? glyph.color : "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            scale: Qt.size(glyph.width / 24, glyph.height / 24)
            PathSvg { path: glyph.paths[glyph.name] || "" }
        }
    }
}

pragma Singleton
import QtQuick

// One spacing scale, one type scale and the palette of the whole app.
QtObject {
    // spacing scale (px)
    readonly property int spacingXS: 4
    readonly property int spacingS: 8
    readonly property int spacing: 12
    readonly property int spacingL: 16
    readonly property int spacingXL: 24

    // type scale (px)
    readonly property int fontCaption: 11
    readonly property int fontSmall: 13
    readonly property int fontBody: 17
    readonly property int fontTitle: 20
    readonly property int fontLarge: 28

    // Receivers mark emphasis in names with the DVB control characters U+0086/U+0087 (and may
    // send other C1 controls); fonts have no glyphs for them, so they are left out when drawn.
    function displayText(text) { return text ? String(text).replace(/[\u0080-\u009f]/g, "") : "" }

    readonly property int minTouch: 44
    readonly property int radius: 10
    readonly property int barHeight: 52
    readonly property int tabBarHeight: 60
    readonly property int rowHeight: 44
    readonly property int headerHeight: 28

    // palette
    readonly property color background: "#f2f2f7"
    readonly property color surface: "#ffffff"
    readonly property color bar: "#1c2733"
    readonly property color barText: "#ffffff"
    readonly property color text: "#111418"
    readonly property color secondaryText: "#6a737d"
    readonly property color separator: "#d1d5db"
    readonly property color accent: "#0a84ff"
    readonly property color highlight: "#0a84ff"
    readonly property color highlightedText: "#ffffff"
    readonly property color destructive: "#e5484d"
    readonly property color headerBackground: "#e5e7eb"
    readonly property color keyFace: "#2b3642"
    readonly property color keyFacePressed: "#3d4a58"
    readonly property color keyGlyph: "#f5f7fa"
    readonly property color remoteBody: "#151c24"
    readonly property color focusRing: "#0a84ff"
    readonly property color barPressed: "#2c3a48"
    readonly property color pressRing: "#ffffff"

    // the four colour keys
    readonly property color keyRed: "#e5484d"
    readonly property color keyGreen: "#30a46c"
    readonly property color keyYellow: "#f5d90a"
    readonly property color keyBlue: "#0091ff"
}

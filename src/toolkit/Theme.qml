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

    // The content keeps a comfortable width on a wide window, centred.
    readonly property int maxContentWidth: 720
    readonly property int maxTabBarWidth: 560

    // One palette, light pages under dark bars. Text is at least 4.5:1 against what it stands on
    // and key faces at least 3:1 against the page (tests/toolkit/tst_theme.cpp computes them).
    readonly property color background: "#f2f2f7"
    readonly property color surface: "#ffffff"
    readonly property color bar: "#1c2733"
    readonly property color barText: "#ffffff"
    readonly property color barSecondary: "#aab4bf"
    readonly property color barAccent: "#5aaaff"
    readonly property color barPressed: "#2c3a48"
    readonly property color text: "#111418"
    readonly property color secondaryText: "#5b636d"
    readonly property color placeholderText: "#6b7280"
    readonly property color separator: "#d1d5db"
    readonly property color accent: "#0066cc"
    readonly property color highlight: "#0066cc"
    readonly property color highlightedText: "#ffffff"
    readonly property color destructive: "#c9252b"
    readonly property color headerBackground: "#e5e7eb"
    readonly property color focusRing: "#0a84ff"
    readonly property color pressRing: "#0a84ff"

    // the remote's keys: dark faces on the light page, white glyphs
    readonly property color keyFace: "#3b4654"
    readonly property color keyFacePressed: "#5d6b7c"
    readonly property color keyGlyph: "#ffffff"
    readonly property color keyRim: "#3b4654"
    readonly property color onKeySecondary: "#c9d1da"
    readonly property color remoteBody: background
    readonly property color pad: "#e1e5ea"

    // the four colour keys; yellow stands out from the page by its dark rim
    readonly property color keyRed: "#e5484d"
    readonly property color keyGreen: "#218358"
    readonly property color keyYellow: "#f5d90a"
    readonly property color keyBlue: "#0070e0"
}

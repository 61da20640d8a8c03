import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import KelvaroToolkit
import Kelvaro.Tools

// The receiver tools: three power tiles, then the satfinder page and the settings screen.
Rectangle {
    id: root
    required property MoreFunctionsViewController controller
    color: Theme.background

    // A large square-ish tile: glyph over a label.
    component ToolTile: AbstractButton {
        id: tile
        property string glyph
        property color glyphColor: Theme.keyGlyph
        property string caption
        implicitHeight: 120
        // The glyph and caption sit in the middle of the tile.
        topPadding: (tile.height - tile.implicitContentHeight) / 2
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.onPressAction: if (tile.enabled) tile.clicked()
        background: Rectangle {
            FocusRing { shown: tile.visualFocus; cornerRadius: parent.radius }
            radius: Theme.radius
            color: tile.down ? Theme.keyFacePressed : Theme.keyFace
            border.color: Qt.darker(Theme.keyFace, 1.4)
            border.width: 1
        }
        contentItem: Column {
            spacing: Theme.spacingS
            Glyph {
                anchors.horizontalCenter: parent.horizontalCenter
                name: tile.glyph
                color: tile.glyphColor
                width: 36
                height: 36
                lineWidth: 2
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: tile.caption
                color: Theme.keyGlyph
                font.pixelSize: Theme.fontBody
                font.bold: true
            }
        }
    }

    // A full-width row that leads on to another screen.
    component ToolRow: AbstractButton {
        id: row
        property string caption
        property string detail
        default property alias iconContent: iconBox.data
        implicitHeight: 72
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.onPressAction: if (row.enabled) row.clicked()
        background: Rectangle {
            FocusRing { shown: row.visualFocus; cornerRadius: parent.radius }
            radius: Theme.radius
            color: row.down ? Theme.keyFacePressed : Theme.keyFace
            border.color: Qt.darker(Theme.keyFace, 1.4)
            border.width: 1
        }
        readonly property real iconSize: 32
        readonly property real chevronSize: 20
        // The icon box is the row's own child, not the content item's: an id inside the content
        // item would build it at once instead of deferring it.
        data: Item {
            id: iconBox
            x: row.leftPadding + Theme.spacingS
            y: row.topPadding + (row.availableHeight - height) / 2
            width: row.iconSize
            height: row.iconSize
        }
        contentItem: Item {
            Column {
                // Between the icon and the chevron.
                x: Theme.spacingS + row.iconSize + Theme.spacingL
                width: parent.width - x - row.chevronSize
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    text: row.caption
                    color: Theme.keyGlyph
                    font.pixelSize: Theme.fontBody
                    font.bold: true
                }
                Text {
                    width: parent.width
                    text: row.detail
                    color: Theme.onKeySecondary
                    font.pixelSize: Theme.fontSmall
                    elide: Text.ElideRight
                }
            }
            Glyph {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                name: "disclosure"
                color: Theme.onKeySecondary
                width: row.chevronSize
                height: row.chevronSize
            }
        }
    }

    component SectionLabel: Text {
        color: Theme.secondaryText
        font.pixelSize: Theme.fontSmall
        font.bold: true
        font.letterSpacing: 1
    }

    Flickable {
        anchors.fill: parent
        contentHeight: content.height + 2 * Theme.spacingXL
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: content
            x: Math.round((root.width - width) / 2)
            y: Theme.spacingXL
            width: Math.min(root.width - 2 * Theme.spacingL, Theme.maxContentWidth)
            spacing: Theme.spacing

            SectionLabel { text: qsTr("POWER") }

            Row {
                id: powerRow
                width: parent.width
                spacing: Theme.spacing
                readonly property real tileWidth: (width - 2 * spacing) / 3

                ToolTile {
                    objectName: "shutdown"
                    width: powerRow.tileWidth
                    glyph: "power"
                    glyphColor: Theme.keyRed
                    caption: qsTr("Standby")
                    Accessible.name: qsTr("Standby")
                    onClicked: root.controller.shutdown()
                }
                ToolTile {
                    objectName: "wakeup"
                    width: powerRow.tileWidth
                    glyph: "power"
                    glyphColor: Theme.keyGreen
                    caption: qsTr("Wake up")
                    Accessible.name: qsTr("Wake up")
                    onClicked: root.controller.wakeup()
                }
                ToolTile {
                    objectName: "reboot"
                    width: powerRow.tileWidth
                    glyph: "refresh"
                    glyphColor: Theme.keyYellow
                    caption: qsTr("Reboot")
                    Accessible.name: qsTr("Reboot")
                    onClicked: root.controller.reboot()
                }
            }

            Item { width: 1; height: Theme.spacingS }
            SectionLabel { text: qsTr("RECEIVER") }

            ToolRow {
                objectName: "satfinder"
                width: parent.width
                caption: qsTr("Satfinder")
                detail: qsTr("Signal meter for dish alignment")
                Accessible.name: qsTr("Satfinder")
                onClicked: root.controller.satfinder()

                // A dish on its stand, drawn here (no such glyph in the shared set).
                Shape {
                    anchors.fill: parent
                    ShapePath {
                        strokeColor: Theme.accent
                        strokeWidth: 2.4
                        fillColor: "transparent"
                        capStyle: ShapePath.RoundCap
                        joinStyle: ShapePath.RoundJoin
                        PathSvg { path: "M 4 11 A 13 13 0 0 0 21 28 Z M 12.5 19.5 L 20 12 M 23.5 10.5 A 2 2 0 1 1 19.5 10.5 A 2 2 0 1 1 23.5 10.5 M 9 25 L 7 30 M 3 30 L 14 30" }
                    }
                }
            }

            ToolRow {
                objectName: "timers"
                width: parent.width
                caption: qsTr("Timers")
                detail: qsTr("Scheduled recordings on the receiver")
                Accessible.name: qsTr("Timers")
                onClicked: root.controller.timers()

                // A clock face (no such glyph in the shared set).
                Shape {
                    anchors.fill: parent
                    ShapePath {
                        strokeColor: Theme.keyRed
                        strokeWidth: 2.4
                        fillColor: "transparent"
                        capStyle: ShapePath.RoundCap
                        joinStyle: ShapePath.RoundJoin
                        PathSvg { path: "M 29 16 A 13 13 0 1 1 3 16 A 13 13 0 1 1 29 16 M 16 8 L 16 16 L 22 19" }
                    }
                }
            }

            ToolRow {
                objectName: "settings"
                width: parent.width
                caption: qsTr("Settings")
                detail: qsTr("Receiver address and login")
                Accessible.name: qsTr("Settings")
                onClicked: root.controller.settings()

                Glyph {
                    anchors.fill: parent
                    name: "settings"
                    color: Theme.keyGlyph
                    lineWidth: 2.2
                }
            }

            Item { width: 1; height: Theme.spacingS }

            Row {
                objectName: "connectionState"
                spacing: Theme.spacingS
                Accessible.role: Accessible.StaticText
                Accessible.name: stateText.text
                Rectangle {
                    width: 10
                    height: 10
                    radius: 5
                    anchors.verticalCenter: parent.verticalCenter
                    color: root.controller.isConnected ? Theme.keyGreen : Theme.keyRed
                }
                Text {
                    id: stateText
                    color: Theme.secondaryText
                    font.pixelSize: Theme.fontSmall
                    text: (root.controller.isEnigma2 ? qsTr("Enigma2 receiver") : qsTr("Enigma1 receiver"))
                          + " · " + (root.controller.isConnected ? qsTr("connected") : qsTr("not connected"))
                }
            }
        }
    }
}

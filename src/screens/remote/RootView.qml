import QtQuick
import QtQuick.Controls
import KelvaroToolkit
import Kelvaro.Remote

// The main remote screen: receiver state, the screen actions, menu/info/exit, the cursor cross
// with OK, the colour keys, volume and mute, and (Enigma1) the media keys. Every key calls the
// controller's operation of the same name.
Rectangle {
    id: root
    required property RootViewController controller
    color: Theme.remoteBody

    readonly property real keyGap: Theme.spacing
    readonly property real contentWidth: Math.min(width - 2 * Theme.spacingL, 400)

    // A screen action: glyph and caption in an outlined pill.
    component ActionButton: AbstractButton {
        id: action
        property string glyph
        readonly property real glyphSize: 18
        implicitHeight: Theme.minTouch
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.onPressAction: if (action.enabled) action.clicked()
        background: Rectangle {
            FocusRing { shown: action.visualFocus; cornerRadius: parent.radius }
            radius: height / 2
            color: action.down ? Theme.headerBackground : Theme.surface
            border.color: action.down ? Theme.accent : Theme.separator
            border.width: action.down ? 2 : 1
        }
        contentItem: Item {
            Row {
                anchors.centerIn: parent
                spacing: Theme.spacingXS + 2
                Glyph {
                    anchors.verticalCenter: parent.verticalCenter
                    name: action.glyph
                    color: Theme.text
                    width: action.glyphSize
                    height: action.glyphSize
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: action.text
                    color: Theme.text
                    font.pixelSize: Theme.fontSmall
                    font.bold: true
                    // On a narrow window the caption shrinks to its button instead of overflowing.
                    width: Math.min(implicitWidth, action.availableWidth - action.glyphSize - Theme.spacingS - 2)
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 9
                    elide: Text.ElideRight
                }
            }
        }
    }

    component Caption: Text {
        color: Theme.secondaryText
        font.pixelSize: Theme.fontCaption
        font.bold: true
        font.letterSpacing: 1
        horizontalAlignment: Text.AlignHCenter
    }

    Flickable {
        id: flick
        objectName: "remoteKeys"
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, content.implicitHeight + 2 * Theme.spacingL)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        // Only a window too short for the keys scrolls; otherwise the flickable stays out of the
        // keys' presses instead of looking at each one for a drag.
        interactive: contentHeight > height + 1
        // On a short window the lower keys are a scroll away, and the bar says so.
        ScrollBar.vertical: ScrollBar {
            policy: flick.contentHeight > flick.height + 1 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }

        Column {
            id: content
            width: root.contentWidth
            x: (root.width - width) / 2
            // Spare height first widens the gaps (up to the large step), the rest goes above and
            // below, so the keys sit in the middle of a tall window.
            readonly property real othersHeight: stateRow.height + (demoOffer.visible ? demoOffer.height : 0)
                                                 + browse.height + actions.height + menuRow.height
                                                 + colourRow.height + volume.height
                                                 + (media.visible ? media.height : 0)
            readonly property real keysHeight: othersHeight + cross.height
            readonly property int gaps: (media.visible ? 7 : 6) + (demoOffer.visible ? 1 : 0)
            // The cross takes what is left at the largest gaps, within a thumb's reach.
            readonly property real crossSize: Math.max(236, Math.min(280, width,
                flick.height - 2 * Theme.spacingXL - othersHeight - gaps * Theme.spacingXL))
            y: Math.max(Theme.spacingL, (flick.height - implicitHeight) / 2)
            spacing: Math.round(Math.max(Theme.spacingL, Math.min(Theme.spacingXL,
                                   (flick.height - 2 * Theme.spacingXL - keysHeight) / gaps)))

            // Which receiver, and whether it answered the last channel query.
            Row {
                id: stateRow
                objectName: "channelInfo"
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: Theme.spacingS
                Accessible.role: Accessible.StaticText
                Accessible.name: stateText.text
                Rectangle {
                    visible: !root.controller.connecting
                    width: 10
                    height: 10
                    radius: 5
                    anchors.verticalCenter: parent.verticalCenter
                    color: root.controller.isConnected ? Theme.keyGreen : Theme.keyRed
                }
                Spinner {
                    objectName: "connecting"
                    running: root.controller.connecting
                    color: Theme.secondaryText
                    width: 14
                    height: 14
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    id: stateText
                    color: Theme.secondaryText
                    font.pixelSize: Theme.fontSmall
                    readonly property string name: root.controller.receiverName !== "" ? root.controller.receiverName : qsTr("No receiver")
                    text: root.controller.connecting ? qsTr("Connecting to %1…").arg(name)
                          : name + " · " + (root.controller.isEnigma2 ? "Enigma2" : "Enigma1")
                            + " · " + (root.controller.isConnected ? qsTr("connected") : qsTr("not reachable"))
                }
            }

            // In the demo: say so, and lead on to the user's own receiver.
            ActionButton {
                id: demoOffer
                objectName: "addOwnReceiver"
                visible: root.controller.isDemo
                width: parent.width
                glyph: "receivers"
                text: qsTr("This is a demo · Add your own receiver")
                Accessible.name: qsTr("This is a demo receiver. Add your own receiver")
                onClicked: root.controller.addOwnReceiver()
            }

            // The bouquets, their channels and the programme guide; the channel shown, watched here.
            Row {
                id: browse
                width: parent.width
                spacing: Theme.spacingS
                ActionButton {
                    objectName: "testButton"
                    width: parent.width - watchButton.width - parent.spacing
                    glyph: "bouquets"
                    text: qsTr("Bouquets and guide")
                    Accessible.name: qsTr("Bouquets, channels and programme guide")
                    onClicked: root.controller.testButton()
                }
                ActionButton {
                    id: watchButton
                    objectName: "watch"
                    width: Math.round(parent.width / 3)
                    glyph: "play"
                    text: qsTr("Watch")
                    Accessible.name: qsTr("Watch the channel on this device")
                    onClicked: root.controller.watch()
                }
            }

            Row {
                id: actions
                width: parent.width
                spacing: Theme.spacingS
                readonly property real buttonWidth: (width - 2 * spacing) / 3
                ActionButton {
                    objectName: "showSettings"
                    width: actions.buttonWidth
                    glyph: "settings"
                    text: qsTr("Settings")
                    Accessible.name: qsTr("Receiver settings")
                    onClicked: root.controller.showSettings()
                }
                ActionButton {
                    objectName: "moreFunctions"
                    width: actions.buttonWidth
                    glyph: "tools"
                    text: qsTr("Tools")
                    Accessible.name: qsTr("Receiver tools: standby, wake up, reboot, satfinder")
                    onClicked: root.controller.moreFunctions()
                }
                ActionButton {
                    objectName: "loadScreenShot"
                    width: actions.buttonWidth
                    glyph: "screenshot"
                    text: qsTr("Screenshot")
                    Accessible.name: qsTr("Screenshot of the TV picture")
                    onClicked: root.controller.loadScreenShot()
                }
            }

            // Menu, info and exit above the cross, as on the receiver's own remote.
            Row {
                id: menuRow
                width: parent.width
                spacing: root.keyGap
                readonly property real keyWidth: (width - 2 * spacing) / 3
                KeyButton {
                    dimmed: !root.controller.isConnected
                    objectName: "btn141menu"
                    width: menuRow.keyWidth
                    glyph: "menu"
                    Accessible.name: qsTr("Menu")
                    onClicked: root.controller.btn141menu()
                }
                KeyButton {
                    dimmed: !root.controller.isConnected
                    objectName: "btnInfo"
                    width: menuRow.keyWidth
                    glyph: "info"
                    Accessible.name: qsTr("Info")
                    onClicked: root.controller.btnInfo()
                }
                KeyButton {
                    dimmed: !root.controller.isConnected
                    objectName: "btn1exit"
                    width: menuRow.keyWidth
                    glyph: "exit"
                    Accessible.name: qsTr("Exit")
                    onClicked: root.controller.btn1exit()
                }
            }

            // The cursor cross with OK in the middle, on a round pad.
            Item {
                id: cross
                width: content.crossSize
                height: content.crossSize
                anchors.horizontalCenter: parent.horizontalCenter
                readonly property real armLong: Math.round(width * 0.32)
                readonly property real armShort: Math.round(width * 0.27)

                Rectangle {
                    anchors.fill: parent
                    radius: width / 2
                    color: Theme.pad
                    border.color: Theme.separator
                    border.width: 1
                }
                // Declared in reading order, so Tab goes up, left, OK, right, down.
                KeyButton {
                    dimmed: !root.controller.isConnected
                    objectName: "btn103up"
                    width: cross.armLong
                    height: cross.armShort
                    anchors { horizontalCenter: parent.horizontalCenter; top: parent.top; topMargin: Theme.spacingS }
                    glyph: "up"
                    glyphSize: 28
                    Accessible.name: qsTr("Up")
                    onClicked: root.controller.btn103up()
                }
                KeyButton {
                    dimmed: !root.controller.isConnected
                    objectName: "btn105left"
                    width: cross.armShort
                    height: cross.armLong
                    anchors { verticalCenter: parent.verticalCenter; left: parent.left; leftMargin: Theme.spacingS }
                    glyph: "left"
                    glyphSize: 28
                    Accessible.name: qsTr("Left")
                    onClicked: root.controller.btn105left()
                }
                KeyButton {
                    dimmed: !root.controller.isConnected
                    objectName: "btn352ok"
                    width: Math.round(cross.width * 0.36)
                    height: width
                    anchors.centerIn: parent
                    round: true
                    faceColor: Theme.accent
                    text: qsTr("OK")
                    fontSize: Theme.fontTitle
                    Accessible.name: qsTr("OK")
                    onClicked: root.controller.btn352ok()
                }
                KeyButton {
                    dimmed: !root.controller.isConnected
                    objectName: "btn106right"
                    width: cross.armShort
                    height: cross.armLong
                    anchors { verticalCenter: parent.verticalCenter; right: parent.right; rightMargin: Theme.spacingS }
                    glyph: "right"
                    glyphSize: 28
                    Accessible.name: qsTr("Right")
                    onClicked: root.controller.btn106right()
                }
                KeyButton {
                    dimmed: !root.controller.isConnected
                    objectName: "btn108down"
                    width: cross.armLong
                    height: cross.armShort
                    anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: Theme.spacingS }
                    glyph: "down"
                    glyphSize: 28
                    Accessible.name: qsTr("Down")
                    onClicked: root.controller.btn108down()
                }
            }

            Row {
                id: colourRow
                width: parent.width
                spacing: root.keyGap
                readonly property real keyWidth: (width - 3 * spacing) / 4
                KeyButton {
                    dimmed: !root.controller.isConnected
                    objectName: "btn398red"
                    width: colourRow.keyWidth
                    height: Theme.minTouch
                    faceColor: Theme.keyRed
                    Accessible.name: qsTr("Red")
                    onClicked: root.controller.btn398red()
                }
                KeyButton {
                    dimmed: !root.controller.isConnected
                    objectName: "btn399green"
                    width: colourRow.keyWidth
                    height: Theme.minTouch
                    faceColor: Theme.keyGreen
                    Accessible.name: qsTr("Green")
                    onClicked: root.controller.btn399green()
                }
                KeyButton {
                    dimmed: !root.controller.isConnected
                    objectName: "btn400yellow"
                    width: colourRow.keyWidth
                    height: Theme.minTouch
                    faceColor: Theme.keyYellow
                    Accessible.name: qsTr("Yellow")
                    onClicked: root.controller.btn400yellow()
                }
                KeyButton {
                    dimmed: !root.controller.isConnected
                    objectName: "btn401blue"
                    width: colourRow.keyWidth
                    height: Theme.minTouch
                    faceColor: Theme.keyBlue
                    Accessible.name: qsTr("Blue")
                    onClicked: root.controller.btn401blue()
                }
            }

            Column {
                id: volume
                width: parent.width
                spacing: Theme.spacingXS
                Caption { width: parent.width; text: qsTr("VOLUME") }
                Row {
                    id: volumeRow
                    width: parent.width
                    spacing: root.keyGap
                    readonly property real keyWidth: (width - 2 * spacing) / 3
                    KeyButton {
                    dimmed: !root.controller.isConnected
                        objectName: "btn114volDown"
                        width: volumeRow.keyWidth
                        glyph: "volDown"
                        Accessible.name: qsTr("Volume down")
                        onClicked: root.controller.btn114volDown()
                    }
                    KeyButton {
                    dimmed: !root.controller.isConnected
                        objectName: "btn113mute"
                        width: volumeRow.keyWidth
                        glyph: "mute"
                        Accessible.name: qsTr("Mute")
                        onClicked: root.controller.btn113mute()
                    }
                    KeyButton {
                    dimmed: !root.controller.isConnected
                        objectName: "btn115volUp"
                        width: volumeRow.keyWidth
                        glyph: "volUp"
                        Accessible.name: qsTr("Volume up")
                        onClicked: root.controller.btn115volUp()
                    }
                }
            }

            // The media keys exist only for Enigma1 receivers.
            Column {
                id: media
                objectName: "mediaKeys"
                width: parent.width
                spacing: Theme.spacingXS
                visible: !root.controller.mediaButtonsHidden
                Caption { width: parent.width; text: qsTr("PLAYBACK") }
                Row {
                    id: mediaRow
                    width: parent.width
                    spacing: Theme.spacingS
                    readonly property real keyWidth: (width - 5 * spacing) / 6
                    KeyButton {
                    dimmed: !root.controller.isConnected
                        objectName: "backward"
                        width: mediaRow.keyWidth
                        implicitWidth: Theme.minTouch
                        glyph: "rewind"
                        glyphSize: 22
                        Accessible.name: qsTr("Rewind")
                        onClicked: root.controller.backward()
                    }
                    KeyButton {
                    dimmed: !root.controller.isConnected
                        objectName: "play"
                        width: mediaRow.keyWidth
                        implicitWidth: Theme.minTouch
                        glyph: "play"
                        glyphSize: 22
                        Accessible.name: qsTr("Play")
                        onClicked: root.controller.play()
                    }
                    KeyButton {
                    dimmed: !root.controller.isConnected
                        objectName: "pause"
                        width: mediaRow.keyWidth
                        implicitWidth: Theme.minTouch
                        glyph: "pause"
                        glyphSize: 22
                        Accessible.name: qsTr("Pause")
                        onClicked: root.controller.pause()
                    }
                    KeyButton {
                    dimmed: !root.controller.isConnected
                        objectName: "stop"
                        width: mediaRow.keyWidth
                        implicitWidth: Theme.minTouch
                        glyph: "stop"
                        glyphSize: 20
                        Accessible.name: qsTr("Stop")
                        onClicked: root.controller.stop()
                    }
                    KeyButton {
                    dimmed: !root.controller.isConnected
                        objectName: "record"
                        width: mediaRow.keyWidth
                        implicitWidth: Theme.minTouch
                        glyph: "record"
                        glyphSize: 20
                        glyphColor: Theme.keyRed
                        Accessible.name: qsTr("Record")
                        onClicked: root.controller.record()
                    }
                    KeyButton {
                    dimmed: !root.controller.isConnected
                        objectName: "forward"
                        width: mediaRow.keyWidth
                        implicitWidth: Theme.minTouch
                        glyph: "forward"
                        glyphSize: 22
                        Accessible.name: qsTr("Fast forward")
                        onClicked: root.controller.forward()
                    }
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import KelvaroToolkit

// The top bar: back button, the top screen's title (or its search field), its right bar button
// and the network activity spinner.
Rectangle {
    id: bar
    property var navigation: null   // the selected tab's NavigationController, if it is one
    property var screen: null       // the screen on top
    property bool networkActive: false
    readonly property var item: screen ? screen.navigationItem : null
    readonly property var rightItem: item ? item.rightBarButtonItem : null
    readonly property var search: item ? item.titleView : null
    readonly property var previous: navigation && navigation.depth > 1
                                    ? navigation.viewControllers[navigation.depth - 2] : null
    color: Theme.bar
    implicitHeight: Theme.barHeight

    AbstractButton {
        id: back
        objectName: "goBack"
        visible: bar.previous !== null && !(bar.item && bar.item.hidesBackButton)
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        width: Math.max(Theme.minTouch, back.implicitContentWidth + Theme.spacingS * 2)
        leftPadding: Theme.spacingXS
        readonly property string previousTitle: bar.previous ? Theme.displayText(bar.previous.title) : ""
        // The previous screen's title when it fits beside this screen's title, else "Back", so a
        // long channel name in the title is not cut short.
        readonly property real widthWithTitle: Theme.spacingXS + 24 + Math.min(backMetrics.width, 96) + Theme.spacingS * 2
        readonly property bool titleFits: previousTitle !== ""
                                          && title.implicitWidth + 2 * widthWithTitle + Theme.spacingS <= bar.width
        text: titleFits ? previousTitle : qsTr("Back")
        Accessible.role: Accessible.Button
        Accessible.name: qsTr("Back to %1").arg(previousTitle !== "" ? previousTitle : qsTr("the previous screen"))
        Accessible.ignored: !visible
        TextMetrics { id: backMetrics; font.pixelSize: Theme.fontBody; text: back.previousTitle }
        onClicked: bar.navigation.goBack()
        background: Rectangle {
            color: back.down ? Theme.barPressed : "transparent"
            FocusRing { shown: back.visualFocus; anchors.margins: 3; cornerRadius: 6 }
        }
        contentItem: Row {
            spacing: 2
            Glyph { name: "back"; width: 22; height: 22; color: Theme.barText; anchors.verticalCenter: parent.verticalCenter }
            Text {
                text: back.text
                color: Theme.barText
                font.pixelSize: Theme.fontBody
                elide: Text.ElideRight
                width: Math.min(implicitWidth, 96)
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    Text {
        id: title
        objectName: "title"
        visible: bar.search === null
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 2 * Math.max(back.visible ? back.width : 0, rightButton.width + spinner.width + Theme.spacingL))
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        text: Theme.displayText(bar.screen ? bar.screen.title : "")
        color: Theme.barText
        font.pixelSize: Theme.fontTitle
        font.bold: true
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    // The search field of a screen that has one, built the first time one is shown.
    Loader {
        id: searchArea
        anchors { left: back.visible ? back.right : parent.left; right: rightButton.left
                  top: parent.top; bottom: parent.bottom }
        readonly property bool wanted: bar.search !== null
        active: wanted
        onWantedChanged: if (wanted) active = true
        // By file: made only when a screen first shows a search.
        source: "TopBarSearch.qml"
        onLoaded: item.search = Qt.binding(() => bar.search)
    }

    Spinner {
        id: spinner
        objectName: "networkActivity"
        running: bar.networkActive
        visible: running
        anchors { right: rightButton.left; rightMargin: Theme.spacingS; verticalCenter: parent.verticalCenter }
        width: 18; height: 18
    }

    AbstractButton {
        id: rightButton
        objectName: bar.rightItem ? (bar.rightItem.objectName !== "" ? bar.rightItem.objectName : "rightBarButton") : "rightBarButton"
        visible: bar.rightItem !== null
        enabled: bar.rightItem ? bar.rightItem.enabled : false
        anchors { right: parent.right; rightMargin: Theme.spacingS; verticalCenter: parent.verticalCenter }
        readonly property int kind: bar.rightItem ? bar.rightItem.systemItem : 0
        readonly property string glyphName: kind === BarButtonItem.Search ? "search" : kind === BarButtonItem.Refresh ? "refresh" : ""
        width: visible ? (glyphName !== "" ? Theme.minTouch : Math.max(Theme.minTouch, rightButton.implicitContentWidth + 2 * Theme.spacing)) : 0
        height: Theme.minTouch
        text: bar.rightItem ? (bar.rightItem.title !== "" ? bar.rightItem.title
                           : kind === BarButtonItem.Search ? qsTr("Search")
                           : kind === BarButtonItem.Refresh ? qsTr("Refresh") : "") : ""
        Accessible.role: Accessible.Button
        Accessible.name: text
        onClicked: bar.rightItem.trigger()
        background: Rectangle {
            FocusRing { shown: rightButton.visualFocus; cornerRadius: parent.radius }
            radius: 8
            readonly property bool done: bar.rightItem && bar.rightItem.style === BarButtonItem.Done
            color: done ? (rightButton.down ? Qt.darker(Theme.accent, 1.2) : Theme.accent)
                        : (rightButton.down ? "#2c3a48" : "transparent")
            border.color: done ? "transparent" : Theme.barSecondary
            border.width: rightButton.glyphName === "" ? 1 : 0
        }
        // A system item draws its glyph in place of the title.
        Glyph { anchors.centerIn: parent; visible: rightButton.glyphName !== ""; name: rightButton.glyphName
                width: 22; height: 22; color: Theme.barText }
        contentItem: Text {
            visible: rightButton.glyphName === ""
            text: rightButton.text
            color: Theme.barText
            font.pixelSize: Theme.fontBody
            font.bold: bar.rightItem !== null && bar.rightItem.style === BarButtonItem.Done
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }
}

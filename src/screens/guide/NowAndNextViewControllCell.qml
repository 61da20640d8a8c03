import QtQuick
import KelvaroToolkit

// The now/next cell ("NowAndNextViewControllCell"): the service name with the event's start-stop
// time beside it, then the title and the short description, each in the font and colour the
// screen gives it.
Item {
    id: root
    required property var cell
    property bool highlighted: false

    readonly property var labels: cell && cell.labels ? cell.labels : ({})

    function colorOf(label, fallback) {
        if (root.highlighted)
            return label && label.highlightedColor ? label.highlightedColor : Theme.highlightedText
        return label && label.color ? label.color : fallback
    }

    component CellLabel: Text {
        property var label
        text: Theme.displayText(label ? label.text : "")
        visible: !(label && label.hidden)
        font.pixelSize: label ? label.size : Theme.fontSmall
        font.bold: label ? label.bold : false
        elide: Text.ElideRight
        maximumLineCount: 1
    }

    readonly property var values: cell && cell.values ? cell.values : ({})

    ChannelLogo { // the channel's logo, where the screen gives one
        id: logo
        objectName: "logo"
        visible: root.values.logoShown === true
        anchors { left: parent.left; leftMargin: Theme.spacingL; verticalCenter: parent.verticalCenter }
        source: visible ? String(root.values.logo) : ""
        initials: visible ? String(root.values.logoInitials) : ""
        highlighted: root.highlighted
    }

    CellLabel {
        id: channelName
        objectName: "channelName"
        label: root.labels.channelName
        anchors { left: logo.visible ? logo.right : parent.left; leftMargin: logo.visible ? Theme.spacing : Theme.spacingL
                  right: startStop.left; rightMargin: Theme.spacingS
                  top: parent.top; topMargin: 7 }
        color: root.colorOf(label, Theme.text)
    }

    CellLabel {
        id: startStop
        objectName: "startStop"
        label: root.labels.startStop
        anchors { right: parent.right; rightMargin: Theme.spacingS; baseline: channelName.baseline }
        width: Math.min(implicitWidth, root.width * 0.55)
        horizontalAlignment: Text.AlignRight
        color: root.colorOf(label, Theme.secondaryText)
    }

    // The progress view of the layout: nothing sets it, so it stays an empty strip.
    Item {
        objectName: "progress"
        anchors { left: channelName.left; right: startStop.right; top: channelName.bottom }
        height: 2
    }

    CellLabel {
        id: title
        objectName: "title"
        label: root.labels.title
        anchors { left: channelName.left; right: startStop.right; top: channelName.bottom; topMargin: 4 }
        color: root.colorOf(label, Theme.secondaryText)
    }

    CellLabel {
        objectName: "description"
        label: root.labels.description
        anchors { left: channelName.left; right: startStop.right; top: title.bottom; topMargin: 2 }
        color: root.colorOf(label, Theme.secondaryText)
    }
}

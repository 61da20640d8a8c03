import QtQuick
import KelvaroToolkit

// One timer: its name with the state badge beside it, the channel, then the day and time span
// with the repeat days. Fonts and colours are the screen's; a switched-off timer's badge is only
// outlined.
Item {
    id: root
    required property var cell
    property bool highlighted: false

    readonly property var labels: cell && cell.labels ? cell.labels : ({})
    readonly property var values: cell && cell.values ? cell.values : ({})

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

    Rectangle {
        id: badge
        objectName: "stateBadge"
        readonly property var label: root.labels.stateLabel
        readonly property bool outlined: root.values.badgeOutlined === true
        readonly property color tint: label && label.color ? label.color : Theme.secondaryText
        anchors { right: parent.right; rightMargin: Theme.spacingS; top: parent.top; topMargin: 10 }
        width: stateText.implicitWidth + 14
        height: stateText.implicitHeight + 6
        radius: height / 2
        color: outlined || root.highlighted ? "transparent" : tint
        border.color: root.highlighted ? Theme.highlightedText : tint
        border.width: 1
        CellLabel {
            id: stateText
            objectName: "stateLabel"
            label: badge.label
            anchors.centerIn: parent
            color: root.highlighted ? Theme.highlightedText : (badge.outlined ? badge.tint : "white")
        }
    }

    CellLabel {
        id: name
        objectName: "nameLabel"
        label: root.labels.nameLabel
        anchors { left: parent.left; leftMargin: Theme.spacingL; right: badge.left; rightMargin: Theme.spacingS
                  top: parent.top; topMargin: 9 }
        color: root.colorOf(label, Theme.text)
    }

    CellLabel {
        id: channel
        objectName: "channelLabel"
        label: root.labels.channelLabel
        anchors { left: name.left; right: parent.right; rightMargin: Theme.spacingS; top: name.bottom; topMargin: 3 }
        color: root.colorOf(label, Theme.secondaryText)
    }

    Row {
        anchors { left: name.left; right: parent.right; rightMargin: Theme.spacingS; top: channel.bottom; topMargin: 3 }
        spacing: Theme.spacingS
        CellLabel {
            objectName: "timeLabel"
            label: root.labels.timeLabel
            width: Math.min(implicitWidth, parent.width - (repeat.visible ? repeat.width + parent.spacing : 0))
            color: root.colorOf(label, Theme.text)
        }
        CellLabel {
            id: repeat
            objectName: "repeatLabel"
            label: root.labels.repeatLabel
            color: root.colorOf(label, Theme.accent)
        }
    }
}

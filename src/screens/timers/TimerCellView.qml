import QtQuick
import KelvaroToolkit

// One timer: its name with the state badge beside it, the channel, then the day and time span
// with the repeat days. Fonts and colours are the screen's; a switched-off timer's badge is only
// outlined.
KTableRow {
    id: root
    required property cellLabel nameLabel
    required property cellLabel channelLabel
    required property cellLabel timeLabel
    required property cellLabel repeatLabel
    required property cellLabel stateLabel
    required property bool badgeOutlined

    Rectangle {
        id: badge
        objectName: "stateBadge"
        readonly property color tint: root.stateLabel.hasColor ? root.stateLabel.color : Theme.secondaryText
        anchors { right: parent.right; rightMargin: Theme.spacingS; top: parent.top; topMargin: 10 }
        width: stateText.implicitWidth + 14
        height: stateText.implicitHeight + 6
        radius: height / 2
        color: root.badgeOutlined || root.highlighted ? "transparent" : tint
        border.color: root.highlighted ? Theme.highlightedText : tint
        border.width: 1
        KCellLabel {
            id: stateText
            objectName: "stateLabel"
            label: root.stateLabel
            anchors.centerIn: parent
            color: root.highlighted ? Theme.highlightedText : (root.badgeOutlined ? badge.tint : "white")
        }
    }

    KCellLabel {
        id: name
        objectName: "nameLabel"
        label: root.nameLabel
        highlighted: root.highlighted
        anchors { left: parent.left; leftMargin: Theme.spacingL; right: badge.left; rightMargin: Theme.spacingS
                  top: parent.top; topMargin: 9 }
    }

    KCellLabel {
        id: channel
        objectName: "channelLabel"
        label: root.channelLabel
        highlighted: root.highlighted
        defaultColor: Theme.secondaryText
        anchors { left: name.left; right: parent.right; rightMargin: Theme.spacingS; top: name.bottom; topMargin: 3 }
    }

    Row {
        anchors { left: name.left; right: parent.right; rightMargin: Theme.spacingS; top: channel.bottom; topMargin: 3 }
        spacing: Theme.spacingS
        KCellLabel {
            objectName: "timeLabel"
            label: root.timeLabel
            highlighted: root.highlighted
            width: Math.min(implicitWidth, parent.width - (repeat.visible ? repeat.width + parent.spacing : 0))
        }
        KCellLabel {
            id: repeat
            objectName: "repeatLabel"
            label: root.repeatLabel
            highlighted: root.highlighted
            defaultColor: Theme.accent
        }
    }
}

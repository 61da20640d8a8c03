import QtQuick
import KelvaroToolkit

// The now/next cell ("NowAndNextViewControllCell"): the service name with the event's start-stop
// time beside it, then the title and the short description, each in the font and colour the
// screen gives it; the channel's logo before them where the screen gives one.
KTableRow {
    id: root
    required property cellLabel channelName
    required property cellLabel startStop
    required property cellLabel title
    required property cellLabel description
    required property bool logoShown
    required property string logo
    required property string logoInitials

    ChannelLogo {
        id: channelLogo
        objectName: "logo"
        visible: root.logoShown
        anchors { left: parent.left; leftMargin: Theme.spacingL; verticalCenter: parent.verticalCenter }
        source: visible ? root.logo : ""
        initials: visible ? root.logoInitials : ""
        highlighted: root.highlighted
    }

    KCellLabel {
        id: channelNameText
        objectName: "channelName"
        label: root.channelName
        highlighted: root.highlighted
        anchors { left: channelLogo.visible ? channelLogo.right : parent.left; leftMargin: channelLogo.visible ? Theme.spacing : Theme.spacingL
                  right: startStopText.left; rightMargin: Theme.spacingS
                  top: parent.top; topMargin: 7 }
    }

    KCellLabel {
        id: startStopText
        objectName: "startStop"
        label: root.startStop
        highlighted: root.highlighted
        defaultColor: Theme.secondaryText
        anchors { right: parent.right; rightMargin: Theme.spacingS; baseline: channelNameText.baseline }
        width: Math.min(implicitWidth, root.cellArea.width * 0.55)
        horizontalAlignment: Text.AlignRight
    }

    // The progress view of the layout: nothing sets it, so it stays an empty strip.
    Item {
        objectName: "progress"
        anchors { left: channelNameText.left; right: startStopText.right; top: channelNameText.bottom }
        height: 2
    }

    KCellLabel {
        id: titleText
        objectName: "title"
        label: root.title
        highlighted: root.highlighted
        defaultColor: Theme.secondaryText
        anchors { left: channelNameText.left; right: startStopText.right; top: channelNameText.bottom; topMargin: 4 }
    }

    KCellLabel {
        objectName: "description"
        label: root.description
        highlighted: root.highlighted
        defaultColor: Theme.secondaryText
        anchors { left: channelNameText.left; right: startStopText.right; top: titleText.bottom; topMargin: 2 }
    }
}

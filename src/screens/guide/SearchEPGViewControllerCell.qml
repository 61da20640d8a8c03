import QtQuick
import KelvaroToolkit

// The search cell ("SearchEPGViewControllerCell"): the service name with the day-worded start
// beside it, then the title and the short description, each in the font and colour the screen
// gives it.
KTableRow {
    id: root
    required property cellLabel channelName
    required property cellLabel startStop
    required property cellLabel title
    required property cellLabel description

    KCellLabel {
        id: channelNameText
        objectName: "channelName"
        label: root.channelName
        highlighted: root.highlighted
        anchors { left: parent.left; leftMargin: Theme.spacingL; right: startStopText.left; rightMargin: Theme.spacingS
                  top: parent.top; topMargin: 9 }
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
        anchors { left: channelNameText.left; right: startStopText.right; top: channelNameText.bottom; topMargin: 5 }
    }

    KCellLabel {
        objectName: "description"
        label: root.description
        highlighted: root.highlighted
        defaultColor: Theme.secondaryText
        anchors { left: channelNameText.left; right: startStopText.right; top: titleText.bottom; topMargin: 2 }
    }
}

import QtQuick
import KelvaroToolkit

// The event cell ("EventsCellView"): the start time on the left, the title and one line of
// description beside it, each label in the font and colour the screen gives it. An event that
// runs now carries a "Now" badge; one a timer is set for, a "Timer" badge beside its title.
KTableRow {
    id: root
    required property cellLabel titleLabel
    required property cellLabel startLabel
    required property cellLabel endLabel
    required property bool runningNow
    required property bool timerSet

    KCellLabel {
        id: start
        objectName: "startLabel"
        label: root.startLabel
        highlighted: root.highlighted
        defaultColor: Theme.secondaryText
        anchors { left: parent.left; leftMargin: Theme.spacingL; top: parent.top; topMargin: 8 }
        width: 44
    }

    Rectangle {
        id: badge
        objectName: "nowBadge"
        visible: root.runningNow
        anchors { left: start.left; top: start.bottom; topMargin: 4 }
        width: nowText.implicitWidth + 8
        height: nowText.implicitHeight + 2
        radius: 3
        color: root.highlighted ? "transparent" : Theme.destructive
        border.color: root.highlighted ? Theme.highlightedText : Theme.destructive
        border.width: 1
        Text {
            id: nowText
            anchors.centerIn: parent
            text: qsTr("Now")
            color: "white"
            font.pixelSize: 9
            font.bold: true
        }
    }

    KCellLabel {
        id: title
        objectName: "titleLabel"
        label: root.titleLabel
        highlighted: root.highlighted
        anchors { left: start.right; leftMargin: Theme.spacingS; top: parent.top; topMargin: 6 }
        // As wide as the title needs, up to the room the timer badge leaves.
        width: Math.min(implicitWidth, root.cellArea.width - x - Theme.spacingS
                        - (timerBadge.visible ? timerBadge.width + Theme.spacingS : 0))
    }

    Rectangle {
        id: timerBadge
        objectName: "timerBadge"
        visible: root.timerSet
        anchors { left: title.right; leftMargin: Theme.spacingS; verticalCenter: title.verticalCenter }
        width: timerText.implicitWidth + 8
        height: timerText.implicitHeight + 2
        radius: 3
        color: root.highlighted ? "transparent" : Theme.destructive
        border.color: root.highlighted ? Theme.highlightedText : Theme.destructive
        border.width: 1
        Text {
            id: timerText
            anchors.centerIn: parent
            text: qsTr("Timer")
            color: "white"
            font.pixelSize: 9
            font.bold: true
        }
    }

    KCellLabel {
        objectName: "endLabel"
        label: root.endLabel
        highlighted: root.highlighted
        defaultColor: Theme.secondaryText
        anchors { left: title.left; right: parent.right; rightMargin: Theme.spacingS; top: title.bottom; topMargin: 3 }
    }
}

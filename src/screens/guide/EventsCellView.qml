import QtQuick
import KelvaroToolkit

// The event cell ("EventsCellView"): the start time on the left, the title and one line of
// description beside it, each label in the font and colour the screen gives it. An event that
// runs now carries a "Now" badge; one a timer is set for, a "Timer" badge beside its title.
Item {
    id: root
    required property var cell
    property bool highlighted: false

    readonly property var labels: cell && cell.labels ? cell.labels : ({})
    readonly property var values: cell && cell.values ? cell.values : ({})
    readonly property bool runningNow: values.runningNow === true
    readonly property bool timerSet: values.timerSet === true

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

    CellLabel {
        id: start
        objectName: "startLabel"
        label: root.labels.startLabel
        anchors { left: parent.left; leftMargin: Theme.spacingL; top: parent.top; topMargin: 8 }
        width: 44
        color: root.colorOf(label, Theme.secondaryText)
    }

    Rectangle {
        id: badge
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

    CellLabel {
        id: title
        objectName: "titleLabel"
        label: root.labels.titleLabel
        anchors { left: start.right; leftMargin: Theme.spacingS; top: parent.top; topMargin: 6 }
        // As wide as the title needs, up to the room the timer badge leaves.
        width: Math.min(implicitWidth, root.width - x - Theme.spacingS
                        - (timerBadge.visible ? timerBadge.width + Theme.spacingS : 0))
        color: root.colorOf(label, Theme.text)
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

    CellLabel {
        objectName: "endLabel"
        label: root.labels.endLabel
        anchors { left: title.left; right: parent.right; rightMargin: Theme.spacingS; top: title.bottom; topMargin: 3 }
        color: root.colorOf(label, Theme.secondaryText)
    }
}

import QtQuick
import KelvaroToolkit

// Demo cell file of the window test: a label and a badge its value shows.
KTableRow {
    id: root
    required property cellLabel demoLabel
    required property bool demoFlag

    KCellLabel {
        id: name
        objectName: "demoLabel"
        label: root.demoLabel
        highlighted: root.highlighted
        anchors { left: parent.left; leftMargin: Theme.spacingL; verticalCenter: parent.verticalCenter }
    }
    Rectangle {
        objectName: "demoBadge"
        visible: root.demoFlag
        anchors { left: name.right; leftMargin: Theme.spacingS; verticalCenter: parent.verticalCenter }
        width: 24; height: 12; radius: 3
        color: Theme.destructive
    }
}

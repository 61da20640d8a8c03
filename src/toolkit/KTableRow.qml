pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import KelvaroToolkit

// One row of a KTableView, made by the table's delegate: the face that lights while the row is
// selected or pressed, the tap, the row's own action button, its accessory, the delete button of
// edit mode and the separator. The toolkit's row and every cell file are a KTableRow: its children
// go into the cell's area left of the buttons, and each part a cell kind shows is a required
// property of its file, named like the table's role for it (`required property cellLabel
// titleLabel`).
Item {
    id: entry
    required property int index
    required property int section
    required property int row
    required property string text
    required property real rowHeight
    required property int accessory          // TableViewCell.AccessoryType
    required property int selectionStyle     // TableViewCell.SelectionStyle
    required property bool selected
    required property bool deletable
    required property string accessibleDescription
    required property string rowAction       // the action button's title; empty: none

    // Selected, or pressed now: the cell draws its labels in their highlighted colours.
    readonly property bool highlighted: selected || tap.pressed
    // Where the cell's own items lie (they are its children), between the row's left edge and
    // its buttons.
    readonly property alias cellArea: cellArea
    default property alias cellData: cellArea.data

    readonly property ListView view: ListView.view as ListView
    readonly property TableViewModel table: view ? view.model as TableViewModel : null
    // Rows keep a comfortable width on a wide window, centred (as KTableView's sideMargin).
    readonly property real sideMargin: view ? Math.max(0, Math.floor((view.width - Theme.maxContentWidth) / 2)) : 0

    x: sideMargin
    width: view ? view.width - 2 * sideMargin : 0
    height: rowHeight
    objectName: "row_" + section + "_" + row
    Accessible.role: Accessible.ListItem
    Accessible.name: Theme.displayText(text)
    // A state the row shows beyond its text (the day section, "running now"), from the cell.
    Accessible.description: accessibleDescription
    Accessible.selected: selected
    // The checkmark (the current channel, the active receiver) is the row's checked state.
    Accessible.checkable: accessory === TableViewCell.Checkmark
    Accessible.checked: accessory === TableViewCell.Checkmark
    Accessible.onPressAction: entry.table.tapRow(entry.index)

    Rectangle {
        id: face
        anchors.fill: parent
        color: entry.highlighted && entry.selectionStyle !== TableViewCell.SelectionNone
               ? (entry.selectionStyle === TableViewCell.SelectionGray ? Theme.secondaryText : Theme.highlight) : Theme.surface

        MouseArea {
            id: tap
            anchors.fill: parent
            onClicked: entry.table.tapRow(entry.index)
        }

        Item {
            id: cellArea
            anchors { left: parent.left; top: parent.top; bottom: parent.bottom; right: actionButton.left }
        }

        AbstractButton { // the row's own action (the cell's value "rowAction" names it)
            id: actionButton
            visible: entry.rowAction !== ""
            anchors { right: accessoryBox.left; verticalCenter: parent.verticalCenter }
            width: visible ? Math.max(Theme.minTouch, actionButton.implicitContentWidth + 2 * Theme.spacingS) : 0
            height: Math.min(parent.height - 4, Theme.minTouch)
            objectName: "rowAction_" + entry.section + "_" + entry.row
            text: entry.rowAction
            Accessible.role: Accessible.Button
            Accessible.name: entry.rowAction + " " + Theme.displayText(entry.text)
            onClicked: entry.table.tapRowAction(entry.index)
            background: Rectangle { radius: 6; color: actionButton.down ? Theme.highlight : "transparent"
                                    border.color: Theme.accent; border.width: 1 }
            contentItem: Text { text: actionButton.text; color: actionButton.down ? Theme.highlightedText : Theme.accent
                                font.pixelSize: Theme.fontSmall; font.bold: true
                                horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter }
        }

        Item {
            id: accessoryBox
            anchors { right: deleteButton.visible ? deleteButton.left : parent.right; top: parent.top; bottom: parent.bottom }
            width: entry.accessory !== TableViewCell.None ? Theme.minTouch : Theme.spacingS
            Glyph {
                anchors.centerIn: parent
                visible: entry.accessory === TableViewCell.DisclosureIndicator
                name: "disclosure"
                width: 14; height: 14
                color: entry.highlighted ? Theme.highlightedText : Theme.secondaryText
            }
            Glyph {
                anchors.centerIn: parent
                visible: entry.accessory === TableViewCell.Checkmark
                name: "checkmark"
                width: 20; height: 20
                color: entry.highlighted ? Theme.highlightedText : Theme.accent
            }
            AbstractButton {
                anchors.fill: parent
                visible: entry.accessory === TableViewCell.DetailDisclosureButton
                objectName: "accessory_" + entry.section + "_" + entry.row
                Accessible.role: Accessible.Button
                Accessible.ignored: !visible
                Accessible.name: qsTr("Details of %1").arg(Theme.displayText(entry.text))
                onClicked: entry.table.tapAccessory(entry.index)
                contentItem: Item {
                    Rectangle {
                        anchors.centerIn: parent
                        width: 24; height: 24; radius: 12
                        color: Theme.accent
                        Glyph { anchors.centerIn: parent; width: 16; height: 16; name: "disclosure"; color: "white"; lineWidth: 3 }
                    }
                }
                background: null
            }
        }

        AbstractButton {
            id: deleteButton
            visible: entry.deletable
            anchors { right: parent.right; rightMargin: Theme.spacingS; verticalCenter: parent.verticalCenter }
            width: 76; height: Math.min(parent.height - 8, Theme.minTouch)
            objectName: "delete_" + entry.section + "_" + entry.row
            text: qsTr("Delete")
            Accessible.role: Accessible.Button
            Accessible.ignored: !visible
            Accessible.name: qsTr("Delete %1").arg(Theme.displayText(entry.text))
            onClicked: entry.table.commitDelete(entry.index)
            background: Rectangle { radius: 6; color: Theme.destructive }
            contentItem: Text { text: deleteButton.text; color: "white"; font.pixelSize: Theme.fontSmall; font.bold: true
                                horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter }
        }

        Rectangle { // separator
            anchors { left: parent.left; leftMargin: Theme.spacingL; right: parent.right; bottom: parent.bottom }
            height: 1
            color: Theme.separator
        }
    }
}

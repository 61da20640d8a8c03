import QtQuick
import QtQuick.Controls
import KelvaroToolkit

// The table of a screen: shows a TableView model (section headers and rows, flattened). Rows of
// reuse identifier "Cell" are drawn here; a row whose cell names an interface file is drawn by
// qrc:/Kelvaro/<interfaceFile>.qml (root: `required property var cell`).
ListView {
    id: list
    property TableViewModel table
    model: table
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    Accessible.role: Accessible.List
    Accessible.name: objectName
    ScrollBar.vertical: ScrollBar { }

    delegate: Item {
        id: entry
        required property int index
        required property string kind
        required property int section
        required property int row
        required property string text
        required property var detailText
        required property real rowHeight
        required property var accessory
        required property var interfaceFile
        required property var cell
        required property bool selected
        required property var deletable

        width: ListView.view.width
        height: kind === "header" ? Theme.headerHeight : rowHeight
        objectName: kind === "header" ? "header_" + section : "row_" + section + "_" + row
        Accessible.role: kind === "header" ? Accessible.StaticText : Accessible.ListItem
        Accessible.name: Theme.displayText(text)
        Accessible.selected: selected
        Accessible.onPressAction: if (kind !== "header") list.table.tapRow(index)

        // header
        Rectangle {
            visible: entry.kind === "header"
            anchors.fill: parent
            color: Theme.headerBackground
            Text {
                anchors { left: parent.left; leftMargin: Theme.spacingL; verticalCenter: parent.verticalCenter }
                text: entry.text
                font.pixelSize: Theme.fontSmall
                font.bold: true
                color: Theme.secondaryText
            }
        }

        // row
        Rectangle {
            id: rowFace
            visible: entry.kind === "row"
            anchors.fill: parent
            readonly property bool lit: entry.selected || tap.pressed
            readonly property int selectionStyle: entry.cell ? entry.cell.selectionStyle : 1
            color: lit && selectionStyle !== 0 ? (selectionStyle === 2 ? "#9ca3af" : Theme.highlight) : Theme.surface

            MouseArea {
                id: tap
                anchors.fill: parent
                onClicked: list.table.tapRow(entry.index)
            }

            Loader { // a cell laid out by its own interface file
                id: custom
                anchors { left: parent.left; top: parent.top; bottom: parent.bottom; right: accessoryBox.left }
                active: entry.kind === "row" && (entry.interfaceFile || "") !== ""
                Component.onCompleted: reload()
                function reload() {
                    if (active)
                        setSource("qrc:/Kelvaro/" + entry.interfaceFile + ".qml",
                                  { cell: Object.assign({ selected: rowFace.lit }, entry.cell) })
                }
                Connections {
                    target: entry
                    function onCellChanged() { custom.reload() }
                }
                Binding {
                    when: custom.item !== null && custom.item.hasOwnProperty("highlighted")
                    target: custom.item
                    property: "highlighted"
                    value: rowFace.lit
                }
            }

            Column { // the plain cell: text label and detail label
                visible: !custom.active
                anchors { left: parent.left; leftMargin: Theme.spacingL; right: accessoryBox.left
                          rightMargin: Theme.spacingS; verticalCenter: parent.verticalCenter }
                spacing: 2
                Text {
                    width: parent.width
                    elide: Text.ElideRight
                    text: Theme.displayText(entry.text)
                    readonly property var label: entry.cell ? entry.cell.textLabel : null
                    font.pixelSize: label ? label.size : Theme.fontBody
                    font.bold: label ? label.bold : false
                    color: rowFace.lit ? (label && label.highlightedColor ? label.highlightedColor : Theme.highlightedText)
                                       : (label && label.color ? label.color : Theme.text)
                }
                Text {
                    width: parent.width
                    elide: Text.ElideRight
                    visible: text !== ""
                    text: entry.detailText || ""
                    readonly property var label: entry.cell ? entry.cell.detailTextLabel : null
                    font.pixelSize: label ? label.size : Theme.fontSmall
                    font.bold: label ? label.bold : false
                    color: rowFace.lit ? (label && label.highlightedColor ? label.highlightedColor : Theme.highlightedText)
                                       : (label && label.color ? label.color : Theme.secondaryText)
                }
            }

            Item { // accessory: 0 none, 1 disclosure indicator, 2 detail-disclosure button, 3 checkmark
                id: accessoryBox
                anchors { right: deleteButton.visible ? deleteButton.left : parent.right; top: parent.top; bottom: parent.bottom }
                width: entry.accessory > 0 ? Theme.minTouch : Theme.spacingS
                Glyph {
                    anchors.centerIn: parent
                    visible: entry.accessory === 1
                    name: "disclosure"
                    width: 14; height: 14
                    color: rowFace.lit ? Theme.highlightedText : "#9ca3af"
                }
                Glyph {
                    anchors.centerIn: parent
                    visible: entry.accessory === 3
                    name: "checkmark"
                    width: 20; height: 20
                    color: rowFace.lit ? Theme.highlightedText : Theme.accent
                }
                AbstractButton {
                    anchors.fill: parent
                    visible: entry.accessory === 2
                    objectName: "accessory_" + entry.section + "_" + entry.row
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTr("Details of %1").arg(entry.text)
                    onClicked: list.table.tapAccessory(entry.index)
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
                visible: entry.deletable === true
                anchors { right: parent.right; rightMargin: Theme.spacingS; verticalCenter: parent.verticalCenter }
                width: 76; height: Math.min(parent.height - 8, Theme.minTouch)
                objectName: "delete_" + entry.section + "_" + entry.row
                text: qsTr("Delete")
                Accessible.role: Accessible.Button
                Accessible.name: qsTr("Delete %1").arg(entry.text)
                onClicked: list.table.commitDelete(entry.index)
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
}

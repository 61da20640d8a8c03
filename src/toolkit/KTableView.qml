pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import KelvaroToolkit

// The table of a screen: shows a TableView model (section headers and rows, flattened). Rows of
// reuse identifier "Cell" are drawn here; a row whose cell names an interface file (a QML file URL)
// is drawn by that file (root: `required property var cell`).
ListView {
    id: list
    property TableViewModel table
    // For a screen's footer to show (the footer is made in the list's own context).
    property string footerText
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
        required property var accessory         // TableViewCell.AccessoryType; none on headers
        required property var selectionStyle    // TableViewCell.SelectionStyle
        required property var interfaceFile
        required property var textLabel
        required property var detailTextLabel
        required property var labels
        required property var values
        required property bool selected
        required property var deletable
        readonly property bool customCell: kind === "row" && interfaceFile !== undefined && String(interfaceFile) !== ""

        width: ListView.view.width
        height: kind === "header" ? Theme.headerHeight : rowHeight
        objectName: kind === "header" ? "header_" + section : "row_" + section + "_" + row
        Accessible.role: kind === "header" ? Accessible.Heading : Accessible.ListItem
        Accessible.name: Theme.displayText(text)
        // A state the row shows beyond its text (the day section, "running now"), from the cell.
        Accessible.description: kind === "row" && values && values.accessibleDescription
                                ? String(values.accessibleDescription) : ""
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
            color: lit && entry.selectionStyle !== TableViewCell.SelectionNone
                   ? (entry.selectionStyle === TableViewCell.SelectionGray ? "#9ca3af" : Theme.highlight) : Theme.surface

            MouseArea {
                id: tap
                anchors.fill: parent
                onClicked: list.table.tapRow(entry.index)
            }

            Loader { // a cell laid out by its own interface file
                id: custom
                anchors { left: parent.left; top: parent.top; bottom: parent.bottom; right: accessoryBox.left }
                active: entry.customCell
                Component.onCompleted: reload()
                function reload() {
                    if (active)
                        setSource(entry.interfaceFile,
                                  { cell: { selected: rowFace.lit, textLabel: entry.textLabel, detailTextLabel: entry.detailTextLabel,
                                            labels: entry.labels, values: entry.values } })
                }
                Connections {
                    target: entry
                    function onLabelsChanged() { custom.reload() }
                    function onValuesChanged() { custom.reload() }
                }
                Binding {
                    when: custom.item !== null && custom.item.hasOwnProperty("highlighted")
                    target: custom.item
                    property: "highlighted"
                    value: rowFace.lit
                }
            }

            ChannelLogo { // a channel row's logo, from the cell's values
                id: rowLogo
                objectName: "logo_" + entry.section + "_" + entry.row
                visible: !entry.customCell && entry.values !== undefined && entry.values.logoShown === true
                anchors { left: parent.left; leftMargin: Theme.spacingL; verticalCenter: parent.verticalCenter }
                source: visible ? String(entry.values.logo) : ""
                initials: visible ? String(entry.values.logoInitials) : ""
                highlighted: rowFace.lit
            }

            Column { // the plain cell: text label and detail label
                visible: !entry.customCell
                anchors { left: rowLogo.visible ? rowLogo.right : parent.left; leftMargin: rowLogo.visible ? Theme.spacing : Theme.spacingL
                          right: accessoryBox.left
                          rightMargin: Theme.spacingS; verticalCenter: parent.verticalCenter }
                spacing: 2
                Text {
                    width: parent.width
                    elide: Text.ElideRight
                    text: Theme.displayText(entry.text)
                    readonly property var label: entry.textLabel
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
                    readonly property var label: entry.detailTextLabel
                    font.pixelSize: label ? label.size : Theme.fontSmall
                    font.bold: label ? label.bold : false
                    color: rowFace.lit ? (label && label.highlightedColor ? label.highlightedColor : Theme.highlightedText)
                                       : (label && label.color ? label.color : Theme.secondaryText)
                }
            }

            Item {
                id: accessoryBox
                anchors { right: deleteButton.visible ? deleteButton.left : parent.right; top: parent.top; bottom: parent.bottom }
                width: entry.accessory !== undefined && entry.accessory !== TableViewCell.None ? Theme.minTouch : Theme.spacingS
                Glyph {
                    anchors.centerIn: parent
                    visible: entry.accessory === TableViewCell.DisclosureIndicator
                    name: "disclosure"
                    width: 14; height: 14
                    color: rowFace.lit ? Theme.highlightedText : "#9ca3af"
                }
                Glyph {
                    anchors.centerIn: parent
                    visible: entry.accessory === TableViewCell.Checkmark
                    name: "checkmark"
                    width: 20; height: 20
                    color: rowFace.lit ? Theme.highlightedText : Theme.accent
                }
                AbstractButton {
                    anchors.fill: parent
                    visible: entry.accessory === TableViewCell.DetailDisclosureButton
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

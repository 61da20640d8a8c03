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
    // Rows keep a comfortable width on a wide window, centred.
    readonly property real sideMargin: Math.max(0, Math.floor((width - Theme.maxContentWidth) / 2))
    boundsBehavior: Flickable.StopAtBounds
    Accessible.role: Accessible.List
    Accessible.name: objectName
    ScrollBar.vertical: ScrollBar { }

    // The keyboard: arrows, Page Up/Down, Home and End move between rows (headers skipped), Enter
    // or Space opens the row as a tap would; other keys go on to the window.
    focus: true
    activeFocusOnTab: true
    keyNavigationEnabled: false
    currentIndex: -1
    highlightFollowsCurrentItem: true
    highlightMoveDuration: 0
    readonly property int pageRows: Math.max(1, Math.floor(height / Theme.rowHeight) - 1)
    function moveBy(steps: int) {
        if (!table)
            return
        const next = table.rowIndexFrom(currentIndex, steps)
        if (next >= 0) {
            currentIndex = next
            positionViewAtIndex(next, ListView.Contain)
        }
    }
    Keys.onPressed: (event) => {
        switch (event.key) {
        case Qt.Key_Down: moveBy(1); break
        case Qt.Key_Up: moveBy(currentIndex < 0 ? 1 : -1); break
        case Qt.Key_PageDown: moveBy(pageRows); break
        case Qt.Key_PageUp: moveBy(currentIndex < 0 ? 1 : -pageRows); break
        case Qt.Key_Home: currentIndex = -1; moveBy(1); break
        case Qt.Key_End: currentIndex = count; moveBy(-1); break
        case Qt.Key_Return:
        case Qt.Key_Enter:
        case Qt.Key_Space:
            if (currentIndex < 0 || !table) { event.accepted = false; return }
            table.tapRow(currentIndex)
            break
        default: event.accepted = false; return
        }
        event.accepted = true
    }
    // The table's sentence where its rows would be (a list that came empty, one being read, one
    // that could not be read, with its button); for a list read only in part, a band under the
    // rows it has, which stay scrollable above it.
    readonly property bool placeholderShown: table !== null && table.placeholderText !== ""
                                             && (!table.hasRows || table.placeholderWithRows)
    readonly property bool placeholderBand: placeholderShown && table.hasRows
    bottomMargin: placeholderBand ? placeholder.height : 0
    Rectangle {
        id: placeholder
        parent: list // over the list, not inside its scrolling content
        visible: list.placeholderShown
        z: 3
        x: list.sideMargin
        width: list.width - 2 * list.sideMargin
        height: placeholderColumn.implicitHeight + 2 * Theme.spacingL
        y: list.placeholderBand ? list.height - height : Math.max(0, Math.round((list.height - height) / 3))
        color: list.placeholderBand ? Theme.surface : "transparent"
        Rectangle {
            visible: list.placeholderBand
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: 1
            color: Theme.separator
        }
        Column {
            id: placeholderColumn
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter
                      leftMargin: Theme.spacingXL; rightMargin: Theme.spacingXL }
            spacing: Theme.spacing
            Text {
                objectName: "placeholderText"
                width: parent.width
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                text: list.table ? list.table.placeholderText : ""
                font.pixelSize: Theme.fontBody
                color: Theme.secondaryText
                Accessible.role: Accessible.StaticText
                Accessible.name: Theme.displayText(text)
                Accessible.ignored: !list.placeholderShown
            }
            AbstractButton {
                id: placeholderAction
                objectName: "tryAgain"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: list.table !== null && list.table.placeholderActionTitle !== ""
                implicitWidth: Math.max(160, placeholderLabel.implicitWidth + 2 * Theme.spacingXL)
                implicitHeight: Theme.minTouch
                text: list.table ? list.table.placeholderActionTitle : ""
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.ignored: !visible || !list.placeholderShown
                Accessible.onPressAction: list.table.triggerPlaceholderAction()
                onClicked: list.table.triggerPlaceholderAction()
                background: Rectangle {
                    FocusRing { shown: placeholderAction.visualFocus; cornerRadius: parent.radius }
                    radius: Theme.radius
                    color: placeholderAction.down ? Qt.darker(Theme.accent, 1.25) : Theme.accent
                }
                contentItem: Text {
                    id: placeholderLabel
                    text: placeholderAction.text
                    color: "white"
                    font.pixelSize: Theme.fontBody
                    font.bold: true
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }
    }

    highlight: Item {
        z: 2
        FocusRing { shown: list.activeFocus && list.currentIndex >= 0; anchors.margins: 2; cornerRadius: 4 }
    }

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
        required property var cellStyle
        // A section header, or a row whose cell is a heading inside the section: drawn alike.
        readonly property bool heading: kind === "header" || cellStyle === TableViewCell.Heading
        readonly property bool customCell: kind === "row" && interfaceFile !== undefined && String(interfaceFile) !== ""

        x: list.sideMargin
        width: ListView.view.width - 2 * list.sideMargin
        height: kind === "header" ? Theme.headerHeight : rowHeight
        objectName: kind === "header" ? "header_" + section : "row_" + section + "_" + row
        Accessible.role: heading ? Accessible.Heading : Accessible.ListItem
        Accessible.name: Theme.displayText(text)
        // A state the row shows beyond its text (the day section, "running now"), from the cell.
        Accessible.description: kind === "row" && values && values.accessibleDescription
                                ? String(values.accessibleDescription) : ""
        Accessible.selected: selected
        // The checkmark (the current channel, the active receiver) is the row's checked state.
        Accessible.checkable: kind === "row" && accessory === TableViewCell.Checkmark
        Accessible.checked: kind === "row" && accessory === TableViewCell.Checkmark
        Accessible.onPressAction: if (!heading) list.table.tapRow(index)

        // header
        Rectangle {
            visible: entry.heading
            anchors.fill: parent
            // The grouped-form header of the settings screen, so every list and form reads alike.
            color: Theme.background
            Text {
                anchors { left: parent.left; leftMargin: Theme.spacingL; bottom: parent.bottom; bottomMargin: Theme.spacingXS }
                text: Theme.displayText(entry.text)
                font.pixelSize: Theme.fontSmall
                font.bold: true
                font.capitalization: Font.AllUppercase
                color: Theme.secondaryText
            }
        }

        // row
        Rectangle {
            id: rowFace
            visible: !entry.heading
            anchors.fill: parent
            readonly property bool lit: entry.selected || tap.pressed
            color: lit && entry.selectionStyle !== TableViewCell.SelectionNone
                   ? (entry.selectionStyle === TableViewCell.SelectionGray ? Theme.secondaryText : Theme.highlight) : Theme.surface

            MouseArea {
                id: tap
                anchors.fill: parent
                onClicked: list.table.tapRow(entry.index)
            }

            Loader { // a cell laid out by its own interface file
                id: custom
                anchors { left: parent.left; top: parent.top; bottom: parent.bottom; right: rowAction.left }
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
                          right: rowAction.left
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

            AbstractButton { // the row's own action (the cell's value "rowAction" names it)
                id: rowAction
                readonly property string title: entry.kind === "row" && entry.values && entry.values.rowAction
                                                ? String(entry.values.rowAction) : ""
                visible: title !== ""
                anchors { right: accessoryBox.left; verticalCenter: parent.verticalCenter }
                width: visible ? Math.max(Theme.minTouch, actionText.implicitWidth + 2 * Theme.spacingS) : 0
                height: Math.min(parent.height - 4, Theme.minTouch)
                objectName: "rowAction_" + entry.section + "_" + entry.row
                text: title
                Accessible.role: Accessible.Button
                Accessible.name: title + " " + Theme.displayText(entry.text)
                onClicked: list.table.tapRowAction(entry.index)
                background: Rectangle { radius: 6; color: rowAction.down ? Theme.highlight : "transparent"
                                        border.color: Theme.accent; border.width: 1 }
                contentItem: Text { id: actionText; text: rowAction.text; color: rowAction.down ? Theme.highlightedText : Theme.accent
                                    font.pixelSize: Theme.fontSmall; font.bold: true
                                    horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter }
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
                    color: rowFace.lit ? Theme.highlightedText : Theme.secondaryText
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
                    Accessible.ignored: !visible
                    Accessible.name: qsTr("Details of %1").arg(Theme.displayText(entry.text))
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
                Accessible.ignored: !visible
                Accessible.name: qsTr("Delete %1").arg(Theme.displayText(entry.text))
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

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Qt.labs.qmlmodels
import KelvaroToolkit

// The table of a screen: shows a TableView model (section headers and rows, flattened). Headers
// and heading rows are drawn here, and so is every row of a reuse identifier the screen does not
// name in `cells`: those are drawn by the screen's cell files (each a KTableRow that takes the
// parts of its cell as required properties).
ListView {
    id: list
    property TableViewModel table
    // The screen's cell kinds: a DelegateChoice per reuse identifier, whose delegate is its cell
    // file, e.g. DelegateChoice { roleValue: "MyEventCellView"; EventsCellView { } }.
    property list<DelegateChoice> cells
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
                implicitWidth: Math.max(160, placeholderAction.implicitContentWidth + 2 * Theme.spacingXL)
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

    // Each row is made by the delegate of its kind: a header, a cell kind the screen names by its
    // reuse identifier, a heading row, or the toolkit's row. A row keeps its delegate while its
    // parts change; the model puts back a row whose kind changes.
    delegate: DelegateChooser {
        role: "kind"
        DelegateChoice { roleValue: "header"; delegate: headingRow }
        DelegateChoice {
            delegate: DelegateChooser {
                role: "reuseIdentifier"
                choices: list.rowChoices()
            }
        }
    }

    // The screen's kinds first; the last choice takes every other row.
    function rowChoices(): list<DelegateChoice> {
        const all = []
        for (let i = 0; i < list.cells.length; ++i)
            all.push(list.cells[i])
        all.push(toolkitRowChoice)
        return all
    }

    DelegateChoice {
        id: toolkitRowChoice
        delegate: DelegateChooser {
            role: "cellStyle"
            DelegateChoice { roleValue: TableViewCell.Heading; delegate: headingRow }
            DelegateChoice { delegate: plainRow }
        }
    }

    // A section header, or a row whose cell is a heading inside the section: drawn alike, never
    // selected or tapped.
    Component {
        id: headingRow
        Rectangle {
            id: heading
            required property string kind
            required property int section
            required property int row
            required property string text
            required property real rowHeight
            required property string accessibleDescription
            x: list.sideMargin
            width: list.width - 2 * list.sideMargin
            height: kind === "header" ? Theme.headerHeight : rowHeight
            objectName: kind === "header" ? "header_" + section : "row_" + section + "_" + row
            // The grouped-form header of the settings screen, so every list and form reads alike.
            color: Theme.background
            Accessible.role: Accessible.Heading
            Accessible.name: Theme.displayText(text)
            // A state the row shows beyond its text (the day section), from the cell.
            Accessible.description: accessibleDescription
            Text {
                anchors { left: parent.left; leftMargin: Theme.spacingL; bottom: parent.bottom; bottomMargin: Theme.spacingXS }
                text: Theme.displayText(heading.text)
                font.pixelSize: Theme.fontSmall
                font.bold: true
                font.capitalization: Font.AllUppercase
                color: Theme.secondaryText
            }
        }
    }

    // The toolkit's row: the text label and the detail label, after a channel's logo.
    Component {
        id: plainRow
        KTableRow {
            id: plain
            required property string detailText
            required property cellLabel textLabel
            required property cellLabel detailTextLabel
            required property bool logoShown
            required property string logo
            required property string logoInitials

            ChannelLogo {
                id: rowLogo
                objectName: "logo_" + plain.section + "_" + plain.row
                visible: plain.logoShown
                anchors { left: parent.left; leftMargin: Theme.spacingL; verticalCenter: parent.verticalCenter }
                source: visible ? plain.logo : ""
                initials: visible ? plain.logoInitials : ""
                highlighted: plain.highlighted
            }

            Column {
                anchors { left: rowLogo.visible ? rowLogo.right : parent.left; leftMargin: rowLogo.visible ? Theme.spacing : Theme.spacingL
                          right: parent.right; rightMargin: Theme.spacingS; verticalCenter: parent.verticalCenter }
                spacing: 2
                Text {
                    width: parent.width
                    elide: Text.ElideRight
                    text: Theme.displayText(plain.text)
                    font.pixelSize: plain.textLabel.size
                    font.bold: plain.textLabel.bold
                    color: plain.highlighted
                           ? (plain.textLabel.hasHighlightedColor ? plain.textLabel.highlightedColor : Theme.highlightedText)
                           : (plain.textLabel.hasColor ? plain.textLabel.color : Theme.text)
                }
                Text {
                    width: parent.width
                    elide: Text.ElideRight
                    visible: text !== ""
                    text: plain.detailText
                    font.pixelSize: plain.detailTextLabel.size
                    font.bold: plain.detailTextLabel.bold
                    color: plain.highlighted
                           ? (plain.detailTextLabel.hasHighlightedColor ? plain.detailTextLabel.highlightedColor : Theme.highlightedText)
                           : (plain.detailTextLabel.hasColor ? plain.detailTextLabel.color : Theme.secondaryText)
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import KelvaroToolkit

// The top bar's search field and its Cancel button, for the top screen's search (its title view).
Item {
    id: area
    property var search: null

    TextField {
        id: searchField
        objectName: "searchField"
        visible: area.search !== null
        anchors { left: parent.left; leftMargin: Theme.spacingS
                  right: cancelSearch.left; rightMargin: Theme.spacingXS; verticalCenter: parent.verticalCenter }
        height: 36
        placeholderText: area.search ? area.search.placeholder : ""
        inputMethodHints: area.search && !area.search.autocorrection ? Qt.ImhNoPredictiveText : Qt.ImhNone
        Accessible.name: qsTr("Search")
        onTextEdited: if (area.search) area.search.text = text
        onAccepted: if (area.search) area.search.searchButtonClicked()
        onActiveFocusChanged: if (!activeFocus && area.search) area.search.resignFirstResponder()
        Connections {
            target: area.search
            function onTextChanged() { if (searchField.text !== area.search.text) searchField.text = area.search.text }
            function onFirstResponderChanged() {
                if (area.search.firstResponder) searchField.forceActiveFocus(); else searchField.focus = false
            }
        }
        function takeSearch() {
            if (!visible || !area.search)
                return
            text = area.search.text
            if (area.search.firstResponder) forceActiveFocus()
        }
        onVisibleChanged: takeSearch()
        Component.onCompleted: takeSearch() // built for the search that is showing
    }
    AbstractButton {
        id: cancelSearch
        objectName: "searchBarCancelButtonClicked"
        visible: area.search !== null && area.search.showsCancelButton
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
        width: visible ? Math.max(Theme.minTouch, cancelSearch.implicitContentWidth + Theme.spacing) : 0
        Accessible.role: Accessible.Button
        Accessible.name: qsTr("Cancel")
        onClicked: area.search.cancelButtonClicked()
        FocusRing { shown: cancelSearch.visualFocus; anchors.margins: 3; cornerRadius: 6 }
        contentItem: Text { text: qsTr("Cancel"); color: Theme.barText; font.pixelSize: Theme.fontBody
                            horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter }
        background: null
    }
}

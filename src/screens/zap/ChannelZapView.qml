import QtQuick
import KelvaroToolkit
import Kelvaro.Zap

// The channels of one bouquet; the channel the receiver shows is checked, a tap switches to it.
// A tap redraws only the rows whose mark changes, so the list keeps its place. A long list has a
// filter field above it.
Rectangle {
    id: page
    required property ChannelZapViewController controller
    color: Theme.background

    KFilterField {
        id: filter
        anchors { left: parent.left; right: parent.right; top: parent.top }
        visible: page.controller.filterable
        height: visible ? implicitHeight : 0
        objectName: "filterChannels"
        placeholderText: qsTr("Filter channels")
        list: channels
        onTextChanged: page.controller.filterText = text
    }
    KTableView {
        id: channels
        objectName: "channelList"
        anchors { left: parent.left; right: parent.right; top: filter.bottom; bottom: parent.bottom }
        table: page.controller.tableView
        Accessible.name: qsTr("Channels")
    }
}

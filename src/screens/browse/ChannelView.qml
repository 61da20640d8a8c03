import QtQuick
import KelvaroToolkit
import Kelvaro.Browse

// The channels of one bouquet; a tap opens the channel's programme guide. A long list has a
// filter field above it.
Rectangle {
    id: page
    required property ChannelViewController controller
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

import QtQuick
import KelvaroToolkit
import Kelvaro.Channels

// The channels of one bouquet; what a tap does is the screen's (open the channel's guide, or
// switch the receiver to it and move the checkmark, redrawing only the rows whose mark changes
// so the list keeps its place). A long list has a filter field above it.
Rectangle {
    id: page
    required property ChannelListController controller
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

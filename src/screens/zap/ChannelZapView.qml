import QtQuick
import KelvaroToolkit
import Kelvaro.Zap

// The channels of one bouquet; the channel the receiver shows is checked, a tap switches to it.
// A tap redraws only the rows whose mark changes, so the list keeps its place.
Rectangle {
    id: page
    required property ChannelZapViewController controller
    color: Theme.background

    KTableView {
        objectName: "channelList"
        anchors.fill: parent
        table: page.controller.tableView
        Accessible.name: qsTr("Channels")
    }
}

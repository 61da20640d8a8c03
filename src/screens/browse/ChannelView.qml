import QtQuick
import KelvaroToolkit
import Kelvaro.Browse

// The channels of one bouquet; a tap opens the channel's programme guide.
Rectangle {
    id: page
    required property ChannelViewController controller
    color: Theme.background

    KTableView {
        objectName: "channelList"
        anchors.fill: parent
        table: page.controller.tableView
        Accessible.name: qsTr("Channels")
    }
}

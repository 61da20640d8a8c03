import QtQuick
import KelvaroToolkit
import Kelvaro.Zap

// The channels of one bouquet; the channel the receiver shows is checked, a tap switches to it.
Rectangle {
    id: page
    required property ChannelZapViewController controller
    color: Theme.background

    KTableView {
        id: list
        objectName: "channelList"
        anchors.fill: parent
        table: page.controller.tableView
        Accessible.name: qsTr("Channels")

        // Moving the mark redraws the table; the list keeps its place instead of jumping to the top.
        property real keptY: 0
        Connections {
            target: list.table
            function onModelAboutToBeReset() { list.keptY = list.contentY }
            function onModelReset() { Qt.callLater(list.restorePlace) }
        }
        function restorePlace() {
            list.contentY = Math.max(list.originY,
                                     Math.min(list.keptY, list.originY + list.contentHeight - list.height))
        }
    }
}

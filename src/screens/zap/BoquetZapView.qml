import QtQuick
import KelvaroToolkit
import Kelvaro.Zap

// The Zap tab's first screen: the receiver's bouquets; a tap opens the bouquet's channels.
Rectangle {
    id: page
    required property BoquetZapViewController controller
    color: Theme.background

    KTableView {
        id: list
        objectName: "bouquetList"
        anchors.fill: parent
        table: page.controller.tableView
        Accessible.name: qsTr("Bouquets")
        footer: Text {
            width: ListView.view.width
            visible: ListView.view.count > 0
            topPadding: Theme.spacing
            leftPadding: Theme.spacingL
            rightPadding: Theme.spacingL
            wrapMode: Text.Wrap
            font.pixelSize: Theme.fontSmall
            color: Theme.secondaryText
            text: qsTr("Choose a bouquet, then tap a channel to switch the receiver to it.")
        }
    }
}

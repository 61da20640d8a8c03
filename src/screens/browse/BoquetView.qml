import QtQuick
import KelvaroToolkit
import Kelvaro.Browse

// The receiver's bouquets; a tap opens the bouquet's channels. On Enigma2 the top bar's search
// button searches the receiver's programme guide.
Rectangle {
    id: page
    required property BoquetViewController controller
    color: Theme.background

    KTableView {
        objectName: "bouquetList"
        anchors.fill: parent
        table: page.controller.tableView
        Accessible.name: qsTr("Bouquets")
    }
}

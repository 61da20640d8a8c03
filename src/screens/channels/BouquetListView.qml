import QtQuick
import KelvaroToolkit
import Kelvaro.Channels

// The receiver's bouquets; a tap opens the bouquet's channels. A screen with a note shows it
// under the rows.
Rectangle {
    id: page
    required property BouquetListController controller
    color: Theme.background

    KTableView {
        objectName: "bouquetList"
        anchors.fill: parent
        table: page.controller.tableView
        Accessible.name: qsTr("Bouquets")
        footerText: page.controller.footerText
        // No note, no footer: the list ends with its last row.
        footer: footerText !== "" ? note : null
    }

    Component {
        id: note
        Text {
            width: ListView.view.width
            visible: ListView.view.count > 0
            topPadding: Theme.spacing
            leftPadding: Theme.spacingL
            rightPadding: Theme.spacingL
            wrapMode: Text.Wrap
            font.pixelSize: Theme.fontSmall
            color: Theme.secondaryText
            text: (ListView.view as KTableView).footerText
        }
    }
}

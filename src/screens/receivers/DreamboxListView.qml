import QtQuick
import KelvaroToolkit
import Kelvaro.Receivers

// The receiver list: the profiles, the active one checked; in edit mode an "Add" row on top.
Rectangle {
    id: page
    required property DreamboxListViewController controller
    color: Theme.background

    KTableView {
        id: list
        objectName: "dreamboxList"
        anchors.fill: parent
        table: page.controller.tableView
        Accessible.name: qsTr("Receivers")
        footerText: page.controller.editMode
                    ? qsTr("Tap a receiver to change it, or add a new one.")
                    : qsTr("Tap a receiver to make it the active one. Tap Edit to add, change or delete receivers.")
        footer: Text {
            width: ListView.view.width
            topPadding: Theme.spacing
            leftPadding: Theme.spacingL + (ListView.view as KTableView).sideMargin
            rightPadding: Theme.spacingL + (ListView.view as KTableView).sideMargin
            wrapMode: Text.Wrap
            font.pixelSize: Theme.fontSmall
            color: Theme.secondaryText
            text: (ListView.view as KTableView).footerText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}

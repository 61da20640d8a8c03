import QtQuick
import Qt.labs.qmlmodels
import KelvaroToolkit
import Kelvaro.Recordings
import Kelvaro.Guide

// The Recordings tab's first screen: the recordings on the receiver's disk; a tap opens one.
Rectangle {
    id: page
    required property MovieListViewController controller
    color: Theme.background

    KTableView {
        objectName: "movieList"
        anchors.fill: parent
        table: page.controller.tableView
        cells: [ DelegateChoice { roleValue: "MyEventCellView"; EventsCellView { } } ]
        Accessible.name: qsTr("Recordings")
        footer: Text {
            width: ListView.view.width
            visible: ListView.view.count > 0
            topPadding: Theme.spacing
            leftPadding: Theme.spacingL
            rightPadding: Theme.spacingL
            wrapMode: Text.Wrap
            font.pixelSize: Theme.fontSmall
            color: Theme.secondaryText
            text: qsTr("Tap a recording to play it on the receiver or to delete it.")
        }
    }
}

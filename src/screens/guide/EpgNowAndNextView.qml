import QtQuick
import Qt.labs.qmlmodels
import KelvaroToolkit
import Kelvaro.Guide

// The now/next guide of a bouquet: one row per service with its running (or next) event; a tap
// opens the event.
Rectangle {
    id: page
    required property EpgNowAndNextViewController controller
    color: Theme.background

    KTableView {
        objectName: "nowNextList"
        anchors.fill: parent
        table: page.controller.tableView
        cells: [ DelegateChoice { roleValue: "NowAndNextViewControllCell"; NowAndNextViewControllCell { } } ]
        Accessible.name: qsTr("Now and next: %1").arg(page.controller.title)
    }
}

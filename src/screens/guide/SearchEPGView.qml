import QtQuick
import Qt.labs.qmlmodels
import KelvaroToolkit
import Kelvaro.Guide

// The receiver's EPG search results; a tap opens the event.
Rectangle {
    id: page
    required property SearchEPGViewController controller
    color: Theme.background

    KTableView {
        objectName: "searchResultList"
        anchors.fill: parent
        table: page.controller.tableView
        cells: [ DelegateChoice { roleValue: "NowAndNextViewControllCell"; SearchEPGViewControllerCell { } } ]
        Accessible.name: qsTr("Programme guide search for %1").arg(page.controller.title)
    }
}

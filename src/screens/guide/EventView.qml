import QtQuick
import KelvaroToolkit
import Kelvaro.Guide

// One channel's guide: the day sections Yesterday, Today, Tomorrow and Later, one row per event;
// a tap opens the event.
Rectangle {
    id: page
    required property EventViewController controller
    color: Theme.background

    KTableView {
        objectName: "eventList"
        anchors.fill: parent
        table: page.controller.tableView
        Accessible.name: qsTr("Programme guide of %1").arg(page.controller.title)
    }
}

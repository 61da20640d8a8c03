import QtQuick
import Qt.labs.qmlmodels
import KelvaroToolkit
import Kelvaro.Guide

// One channel's guide: the day sections Yesterday, Today, Tomorrow and Later, one row per event;
// a tap opens the event.
Rectangle {
    id: page
    required property EventViewController controller
    color: Theme.background

    Rectangle { // the channel's logo and name above its guide
        id: channelTitle
        objectName: "channelTitle"
        visible: page.controller.logoShown
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: visible ? 56 : 0
        color: Theme.surface
        Accessible.role: Accessible.Heading
        Accessible.name: Theme.displayText(page.controller.title)
        ChannelLogo {
            id: titleLogo
            objectName: "titleLogo"
            anchors { left: parent.left; leftMargin: Theme.spacingL; verticalCenter: parent.verticalCenter }
            width: 64; height: 38
            source: page.controller.logo
            initials: page.controller.logoInitials
        }
        Text {
            anchors { left: titleLogo.right; leftMargin: Theme.spacing; right: parent.right; rightMargin: Theme.spacingL
                      verticalCenter: parent.verticalCenter }
            text: Theme.displayText(page.controller.title)
            font.pixelSize: Theme.fontBody
            font.bold: true
            elide: Text.ElideRight
            color: Theme.text
        }
        Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: 1; color: Theme.separator }
    }

    KTableView {
        objectName: "eventList"
        anchors { left: parent.left; right: parent.right; top: channelTitle.bottom; bottom: parent.bottom }
        table: page.controller.tableView
        cells: [ DelegateChoice { roleValue: "MyEventCellView"; EventsCellView { } } ]
        Accessible.name: qsTr("Programme guide of %1").arg(page.controller.title)
    }
}

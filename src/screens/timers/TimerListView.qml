import QtQuick
import Qt.labs.qmlmodels
import KelvaroToolkit
import Kelvaro.Timers

// The timers on the receiver, scheduled ones first; a tap offers what can be done with one.
Rectangle {
    id: page
    required property TimerListViewController controller
    color: Theme.background

    KTableView {
        objectName: "timerList"
        anchors.fill: parent
        table: page.controller.tableView
        cells: [ DelegateChoice { roleValue: "TimerCellView"; TimerCellView { } } ]
        Accessible.name: qsTr("Timers")
        footerText: page.controller.footerText
        footer: Text {
            width: ListView.view.width
            visible: text !== ""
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

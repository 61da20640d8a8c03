import QtQuick
import Qt.labs.qmlmodels
import KelvaroToolkit

// Demo table screen of the window test whose "Demo" cells have a file of their own.
KTableView {
    required property var controller
    objectName: "demoCells"
    table: controller.tableView
    cells: [ DelegateChoice { roleValue: "Demo"; ToolkitDemoCell { } } ]
}

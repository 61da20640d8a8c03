import QtQuick
import KelvaroToolkit

// Demo table screen of the window test.
KTableView {
    required property var controller
    objectName: "demoList"
    table: controller.tableView
}

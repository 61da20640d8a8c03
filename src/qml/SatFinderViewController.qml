import QtQuick

// The receiver's satfinder page.
Rectangle {
    id: root
    required property var controller
    color: Theme.surface

    KWebView {
        objectName: "satFinderPage"
        anchors.fill: parent
        webView: root.controller.myWebView
        Accessible.name: qsTr("Satfinder page")
    }
}

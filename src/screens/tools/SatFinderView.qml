import QtQuick
import KelvaroToolkit
import Kelvaro.Tools

// The receiver's satfinder page.
Rectangle {
    id: root
    required property SatFinderViewController controller
    color: Theme.surface

    KWebView {
        objectName: "satFinderPage"
        anchors.fill: parent
        webView: root.controller.myWebView
        Accessible.name: qsTr("Satfinder page")
    }
}

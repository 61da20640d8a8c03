import QtQuick
import KelvaroToolkit
import Kelvaro.Tools

// The receiver's screenshot page, full size under the top bar (Refresh sits in the bar).
Rectangle {
    id: root
    required property ScreenShotWebViewController controller
    color: "#000000"

    KWebView {
        objectName: "screenshotPage"
        anchors.fill: parent
        webView: root.controller.myWebView
        Accessible.name: qsTr("Screenshot of the TV picture")
    }
}

import QtQuick
import KelvaroToolkit

// A screen's web view. The page itself (KWebPage, on WebEngine) is loaded only where pages can
// open in this process; elsewhere a sentence says why, and the page's load is reported as failed.
Item {
    id: host
    property WebViewModel webView
    readonly property string unavailableReason: host.webView ? host.webView.unavailableReason : ""

    Loader {
        id: page
        anchors.fill: parent
    }

    // On the screen's own background, which may be black (the screenshot page).
    Rectangle {
        visible: host.unavailableReason !== ""
        anchors.fill: parent
        color: Theme.surface

        Text {
            objectName: "pageUnavailable"
            anchors.fill: parent
            anchors.margins: Theme.spacingXL
            text: host.unavailableReason
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: Theme.secondaryText
            font.pixelSize: Theme.fontBody
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    function reportUnavailable() {
        if (host.webView && String(host.webView.url) !== "")
            host.webView.loadFinished(host.webView.url, false, host.unavailableReason)
    }
    Connections {
        target: host.unavailableReason !== "" ? host.webView : null
        function onUrlChanged() { host.reportUnavailable() }
    }
    Component.onCompleted: {
        if (!host.webView)
            return
        if (host.unavailableReason === "")
            page.setSource(Qt.resolvedUrl("KWebPage.qml"), { webView: host.webView })
        else
            host.reportUnavailable()
    }
}

import QtQuick
import QtWebView
import KelvaroToolkit

// The page of a KWebView (Qt WebView), driven by a toolkit WebView. Link taps in the page are caught
// by a small script before they navigate and reported through the page title, so the screen can
// decide (shouldStartLoadWithRequest with LinkClicked); other page navigations are asked about when
// they start and stopped when refused.
Item {
    id: host
    property WebViewModel webView
    readonly property string marker: "kelvaro-link:"

    WebView {
        id: view
        anchors.fill: parent
        Accessible.name: qsTr("Web page")

        onLoadingChanged: function(request) {
            if (request.status === WebView.LoadStartedStatus) {
                if (!host.webView.pageNavigation(request.url)) {
                    view.stop()
                    return
                }
                host.webView.loadStarted(request.url)
            } else if (request.status === WebView.LoadSucceededStatus) {
                view.runJavaScript(host.linkScript)
                if (!host.webView.scalesPageToFit)
                    view.runJavaScript("document.body && (document.body.style.zoom = '1');")
                host.webView.loadFinished(request.url, true, "")
            } else if (request.status === WebView.LoadFailedStatus) {
                host.webView.loadFinished(request.url, false, request.errorString)
            }
        }
        onTitleChanged: {
            if (title.indexOf(host.marker) === 0) {
                var target = title.substring(host.marker.length)
                view.runJavaScript("document.title = window.__kelvaroTitle || '';")
                host.webView.linkClicked(target)
            }
        }
    }

    readonly property string linkScript: "(function(){ if (window.__kelvaroLinks) return; window.__kelvaroLinks = true;"
        + "document.addEventListener('click', function(e){ var a = e.target.closest ? e.target.closest('a[href]') : null;"
        + " if (!a || e.defaultPrevented || e.button !== 0) return; e.preventDefault();"
        + " window.__kelvaroTitle = document.title; document.title = '" + marker + "' + a.href; }, true); })();"

    function load() {
        if (host.webView && String(host.webView.url) !== "")
            view.url = host.webView.url
    }
    Connections {
        target: host.webView
        function onUrlChanged() { host.load() }
        function onStopRequested() { view.stop() }
    }
    Component.onCompleted: load()
}

#pragma once

#include <QString>

#include "viewcontroller.h"
#include "webview.h"

// Shows the receiver's satfinder page, loaded each time the screen comes into view. Link taps in
// the page open outside the program.
class SatFinderViewController : public ViewController, public WebViewDelegate
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(WebView *myWebView READ myWebView CONSTANT)
public:
    explicit SatFinderViewController(QObject *parent = nullptr);

    WebView *myWebView() const { return m_webView; }
    // Handed over by the tools screen; the page itself is loaded from the connection status.
    QString hostName() const { return m_hostName; }
    void setHostName(const QString &hostName) { m_hostName = hostName; }

    void viewDidAppear(bool animated) override;

    bool shouldStartLoadWithRequest(const QUrl &request, NavigationType navigationType) override;

private:
    WebView *m_webView;
    QString m_hostName;
};

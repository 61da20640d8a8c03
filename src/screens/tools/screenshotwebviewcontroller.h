#pragma once

#include <QString>

#include "viewcontroller.h"
#include "webview.h"

// Shows the receiver's screenshot page; it is loaded anew each time the screen comes into view
// and on the Refresh button. Link taps in the page open outside the program.
class ScreenShotWebViewController : public ViewController, public WebViewDelegate
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(WebView *myWebView READ myWebView CONSTANT)
public:
    explicit ScreenShotWebViewController(QObject *parent = nullptr);
    ~ScreenShotWebViewController() override;

    WebView *myWebView() const { return m_webView; }
    QString hostName() const { return m_hostName; }
    void setHostName(const QString &hostName) { m_hostName = hostName; }
    bool isEngima2() const { return m_isEngima2; }
    void setIsEngima2(bool isEngima2) { m_isEngima2 = isEngima2; }

    Q_INVOKABLE void showPicture();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    bool shouldStartLoadWithRequest(const QUrl &request, NavigationType navigationType) override;
    void webViewDidStartLoad(WebView *webView) override;
    void webViewDidFinishLoad(WebView *webView) override;

private:
    void setActivityShown(bool shown);
    WebView *m_webView;
    QString m_hostName;
    bool m_isEngima2 = false;
    bool m_activityShown = false;
};

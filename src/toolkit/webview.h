#pragma once

#include <QObject>
#include <QPointer>
#include <QProcessEnvironment>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include "delegateref.h"

class WebView;

// What a web view asks and tells the screen that owns it.
class WebViewDelegate
{
public:
    enum NavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };
    virtual ~WebViewDelegate() = default;
    // Asked before the page loads `request`. True: the page loads it; false: it does not (a
    // screen that wants it opened outside calls Application::instance()->openURL itself).
    virtual bool shouldStartLoadWithRequest(const QUrl &request, NavigationType navigationType)
    {
        Q_UNUSED(request); Q_UNUSED(navigationType); return true;
    }
    virtual void webViewDidStartLoad(WebView *webView) { Q_UNUSED(webView); }
    virtual void webViewDidFinishLoad(WebView *webView) { Q_UNUSED(webView); }
    // A load that did not finish, with the web view's error text.
    virtual void didFailLoadWithError(WebView *webView, const QString &error) { Q_UNUSED(webView); Q_UNUSED(error); }
};

// A web page on a screen: the screen asks it to load; the screen's QML file shows it with KWebView
// (Qt WebView's WebView), which reports back through the Q_INVOKABLEs below. Link taps in the page
// are caught before they navigate and go through shouldStartLoadWithRequest with LinkClicked;
// other navigations of the page are asked about as Other (and stopped when refused).
class WebView : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(WebViewModel) // QtQuick and QtWebView have their own WebView
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QUrl url READ url NOTIFY urlChanged)          // what the page should show
    Q_PROPERTY(int loadSerial READ loadSerial NOTIFY urlChanged) // bumps on every load request
    Q_PROPERTY(bool loading READ isLoading NOTIFY loadingChanged)
    Q_PROPERTY(bool scalesPageToFit READ scalesPageToFit WRITE setScalesPageToFit NOTIFY scalesPageToFitChanged)
    // Shown in place of the page when no page can open in this process; empty when pages open.
    Q_PROPERTY(QString unavailableReason READ unavailableReason CONSTANT)
public:
    explicit WebView(QObject *parent = nullptr) : QObject(parent) {}

    // Why no page can open for a process run as root (or not) with this environment; empty when
    // pages open. WebEngine ends the whole process when it would have to start its sandbox as
    // root, so the app decides before the first page and never lets it get that far.
    static QString pagesUnavailableReason(bool runsAsRoot, const QProcessEnvironment &environment);
    // The same for this process. Tests may pretend to run as root, or not (nullopt: the real user).
    static QString pagesUnavailableReason();
    static void setRunsAsRootForTesting(std::optional<bool> asRoot);
    QString unavailableReason() const { return pagesUnavailableReason(); }

    void setDelegate(WebViewDelegate *delegate);
    // Asks the delegate (type Other), then loads.
    void loadRequest(const QUrl &url);
    Q_INVOKABLE void reload();
    Q_INVOKABLE void stopLoading() { emit stopRequested(); }

    QUrl url() const { return m_url; }
    int loadSerial() const { return m_serial; }
    bool isLoading() const { return m_loading; }
    bool scalesPageToFit() const { return m_scales; }
    void setScalesPageToFit(bool on);

    // Reports from the page (KWebView) — and what tests call to act as the page.
    Q_INVOKABLE void linkClicked(const QUrl &url);
    // A navigation the page started itself; false: KWebView stops it.
    Q_INVOKABLE bool pageNavigation(const QUrl &url);
    Q_INVOKABLE void loadStarted(const QUrl &url);
    Q_INVOKABLE void loadFinished(const QUrl &url, bool ok, const QString &error = {});

signals:
    void urlChanged();
    void loadingChanged();
    void scalesPageToFitChanged();
    void stopRequested();

private:
    WebViewDelegate *delegate() const { return m_delegate.get(); }
    void navigate(const QUrl &url);
    DelegateRef<WebViewDelegate> m_delegate;
    QUrl m_url;
    int m_serial = 0;
    bool m_loading = false;
    bool m_scales = true;
};

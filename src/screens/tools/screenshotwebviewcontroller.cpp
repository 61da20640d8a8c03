#include "screenshotwebviewcontroller.h"

#include "application.h"
#include "barbuttonitem.h"
#include "navigationitem.h"
#include "networkactivity.h"
#include "requests.h"
#include "url.h"

ScreenShotWebViewController::ScreenShotWebViewController(QObject *parent)
    : ViewController(QStringLiteral("ScreenShotWebViewController"),
                     QUrl(QStringLiteral("qrc:/Kelvaro/Tools/ScreenShotWebView.qml")), parent)
    , m_webView(new WebView(this))
{
    setTitle(QStringLiteral("ScreenShot"));
}

ScreenShotWebViewController::~ScreenShotWebViewController()
{
    // The application-wide flag counts users; do not leave ours switched on behind us.
    setActivityShown(false);
}

void ScreenShotWebViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    navigationItem()->setRightBarButtonItem(
        new BarButtonItem(BarButtonItem::Refresh, this, &ScreenShotWebViewController::showPicture));
    m_webView->setDelegate(this);
}

void ScreenShotWebViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    showPicture();
}

void ScreenShotWebViewController::viewDidDisappear(bool animated)
{
    ViewController::viewDidDisappear(animated);
    setActivityShown(false);
}

void ScreenShotWebViewController::showPicture()
{
    // A text that forms no URL loads nothing.
    if (const auto url = Url::toUrl(Requests::screenshotPage(m_hostName, m_isEngima2)))
        m_webView->loadRequest(*url);
}

bool ScreenShotWebViewController::shouldStartLoadWithRequest(const QUrl &request, NavigationType navigationType)
{
    if (navigationType == LinkClicked) {
        Application::instance()->openURL(request); // without the page's login
        return false;
    }
    return true;
}

void ScreenShotWebViewController::webViewDidStartLoad(WebView *webView)
{
    Q_UNUSED(webView);
    setActivityShown(true);
}

void ScreenShotWebViewController::webViewDidFinishLoad(WebView *webView)
{
    Q_UNUSED(webView);
    setActivityShown(false);
}

// The indicator is an on/off switch for this screen (a page may start several loads before it
// finishes one), mapped onto the shared counting flag.
void ScreenShotWebViewController::setActivityShown(bool shown)
{
    if (shown == m_activityShown)
        return;
    m_activityShown = shown;
    if (shown)
        NetworkActivity::instance()->begin();
    else
        NetworkActivity::instance()->end();
}

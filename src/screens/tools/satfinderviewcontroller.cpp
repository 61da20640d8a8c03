/*
 * Each appearance builds the page address anew and loads it into the one web view, which asks back
 * here before it follows a navigation.
 */
#include "satfinderviewcontroller.h"

#include "application.h"
#include "connectionstatus.h"
#include "requests.h"
#include "url.h"

SatFinderViewController::SatFinderViewController(QObject *parent)
    : ViewController(QStringLiteral("SatFinderViewController"),
                     QUrl(QStringLiteral("qrc:/Kelvaro/Tools/SatFinderView.qml")), parent)
    , m_webView(new WebView(this))
{
    setTitle(QStringLiteral("Satfinder"));
    // The page's link taps must reach this screen for the link rule to hold.
    m_webView->setDelegate(this);
}

void SatFinderViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    // Read from the connection status rather than m_hostName, so a reused screen follows a changed
    // connection.
    const QString base = ConnectionStatus::connectionStatus()->hostNameDNS().value_or(QString());
    m_webView->setScalesPageToFit(false);
    // If the text forms no URL, no load starts.
    if (const auto url = Url::toUrl(Requests::satFinderPage(base)))
        m_webView->loadRequest(*url);
}

bool SatFinderViewController::shouldStartLoadWithRequest(const QUrl &request, NavigationType navigationType)
{
    if (navigationType == LinkClicked) {
        Application::instance()->openURL(request); // without the page's login
        return false;
    }
    // Navigation other than a link tap stays in this web view.
    return true;
}

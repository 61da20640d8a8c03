/*
 * Decides which loads go ahead and announces them to the page through signals. Requests, reloads
 * and tapped links ask the delegate first and end in navigate; without a delegate they are
 * allowed. The page reports back through pageNavigation, loadStarted and loadFinished, and the
 * last two keep the loading flag and pass the news to the delegate.
 */
#include "webview.h"

void WebView::setDelegate(WebViewDelegate *delegate)
{
    m_delegate = delegate;
}

void WebView::navigate(const QUrl &url)
{
    m_url = url;
    // A reload leaves the address as it was, so the raised serial is what marks it as a new
    // request.
    ++m_serial;
    emit urlChanged();
}

void WebView::loadRequest(const QUrl &url)
{
    if (WebViewDelegate *d = delegate(); d && !d->shouldStartLoadWithRequest(url, WebViewDelegate::Other))
        return;
    navigate(url);
}

void WebView::reload()
{
    if (m_url.isEmpty())
        return;
    if (WebViewDelegate *d = delegate(); d && !d->shouldStartLoadWithRequest(m_url, WebViewDelegate::Reload))
        return;
    navigate(m_url);
}

void WebView::setScalesPageToFit(bool on)
{
    if (on == m_scales)
        return;
    m_scales = on;
    emit scalesPageToFitChanged();
}

void WebView::linkClicked(const QUrl &url)
{
    if (!url.isValid())
        return;
    if (WebViewDelegate *d = delegate(); d && !d->shouldStartLoadWithRequest(url, WebViewDelegate::LinkClicked))
        return;
    navigate(url);
}

bool WebView::pageNavigation(const QUrl &url)
{
    if (url == m_url)
        return true; // the load this object asked for
    WebViewDelegate *d = delegate();
    return !d || d->shouldStartLoadWithRequest(url, WebViewDelegate::Other);
}

void WebView::loadStarted(const QUrl &url)
{
    Q_UNUSED(url);
    // A second start before a finish emits no second signal, but the delegate still hears of it.
    if (!m_loading) {
        m_loading = true;
        emit loadingChanged();
    }
    if (WebViewDelegate *d = delegate())
        d->webViewDidStartLoad(this);
}

void WebView::loadFinished(const QUrl &url, bool ok, const QString &error)
{
    Q_UNUSED(url);
    if (m_loading) {
        m_loading = false;
        emit loadingChanged();
    }
    if (WebViewDelegate *d = delegate()) {
        if (ok)
            d->webViewDidFinishLoad(this);
        else
            d->didFailLoadWithError(this, error);
    }
}

/*
 * Holds the address a page view should show and lets the delegate, if there is one, refuse a load.
 * loadRequest, reload and linkClicked ask it first and then go through navigate, while
 * pageNavigation only answers whether a move may go on. loadStarted and loadFinished keep the
 * loading flag and report to the delegate. Separately, pagesUnavailableReason returns a sentence
 * when pages cannot open as root, otherwise an empty string.
 */
#include "webview.h"

#include <QCoreApplication>

#include <optional>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

struct Tr
{
    Q_DECLARE_TR_FUNCTIONS(WebView)
};

// Empty means the real user id decides; a set value, true or false, wins over it.
std::optional<bool> g_runsAsRootForTesting;

bool runsAsRoot()
{
    if (g_runsAsRootForTesting)
        return *g_runsAsRootForTesting;
#ifdef Q_OS_UNIX
    return ::geteuid() == 0;
#else
    return false;
#endif
}

} // namespace

QString WebView::pagesUnavailableReason(bool asRoot, const QProcessEnvironment &environment)
{
    if (!asRoot)
        return {};
    // Whoever starts the app as root may have switched the sandbox off on purpose; the app never
    // does so itself.
    if (!environment.value(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX")).isEmpty())
        return {};
    // Split into whole words, so "--no-sandbox" counts only as a flag of its own and not as part
    // of a longer one.
    const QStringList flags = environment.value(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (flags.contains(QLatin1String("--no-sandbox")))
        return {};
    return Tr::tr("This page cannot open while Kelvaro runs as root: the page engine refuses to start "
                  "its sandbox for root. Start Kelvaro as a normal user to see it.");
}

QString WebView::pagesUnavailableReason()
{
    return pagesUnavailableReason(runsAsRoot(), QProcessEnvironment::systemEnvironment());
}

void WebView::setRunsAsRootForTesting(std::optional<bool> asRoot)
{
    g_runsAsRootForTesting = asRoot;
}

void WebView::setDelegate(WebViewDelegate *delegate)
{
    m_delegate = delegate;
}

void WebView::navigate(const QUrl &url)
{
    m_url = url;
    // Raised even for an unchanged address: reload passes m_url back in, and the serial still
    // tells the two loads apart.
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
    // navigate stored this address after the delegate had its say, so asking here would put the
    // same question twice.
    if (url == m_url)
        return true; // the load this object asked for
    WebViewDelegate *d = delegate();
    return !d || d->shouldStartLoadWithRequest(url, WebViewDelegate::Other);
}

void WebView::loadStarted(const QUrl &url)
{
    Q_UNUSED(url);
    // The signal marks a change of the flag only, but the delegate hears of each start, even a
    // second one before a finish.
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

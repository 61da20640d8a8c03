/*
 * Tracks the shown overlays in one process-wide list, newest last, and tells the window whenever
 * that list changes. Showing appends an overlay; hiding or deleting it takes it out, which brings
 * the next newest forward. For blocking requests, hooks given to Http create an overlay and an
 * application-wide key filter when a wait grows long, and delete both when it ends.
 */
#include "progresshud.h"

#include "http.h"
#include "requests.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QKeyEvent>
#include <QUrl>
#include <QQmlEngine>

ProgressHUDList *ProgressHUDList::instance()
{
    static ProgressHUDList *const list = new ProgressHUDList; // lives until the process ends
    return list;
}

ProgressHUDList *ProgressHUDList::create(QQmlEngine *, QJSEngine *)
{
    ProgressHUDList *list = instance();
    // Without this the QML engine would take ownership of the singleton and delete it along with
    // itself.
    QJSEngine::setObjectOwnership(list, QJSEngine::CppOwnership);
    return list;
}

ProgressHUD *ProgressHUDList::current() const
{
    // Walks back from the newest and passes over entries whose overlay is gone: a list of A and a
    // cleared pointer gives A.
    for (qsizetype i = m_shown.size() - 1; i >= 0; --i) {
        if (m_shown.at(i))
            return m_shown.at(i);
    }
    return nullptr;
}

ProgressHUD *ProgressHUD::current()
{
    return ProgressHUDList::instance()->current();
}

ProgressHUD::~ProgressHUD()
{
    if (m_shown) {
        ProgressHUDList *list = ProgressHUDList::instance();
        // The QObject base is still alive here, so the entry still compares equal to this; the
        // next line sweeps out entries already cleared.
        list->m_shown.removeAll(QPointer<ProgressHUD>(this));
        list->m_shown.removeAll(QPointer<ProgressHUD>());
        list->changed();
    }
}

void ProgressHUD::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
}

void ProgressHUD::showInView(ViewController *view)
{
    Q_UNUSED(view); // the overlay covers the whole window whatever view it was made for
    show(true);
}

void ProgressHUD::show(bool shown)
{
    // Showing an overlay twice neither lists it twice nor moves it to the front.
    if (shown == m_shown)
        return;
    m_shown = shown;
    ProgressHUDList *list = ProgressHUDList::instance();
    if (shown)
        list->m_shown.append(this);
    else
        list->m_shown.removeAll(QPointer<ProgressHUD>(this));
    emit shownChanged();
    list->changed();
}

void ProgressHUD::setCancelAction(const QString &title, std::function<void()> action)
{
    // The title is dropped when there is no action, so no dead button appears. The test must come
    // before the move empties the argument.
    m_cancelTitle = action ? title : QString();
    m_cancelAction = std::move(action);
    emit textChanged();
}

void ProgressHUD::cancel()
{
    // Calls a copy, because the action may delete this overlay or replace its action while
    // running.
    if (const std::function<void()> action = m_cancelAction)
        action();
}

namespace {

// While a blocking wait shows its overlay: keys other than Escape (which cancels) and wheel turns
// are dropped, so nothing behind the overlay acts; touches reach the overlay, which holds them.
class BlockingWaitFilter : public QObject
{
public:
    using QObject::QObject;
    QPointer<ProgressHUD> hud;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        Q_UNUSED(watched);
        switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && hud)
                hud->cancel();
            return true;
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Wheel:
            return true;
        default:
            return false;
        }
    }
};

} // namespace

void ProgressHUD::showForBlockingRequests()
{
    // Both hooks share these, and the QPointers reset themselves on deletion, so either hook can
    // delete without checking first.
    static QPointer<ProgressHUD> hud;
    static QPointer<BlockingWaitFilter> filter;
    Http::GuiWaitHooks hooks;
    hooks.longWaitBegan = [](const QString &url) {
        // A nested wait replaces the overlay of the outer one.
        delete hud;
        hud = new ProgressHUD(QCoreApplication::instance());
        hud->setText(tr("Waiting for %1 from %2…").arg(Requests::whatIsAsked(url), QUrl(url).authority()));
        hud->setCancelAction(tr("Cancel"), [] { Http::cancelGuiWait(); });
        hud->show(true);
        // A nested wait reuses the installed filter and only points it at the new overlay.
        if (!filter) {
            filter = new BlockingWaitFilter(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(filter);
        }
        filter->hud = hud;
    };
    hooks.waitEnded = [] {
        // Only the innermost wait's overlay is shown; an outer one still waiting shows none again.
        delete filter;
        delete hud;
    };
    Http::setGuiWaitHooks(hooks);
}

/*
 * Keeps the shown busy overlays in one process-wide list, oldest first, and offers the newest to
 * QML. Showing, hiding or destroying an overlay edits that list before signalling, so bindings
 * read its new state. Hiding the newest uncovers the one shown before it.
 */
#include "progresshud.h"


#include <QCoreApplication>
#include <QJSEngine>
#include <QQmlEngine>

ProgressHUDList *ProgressHUDList::instance()
{
    static ProgressHUDList *const list = new ProgressHUDList; // lives until the process ends
    return list;
}

ProgressHUDList *ProgressHUDList::create(QQmlEngine *, QJSEngine *)
{
    ProgressHUDList *list = instance();
    QJSEngine::setObjectOwnership(list, QJSEngine::CppOwnership);
    return list;
}

ProgressHUD *ProgressHUDList::current() const
{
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
        // Still finds this overlay: guarded pointers to it are cleared later, in ~QObject.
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
    // A repeated show stops here, so an overlay is listed once and keeps its place.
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
    // Tests `action` before the move below takes its content; without an action the title is
    // cleared too.
    m_cancelTitle = action ? title : QString();
    m_cancelAction = std::move(action);
    emit textChanged();
}

void ProgressHUD::cancel()
{
    // Runs a copy, so the action may replace itself or delete this overlay meanwhile.
    if (const std::function<void()> action = m_cancelAction)
        action();
}

/*
 * Shows alerts and action sheets and carries their answers back to delegates, with PopupList as
 * the one shared list that C++ and QML both read. present() puts a popup on that list; a tap, a
 * cancel or a dismissal ends in close(), which takes it off, tells the delegate and schedules
 * deletion. The two subclasses differ in button order and delegate type, and supply the notify
 * calls close() makes. Popups must be heap objects, because closing one ends in deleteLater.
 */
#include "alerts.h"

#include "threads.h"

#include <QJSEngine>
#include <QQmlEngine>

PopupList *PopupList::instance()
{
    static PopupList *const list = new PopupList; // lives until the process ends
    return list;
}

PopupList *PopupList::create(QQmlEngine *, QJSEngine *)
{
    PopupList *list = instance();
    // The engine would otherwise own the object and delete it at teardown, while C++ still holds
    // the static pointer.
    QJSEngine::setObjectOwnership(list, QJSEngine::CppOwnership);
    return list;
}

QQmlListProperty<Popup> PopupList::items()
{
    return readOnlyQmlList<Popup>(this, &m_items);
}

Popup::Popup(const QString &title, const QString &message, QObject *parent)
    : QObject(parent), m_title(title), m_message(message)
{
}

// Returns a copy, so a caller can close popups while walking the result without disturbing
// m_items.
QList<Popup *> Popup::visible()
{
    QList<Popup *> out;
    for (const QPointer<Popup> &p : PopupList::instance()->m_items) {
        if (p)
            out.append(p.data());
    }
    return out;
}

void Popup::present()
{
    if (!MainQueue::isMainThread())
        qWarning("an alert was shown off the GUI thread: make and show it through MainQueue");
    // A second call while shown would add a duplicate entry and a second destroyed connection.
    if (m_visible)
        return;
    m_visible = true;
    PopupList *list = PopupList::instance();
    list->m_items.append(this);
    // Destroyed while shown (its parent went away): leave the list.
    connect(this, &QObject::destroyed, list, [list] {
        // QPointers to an object are already null when destroyed is emitted, so the entry is found
        // as a null one, not by address.
        list->m_items.removeAll(QPointer<Popup>());
        emit list->itemsChanged();
    });
    emit visibleChanged();
    emit list->itemsChanged();
}

void Popup::clickButtonAtIndex(int index)
{
    if (!m_visible || index < 0 || index >= m_buttons.size())
        return;
    close(index, true);
}

void Popup::answerCancel()
{
    if (m_cancelIndex >= 0)
        clickButtonAtIndex(m_cancelIndex);
    else if (m_buttons.size() == 1)
        clickButtonAtIndex(0);
}

void Popup::dismissWithClickedButtonIndex(int index, bool animated)
{
    Q_UNUSED(animated);
    if (!m_visible)
        return;
    // The index goes to didDismissWithButtonIndex as given, without a range check, so -1 arrives
    // as -1.
    close(index, false);
}

void Popup::close(int index, bool clicked)
{
    // The delegate may show the next popup or push a screen; this one is gone from the list first
    // only after it has been told about the click (the alert still shows
    // while clickedButtonAtIndex runs).
    if (clicked)
        notifyClicked(index);
    // A popup shown from the click handler is already listed here: [A] becomes [A, B], then [B]
    // once A is removed below.
    m_visible = false;
    PopupList *list = PopupList::instance();
    list->m_items.removeAll(QPointer<Popup>(this));
    emit visibleChanged();
    emit list->itemsChanged();
    notifyDismissed(index);
    // Deferred, because the delegate or a QML handler further up the stack may still be using this
    // popup.
    deleteLater();
}

AlertView::AlertView(const QString &title, const QString &message, AlertViewDelegate *delegate,
                     const std::optional<QString> &cancelButtonTitle,
                     const QStringList &otherButtonTitles, QObject *parent)
    : Popup(title, message, parent), m_delegate(delegate)
{
    if (cancelButtonTitle) {
        m_cancelIndex = 0;
        m_buttons.append(*cancelButtonTitle);
    }
    m_buttons.append(otherButtonTitles);
}

QList<AlertView *> AlertView::visibleAlerts()
{
    QList<AlertView *> out;
    for (Popup *p : Popup::visible()) {
        if (auto *a = qobject_cast<AlertView *>(p))
            out.append(a);
    }
    return out;
}

void AlertView::notifyClicked(int index)
{
    if (AlertViewDelegate *d = delegate())
        d->clickedButtonAtIndex(this, index);
}

void AlertView::notifyDismissed(int index)
{
    // Fetched anew, since the click handler may have destroyed the delegate.
    if (AlertViewDelegate *d = delegate())
        d->didDismissWithButtonIndex(this, index);
}

ActionSheet::ActionSheet(const QString &title, ActionSheetDelegate *delegate,
                         const std::optional<QString> &cancelButtonTitle,
                         const std::optional<QString> &destructiveButtonTitle,
                         const QStringList &otherButtonTitles, QObject *parent)
    : Popup(title, QString(), parent), m_delegate(delegate)
{
    if (destructiveButtonTitle) {
        m_destructiveIndex = 0;
        m_buttons.append(*destructiveButtonTitle);
    }
    m_buttons.append(otherButtonTitles);
    if (cancelButtonTitle) {
        // Taken before the append, so it is the new button's index: one destructive and two other
        // buttons give 3.
        m_cancelIndex = int(m_buttons.size());
        m_buttons.append(*cancelButtonTitle);
    }
}

QList<ActionSheet *> ActionSheet::visibleSheets()
{
    QList<ActionSheet *> out;
    for (Popup *p : Popup::visible()) {
        if (auto *s = qobject_cast<ActionSheet *>(p))
            out.append(s);
    }
    return out;
}

void ActionSheet::notifyClicked(int index)
{
    if (ActionSheetDelegate *d = delegate())
        d->clickedButtonAtIndex(this, index);
}

void ActionSheet::notifyDismissed(int index)
{
    if (ActionSheetDelegate *d = delegate())
        d->didDismissWithButtonIndex(this, index);
}

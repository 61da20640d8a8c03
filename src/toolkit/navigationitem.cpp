/*
 * Holds what one screen puts in the top bar and signals only real changes. Both object setters go
 * through exchange(), which goes by the QObject parent to decide what is adopted and what is
 * deleted.
 */
#include "navigationitem.h"

#include "barbuttonitem.h"
#include "searchbar.h"

NavigationItem::NavigationItem(QObject *parent) : QObject(parent) {}

namespace {
// Adopts a parentless object; gives up an adopted one that is being replaced.
template <class T>
void exchange(QObject *owner, QPointer<T> &slot, T *next)
{
    if (slot == next)
        return;
    // Deletion waits for the event loop, so an item replaced from its own handler outlives that
    // handler.
    if (slot && slot->parent() == owner)
        slot->deleteLater();
    if (next && !next->parent())
        next->setParent(owner);
    slot = next;
}
} // namespace

void NavigationItem::setRightBarButtonItem(BarButtonItem *item)
{
    if (m_right == item)
        return;
    exchange(this, m_right, item);
    emit rightBarButtonItemChanged();
}

void NavigationItem::setTitleView(SearchBar *searchBar)
{
    if (m_titleView == searchBar)
        return;
    exchange(this, m_titleView, searchBar);
    emit titleViewChanged();
}

void NavigationItem::setHidesBackButton(bool hides)
{
    if (hides == m_hidesBackButton)
        return;
    m_hidesBackButton = hides;
    emit hidesBackButtonChanged();
}

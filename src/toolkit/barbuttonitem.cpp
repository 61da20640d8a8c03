/*
 * Holds a bar button's look and its action: the setters emit the one shared changed signal only on
 * a real change, and trigger() turns a tap into the triggered signal followed by the stored
 * action.
 */
#include "barbuttonitem.h"

BarButtonItem::BarButtonItem(const QString &title, Style style, Action action, QObject *parent)
    : QObject(parent), m_title(title), m_style(style), m_action(std::move(action))
{
}

BarButtonItem::BarButtonItem(SystemItem item, Action action, QObject *parent)
    : QObject(parent), m_systemItem(item), m_action(std::move(action))
{
}

void BarButtonItem::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    emit changed();
}

void BarButtonItem::setStyle(Style style)
{
    if (style == m_style)
        return;
    m_style = style;
    emit changed();
}

void BarButtonItem::setSystemItem(SystemItem item)
{
    if (item == m_systemItem)
        return;
    m_systemItem = item;
    emit changed();
}

void BarButtonItem::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    emit changed();
}

void BarButtonItem::trigger()
{
    if (!m_enabled)
        return;
    // Emitted before m_action is tested, so a directly connected handler that sets a new action
    // has that one run for this same tap.
    emit triggered();
    if (m_action) {
        // Copy first: the action may replace this item's action or delete the item later on.
        Action action = m_action;
        action();
    }
}

/*
 * Keeps an ordered list of tab screens with one selected, and forwards its own appearance calls to
 * that one. While the controller is on screen, changing the tab runs the begin and end calls on
 * both the outgoing and the incoming screen. Off screen only the index changes, and the selected
 * screen gets its calls once the controller itself appears. A tap enters through selectTab, which
 * adds the notices to what setSelectedIndex does.
 */
#include "tabbarcontroller.h"

#include "navigationcontroller.h"

TabBarController::TabBarController(QObject *parent) : ViewController(QString(), QUrl(), parent) {}

QQmlListProperty<ViewController> TabBarController::viewControllerList()
{
    return readOnlyQmlList<ViewController>(this, &m_tabs);
}

void TabBarController::setViewControllers(const QList<ViewController *> &tabs)
{
    // The outgoing screen must be told here, before the list is cleared: setSelectedIndex(0) below
    // finds no previous screen.
    ViewController *old = selectedViewController();
    if (old && isOnScreen()) {
        old->beginAppearanceTransition(false, false);
        old->endAppearanceTransition();
    }
    m_tabs.clear();
    // With -1, setSelectedIndex(0) is not taken for a reselection, even if tab 0 was selected
    // before.
    m_selected = -1;
    for (ViewController *tab : tabs) {
        if (!tab)
            continue;
        if (!tab->parent())
            tab->setParent(this);
        tab->setParentViewController(this);
        m_tabs.append(tab);
    }
    emit viewControllersChanged();
    if (!m_tabs.isEmpty())
        setSelectedIndex(0);
    else
        emit selectedIndexChanged();
}

void TabBarController::addViewController(ViewController *tab)
{
    if (!tab || m_tabs.contains(tab))
        return;
    if (!tab->parent())
        tab->setParent(this);
    tab->setParentViewController(this);
    m_tabs.append(tab);
    emit viewControllersChanged();
    if (m_selected < 0)
        setSelectedIndex(0);
}

NavigationController *TabBarController::navigationControllerAt(int index) const
{
    return qobject_cast<NavigationController *>(m_tabs.value(index));
}

void TabBarController::setSelectedIndex(int index)
{
    if (index < 0 || index >= m_tabs.size() || index == m_selected)
        return;
    ViewController *from = selectedViewController();
    ViewController *to = m_tabs.at(index);
    // Changed before the signal, so a slot that reads selectedViewController gets the new screen.
    m_selected = index;
    emit selectedIndexChanged();
    if (!isOnScreen())
        return;
    to->loadViewIfNeeded();
    to->visibleViewController()->loadViewIfNeeded();
    // Both screens begin before either one ends, so the two transitions overlap.
    if (from)
        from->beginAppearanceTransition(false, false);
    to->beginAppearanceTransition(true, false);
    if (from)
        from->endAppearanceTransition();
    to->endAppearanceTransition();
}

void TabBarController::selectTab(int index)
{
    if (index < 0 || index >= m_tabs.size())
        return;
    ViewController *vc = m_tabs.at(index);
    // A tap on the tab already shown takes its stack back to its first screen.
    if (index == selectedIndex()) {
        if (auto *nav = qobject_cast<NavigationController *>(vc); nav && nav->depth() > 1)
            nav->popToRootViewControllerAnimated(true);
    }
    // Returns early for the tab already selected, so its life-cycle calls are not repeated, yet
    // both notices still go out.
    setSelectedIndex(index);
    emit didSelectItem(vc->tabBarItem());
    emit didSelectViewController(vc);
}

ViewController *TabBarController::visibleViewController()
{
    ViewController *vc = selectedViewController();
    return vc ? vc->visibleViewController() : this;
}

void TabBarController::beginAppearanceTransition(bool appearing, bool animated)
{
    ViewController::beginAppearanceTransition(appearing, animated);
    if (ViewController *vc = selectedViewController())
        vc->beginAppearanceTransition(appearing, animated);
}

void TabBarController::endAppearanceTransition()
{
    ViewController::endAppearanceTransition();
    if (ViewController *vc = selectedViewController())
        vc->endAppearanceTransition();
}

#pragma once

#include "qmllist.h"
#include "viewcontroller.h"

#include <QList>

// The tab bar. It holds one screen per tab, usually a NavigationController,
// in the order the app adds them; tabs whose screen does not exist yet are simply not added.
// A user's tap (selectTab) switches tabs with the life-cycle calls of both sides and then tells
// whoever asks: connect to the didSelectItem or didSelectViewController signal.
class TabBarController : public ViewController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QQmlListProperty<ViewController> viewControllers READ viewControllerList NOTIFY viewControllersChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE setSelectedIndex NOTIFY selectedIndexChanged)
    Q_PROPERTY(ViewController *selectedViewController READ selectedViewController NOTIFY selectedIndexChanged)
public:
    explicit TabBarController(QObject *parent = nullptr);

    // The tab bar adopts parentless screens.
    void setViewControllers(const QList<ViewController *> &tabs);
    void addViewController(ViewController *tab);
    QList<ViewController *> viewControllers() const { return m_tabs; }
    QQmlListProperty<ViewController> viewControllerList();
    ViewController *viewControllerAt(int index) const { return m_tabs.value(index); }
    // The tab's navigation stack, or nullptr when that tab is not a stack or does not exist.
    NavigationController *navigationControllerAt(int index) const;

    int selectedIndex() const { return m_selected; }
    // Programmatic selection: life-cycle calls, but no didSelect notices.
    void setSelectedIndex(int index);
    ViewController *selectedViewController() const { return m_tabs.value(m_selected); }

    // What a tap on tab `index` does: select it, then emit didSelectItem and
    // didSelectViewController (also when it was already selected).
    Q_INVOKABLE void selectTab(int index);

    ViewController *visibleViewController() override;
    void beginAppearanceTransition(bool appearing, bool animated) override;
    void endAppearanceTransition() override;

signals:
    void viewControllersChanged();
    void selectedIndexChanged();
    // A tab was tapped: its item, then the screen it holds.
    void didSelectItem(TabBarItem *item);
    void didSelectViewController(ViewController *viewController);

private:
    QList<ViewController *> m_tabs;
    int m_selected = -1;
};

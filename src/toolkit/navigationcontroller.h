#pragma once

#include "qmllist.h"
#include "viewcontroller.h"

#include <QList>

// A navigation stack. The stack owns the screens pushed onto it in this sense: a screen without a
// QObject parent is adopted on push and deleted once it has been popped and the window has let go
// of it. A screen with a parent stays its parent's, so a screen that is reused (made once, pushed
// again and again) is created with its opener as parent.
// Life-cycle calls happen only while the stack is on screen; push/pop on a stack in a tab that is
// not selected just changes the list, and its top appears when the tab is selected.
// Each push and pop is announced (pushed, poppedTo) for the window's StackView to follow one to one,
// queued, so the screens' life-cycle calls run before their pages bind to them. Announcements are
// numbered; a view made later starts from the list and `changes` as they stand.
class NavigationController : public ViewController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QQmlListProperty<ViewController> viewControllers READ viewControllerList NOTIFY viewControllersChanged)
    Q_PROPERTY(ViewController *topViewController READ topViewController NOTIFY viewControllersChanged)
    Q_PROPERTY(int depth READ depth NOTIFY viewControllersChanged)
    Q_PROPERTY(int changes READ changes NOTIFY viewControllersChanged)
public:
    // A stack with `root` (if any) pushed as its bottom screen.
    explicit NavigationController(ViewController *root = nullptr, QObject *parent = nullptr);
    ~NavigationController() override;

    QList<ViewController *> viewControllers() const { return m_stack; }
    QQmlListProperty<ViewController> viewControllerList();
    ViewController *topViewController() const { return m_stack.isEmpty() ? nullptr : m_stack.last(); }
    int depth() const { return int(m_stack.size()); }
    int changes() const { return m_changes; }

    // Puts `vc` on top (StackView follows with a push); a screen already on the stack is not
    // pushed again.
    void pushViewController(ViewController *vc, bool animated);
    // Takes the top screen off, never the root; returns it, or nullptr.
    ViewController *popViewControllerAnimated(bool animated);
    // Back to the root; returns the screens taken off, bottom first.
    QList<ViewController *> popToRootViewControllerAnimated(bool animated);
    // Back to `vc`, which stays on top; returns the screens taken off, bottom first.
    QList<ViewController *> popToViewController(ViewController *vc, bool animated);

    // The back button of the top bar.
    Q_INVOKABLE void goBack() { popViewControllerAnimated(true); }

    ViewController *visibleViewController() override;
    void beginAppearanceTransition(bool appearing, bool animated) override;
    void endAppearanceTransition() override;

    // The window tells the stack it shows it: popped adopted screens then wait for
    // releaseController() (the window's page of that screen is gone) before they are deleted.
    void setPresented(bool presented) { m_presented = presented; }
    Q_INVOKABLE void releaseController(QObject *vc);

signals:
    void viewControllersChanged();
    // Change number `change`: vc is now on top.
    void pushed(ViewController *vc, bool animated, int change);
    // Change number `change`: the screens above the first `depth` ones are gone.
    void poppedTo(int depth, bool animated, int change);

private:
    void transition(ViewController *from, ViewController *to, bool animated);
    void discard(const QList<ViewController *> &popped);

    QList<ViewController *> m_stack;
    QList<QPointer<ViewController>> m_adopted;
    QList<QPointer<ViewController>> m_waiting; // popped, adopted, still shown by the window
    bool m_presented = false;
    int m_changes = 0;
};

#include "navigationcontroller.h"

#include "threads.h"

#include <QDebug>

NavigationController::NavigationController(ViewController *root, QObject *parent)
    : ViewController(QString(), QUrl(), parent)
{
    if (root)
        pushViewController(root, false);
}

NavigationController::~NavigationController() = default;

QQmlListProperty<ViewController> NavigationController::viewControllerList()
{
    return readOnlyQmlList<ViewController>(this, &m_stack);
}

ViewController *NavigationController::visibleViewController()
{
    ViewController *top = topViewController();
    return top ? top->visibleViewController() : this;
}

// The incoming screen's view loads first, then will-disappear / will-appear,
// then did-disappear / did-appear.
void NavigationController::transition(ViewController *from, ViewController *to, bool animated)
{
    // Nothing is lost by skipping: beginAppearanceTransition() forwards to whichever screen is on
    // top when the container itself appears.
    if (!isOnScreen())
        return;
    if (to)
        to->loadViewIfNeeded();
    if (from)
        from->beginAppearanceTransition(false, animated);
    if (to)
        to->beginAppearanceTransition(true, animated);
    if (from)
        from->endAppearanceTransition();
    if (to)
        to->endAppearanceTransition();
}

void NavigationController::pushViewController(ViewController *vc, bool animated)
{
    if (!MainQueue::isMainThread())
        qWarning("pushViewController called off the GUI thread: go through MainQueue");
    if (!vc || m_stack.contains(vc)) {
        qWarning("pushViewController: the screen is missing or already on the stack");
        return;
    }
    if (vc->navigationController() && vc->navigationController() != this) {
        qWarning("pushViewController: the screen is on another stack");
        return;
    }
    // Read before the append below, because topViewController() is the last list entry.
    ViewController *from = topViewController();
    // Adoption is recorded apart from the parent: a screen created with this stack as its parent
    // is not in m_adopted and so is not deleted after a pop.
    if (!vc->parent()) {
        vc->setParent(this);
        m_adopted.append(vc);
    }
    if (m_waiting.removeAll(vc) > 0)
        m_adopted.append(vc); // popped, not yet released, and pushed again: still ours
    vc->setNavigationController(this);
    vc->setParentViewController(this);
    m_stack.append(vc);
    // The queued call carries its own number. After two quick pushes from zero, m_changes is
    // already 2 when announcement 1 goes out.
    const int change = ++m_changes;
    emit viewControllersChanged();
    // The screen may be deleted before the event loop gets here; the QPointer then passes nullptr
    // rather than a dangling pointer.
    QMetaObject::invokeMethod(this, [this, vc = QPointer<ViewController>(vc), animated, change] {
        emit pushed(vc, animated, change);
    }, Qt::QueuedConnection);
    transition(from, vc, animated);
}

ViewController *NavigationController::popViewControllerAnimated(bool animated)
{
    if (m_stack.size() < 2)
        return nullptr;
    // With three screens the target is index 1, so just index 2 comes off.
    const QList<ViewController *> popped = popToViewController(m_stack.at(m_stack.size() - 2), animated);
    return popped.isEmpty() ? nullptr : popped.last();
}

QList<ViewController *> NavigationController::popToRootViewControllerAnimated(bool animated)
{
    if (m_stack.isEmpty())
        return {};
    return popToViewController(m_stack.first(), animated);
}

QList<ViewController *> NavigationController::popToViewController(ViewController *vc, bool animated)
{
    const qsizetype at = m_stack.indexOf(vc);
    if (at < 0 || at == m_stack.size() - 1)
        return {};
    ViewController *from = topViewController();
    const QList<ViewController *> popped = m_stack.mid(at + 1);
    m_stack.resize(at + 1);
    const int change = ++m_changes;
    emit viewControllersChanged();
    QMetaObject::invokeMethod(this, [this, depth = int(at + 1), animated, change] {
        emit poppedTo(depth, animated, change);
    }, Qt::QueuedConnection);
    // Set aside before the transition: a screen coming back into view may run a nested event
    // loop, in which the window drops the popped pages and releases their screens.
    QList<QPointer<ViewController>> leaving(popped.cbegin(), popped.cend());
    discard(popped);
    // Only the screen that was on top sees the disappearance; the ones below it never showed.
    transition(from, vc, animated);
    for (const QPointer<ViewController> &p : leaving) {
        if (p) {
            p->setNavigationController(nullptr);
            p->setParentViewController(nullptr);
        }
    }
    return popped;
}

void NavigationController::discard(const QList<ViewController *> &popped)
{
    for (ViewController *p : popped) {
        if (!m_adopted.contains(p))
            continue;
        // Leaving m_adopted first keeps a screen from being handed out for deletion twice.
        m_adopted.removeAll(p);
        // The window still animates the page of a popped screen away; it releases it after.
        if (m_presented)
            m_waiting.append(p);
        else
            p->deleteLater();
    }
}

void NavigationController::releaseController(QObject *obj)
{
    auto *vc = qobject_cast<ViewController *>(obj);
    // A page may report a screen that was not adopted, or one pushed again meanwhile; neither is
    // deleted.
    if (!vc || !m_waiting.contains(vc) || m_stack.contains(vc))
        return;
    m_waiting.removeAll(vc);
    vc->deleteLater();
}

void NavigationController::beginAppearanceTransition(bool appearing, bool animated)
{
    ViewController::beginAppearanceTransition(appearing, animated);
    if (ViewController *top = topViewController())
        top->beginAppearanceTransition(appearing, animated);
}

void NavigationController::endAppearanceTransition()
{
    // The container counts as on screen before its child's viewDidAppear runs, so a push made
    // from there gets its life-cycle calls.
    ViewController::endAppearanceTransition();
    if (ViewController *top = topViewController())
        top->endAppearanceTransition();
}

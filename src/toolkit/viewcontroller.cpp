/*
 * Keeps the state screens share and turns the containers' begin and end calls into life-cycle
 * hooks. A begin records its direction in m_transition and calls the "will" hook; the end that
 * follows reads it, flips m_onScreen and calls the "did" hook. Links to the containers are guarded
 * pointers, so they read as null once a container is destroyed.
 */
#include "viewcontroller.h"

#include "application.h"
#include "navigationcontroller.h"
#include "navigationitem.h"
#include "tabbarcontroller.h"

void TabBarItem::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    emit changed();
}

void TabBarItem::setGlyph(const QString &glyph)
{
    if (glyph == m_glyph)
        return;
    m_glyph = glyph;
    emit changed();
}

ViewController::ViewController(const QString &nibName, const QUrl &interfaceUrl, QObject *parent)
    : QObject(parent), m_nibName(nibName), m_interfaceUrl(interfaceUrl),
      m_navigationItem(new NavigationItem(this)), m_tabBarItem(new TabBarItem(this))
{
    // Every live screen hears the low-memory notice; the connection ends with the screen.
    connect(Application::instance(), &Application::didReceiveMemoryWarning, this,
            [this] { didReceiveMemoryWarning(); });
}

ViewController::~ViewController() = default;

void ViewController::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    emit titleChanged();
}

NavigationController *ViewController::navigationController() const
{
    return static_cast<NavigationController *>(m_navigationController.data());
}

ViewController *ViewController::parentViewController() const
{
    return static_cast<ViewController *>(m_parentViewController.data());
}

void ViewController::setNavigationController(NavigationController *nav)
{
    m_navigationController = nav;
}

void ViewController::setParentViewController(ViewController *parent)
{
    m_parentViewController = parent;
}

TabBarController *ViewController::tabBarController() const
{
    // Up the containers: a screen's stack, that stack's tab bar.
    for (const ViewController *p = parentViewController(); p; p = p->parentViewController()) {
        if (auto *tabs = qobject_cast<const TabBarController *>(p))
            return const_cast<TabBarController *>(tabs);
    }
    return nullptr;
}

void ViewController::loadViewIfNeeded()
{
    if (m_viewLoaded)
        return;
    // Set before the hook runs, so a viewDidLoad that leads back here returns at once instead of
    // loading twice.
    m_viewLoaded = true;
    viewDidLoad();
    emit viewLoadedChanged();
}

ViewController *ViewController::visibleViewController()
{
    return this;
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated)
{
    // A begin without an end of the other direction (appear then disappear at once) is allowed:
    // the unfinished call is skipped.
    if (appearing) {
        // Skips only a settled, shown screen. While disappearing, m_onScreen is still true but
        // m_transition is -1, so the call goes on and the screen gets viewWillAppear again.
        if (m_onScreen && m_transition == 0)
            return;
        loadViewIfNeeded();
        m_transition = 1;
        m_transitionAnimated = animated;
        viewWillAppear(animated);
    } else {
        // A screen still appearing has m_onScreen false and m_transition 1; it must pass, so that
        // its viewWillAppear is followed by viewWillDisappear.
        if (!m_onScreen && m_transition != 1)
            return;
        m_transition = -1;
        m_transitionAnimated = animated;
        viewWillDisappear(animated);
    }
}

void ViewController::endAppearanceTransition()
{
    // Taken and cleared before the hooks run, so a transition begun inside a hook is not wiped
    // here. An end without a begin reads 0 and does nothing.
    const int t = m_transition;
    m_transition = 0;
    if (t == 1) {
        m_onScreen = true;
        emit onScreenChanged();
        viewDidAppear(m_transitionAnimated);
    } else if (t == -1) {
        m_onScreen = false;
        emit onScreenChanged();
        viewDidDisappear(m_transitionAnimated);
    }
}

bool ViewController::shouldAutorotateToInterfaceOrientation(int orientation)
{
    return orientation == 1;
}

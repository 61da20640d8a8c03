/*
 * Puts five screens, each at the root of its own navigation stack, into one tab bar controller and
 * makes the window for it. Construction only assembles; the window's QML loads when
 * applicationDidFinishLaunching runs.
 */
#include "kelvaroappdelegate.h"

#include "appwindow.h"
#include "boquetzapviewcontroller.h"
#include "dreamboxlistviewcontroller.h"
#include "kelvoviewcontroller.h"
#include "movielistviewcontroller.h"
#include "navigationcontroller.h"
#include "rootviewcontroller.h"
#include "tabbarcontroller.h"

KelvaroAppDelegate::KelvaroAppDelegate(QObject *parent)
    : QObject(parent), m_tabBarController(new TabBarController(this))
{
    // Tabs in their fixed order: Remote, Zap, Recordings, Keypad, Receivers.
    m_rootViewController = new RootViewController;
    addTab(m_rootViewController, QStringLiteral("Remote"), QStringLiteral("remote"));
    addTab(new BoquetZapViewController, QStringLiteral("Zap"), QStringLiteral("zap"));
    addTab(new MovieListViewController, QStringLiteral("Recordings"), QStringLiteral("recordings"));
    addTab(new KelvoViewController, QStringLiteral("Keypad"), QStringLiteral("keypad"));
    addTab(new DreamboxListViewController, QStringLiteral("Receivers"), QStringLiteral("receivers"));
    // The window keeps a plain pointer to the controller, so the controller must outlive it.
    m_window = std::make_unique<AppWindow>(m_tabBarController);
}

// The controller is a QObject child, deleted in the base destructor, after this body has run.
KelvaroAppDelegate::~KelvaroAppDelegate()
{
    // The window's pages go before the screens they show.
    m_window.reset();
}

NavigationController *KelvaroAppDelegate::addTab(ViewController *root, const QString &title, const QString &glyph)
{
    auto *stack = new NavigationController(root);
    stack->tabBarItem()->setTitle(title);
    stack->tabBarItem()->setGlyph(glyph);
    m_tabBarController->addViewController(stack);
    return stack;
}

// False when the window's QML fails to load; once shown, a repeat call returns true without
// loading again.
bool KelvaroAppDelegate::applicationDidFinishLaunching()
{
    return m_window->show();
}

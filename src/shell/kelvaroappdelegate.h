#pragma once

#include <QObject>
#include <memory>

class AppWindow;
class NavigationController;
class RootViewController;
class TabBarController;
class ViewController;

// The application delegate: the window and the tab bar with its navigation stacks and their root
// screens (what the main interface file holds). applicationDidFinishLaunching puts the tab bar on
// the window; everything after that is the screens' own doing.
class KelvaroAppDelegate : public QObject
{
    Q_OBJECT
public:
    explicit KelvaroAppDelegate(QObject *parent = nullptr);
    ~KelvaroAppDelegate() override;

    // False when the window's interface cannot be loaded.
    bool applicationDidFinishLaunching();

    AppWindow *window() const { return m_window.get(); }
    TabBarController *tabBarController() const { return m_tabBarController; }
    RootViewController *rootViewController() const { return m_rootViewController; }

private:
    // A tab: a navigation stack with `root` at its bottom, titled and drawn in the tab bar.
    NavigationController *addTab(ViewController *root, const QString &title, const QString &glyph);

    TabBarController *m_tabBarController = nullptr; // child of this object
    RootViewController *m_rootViewController = nullptr;
    std::unique_ptr<AppWindow> m_window;
};

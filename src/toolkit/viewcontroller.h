#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class NavigationItem;
class NavigationController;
class TabBarController;
Q_MOC_INCLUDE("navigationitem.h")

// What a screen shows in the bottom tab bar when it is a tab's root: a title and a glyph name the
// tab bar draws itself ("remote", "zap", "recordings", "keypad", "receivers").
class TabBarItem : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by ViewController")
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
    Q_PROPERTY(QString glyph READ glyph WRITE setGlyph NOTIFY changed)
public:
    explicit TabBarItem(QObject *parent = nullptr) : QObject(parent) {}
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QString glyph() const { return m_glyph; }
    void setGlyph(const QString &glyph);
signals:
    void changed();
private:
    QString m_title;
    QString m_glyph;
};

// The base of every screen controller. nibName is the name the screen goes by; interfaceUrl is the
// QML file the window loads for it (the screen's own, beside it in its feature folder, given this
// object as its `controller`). Both are fixed when the screen is made.
// The containers (navigation stack, tab bar) call the life-cycle in this order: viewDidLoad once,
// before the first viewWillAppear; then viewWillAppear, viewDidAppear, viewWillDisappear,
// viewDidDisappear. All of it on the GUI thread.
class ViewController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("screens are made in C++")
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString nibName READ nibName CONSTANT)
    Q_PROPERTY(QUrl interfaceUrl READ interfaceUrl CONSTANT)
    Q_PROPERTY(NavigationItem *navigationItem READ navigationItem CONSTANT)
    Q_PROPERTY(TabBarItem *tabBarItem READ tabBarItem CONSTANT)
    Q_PROPERTY(bool viewLoaded READ isViewLoaded NOTIFY viewLoadedChanged)
    Q_PROPERTY(bool onScreen READ isOnScreen NOTIFY onScreenChanged)
public:
    // A screen named `nibName` whose page is `interfaceUrl`; containers (navigation stack, tab
    // bar) have neither.
    ViewController(const QString &nibName, const QUrl &interfaceUrl, QObject *parent = nullptr);
    ~ViewController() override;

    QString title() const { return m_title; }
    void setTitle(const QString &title);

    QString nibName() const { return m_nibName; }
    // Empty for containers that have no interface file of their own.
    QUrl interfaceUrl() const { return m_interfaceUrl; }

    NavigationItem *navigationItem() const { return m_navigationItem; }
    TabBarItem *tabBarItem() const { return m_tabBarItem; }

    // The navigation stack this screen is on (nullptr when it is on none) and the tab bar that
    // holds that stack or this screen.
    NavigationController *navigationController() const;
    TabBarController *tabBarController() const;
    ViewController *parentViewController() const;

    bool isViewLoaded() const { return m_viewLoaded; }
    // Runs viewDidLoad the first time; containers call it before the first viewWillAppear.
    void loadViewIfNeeded();
    bool isOnScreen() const { return m_onScreen; }

    // The screen the user sees inside this one: itself, or a container's visible child's.
    virtual ViewController *visibleViewController();

    // Appearance transitions as the containers drive them (begin/endAppearanceTransition):
    // begin(true) = load if needed + viewWillAppear, end = viewDidAppear; begin(false) =
    // viewWillDisappear, end = viewDidDisappear. Containers forward them to their visible child.
    // Tests put a lone screen on screen with KelvaroTest::appear().
    virtual void beginAppearanceTransition(bool appearing, bool animated);
    virtual void endAppearanceTransition();

    // Interface orientation: only upright portrait (1) by default.
    virtual bool shouldAutorotateToInterfaceOrientation(int orientation);

    // Called for every live screen by Application::simulateMemoryWarning().
    virtual void didReceiveMemoryWarning() {}

    // Life-cycle, overridden by screens. The base versions do nothing (call them anyway).
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) { Q_UNUSED(animated); }
    virtual void viewDidAppear(bool animated) { Q_UNUSED(animated); }
    virtual void viewWillDisappear(bool animated) { Q_UNUSED(animated); }
    virtual void viewDidDisappear(bool animated) { Q_UNUSED(animated); }

    // A key press the focused control left alone (`key` a Qt::Key); true when this screen used
    // it. The window asks the top screen before Escape goes back.
    Q_INVOKABLE virtual bool keyPressed(int key, const QString &text)
    {
        Q_UNUSED(key);
        Q_UNUSED(text);
        return false;
    }

signals:
    void titleChanged();
    void viewLoadedChanged();
    void onScreenChanged();

protected:
    // Containers set these when a screen joins or leaves them.
    friend class NavigationController;
    friend class TabBarController;
    void setNavigationController(NavigationController *nav);
    void setParentViewController(ViewController *parent);

private:
    QString m_title;
    QString m_nibName;
    const QUrl m_interfaceUrl;
    NavigationItem *m_navigationItem;
    TabBarItem *m_tabBarItem;
    QPointer<QObject> m_navigationController;
    QPointer<QObject> m_parentViewController;
    bool m_viewLoaded = false;
    bool m_onScreen = false;
    int m_transition = 0; // 0 none, 1 appearing, -1 disappearing
    bool m_transitionAnimated = false;
};

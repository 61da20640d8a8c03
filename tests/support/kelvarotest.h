#pragma once

// Helpers for tests that drive screens through the toolkit: appear a screen, wait for queued work,
// answer alerts and sheets by index, look at navigation stacks and table rows; and for tests of the
// window: a window of tabs, settle it, click and type into it, read its texts, name screenshots.

#include "alerts.h"
#include "application.h"
#include "appwindow.h"
#include "navigationcontroller.h"
#include "tabbarcontroller.h"
#include "tableview.h"
#include "threads.h"
#include "viewcontroller.h"

#include <QElapsedTimer>
#include <QList>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQuickTest/quicktest.h>
#include <memory>

namespace KelvaroTest {

// Puts a lone screen (or a container) on screen / off screen with the full life-cycle, as a
// window would.
inline void appear(ViewController *vc, bool animated = false)
{
    vc->beginAppearanceTransition(true, animated);
    vc->endAppearanceTransition();
}
inline void disappear(ViewController *vc, bool animated = false)
{
    vc->beginAppearanceTransition(false, animated);
    vc->endAppearanceTransition();
}

// Runs queued main-thread work until no background thread runs and nothing is queued.
// Work a screen left for after the window's first frame counts as queued.
inline void waitForIdle()
{
    QElapsedTimer guard;
    guard.start();
    while (Application::instance()->firstFramePending() && guard.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    Background::waitForAll();
}

inline QList<AlertView *> alerts() { return AlertView::visibleAlerts(); }
inline QList<ActionSheet *> sheets() { return ActionSheet::visibleSheets(); }
// The newest alert, or nullptr.
inline AlertView *lastAlert() { auto a = alerts(); return a.isEmpty() ? nullptr : a.last(); }
inline ActionSheet *lastSheet() { auto s = sheets(); return s.isEmpty() ? nullptr : s.last(); }
// Answers the newest alert with button `index` as a tap would; false when none is shown.
inline bool answerAlert(int index)
{
    AlertView *a = lastAlert();
    if (!a)
        return false;
    a->clickButtonAtIndex(index);
    return true;
}
inline bool answerSheet(int index)
{
    ActionSheet *s = lastSheet();
    if (!s)
        return false;
    s->clickButtonAtIndex(index);
    return true;
}
// Closes every popup without answering (between test cases).
inline void dismissAllPopups()
{
    for (Popup *p : Popup::visible())
        p->dismissWithClickedButtonIndex(p->cancelButtonIndex());
}

// The top screen of a stack as a given screen class (nullptr when it is another class).
template <class T = ViewController>
inline T *top(NavigationController *nav)
{
    return nav ? qobject_cast<T *>(nav->topViewController()) : nullptr;
}

inline QStringList rowTexts(TableView *table) { return table->rowTexts(); }

// Taps the row as a user would and waits for the work it started; the screen then on top of
// `nav` as T (nullptr when it is another class).
template <class T>
inline T *openRow(NavigationController *nav, TableView *table, int section, int row)
{
    table->tapRow(table->flatIndexOf(section, row));
    waitForIdle();
    return top<T>(nav);
}

// Goes back one screen without animation and waits for the work that started.
inline void goBack(NavigationController *nav)
{
    nav->popViewControllerAnimated(false);
    waitForIdle();
}

// The text of the label named `label` in the cell at `path` ("" when the cell has none).
inline QString labelText(TableView *table, const IndexPath &path, const QString &label)
{
    return table->cellAt(path).value(QStringLiteral("labels")).toMap().value(label).toMap()
        .value(QStringLiteral("text")).toString();
}

// --- the window -----------------------------------------------------------------------------

// Lets the window catch up: queued work runs, the pages follow their stacks, and (if page
// transitions are on) the transitions finish. Tests switch transitions off (setAnimated(false)).
inline bool settle(AppWindow &w)
{
    QQuickWindow *win = w.window();
    if (!win)
        return false;
    for (int i = 0; i < 3; ++i) {
        waitForIdle();
        QCoreApplication::processEvents();
    }
    QQuickItem *busy = w.findItem(QStringLiteral("transitionsRunning"));
    if (busy && busy->property("running").toBool() &&
        !QTest::qWaitFor([busy] { return !busy->property("running").toBool(); }, 5000))
        return false;
    // Lists create their rows when the window lays them out; on a busy machine that may not have
    // happened yet after the queued work ran.
    return QTest::qWaitForWindowExposed(win) && QQuickTest::qWaitForPolish(win, 5000);
}

// The visible item of that objectName (the newest page's first), or nullptr.
inline QQuickItem *item(AppWindow &w, const QString &objectName) { return w.findItem(objectName); }

// Clicks the centre of the item named objectName, once it is there and visible (waiting up to
// five seconds for the window to lay it out); false when it never is.
inline bool click(AppWindow &w, const QString &objectName)
{
    QQuickItem *it = nullptr;
    const bool shown = QTest::qWaitFor([&] {
        it = w.findItem(objectName);
        return it && it->isVisible();
    }, 5000);
    if (!shown || !w.window())
        return false;
    const QPointF c = it->mapToScene(QPointF(it->width() / 2, it->height() / 2));
    QTest::mouseClick(w.window(), Qt::LeftButton, {}, c.toPoint());
    return true;
}

// The text the item named objectName shows, or "<no objectName>" when the window has none.
inline QString textOf(AppWindow &w, const QString &objectName)
{
    QQuickItem *it = w.findItem(objectName);
    return it ? it->property("text").toString() : QStringLiteral("<no %1>").arg(objectName);
}

// Types `text` into the text field named objectName as a user would: taps it, selects what it
// holds and deletes it, types. False when the field is missing, takes no focus or ends up
// holding something else.
inline bool typeInto(AppWindow &w, const QString &objectName, const QString &text)
{
    QQuickItem *field = w.findItem(objectName);
    if (!field || !click(w, objectName))
        return false;
    if (!field->hasActiveFocus())
        return false;
    QTest::keyClick(w.window(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w.window(), Qt::Key_Delete);
    for (const QChar c : text)
        QTest::keyClick(w.window(), c.toLatin1());
    return field->property("text").toString() == text;
}

// The path of screenshot `name` (without suffix) under the build folder's screenshots/ (the
// window makes the folder when it saves).
inline QString shot(const QString &name)
{
    return QStringLiteral(KELVARO_BUILD_DIR "/screenshots/") + name + QStringLiteral(".png");
}

// A tab's navigation stack on `root`, its bar item titled and, when given, drawn with `glyph`.
inline NavigationController *tabStack(ViewController *root, const QString &title, const QString &glyph = {})
{
    auto *stack = new NavigationController(root);
    stack->tabBarItem()->setTitle(title);
    if (!glyph.isEmpty())
        stack->tabBarItem()->setGlyph(glyph);
    return stack;
}

// The Remote tab of a window under test: a plain screen with no interface file of its own.
inline NavigationController *remoteStandIn(const QString &glyph = QStringLiteral("remote"))
{
    return tabStack(new ViewController(QStringLiteral("MissingInterface"), QUrl(QStringLiteral("qrc:/Kelvaro/MissingInterface.qml"))), QStringLiteral("Remote"), glyph);
}

// A window of these tabs, `selected` the one shown, page transitions off; not shown yet. It owns
// the tabs, and the window goes before them.
struct TabsWindow
{
    explicit TabsWindow(const QList<ViewController *> &stacks, int selected = 0)
        : tabs(makeTabs(stacks, selected)), w(tabs.get())
    {
        w.setAnimated(false);
    }
    static std::unique_ptr<TabBarController> makeTabs(const QList<ViewController *> &stacks, int selected)
    {
        auto tabs = std::make_unique<TabBarController>();
        tabs->setViewControllers(stacks);
        tabs->setSelectedIndex(selected);
        return tabs;
    }
    std::unique_ptr<TabBarController> tabs;
    AppWindow w;
};

// One screen at the root of a one-tab window (its stack untitled).
struct OneScreenWindow : TabsWindow
{
    explicit OneScreenWindow(ViewController *root) : TabsWindow({new NavigationController(root)}) {}
};

} // namespace KelvaroTest

/*
 * Exercises the toolkit below the screens through its C++ interface: work held until the first
 * frame, life-cycle calls, popups, the table model, background workers, pages, the search bar and
 * glyphs. Small recording screens and delegates write down what the toolkit calls on them, and the
 * tests compare that record with the expected one. Where a test has a partner ending in _data, the
 * partner supplies rows that the test reads with QFETCH. The application object, the visible
 * popups, the main queue and the workers are shared by the whole process, so init() clears
 * leftovers before each row and the worker tests wait for idle before they return.
 */
#include "alerts.h"
#include "application.h"
#include "barbuttonitem.h"
#include "glyph.h"
#include "http.h"
#include "kelvarotest.h"
#include "navigationcontroller.h"
#include "navigationitem.h"
#include "progresshud.h"
#include "searchbar.h"
#include "simulatedreceiver.h"
#include "tabbarcontroller.h"
#include "tableviewcontroller.h"
#include "threads.h"
#include "webview.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QMutex>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QSemaphore>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>

namespace {

// One log for all Recorder screens, so that the order of calls between two screens can be
// compared, not just the order within one.
QStringList g_log;

// Threads of this process whose name (as Linux keeps it, at most 15 bytes) starts with `name`.
int threadsNamed(const QByteArray &name)
{
    int count = 0;
    // Linux keeps one directory per thread here, each with a comm file that holds the thread's
    // name and a line feed.
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        // A thread may end between the listing and this open; the open then fails and the thread
        // is not counted. A prefix is compared because of the line feed and because longer names
        // are cut: "Background work" is exactly 15 bytes.
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith(name))
            ++count;
    }
    return count;
}

// A screen that writes each life-cycle call as "<name>.<call>".
class Recorder : public ViewController
{
    Q_OBJECT
public:
    explicit Recorder(const QString &name, QObject *parent = nullptr) : ViewController(name, QUrl(), parent)
    {
        // The title doubles as the prefix of the log entries, so a test that renamed a Recorder
        // would change its log too.
        setTitle(name);
    }
    // Run once from the next viewDidAppear, to let a test navigate from inside that call.
    std::function<void()> onDidAppear;
    int memoryWarnings = 0;
    void viewDidLoad() override { g_log << title() + ".viewDidLoad"; }
    void viewWillAppear(bool) override { g_log << title() + ".viewWillAppear"; }
    void viewDidAppear(bool) override
    {
        g_log << title() + ".viewDidAppear";
        // The hook is emptied before it is called. If it navigates and this screen appears again,
        // the second viewDidAppear finds nothing to run and cannot repeat the push.
        if (auto fn = std::exchange(onDidAppear, nullptr))
            fn();
    }
    void viewWillDisappear(bool) override { g_log << title() + ".viewWillDisappear"; }
    void viewDidDisappear(bool) override { g_log << title() + ".viewDidDisappear"; }
    void didReceiveMemoryWarning() override { ++memoryWarnings; }
};

// Alert and sheet delegate keeping every answer.
class Answers : public QObject, public AlertViewDelegate, public ActionSheetDelegate
{
    Q_OBJECT
public:
    // Alerts and sheets share one list, so a test sees clicks and dismissals in the order they
    // came; an entry reads "alert clicked <title> <index>".
    QStringList calls;
    void clickedButtonAtIndex(AlertView *a, int i) override { calls << QStringLiteral("alert clicked %1 %2").arg(a->title()).arg(i); }
    void didDismissWithButtonIndex(AlertView *a, int i) override { calls << QStringLiteral("alert dismissed %1 %2").arg(a->title()).arg(i); }
    void clickedButtonAtIndex(ActionSheet *s, int i) override { calls << QStringLiteral("sheet clicked %1 %2").arg(s->title()).arg(i); }
    void didDismissWithButtonIndex(ActionSheet *s, int i) override { calls << QStringLiteral("sheet dismissed %1 %2").arg(s->title()).arg(i); }
};

// A table screen over a list of sections (header, rows); counts what the table asked.
class Listing : public TableViewController
{
    Q_OBJECT
public:
    explicit Listing(QObject *parent = nullptr) : TableViewController(QStringLiteral("Listing"), QUrl(), parent) {}
    // A header of nullopt means the section has no heading row, which is different from a heading
    // over no rows.
    struct Section { std::optional<QString> header; QStringList rows; };
    QList<Section> sections;
    // cellCalls goes up with each request for a cell, cellsMade just when none could be reused;
    // the gap between the two is what reuse saved.
    int cellCalls = 0;
    int cellsMade = 0;
    QList<IndexPath> selected, accessoryTaps, deleted;
    // Holds row texts rather than index paths, so a mark stays with its row when rows above it are
    // deleted.
    QSet<QString> checked;

    int numberOfSectionsInTableView() override { return int(sections.size()); }
    int numberOfRowsInSection(int s) override { return int(sections.at(s).rows.size()); }
    std::optional<QString> titleForHeaderInSection(int s) override { return sections.at(s).header; }
    TableViewCell *cellForRowAtIndexPath(const IndexPath &ip) override
    {
        ++cellCalls;
        // Gives null when no cell of this identifier is free. The new cell carries the same
        // identifier, otherwise it could not be found again for reuse.
        TableViewCell *cell = tableView()->dequeueReusableCellWithIdentifier(QStringLiteral("Cell"));
        if (!cell) {
            ++cellsMade;
            cell = new TableViewCell(QStringLiteral("Cell"));
        }
        const QString text = sections.at(ip.section).rows.at(ip.row);
        // Everything shown is set on each call, since the cell may have served another row before.
        cell->textLabel().text = text;
        cell->textLabel().font = Font::boldSystemFontOfSize(13);
        cell->textLabel().textColor = QColor::fromRgbF(0.416, 0.451, 0.49, 1.0);
        cell->textLabel().highlightedTextColor = Qt::white;
        // A mark wins over the section's own accessory. Unmarked rows get a tappable button in
        // section 0 and a plain indicator elsewhere, which gives the tap tests both kinds.
        cell->setAccessoryType(checked.contains(text) ? TableViewCell::Checkmark
                               : ip.section == 0 ? TableViewCell::DetailDisclosureButton
                                                 : TableViewCell::DisclosureIndicator);
        return cell;
    }
    // Section 0 has a height of its own; -1 leaves the choice to the table, which tableFlattening
    // expects to be 44.
    double heightForRowAtIndexPath(const IndexPath &ip) override { return ip.section == 0 ? 48 : -1; }
    void didSelectRowAtIndexPath(const IndexPath &ip) override { selected << ip; }
    void accessoryButtonTappedForRowWithIndexPath(const IndexPath &ip) override { accessoryTaps << ip; }
    // Just section 1 can be edited, so a test can try a refused and an accepted deletion in the
    // same table.
    bool canEditRowAtIndexPath(const IndexPath &ip) override { return ip.section == 1; }
    void commitEditingStyle(EditingStyle style, const IndexPath &ip) override
    {
        // The row leaves the data before the reload, because the reload asks for the row counts
        // again and must see the new ones.
        if (style == EditingStyleDelete) {
            deleted << ip;
            sections[ip.section].rows.removeAt(ip.row);
            tableView()->reloadData();
        }
    }
};

// A cell kind with parts of its own: a label and two values.
[[maybe_unused]] const bool demoPartsDeclared =
    TableViewCell::declareParts({"demoLabel"}, {{"demoFlag", false}, {"demoCount", 0}});

// One section of rows, each of the kind (reuse identifier and style) and with the values given.
class Kinds : public TableViewController
{
    Q_OBJECT
public:
    Kinds() : TableViewController(QStringLiteral("Kinds"), QUrl()) {}
    struct Row
    {
        // The identifier and the style together make up the kind of a row; a difference in either
        // one makes the table put the row back as a new one.
        QString identifier = QStringLiteral("Cell");
        TableViewCell::Style style = TableViewCell::Default;
        QString text;
        // Extra values by role name, handed to the cell as they are, so a test can store a value
        // of the wrong type on purpose.
        QVariantMap values;
    };
    QList<Row> rows;
    int cellCalls = 0;
    // The section is ignored: the tests of this screen use a single section without a heading, so
    // the flat index equals the row.
    int numberOfRowsInSection(int) override { return int(rows.size()); }
    TableViewCell *cellForRowAtIndexPath(const IndexPath &ip) override
    {
        ++cellCalls;
        const Row &row = rows.at(ip.row);
        TableViewCell *cell = tableView()->dequeueReusableCellWithIdentifier(row.identifier);
        // Two styles can share an identifier, so a reused cell may have the wrong style; it is
        // then deleted and replaced. Deleting null, when nothing could be reused, does nothing.
        if (!cell || cell->style() != row.style) {
            delete cell;
            cell = new TableViewCell(row.identifier, row.style);
        }
        cell->textLabel().text = row.text;
        // The declared label gets the same text as the standard one, so one expected string serves
        // for both, while its font differs in size.
        cell->label(QStringLiteral("demoLabel")).text = row.text;
        cell->label(QStringLiteral("demoLabel")).font = Font::boldSystemFontOfSize(11);
        for (auto it = row.values.cbegin(); it != row.values.cend(); ++it)
            cell->setValue(it.key(), it.value());
        return cell;
    }
};

// Looks the number of a role up by its name, as a QML delegate would use it; -1 when the model has
// no such role.
int roleNamed(const QAbstractItemModel *model, const QByteArray &name)
{
    return model->roleNames().key(name, -1);
}

// Notes each request with its navigation type. A clicked link is passed to the application and
// refused here, so the page stays where it is; other kinds of navigation are allowed.
class Picky : public QObject, public WebViewDelegate
{
    Q_OBJECT
public:
    // Address and type in the order asked, refused links included.
    QList<QPair<QUrl, int>> asked;
    bool shouldStartLoadWithRequest(const QUrl &url, NavigationType type) override
    {
        asked.append({url, int(type)});
        if (type == LinkClicked) {
            Application::instance()->openURL(url);
            return false;
        }
        return true;
    }
};

class Searcher : public QObject, public SearchBarDelegate
{
    Q_OBJECT
public:
    // The search entry includes the bar's text at the moment of the call, which shows that the
    // text was already set when the delegate heard of it.
    QStringList calls;
    void searchBarSearchButtonClicked(SearchBar *s) override { calls << "search " + s->text(); }
    void searchBarCancelButtonClicked(SearchBar *) override { calls << QStringLiteral("cancel"); }
};

} // namespace

// Qt Test runs these slots in the order they are declared, against the same process-wide objects,
// so a slot has to undo what it changes there.
class TestToolkit : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and again before each data row, so leftovers of a failed row
    // do not reach the next one.
    void init()
    {
        g_log.clear();
        KelvaroTest::dismissAllPopups();
        // Objects given to deleteLater wait for an event loop that may not turn during a plain
        // test; sending these events by hand deletes them now. It comes after the popups are
        // dismissed so that theirs are included.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // --- after the first frame ----------------------------------------------------------------
    void afterFirstFrame_data()
    {
        // Steps: await (a window is about to draw), queue N (a job logging N), drop (the jobs'
        // context goes), frame (the first frame is swapped), fallback (no frame within 50 ms).
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("expected");
        // Turns a script such as "queue 1 queue 2" into its words; empty parts are skipped, so
        // extra spaces do no harm.
        auto L = [](const char *s) { return QString::fromLatin1(s).split(' ', Qt::SkipEmptyParts); };
        // Nothing has announced a window, so there is no frame to wait for and the jobs run inside
        // the call that queues them.
        QTest::newRow("no window: at once") << L("queue 1 queue 2") << L("1 2");
        QTest::newRow("held until the frame, in order") << L("await queue 1 queue 2 mark frame queue 3")
            << L("mark 1 2 3");
        QTest::newRow("context gone: skipped") << L("await queue 1 drop frame") << QStringList();
        QTest::newRow("never drawn: after the fallback") << L("await queue 1 mark fallback") << L("mark 1");
    }
    // Plays the words of the row's script in order. For "await queue 1 queue 2 mark frame queue 3"
    // jobs 1 and 2 are held, "mark" is logged, the frame lets both go, and job 3 then runs at
    // once: mark 1 2 3.
    void afterFirstFrame()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expected);
        Application *app = Application::instance();
        // Held by a pointer so that the drop step can destroy it in the middle of the script; a
        // job queued with it must then be skipped, not run.
        auto context = std::make_unique<QObject>();
        QStringList log;
        for (int i = 0; i < steps.size(); ++i) {
            const QString step = steps.at(i);
            if (step == "await") {
                // The 50 ms are the longest wait for a frame; the never-drawn row relies on them
                // running out.
                app->awaitFirstFrame(50);
            } else if (step == "queue") {
                // The operand is the next word, so the loop index moves past it here.
                const QString n = steps.at(++i);
                app->afterFirstFrame(context.get(), [&log, n] { log << n; });
            } else if (step == "drop") {
                context.reset();
            } else if (step == "frame") {
                app->firstFrameShown();
            } else if (step == "fallback") {
                // The retry lets the event loop turn, without which the fallback could not fire.
                QTRY_VERIFY(!app->firstFramePending());
            } else if (step == "mark") {
                // Logs its own position, so a job that ran too early would stand before it.
                log << "mark";
            }
        }
        QCOMPARE(log, expected);
        // No script may leave the application waiting, as the next row starts from the same
        // object.
        QVERIFY(!app->firstFramePending());
        QTest::qWait(60); // the fallback of this row has passed before the next row awaits
    }

    // --- life-cycle -------------------------------------------------------------------------
    void lifeCycle_data()
    {
        // Fixture: tab 0 = stack [A], tab 1 = stack [D], tab 0 selected and on screen; the log is
        // cleared after the start unless the script says "start". Steps: push X, pushTab1 X, pop,
        // popToRoot, select N, mark (clears the log), pushThen X Y (Y is pushed from X's
        // viewDidAppear).
        QTest::addColumn<QStringList>("steps");
        // The log entries in order, each as "<screen>.<call>".
        QTest::addColumn<QStringList>("expected");
        auto L = [](const char *s) { return QString::fromLatin1(s).split(' ', Qt::SkipEmptyParts); };
        QTest::newRow("first appearance") << L("start")
            << L("A.viewDidLoad A.viewWillAppear A.viewDidAppear");
        // The pushed screen is loaded first, then both will calls come, then both did calls, each
        // time with the leaving screen ahead of the arriving one.
        QTest::newRow("push") << L("push B")
            << L("B.viewDidLoad A.viewWillDisappear B.viewWillAppear A.viewDidDisappear B.viewDidAppear");
        QTest::newRow("pop") << L("push B mark pop")
            << L("B.viewWillDisappear A.viewWillAppear B.viewDidDisappear A.viewDidAppear");
        // The second push of the same screen has no viewDidLoad: loading happens once for each
        // screen object, not once for each push.
        QTest::newRow("push again loads once") << L("push B pop mark push B")
            << L("A.viewWillDisappear B.viewWillAppear A.viewDidDisappear B.viewDidAppear");
        // B lies between C and the root and was not on screen, so it gets no calls.
        QTest::newRow("pop to root skips the middle") << L("push B push C mark popToRoot")
            << L("C.viewWillDisappear A.viewWillAppear C.viewDidDisappear A.viewDidAppear");
        // The root stays on its stack; neither call may log anything or leave the tab empty.
        QTest::newRow("pop at root does nothing") << L("pop popToRoot") << QStringList();
        QTest::newRow("tab switch") << L("select 1")
            << L("D.viewDidLoad A.viewWillDisappear D.viewWillAppear A.viewDidDisappear D.viewDidAppear");
        QTest::newRow("tab switch back") << L("select 1 mark select 0")
            << L("D.viewWillDisappear A.viewWillAppear D.viewDidDisappear A.viewDidAppear");
        QTest::newRow("tab switch shows the pushed top") << L("push B select 1 mark select 0")
            << L("D.viewWillDisappear B.viewWillAppear D.viewDidDisappear B.viewDidAppear");
        // A push onto a tab that is not shown does not even load the screen; the next row shows
        // that loading waits until the tab is selected.
        QTest::newRow("hidden tab changes silently") << L("pushTab1 E") << QStringList();
        QTest::newRow("hidden tab's top appears on selection") << L("pushTab1 E mark select 1")
            << L("E.viewDidLoad A.viewWillDisappear E.viewWillAppear A.viewDidDisappear E.viewDidAppear");
        // The push made inside B's viewDidAppear is carried out after B has fully appeared, so the
        // two transitions follow one another and do not interleave.
        QTest::newRow("push from viewDidAppear") << L("pushThen B S")
            << L("B.viewDidLoad A.viewWillDisappear B.viewWillAppear A.viewDidDisappear B.viewDidAppear "
                 "S.viewDidLoad B.viewWillDisappear S.viewWillAppear B.viewDidDisappear S.viewDidAppear");
    }

    // Builds the fixture, plays the script, and compares the shared log. Words that are operands
    // are consumed by the step before them.
    void lifeCycle()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expected);

        TabBarController tabs;
        std::map<QString, Recorder *> made;
        // One Recorder for each name. Its parent is the tab controller, so a pop does not delete
        // it, and "push B pop push B" brings back the same object with its loaded state.
        auto screen = [&](const QString &name) {
            if (!made.count(name))
                made[name] = new Recorder(name, &tabs); // parented: reused across pushes
            return made[name];
        };
        auto *nav0 = new NavigationController(screen("A"));
        auto *nav1 = new NavigationController(screen("D"));
        tabs.setViewControllers({nav0, nav1});
        KelvaroTest::appear(&tabs);
        // value(0) gives an empty string for an empty script, where at(0) would fail. The word
        // "start" matches no step in the loop and has no effect beyond keeping the log.
        if (steps.value(0) != "start")
            g_log.clear();

        for (int i = 0; i < steps.size(); ++i) {
            const QString op = steps.at(i);
            if (op == "push")
                nav0->pushViewController(screen(steps.at(++i)), true);
            else if (op == "pushTab1")
                nav1->pushViewController(screen(steps.at(++i)), true);
            else if (op == "pop")
                nav0->popViewControllerAnimated(true);
            else if (op == "popToRoot")
                nav0->popToRootViewControllerAnimated(true);
            else if (op == "select")
                tabs.selectTab(steps.at(++i).toInt());
            else if (op == "mark")
                g_log.clear();
            else if (op == "pushThen") { // push X; X pushes Y from its viewDidAppear
                Recorder *x = screen(steps.at(++i));
                Recorder *y = screen(steps.at(++i));
                // nav0 and y are copied into the hook, which runs later, during the push of x
                // below.
                x->onDidAppear = [nav0, y] { nav0->pushViewController(y, true); };
                nav0->pushViewController(x, true);
            }
        }
        QCOMPARE(g_log, expected);
    }

    // Who deletes a popped screen depends on its parent: one without a parent is taken over by the
    // stack and deleted after the pop, one with a parent survives and can be pushed again.
    void navigationKeepsOwnership()
    {
        TabBarController tabs;
        auto *nav = new NavigationController(new Recorder("A"));
        tabs.addViewController(nav);
        KelvaroTest::appear(&tabs);
        Recorder *root = qobject_cast<Recorder *>(nav->topViewController());
        // The guarded pointers turn null when their object is deleted, which makes the difference
        // in ownership visible.
        QPointer<Recorder> adopted = new Recorder("B");      // no parent: the stack's
        QPointer<Recorder> reused = new Recorder("C", root); // its opener's
        nav->pushViewController(adopted, true);
        QCOMPARE(adopted->navigationController(), nav);
        QCOMPARE(adopted->tabBarController(), &tabs);
        // The popped screen is still valid when it is returned; its deletion waits for the event
        // loop.
        QCOMPARE(nav->popViewControllerAnimated(true), adopted.data());
        nav->pushViewController(reused, false);
        nav->popToRootViewControllerAnimated(false);
        // Carries out the postponed deletion; before this line both screens still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(adopted.isNull());
        QVERIFY(!reused.isNull());
        // A surviving screen must forget its old stack, or it would go on navigating through one
        // it is no longer on.
        QCOMPARE(reused->navigationController(), nullptr);
        QCOMPARE(KelvaroTest::top<Recorder>(nav), root);
        nav->pushViewController(root, false); // already on the stack: refused
        QCOMPARE(nav->depth(), 1);
    }

    // Selection notices are for taps: setting the index in code changes the tab without one, while
    // selecting the tab already shown still sends one.
    void tabSelectionNotices()
    {
        TabBarController tabs;
        auto *remote = new NavigationController(new Recorder("A"));
        remote->tabBarItem()->setTitle("Remote");
        auto *receivers = new NavigationController(new Recorder("D"));
        receivers->tabBarItem()->setTitle("Receivers");
        tabs.setViewControllers({remote, receivers});
        KelvaroTest::appear(&tabs);
        QSignalSpy items(&tabs, &TabBarController::didSelectItem);
        QSignalSpy controllers(&tabs, &TabBarController::didSelectViewController);
        QStringList heard;
        // A screen asking for the notice, as a channel screen does.
        Recorder *d = KelvaroTest::top<Recorder>(receivers);
        // The screen is the context object, so the connection ends when that screen is deleted.
        connect(&tabs, &TabBarController::didSelectItem, d, [&](TabBarItem *item) { heard << item->title(); });

        tabs.setSelectedIndex(1); // programmatic: no notice
        QCOMPARE(items.count(), 0);
        // This one really changes the tab, as tab 1 was selected in code just before; the next
        // call repeats it on the same tab.
        tabs.selectTab(0);
        tabs.selectTab(0); // again on the selected tab: still told
        QCOMPARE(heard, QStringList({"Remote", "Remote"}));
        QCOMPARE(controllers.count(), 2);
        QCOMPARE(controllers.at(0).at(0).value<ViewController *>(), remote);
        QCOMPARE(tabs.selectedIndex(), 0);
        QCOMPARE(tabs.visibleViewController()->title(), QString("A"));
        // There are two tabs, so index 7 is ignored: the count of notices stays at 2.
        tabs.selectTab(7); // no such tab
        QCOMPARE(items.count(), 2);
    }

    // --- bar buttons, memory, termination ---------------------------------------------------
    void barButtonsAndNotices()
    {
        // The screen lives on the heap because the last step lets a button delete it.
        auto *screen = new Recorder("A");
        int taps = 0;
        auto *edit = new BarButtonItem("Edit", BarButtonItem::Plain, [&] { ++taps; });
        screen->navigationItem()->setRightBarButtonItem(edit);
        // The first trigger counts, the one after disabling does not, so taps ends at 1.
        edit->trigger();
        edit->setEnabled(false);
        edit->trigger();
        QCOMPARE(taps, 1);
        QPointer<BarButtonItem> old = edit;
        // The action uses deleteLater because it runs inside the button, which belongs to the
        // screen; deleting the screen on the spot would destroy the button while its action is
        // still running.
        auto *refresh = new BarButtonItem(BarButtonItem::Refresh, [screen] { screen->deleteLater(); });
        screen->navigationItem()->setRightBarButtonItem(refresh); // the adopted one goes
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(old.isNull());
        QCOMPARE(refresh->systemItem(), BarButtonItem::Refresh);

        // Two screens without any controller: the warning reaches them because they exist, not
        // because they are shown.
        auto *other = new Recorder("B");
        Application::instance()->simulateMemoryWarning();
        QCOMPARE(screen->memoryWarnings, 1);
        QCOMPARE(other->memoryWarnings, 1);
        delete other;
        Application::instance()->simulateMemoryWarning(); // a deleted screen is not called
        QCOMPARE(screen->memoryWarnings, 2);

        // The notice is just a signal, so the test process goes on after it.
        QSignalSpy terminate(Application::instance(), &Application::willTerminate);
        Application::instance()->notifyWillTerminate();
        QCOMPARE(terminate.count(), 1);

        // Watches the screen from outside, as the plain pointer would not tell that the object is
        // gone.
        QPointer<Recorder> guard = screen;
        refresh->trigger(); // the action deletes the screen (later) ...
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(guard.isNull());
    }

    // --- alerts and sheets ------------------------------------------------------------------
    void alertIndices_data()
    {
        // Chooses between the two popup kinds, whose button order differs: an alert puts cancel
        // first, a sheet puts the destructive button first and cancel last.
        QTest::addColumn<bool>("sheet");
        QTest::addColumn<QString>("cancel");       // empty: none
        QTest::addColumn<QString>("destructive");  // empty: none
        QTest::addColumn<QStringList>("others");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<int>("cancelIndex");
        QTest::addColumn<int>("destructiveIndex");
        QTest::newRow("alert cancel + other") << false << "Cancel" << "" << QStringList{"Reconnect"}
                                              << QStringList{"Cancel", "Reconnect"} << 0 << -1;
        QTest::newRow("alert single button") << false << "" << "" << QStringList{"Ok"}
                                             << QStringList{"Ok"} << -1 << -1;
        QTest::newRow("sheet cancel + destructive") << true << "Cancel" << "Delete" << QStringList{}
                                                    << QStringList{"Delete", "Cancel"} << 1 << 0;
        // The order in full: Delete 0, Copy 1, Move 2, Cancel 3. A kind of button that is absent
        // has the index -1.
        QTest::newRow("sheet all kinds") << true << "Cancel" << "Delete" << QStringList{"Copy", "Move"}
                                         << QStringList{"Delete", "Copy", "Move", "Cancel"} << 3 << 0;
        QTest::newRow("sheet no destructive") << true << "Cancel" << "" << QStringList{"Copy"}
                                              << QStringList{"Copy", "Cancel"} << 1 << -1;
    }

    // Builds the popup, compares order and indices, then clicks the last button and expects a
    // click followed by a dismissal with the same index.
    void alertIndices()
    {
        QFETCH(bool, sheet);
        QFETCH(QString, cancel);
        QFETCH(QString, destructive);
        QFETCH(QStringList, others);
        QFETCH(QStringList, buttons);
        QFETCH(int, cancelIndex);
        QFETCH(int, destructiveIndex);
        Answers answers;
        // Turns the empty string of the data table into "no such button"; passed on as it is, it
        // would ask for a button without a title.
        auto opt = [](const QString &s) { return s.isEmpty() ? std::nullopt : std::optional<QString>(s); };
        // Both kinds share this base, so the checks below are written once.
        Popup *p;
        if (sheet) {
            auto *s = new ActionSheet("Are you sure?", &answers, opt(cancel), opt(destructive), others);
            s->showInView(nullptr);
            p = s;
        } else {
            auto *a = new AlertView("Title", "Message", &answers, opt(cancel), others);
            a->show();
            p = a;
        }
        QCOMPARE(p->buttonTitles(), buttons);
        QCOMPARE(p->cancelButtonIndex(), cancelIndex);
        QCOMPARE(p->destructiveButtonIndex(), destructiveIndex);
        // Exactly this popup is visible, which also shows that nothing was left over from the row
        // before.
        QCOMPARE(Popup::visible(), QList<Popup *>{p});
        // For a sheet with all kinds this is 3, the cancel button; for the alert with a single
        // button it is 0.
        const int last = int(buttons.size()) - 1;
        p->clickButtonAtIndex(last);
        const QString kind = sheet ? "sheet" : "alert";
        QCOMPARE(answers.calls, QStringList({QStringLiteral("%1 clicked %2 %3").arg(kind, p->title()).arg(last),
                                             QStringLiteral("%1 dismissed %2 %3").arg(kind, p->title()).arg(last)}));
        QVERIFY(Popup::visible().isEmpty());
    }

    // Alerts with the same title and text are not merged, and each can be answered on its own, in
    // any order.
    void severalAlertsStaySeveral()
    {
        Answers answers;
        QPointer<AlertView> first, second, third;
        // Goes through the addresses of the guarded pointers, so each one is filled in its turn
        // and can be checked for deletion at the end.
        for (QPointer<AlertView> *slot : {&first, &second, &third}) {
            *slot = new AlertView("Can't connect to Dreambox", "msg", &answers, QStringLiteral("Cancel"),
                                  {QStringLiteral("Reconnect")});
            (*slot)->show();
        }
        QCOMPARE(AlertView::visibleAlerts().size(), 3);
        // The last alert is the one shown most recently.
        QCOMPARE(KelvaroTest::lastAlert(), third.data());
        second->clickButtonAtIndex(1); // the middle one, answered first
        // Answering the middle alert leaves the other two in the order they were shown.
        QCOMPARE(AlertView::visibleAlerts(), (QList<AlertView *>{first, third}));
        // Answers the latest remaining alert, the third, so the first is the one left.
        QVERIFY(KelvaroTest::answerAlert(0));
        QCOMPARE(AlertView::visibleAlerts(), QList<AlertView *>{first});
        // The alert has the buttons 0 and 1; an index beyond them must neither close it nor reach
        // the delegate, as the list of calls below confirms.
        first->clickButtonAtIndex(5); // no such button: still shown
        QCOMPARE(AlertView::visibleAlerts().size(), 1);
        first->dismissWithClickedButtonIndex(0); // programmatic: only the dismissal is told
        QCOMPARE(answers.calls, QStringList({"alert clicked Can't connect to Dreambox 1",
                                             "alert dismissed Can't connect to Dreambox 1",
                                             "alert clicked Can't connect to Dreambox 0",
                                             "alert dismissed Can't connect to Dreambox 0",
                                             "alert dismissed Can't connect to Dreambox 0"}));
        // Closed alerts are deleted once the event loop gets to it, not inside the call that
        // closed them; here that is done by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull() && second.isNull() && third.isNull());
    }

    // A screen may be deleted while its alert is still up. The alert must notice, and still close
    // when it is answered.
    void goneDelegateIsNotCalled()
    {
        auto *answers = new Answers;
        auto *a = new AlertView("T", "M", answers, std::nullopt, {QStringLiteral("Ok")});
        a->show();
        // Deleted between showing and answering, which is the order that matters here.
        delete answers;
        a->clickButtonAtIndex(0); // must not reach the deleted delegate
        QVERIFY(AlertView::visibleAlerts().isEmpty());
    }

    // --- tables ------------------------------------------------------------------------------
    void tableFlattening()
    {
        // Follows one table through its flat row numbers, in which headings and rows share a
        // single count, to taps and deletion.
        Listing list;
        // Flat order: 0 New, 1 Add a new Dreambox, 2 Select Dreambox, 3 Living room, 4 Bedroom, 5
        // No header, 6 Later. Section 2 has no heading and section 3 has nothing but one.
        list.sections = {{QStringLiteral("New"), {"Add a new Dreambox"}},
                         {QStringLiteral("Select Dreambox"), {"Living room", "Bedroom"}},
                         {std::nullopt, {"No header"}},
                         {QStringLiteral("Later"), {}}};
        list.checked = {"Bedroom"};
        TableView *t = list.tableView();
        QCOMPARE(list.cellCalls, 0); // nothing asked before the first look
        QCOMPARE(t->count(), 7);     // 3 headers + 4 rows, the empty section's header included
        // Counting asks the screen for sections and rows, not for cells.
        QCOMPARE(list.cellCalls, 0);
        QStringList kinds;
        for (int i = 0; i < t->rowCount(); ++i)
            kinds << t->data(t->index(i), TableView::KindRole).toString() + ":" + t->data(t->index(i), TableView::TextRole).toString();
        QCOMPARE(kinds, QStringList({"header:New", "row:Add a new Dreambox", "header:Select Dreambox",
                                     "row:Living room", "row:Bedroom", "row:No header", "header:Later"}));
        QCOMPARE(t->numberOfRowsInSection(1), 2);
        QCOMPARE(t->numberOfRowsInSection(3), 0);
        QCOMPARE(t->headerTitle(2), std::nullopt);
        // The three accessories of Listing in turn: section 0, an unmarked row elsewhere, and the
        // marked one.
        QCOMPARE(t->accessoryAt({0, 0}), TableViewCell::DetailDisclosureButton);
        QCOMPARE(t->accessoryAt({1, 0}), TableViewCell::DisclosureIndicator);
        QCOMPARE(t->accessoryAt({1, 1}), TableViewCell::Checkmark);
        const QVariantMap cell = t->cellAt({1, 1});
        const QVariantMap label = cell.value("textLabel").toMap();
        QCOMPARE(label.value("bold").toBool(), true);
        QCOMPARE(label.value("size").toDouble(), 13.0);
        QCOMPARE(label.value("color").value<QColor>(), QColor::fromRgbF(0.416, 0.451, 0.49, 1.0));
        QCOMPARE(label.value("highlightedColor").value<QColor>(), QColor(Qt::white));
        // Flat 1 is in section 0, which answers 48; flat 3 is in section 1, which answers -1 and
        // so gets the default of 44.
        QCOMPARE(t->data(t->index(1), TableView::HeightRole).toDouble(), 48.0);
        QCOMPARE(t->data(t->index(3), TableView::HeightRole).toDouble(), 44.0);

        // Taps land on the right index paths through the headers.
        t->tapRow(t->flatIndexOf(1, 1));
        t->tapRow(0); // a header: nothing
        t->tapAccessory(t->flatIndexOf(0, 0));
        t->tapAccessory(t->flatIndexOf(1, 0)); // not a button: a row tap
        // The order is that of the taps: Bedroom first, then Living room through the accessory
        // that is not a button. The heading tapped between them left nothing.
        QCOMPARE(list.selected, (QList<IndexPath>{{1, 1}, {1, 0}}));
        QCOMPARE(list.accessoryTaps, (QList<IndexPath>{{0, 0}}));
        // The last tap replaced the earlier selection; there is one selected row at most.
        QCOMPARE(t->indexPathForSelectedRow(), (std::optional<IndexPath>(IndexPath{1, 0})));
        t->deselectRowAtIndexPath({1, 0}, true);
        QCOMPARE(t->indexPathForSelectedRow(), std::nullopt);

        // Edit mode: only editable rows delete, only while editing.
        t->commitDelete(t->flatIndexOf(1, 0));
        // The table was not in edit mode, so the request above is dropped although the row can be
        // edited.
        QVERIFY(list.deleted.isEmpty());
        t->setEditing(true);
        QCOMPARE(t->data(t->index(t->flatIndexOf(0, 0)), TableView::DeletableRole).toBool(), false);
        QCOMPARE(t->data(t->index(t->flatIndexOf(1, 0)), TableView::DeletableRole).toBool(), true);
        // Refused although editing is on, because canEditRowAtIndexPath says no for section 0.
        t->commitDelete(t->flatIndexOf(0, 0));
        t->commitDelete(t->flatIndexOf(1, 0));
        QCOMPARE(list.deleted, (QList<IndexPath>{{1, 0}}));
        // Living room is gone, and headings are not part of rowTexts.
        QCOMPARE(t->rowTexts(), QStringList({"Add a new Dreambox", "Bedroom", "No header"}));
    }

    // Sections without header or rows take no place, also between others and at the end: every
    // flat index leads to its own section and row and back.
    void tableSkipsEmptySections()
    {
        // Empty sections stand first, last and two in a row, the places where a count is most
        // easily off by one.
        Listing list;
        list.sections = {{std::nullopt, {}},
                         {QStringLiteral("A"), {"a1"}},
                         {std::nullopt, {}},
                         {std::nullopt, {}},
                         {QStringLiteral("B"), {"b1", "b2"}},
                         {std::nullopt, {"c1"}},
                         {std::nullopt, {}}};
        TableView *t = list.tableView();
        QStringList kinds;
        for (int i = 0; i < t->rowCount(); ++i) {
            const int section = t->data(t->index(i), TableView::SectionRole).toInt();
            const int row = t->data(t->index(i), TableView::RowRole).toInt();
            kinds << QStringLiteral("%1/%2:%3").arg(section).arg(row).arg(t->data(t->index(i), TableView::TextRole).toString());
            // A heading reports row -1 and has no way back through flatIndexOf, so just the real
            // rows are checked in both directions.
            if (row >= 0)
                QCOMPARE(t->flatIndexOf(section, row), i);
        }
        QCOMPARE(kinds, QStringList({"1/-1:A", "1/0:a1", "4/-1:B", "4/0:b1", "4/1:b2", "5/0:c1"}));
        QCOMPARE(t->numberOfRowsInSection(2), 0);
        // A section without rows has no flat index, not even for row 0.
        QCOMPARE(t->flatIndexOf(3, 0), -1);
        // Steps from a flat index to the next real row and passes over headings. The flat order is
        // A, a1, B, b1, b2, c1: from -1 forward gives 1, from 1 forward skips B and gives 3, from
        // 6 backward gives 5.
        QCOMPARE(t->rowIndexFrom(-1, 1), 1);
        QCOMPARE(t->rowIndexFrom(1, 1), 3);
        QCOMPARE(t->rowIndexFrom(t->count(), -1), 5);
        t->tapRow(t->flatIndexOf(5, 0));
        QCOMPARE(list.selected, (QList<IndexPath>{{5, 0}}));
    }

    // Cells are asked for when a row is looked at, kept until the next reload, and built from a
    // small stock of reused cell objects.
    void tableReloadAndReuse()
    {
        Listing list;
        Listing::Section big{QStringLiteral("All"), {}};
        for (int i = 0; i < 1000; ++i)
            big.rows << QStringLiteral("Channel %1").arg(i);
        list.sections = {big};
        TableView *t = list.tableView();
        QSignalSpy resets(t, &QAbstractItemModel::modelReset);
        // One heading and 1000 rows.
        QCOMPARE(t->count(), 1001);
        QCOMPARE(t->textAt({0, 999}), QString("Channel 999"));
        QCOMPARE(t->textAt({0, 5}), QString("Channel 5"));
        QCOMPARE(list.cellCalls, 2);        // only the rows looked at
        QCOMPARE(list.cellsMade, 1);        // one cell object, reused
        QCOMPARE(t->textAt({0, 5}), QString("Channel 5"));
        QCOMPARE(list.cellCalls, 2);        // kept until the next reload

        // The screen's data changes first; the table must go on showing what it has until it is
        // told to reload.
        list.sections[0].rows[5] = QStringLiteral("Renamed");
        list.sections[0].rows.removeLast();
        QCOMPARE(t->textAt({0, 5}), QString("Channel 5")); // not yet reloaded
        t->reloadData();
        QCOMPARE(resets.count(), 1);
        QCOMPARE(list.cellCalls, 2);        // a reload asks counts, not cells
        // One row was removed, so 999 rows and the heading remain.
        QCOMPARE(t->count(), 1000);
        QCOMPARE(t->textAt({0, 5}), QString("Renamed"));
        // Row 999 no longer exists. Asking for it gives an empty text rather than a request for a
        // cell beyond the data.
        QCOMPARE(t->textAt({0, 999}), QString());
        // The cell made before the reload is used again after it.
        QCOMPARE(list.cellsMade, 1);
    }

    // Moving a mark redraws just the rows named: their cells are asked again, the model says
    // which rows changed (roles and all), and nothing is reset.
    void tableReloadsSomeRows()
    {
        Listing list;
        list.sections = {{QStringLiteral("Select Dreambox"), {"Living room", "Bedroom", "Cabin"}},
                         {std::nullopt, {"Attic"}}};
        list.checked = {QStringLiteral("Living room")};
        TableView *t = list.tableView();
        // Each row is looked at once, so that there are drawn cells for the reload to replace.
        for (int r = 0; r < 3; ++r)
            t->textAt({0, r});
        t->textAt({1, 0});
        QCOMPARE(list.cellCalls, 4);
        QSignalSpy resets(t, &QAbstractItemModel::modelReset);
        QSignalSpy changed(t, &QAbstractItemModel::dataChanged);

        // The mark moves away from Living room and now stands on two rows, of which Bedroom is
        // left out of the reload on purpose.
        list.checked = {QStringLiteral("Cabin"), QStringLiteral("Bedroom")};
        t->reloadRowsAtIndexPaths({{0, 2}, {0, 0}, {1, 5}}); // {1, 5} does not exist
        QCOMPARE(resets.count(), 0);
        QList<int> rows;
        // The first argument is the first changed index and the second the last; they are equal
        // when each row is announced by itself.
        for (const QList<QVariant> &args : changed)
            rows << args.at(0).value<QModelIndex>().row() << args.at(1).value<QModelIndex>().row();
        // Row 2 is flat 3 and row 0 is flat 1, announced in the order they were named; the path
        // that does not exist is left out.
        QCOMPARE(rows, QList<int>({3, 3, 1, 1})); // flat rows, past the header
        QCOMPARE(t->accessoryAt({0, 2}), TableViewCell::Checkmark);
        QCOMPARE(t->accessoryAt({0, 0}), TableViewCell::DetailDisclosureButton);
        QCOMPARE(t->data(t->index(3), TableView::AccessoryRole).toInt(), int(TableViewCell::Checkmark));
        QCOMPARE(t->data(t->index(3), TableView::TextLabelRole).toMap().value("text").toString(), QString("Cabin"));
        // Bedroom was not named: it stays as first drawn, without the mark.
        QCOMPARE(t->accessoryAt({0, 1}), TableViewCell::DetailDisclosureButton);
        // Four cells for the first look and one each for the two rows reloaded; Bedroom was
        // answered from what was kept.
        QCOMPARE(list.cellCalls, 6);
    }

    // What a cell file takes as required properties reaches it typed: a declared label as a
    // Label, a declared value in its declared type (its default when the row lacks it or holds
    // something else), and the values every row has as texts and flags.
    void tablePartsReachTheModelTyped_data()
    {
        // Name of the role, as a cell file would declare it.
        QTest::addColumn<QByteArray>("role");
        QTest::addColumn<QVariant>("stored"); // invalid: the cell does not set it
        QTest::addColumn<QVariant>("expected");
        // demoFlag is declared with the default false, so its type is bool and the number 1
        // arrives as true.
        QTest::newRow("a flag set as a number") << QByteArray("demoFlag") << QVariant(1) << QVariant(true);
        QTest::newRow("a flag not set") << QByteArray("demoFlag") << QVariant() << QVariant(false);
        // The declared default is 0, so text is turned into a whole number: "7" becomes 7, while
        // "many" in the next row cannot be turned and falls back to 0.
        QTest::newRow("a count set as text") << QByteArray("demoCount") << QVariant("7") << QVariant(7);
        QTest::newRow("a count that is no number") << QByteArray("demoCount") << QVariant("many") << QVariant(0);
        QTest::newRow("no description") << QByteArray("accessibleDescription") << QVariant() << QVariant(QString());
        QTest::newRow("a description") << QByteArray("accessibleDescription") << QVariant("Today, running now")
                                       << QVariant(QStringLiteral("Today, running now"));
        QTest::newRow("a row action") << QByteArray("rowAction") << QVariant("Watch") << QVariant(QStringLiteral("Watch"));
        QTest::newRow("no logo") << QByteArray("logoShown") << QVariant() << QVariant(false);
        // Stored as a URL but handed out as text, the type expected of this role.
        QTest::newRow("a logo's address") << QByteArray("logo") << QVariant(QUrl("file:///logos/1.png"))
                                          << QVariant(QStringLiteral("file:///logos/1.png"));
    }

    void tablePartsReachTheModelTyped()
    {
        QFETCH(QByteArray, role);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, expected);
        Kinds kinds;
        kinds.rows = {{QStringLiteral("Demo"), TableViewCell::Default, QStringLiteral("Tom"), {}}};
        // An invalid value means the cell leaves the role unset, which is not the same as storing
        // an empty value.
        if (stored.isValid())
            kinds.rows[0].values.insert(QString::fromUtf8(role), stored);
        TableView *t = kinds.tableView();
        // A role missing from the model gives -1, and the message then names the role.
        const int id = roleNamed(t, role);
        QVERIFY2(id >= 0, role.constData());
        const QVariant shown = t->data(t->index(0), id);
        // The type is compared first, because variants holding different number types can compare
        // equal: one holding 1 can match one holding true.
        QCOMPARE(shown.metaType(), expected.metaType());
        QCOMPARE(shown, expected);

        // The declared label, and the labels every row has, as a Label (a map to C++ callers).
        for (const QByteArray &labelRole : {QByteArray("demoLabel"), QByteArray("textLabel")}) {
            const QVariant label = t->data(t->index(0), roleNamed(t, labelRole));
            // The variant must hold a Label itself; the conversion to a map two lines below is the
            // other way to read it.
            QCOMPARE(label.metaType(), QMetaType::fromType<Label>());
            QCOMPARE(label.value<Label>().text, QStringLiteral("Tom"));
            QCOMPARE(label.toMap().value("text").toString(), QStringLiteral("Tom"));
        }
        // Differs from the font of an ordinary cell label, so it shows that the declared label
        // keeps its own settings.
        QCOMPARE(t->data(t->index(0), roleNamed(t, "demoLabel")).value<Label>().font, Font::boldSystemFontOfSize(11));
    }

    // A drawn row reloaded as another kind goes and comes back (the view makes the new kind's
    // delegate); one of the same kind only changes. The model stays consistent throughout.
    void tableRowOfAnotherKindIsPutBack_data()
    {
        // Reuse identifier the middle row has after the change; the style beside it is the other
        // half of its kind.
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("putBack");
        QTest::newRow("same kind") << QStringLiteral("Cell") << int(TableViewCell::Default) << false;
        QTest::newRow("another identifier") << QStringLiteral("Demo") << int(TableViewCell::Default) << true;
        // The same identifier with a different style still counts as another kind.
        QTest::newRow("another style") << QStringLiteral("Cell") << int(TableViewCell::Heading) << true;
    }

    // Changes two drawn rows, one perhaps to another kind and one just in its text, and compares
    // the signals the model sends for them.
    void tableRowOfAnotherKindIsPutBack()
    {
        QFETCH(QString, identifier);
        QFETCH(int, style);
        QFETCH(bool, putBack);
        Kinds kinds;
        kinds.rows = {{QStringLiteral("Cell"), TableViewCell::Default, QStringLiteral("a"), {}},
                      {QStringLiteral("Cell"), TableViewCell::Default, QStringLiteral("b"), {}},
                      {QStringLiteral("Cell"), TableViewCell::Default, QStringLiteral("c"), {}}};
        TableView *t = kinds.tableView();
        // Checks the model's signals and indices as they happen and reports a contradiction as a
        // failure of this test, such as a row count that does not fit an announced removal.
        QAbstractItemModelTester tester(t, QAbstractItemModelTester::FailureReportingMode::QtTest);
        for (int r = 0; r < 3; ++r)
            t->textAt({0, r}); // drawn
        QSignalSpy changed(t, &QAbstractItemModel::dataChanged);
        QSignalSpy removed(t, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(t, &QAbstractItemModel::rowsInserted);
        QSignalSpy counted(t, &TableView::countChanged);

        // Row 1 becomes the kind under test; row 2 keeps its kind and changes its text, so one
        // call has to handle both.
        kinds.rows[1] = {identifier, TableViewCell::Style(style), QStringLiteral("B"), {}};
        kinds.rows[2].text = QStringLiteral("C");
        t->reloadRowsAtIndexPaths({{0, 1}, {0, 2}});
        QList<int> changedRows;
        for (const QList<QVariant> &args : changed)
            changedRows << args.at(0).value<QModelIndex>().row();
        // A row that is put back is announced by removal and insertion and is not reported as
        // changed as well; row 2 is reported in either case.
        QCOMPARE(changedRows, putBack ? QList<int>{2} : QList<int>({1, 2}));
        QCOMPARE(removed.size(), putBack ? 1 : 0);
        QCOMPARE(inserted.size(), putBack ? 1 : 0);
        if (putBack) {
            // The arguments are parent, first and last, so 1 and 1 mean that exactly the middle
            // row went, and the same holds for the insertion.
            QCOMPARE(removed.first().at(1).toInt(), 1);
            QCOMPARE(removed.first().at(2).toInt(), 1);
            QCOMPARE(inserted.first().at(1).toInt(), 1);
            QCOMPARE(inserted.first().at(2).toInt(), 1);
        }
        // The row count is 3 before and after, so a view bound to it is not told of the moment in
        // between.
        QCOMPARE(counted.size(), 0);
        QCOMPARE(t->rowCount(), 3);
        QCOMPARE(t->data(t->index(1), TableView::ReuseIdentifierRole).toString(), identifier);
        QCOMPARE(t->data(t->index(1), TableView::CellStyleRole).toInt(), style);
        QCOMPARE(t->rowTexts(), QStringList({"a", "B", "C"}));
        // Three cells for the first look and two for the reloaded rows; the removal and insertion
        // do not ask a second time.
        QCOMPARE(kinds.cellCalls, 5); // each reloaded row asked once more
    }

    // Headings alone must count as an empty table, or a screen could not show its placeholder
    // while just headings are there.
    void tableHasRowsIgnoresHeaders_data()
    {
        QTest::addColumn<QStringList>("headers"); // one section per entry, "" without a header
        QTest::addColumn<QList<int>>("rows");     // rows per section
        QTest::addColumn<bool>("hasRows");
        QTest::newRow("no sections") << QStringList() << QList<int>() << false;
        QTest::newRow("headers alone") << QStringList{"Yesterday", "Today"} << QList<int>{0, 0} << false;
        QTest::newRow("a row under a header") << QStringList{"Yesterday", "Today"} << QList<int>{0, 1} << true;
        QTest::newRow("plain rows") << QStringList{""} << QList<int>{3} << true;
    }

    // Starts with an empty table, adds the sections of the row, reloads once, and checks both the
    // flag and how often its change was announced.
    void tableHasRowsIgnoresHeaders()
    {
        QFETCH(QStringList, headers);
        QFETCH(QList<int>, rows);
        QFETCH(bool, hasRows);
        Listing list;
        TableView *t = list.tableView();
        QVERIFY(!t->hasRows());
        QSignalSpy changed(t, &TableView::hasRowsChanged);
        for (int s = 0; s < headers.size(); ++s) {
            QStringList texts;
            for (int r = 0; r < rows.at(s); ++r)
                texts << QStringLiteral("row %1").arg(r);
            // The empty string in the data table stands for no heading at all.
            list.sections << Listing::Section{headers.at(s).isEmpty() ? std::nullopt : std::optional<QString>(headers.at(s)), texts};
        }
        t->reloadData();
        QCOMPARE(t->hasRows(), hasRows);
        // The flag starts as false, so a reload that leaves it false sends nothing, and three new
        // rows still send one notice, not three.
        QCOMPARE(changed.count(), hasRows ? 1 : 0);
    }

    // An empty list and a failed one use the same placeholder. The failed one adds a button, and
    // it is the one that may be shown together with rows.
    void tablePlaceholderAndItsAction()
    {
        Listing list;
        TableView *t = list.tableView();
        QSignalSpy changed(t, &TableView::placeholderChanged);
        int tries = 0;
        // A plain message without a button: there is no action title and no leave to show it
        // beside rows.
        list.showEmptyList(QStringLiteral("Nothing here."));
        QCOMPARE(t->placeholderText(), QStringLiteral("Nothing here."));
        QCOMPARE(t->placeholderActionTitle(), QString());
        QVERIFY(!t->placeholderWithRows());
        t->triggerPlaceholderAction(); // no button, nothing to do

        // A failure offers to try again; the action may replace the state it was called from.
        list.showFailedList(QStringLiteral("Could not be read."), [&] {
            ++tries;
            list.sections = {{std::nullopt, {"Back again"}}};
            // Replaces the placeholder from inside its own action, so the action must stay alive
            // until it returns even though its state is already gone.
            list.showEmptyList(QStringLiteral("Nothing here."));
            list.tableView()->reloadData();
        });
        QCOMPARE(t->placeholderText(), QStringLiteral("Could not be read."));
        QCOMPARE(t->placeholderActionTitle(), QStringLiteral("Try again"));
        QVERIFY(t->placeholderWithRows());
        t->triggerPlaceholderAction();
        // Exactly one call: the state set from inside the action does not start it again.
        QCOMPARE(tries, 1);
        QCOMPARE(t->rowTexts(), QStringList{"Back again"});
        QCOMPARE(t->placeholderActionTitle(), QString());
        t->triggerPlaceholderAction(); // the old action went with its state
        QCOMPARE(tries, 1);

        list.clearListState();
        QCOMPARE(t->placeholderText(), QString());
        // One notice for each change of state: empty, failed, empty again from the action, and
        // cleared. Triggering without an action adds none.
        QCOMPARE(changed.count(), 4);
    }

    // A row stays selected while the screen it opened is on top, and the mark goes when the list
    // appears again.
    void tableSelectionClearsOnAppear()
    {
        auto *nav = new NavigationController(new Listing);
        TabBarController tabs;
        tabs.addViewController(nav);
        KelvaroTest::appear(&tabs);
        auto *list = KelvaroTest::top<Listing>(nav);
        list->sections = {{std::nullopt, {"a", "b"}}};
        list->tableView()->reloadData();
        // The section has no heading, so flat index 1 is the second row, b.
        list->tableView()->tapRow(1);
        QCOMPARE(list->tableView()->selectedFlatIndex(), 1);
        // Pushing and popping another screen makes the list disappear and appear again, which is
        // what clears the selection.
        nav->pushViewController(new Recorder("B"), false);
        nav->popViewControllerAnimated(false);
        QCOMPARE(list->tableView()->selectedFlatIndex(), -1);
    }

    // --- threads -----------------------------------------------------------------------------
    void mainQueueOrder()
    {
        QStringList seen;
        MainQueue::post([&] { seen << "1"; });
        MainQueue::runAndWait([&] { seen << "inline"; }); // on the GUI thread: at once
        MainQueue::post([&] { seen << "2"; });
        // Neither posted call has run yet, as the event loop has not turned since.
        QCOMPARE(seen, QStringList{"inline"});
        KelvaroTest::waitForIdle();
        QCOMPARE(seen, QStringList({"inline", "1", "2"}));
    }

    // Four workers post to the GUI thread and also wait for it. The list needs no lock, because
    // just the GUI thread touches it.
    void backgroundWorkReachesMainThread()
    {
        QStringList seen;
        std::atomic<bool> wrongThread = false;
        QThread *gui = QThread::currentThread();
        for (int w = 0; w < 4; ++w) {
            // The number w is captured by value, since the loop has moved on by the time the
            // worker reads it.
            Background::start([&, w] {
                if (QThread::currentThread() == gui)
                    wrongThread = true;
                for (int i = 0; i < 3; ++i)
                    MainQueue::post([&, w, i] { seen << QStringLiteral("%1.%2").arg(w).arg(i); });
                // Written on the GUI thread and read here after the wait; any value but 42 means
                // runAndWait returned too early.
                int answer = 0;
                MainQueue::runAndWait([&] {
                    if (QThread::currentThread() != gui)
                        wrongThread = true;
                    answer = 42;
                });
                // runAndWait returned: the call has run, and it ran after this worker's posts.
                if (answer != 42)
                    wrongThread = true;
                MainQueue::post([&, w] { seen << QStringLiteral("%1.end").arg(w); });
            });
        }
        // Has to turn the event loop while it waits, since the workers are blocked until their
        // calls have run on this thread.
        KelvaroTest::waitForIdle();
        QVERIFY(!wrongThread);
        QCOMPARE(Background::running(), 0);
        QCOMPARE(MainQueue::pending(), 0);
        // Four workers with three posts and one end each.
        QCOMPARE(seen.size(), 16);
        // The workers may interleave in any way, so the order is compared for each worker by
        // itself.
        for (int w = 0; w < 4; ++w) {
            QStringList mine;
            for (const QString &s : seen)
                if (s.startsWith(QString::number(w) + "."))
                    mine << s;
            QCOMPARE(mine, QStringList({QStringLiteral("%1.0").arg(w), QStringLiteral("%1.1").arg(w),
                                        QStringLiteral("%1.2").arg(w), QStringLiteral("%1.end").arg(w)}));
        }
    }

    void waitForAllWaitsForSlowWorkers()
    {
        // A worker that itself starts a worker: waitForAll covers both.
        std::atomic<int> done = 0;
        // The inner start comes from a worker, at a time when the wait below may already have
        // begun; a wait that counted just the work known at its start would miss it.
        Background::start([&] {
            Background::start([&] {
                MainQueue::runAndWait([&] { ++done; });
            });
            ++done;
        });
        KelvaroTest::waitForIdle();
        // One from the outer work and one from the inner, whose call had to go through the GUI
        // thread.
        QCOMPARE(done.load(), 2);
        QCOMPARE(Background::running(), 0);
    }

    void finishedWorkIsGoneAndItsWorkerReused()
    {
        // Once the wait is over, what the work held is let go, and the next start goes to the
        // worker that just finished (its thread, network manager and connection) rather than to
        // an older one or a new thread.
        QThread *previous = nullptr;
        for (int i = 0; i < 20; ++i) {
            // Moved into the work, which makes the work its sole owner; the weak pointer then
            // tells whether the finished work was really destroyed.
            auto held = std::make_shared<int>(i);
            const std::weak_ptr<int> watch = held;
            QThread *ran = nullptr;
            Background::start([&ran, held = std::move(held)] { ran = QThread::currentThread(); });
            Background::waitForAll();
            // Checked directly after the wait: work that is counted as finished but not yet
            // destroyed would still hold the value.
            QVERIFY(watch.expired());
            QVERIFY(ran);
            if (previous)
                QCOMPARE(ran, previous);
            previous = ran;
        }
    }

    void busyWorkersNeverHoldUpNewWork_data()
    {
        using Work = Background::Work;
        // How many pieces of work are held at the same time before the new one starts.
        QTest::addColumn<int>("stuck");
        QTest::addColumn<int>("kind"); // of the new work
        QTest::newRow("one stuck, more of its kind") << 1 << int(Work::Other);
        // Leaves exactly one side-by-side worker free, which the new work of the same group has to
        // get.
        QTest::newRow("all side-by-side workers but one stuck, more of their kind")
            << Background::MaxSideBySide - 1 << int(Work::ChannelList);
        QTest::newRow("every side-by-side worker stuck, a key press") << Background::MaxSideBySide << int(Work::KeyPress);
        // Far more held work than there can be workers: the surplus waits in line, and the key
        // press must still not stand behind it.
        QTest::newRow("a burst past the ceiling stuck, a key press") << Background::MaxWorkers * 4 << int(Work::KeyPress);
    }

    // Blocks the given number of pieces of work, starts one more, and expects that one to run
    // before the others are let go.
    void busyWorkersNeverHoldUpNewWork()
    {
        // Side-by-side work held as by a receiver that does not answer: while it leaves a worker
        // to its kind, more of it starts at once, and a key press always does.
        QFETCH(int, stuck);
        QFETCH(int, kind);
        // started counts the work that has begun, release holds it back, and ran reports the new
        // work.
        QSemaphore started, release, ran;
        for (int i = 0; i < stuck; ++i)
            Background::start(Background::Work::CurrentChannel, [&] {
                started.release();
                release.acquire();
            });
        // Of a burst larger than the side-by-side limit just that many can begin; waiting for all
        // of them here would run into the timeout.
        const int runningAtOnce = std::min(stuck, Background::MaxSideBySide);
        const bool allStarted = started.tryAcquire(runningAtOnce, 5000);
        Background::start(Background::Work(kind), QStringLiteral("http://root:@receiver"), [&] { ran.release(); });
        // Has to succeed while the others are still held, so the outcome is kept and checked
        // later.
        const bool ranMeanwhile = ran.tryAcquire(1, 5000);
        // One permit for each piece of held work, including those still in line, which take theirs
        // once they start.
        release.release(stuck);
        // The results are checked after this wait, because a failed check returns at once and the
        // work refers to semaphores on this stack.
        KelvaroTest::waitForIdle();
        QVERIFY(allStarted);
        QVERIFY(ranMeanwhile);
        // The permits already taken are gone, so what remains is one for each piece that had to
        // wait.
        QCOMPARE(started.available(), stuck - runningAtOnce); // those that waited ran after all
        QCOMPARE(Background::running(), 0);
    }

    void theCeilingHoldsUnderABurst_data()
    {
        QTest::addColumn<int>("receivers"); // 0: work that runs side by side; else key presses to that many
        // Side-by-side work has a limit of its own, presses to one receiver run one by one, and
        // presses to many are bounded by the number of workers.
        QTest::addColumn<int>("atOnce");    // how many run at one time
        QTest::newRow("side-by-side work") << 0 << Background::MaxSideBySide;
        QTest::newRow("key presses to one receiver") << 1 << 1;
        QTest::newRow("key presses to three receivers") << 3 << 3;
        QTest::newRow("key presses to more receivers than workers") << Background::MaxWorkers * 2 + 1 << Background::MaxWorkers;
    }

    // Starts 200 pieces of work behind a closed gate, measures how many run together, then opens
    // the gate and checks that each of them ran.
    void theCeilingHoldsUnderABurst()
    {
        // A burst into a receiver that hangs: the set stays within its ceiling, the rest waits
        // (and counts as running), and once the receiver answers everything runs, each
        // receiver's presses in the order they were made.
        QFETCH(int, receivers);
        QFETCH(int, atOnce);
        const int burst = 200;
        QSemaphore started, gate;
        // The number running now and the highest number seen; both are changed by several workers
        // at once and are therefore atomic.
        std::atomic<int> now = 0, most = 0;
        QMutex orderMutex;
        std::map<int, QList<int>> order; // per receiver, the presses in the order they ran
        for (int i = 0; i < burst; ++i) {
            // Presses go round the receivers in turn; side-by-side work has none and is collected
            // under -1.
            const int receiver = receivers ? i % receivers : -1;
            auto work = [&, i, receiver] {
                const int n = ++now;
                // Raises the maximum to n unless another worker has already noted more. A failed
                // exchange loads the current value into m, and the loop ends once m is no longer
                // below n.
                for (int m = most.load(); n > m && !most.compare_exchange_weak(m, n);) {}
                started.release();
                // Each piece of work takes the permit and gives it straight back, so the single
                // release below lets all of them through, one after another.
                gate.acquire(); // shut until the receiver answers, then open for all
                gate.release();
                {
                    // Presses to different receivers finish on different workers at the same time,
                    // and the map is shared between them.
                    QMutexLocker lock(&orderMutex);
                    order[receiver].append(i);
                }
                --now;
            };
            if (receivers)
                Background::start(Background::Work::KeyPress, QStringLiteral("http://receiver-%1").arg(receiver), work);
            else
                Background::start(Background::Work::Other, work);
        }
        const bool allStarted = started.tryAcquire(atOnce, 5000);
        // Read while the gate is still shut, when the set is under the most pressure; after the
        // release the numbers would already be falling.
        const int workers = Background::workers();
        const int running = Background::running();
        gate.release();
        KelvaroTest::waitForIdle();
        QVERIFY(allStarted);
        QVERIFY2(workers <= Background::MaxWorkers, qPrintable(QString::number(workers)));
        // Work waiting in line counts as running too, so the whole burst of 200 is seen.
        QCOMPARE(running, burst);
        // Equality checks both sides: the limit is not passed, and the workers allowed are really
        // used.
        QCOMPARE(most.load(), atOnce);
        QCOMPARE(started.available(), burst - atOnce);
        QCOMPARE(Background::running(), 0);
        for (const auto &[receiver, ran] : order) {
            // The presses were numbered in the order they were made, so a sorted copy is the
            // expected order for a receiver. Side-by-side work makes no such promise and is not
            // compared.
            QList<int> sorted = ran;
            std::sort(sorted.begin(), sorted.end());
            if (receivers)
                QCOMPARE(ran, sorted);
            // The division may leave a remainder, which goes to the first receivers. For 3
            // receivers 200 / 3 is 66 with 2 left over, so receivers 0 and 1 have 67 presses and
            // receiver 2 has 66.
            QCOMPARE(ran.size(), receivers ? burst / receivers + (receiver < burst % receivers ? 1 : 0) : burst);
        }
    }

    // The order of key presses is kept for each endpoint by itself, so a press that hangs holds
    // back just the later ones to the same endpoint.
    void keyPressesToOneReceiverDoNotHoldUpAnother()
    {
        // A press hung at one receiver; presses to another (the keypad's endpoint) still go.
        QSemaphore hungStarted, release, ran;
        Background::start(Background::Work::KeyPress, QStringLiteral("http://root:@hung"), [&] {
            hungStarted.release();
            release.acquire();
        });
        // Makes sure the first press really occupies its worker before the others are started.
        const bool hung = hungStarted.tryAcquire(1, 5000);
        for (int i = 0; i < 3; ++i)
            Background::start(Background::Work::KeyPress, QStringLiteral("http://root:@other"), [&] { ran.release(); });
        // Needs all three presses within five seconds, while the first is still held.
        const bool otherRan = ran.tryAcquire(3, 5000);
        release.release();
        KelvaroTest::waitForIdle();
        QVERIFY(hung);
        QVERIFY(otherRan);
    }

    void idleWorkersRetire()
    {
        // Workers that each sent a request, so each has its network manager and that manager's
        // thread; idle past the idle time, all but KeptIdle end, and their managers with them.
        if (!QDir(QStringLiteral("/proc/self/task")).exists())
            QSKIP("needs /proc to see the threads");
        // The idle time belongs to the whole process; the guard puts it back on every way out,
        // including a failed check.
        const auto restore = qScopeGuard([] { Background::setIdleTime(Background::DefaultIdleTime); });
        Background::setIdleTime(std::chrono::milliseconds(20));
        // Workers left by earlier tests retire first, so that the counts below start from a known
        // state.
        QTRY_VERIFY(Background::workers() <= Background::KeptIdle);
        // Network threads that exist already; the later limit is measured from here rather than
        // from zero.
        const int managersBefore = threadsNamed("QNetworkAccessM");

        sim::SimulatedReceiver receiver;
        QVERIFY(receiver.start());
        const QString url = receiver.baseUrl() + QStringLiteral("/web/powerstate");
        const int held = 6;
        // Each piece of work reports that its request is over and then stays, so all six need a
        // worker at the same time.
        QSemaphore sent, release;
        std::atomic<int> answered = 0;
        for (int i = 0; i < held; ++i)
            Background::start(Background::Work::CurrentChannel, [&] {
                // The request is what gives the worker its network manager; without it there would
                // be no such thread to see retire.
                if (Http::sendA(url))
                    ++answered;
                // Released whether or not the request succeeded, so a failure shows in the count
                // of answers and not as a timeout.
                sent.release();
                release.acquire();
            });
        QVERIFY(sent.tryAcquire(held, 20000));
        QCOMPARE(answered.load(), held);
        QCOMPARE(Background::workers(), held);
        QCOMPARE(threadsNamed("Background work"), held); // the thread name is cut to 15 bytes
        // At least, not exactly: threads from before this test may still be among them.
        QVERIFY(threadsNamed("QNetworkAccessM") >= held);
        release.release(held);
        KelvaroTest::waitForIdle();

        // Retried, since a worker ends some time after its idle period and its thread leaves the
        // list later still.
        QTRY_COMPARE(Background::workers(), Background::KeptIdle);
        QTRY_COMPARE(threadsNamed("Background work"), Background::KeptIdle);
        // An upper limit, because a manager thread that was there before may have ended in the
        // meantime.
        QTRY_VERIFY2(threadsNamed("QNetworkAccessM") <= managersBefore + Background::KeptIdle,
                     qPrintable(QString::number(threadsNamed("QNetworkAccessM"))));

        // A new worker comes when work needs one again.
        std::atomic<bool> ranAgain = false;
        // Shows that retiring did not close the set: work started after it still finds a worker.
        for (int i = 0; i < 2; ++i)
            Background::start([&] { ranAgain = true; });
        KelvaroTest::waitForIdle();
        QVERIFY(ranAgain);
    }

    // --- web view, search bar, busy overlay, opening URLs -----------------------------------
    void webViewLinkRule()
    {
        Picky picky;
        Application::instance()->clearOpenedUrls();
        // Replaces the real opener, so the link is noted and reported as opened without starting a
        // browser.
        Application::instance()->setUrlOpener([](const QUrl &) { return true; });
        WebView web;
        web.setDelegate(&picky);
        const QUrl page("http://127.0.0.1:1/grab?format=jpg");
        web.loadRequest(page);
        QCOMPARE(web.url(), page);
        // The serial goes up with each load, which tells a reload from doing nothing when the
        // address stays the same.
        const int serial = web.loadSerial();
        web.linkClicked(QUrl("http://example.org/elsewhere")); // handed to the system
        QCOMPARE(web.url(), page);
        // The refused link changed neither the address nor the serial, so the page was not loaded
        // anew.
        QCOMPARE(web.loadSerial(), serial);
        QCOMPARE(Application::instance()->openedUrls(), QList<QUrl>{QUrl("http://example.org/elsewhere")});
        web.reload();
        QCOMPARE(web.loadSerial(), serial + 1);
        QVERIFY(web.pageNavigation(QUrl("http://127.0.0.1:1/form"))); // asked as Other, allowed
        QCOMPARE(picky.asked.last().second, int(WebViewDelegate::Other));
        // The delegate was asked four times: for the first load, the clicked link, the reload and
        // the navigation of the page itself.
        QCOMPARE(picky.asked.size(), 4);
        QCOMPARE(picky.asked.at(1).second, int(WebViewDelegate::LinkClicked));
        QCOMPARE(picky.asked.at(2).second, int(WebViewDelegate::Reload));
    }

    // WebEngine ends the process when it would start sandboxed as root, so pages are refused
    // before that unless whoever started the app switched the sandbox off.
    void pagesUnavailableAsRoot_data()
    {
        // Passed in rather than read from the process, so both cases can be tested by whichever
        // user runs the tests.
        QTest::addColumn<bool>("asRoot");
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("opens");
        QTest::newRow("a user") << false << QString() << QString() << true;
        QTest::newRow("root") << true << QString() << QString() << false;
        QTest::newRow("root, sandbox off") << true << "QTWEBENGINE_DISABLE_SANDBOX" << "1" << true;
        QTest::newRow("root, flag") << true << "QTWEBENGINE_CHROMIUM_FLAGS" << "--disable-gpu --no-sandbox" << true;
        // A longer word that merely starts with the flag must not count, so the flags have to be
        // compared word by word.
        QTest::newRow("root, other flags") << true << "QTWEBENGINE_CHROMIUM_FLAGS" << "--disable-gpu --no-sandboxing" << false;
        // A variable that is set but empty counts as not set.
        QTest::newRow("root, sandbox variable empty") << true << "QTWEBENGINE_DISABLE_SANDBOX" << "" << false;
    }
    // The reason is empty when pages can open; otherwise it is a text for the user and has to
    // mention root.
    void pagesUnavailableAsRoot()
    {
        QFETCH(bool, asRoot);
        QFETCH(QString, variable);
        QFETCH(QString, value);
        QFETCH(bool, opens);
        // Starts empty and gets at most the one variable of the row, so the settings of the
        // machine running the test play no part.
        QProcessEnvironment environment;
        if (!variable.isEmpty())
            environment.insert(variable, value);
        const QString reason = WebView::pagesUnavailableReason(asRoot, environment);
        QCOMPARE(reason.isEmpty(), opens);
        if (!opens)
            QVERIFY(reason.contains(QLatin1String("root")));
    }

    // Neither control needs a window here: the search bar reports to its delegate, and the overlay
    // is known through the one current instance.
    void searchBarAndHud()
    {
        Searcher searcher;
        Recorder screen("Bouquets");
        auto *bar = new SearchBar;
        bar->setDelegate(&searcher);
        screen.navigationItem()->setTitleView(bar);
        // The navigation item becomes the parent of the bar it is given and so takes over its
        // ownership.
        QCOMPARE(bar->parent(), screen.navigationItem());
        bar->becomeFirstResponder();
        bar->setText("news");
        bar->searchButtonClicked();
        bar->cancelButtonClicked();
        QCOMPARE(searcher.calls, QStringList({"search news", "cancel"}));
        screen.navigationItem()->setTitleView(nullptr);
        QCOMPARE(screen.navigationItem()->titleView(), nullptr);

        auto *hud = new ProgressHUD;
        hud->setText(QStringLiteral("Søker... \nVennligst vent."));
        // Creating an overlay and giving it a text does not show it; just showInView makes it the
        // current one.
        QCOMPARE(ProgressHUD::current(), nullptr);
        hud->showInView(&screen);
        QCOMPARE(ProgressHUD::current(), hud);
        delete hud; // discarding a shown overlay hides it
        QCOMPARE(ProgressHUD::current(), nullptr);
    }
    // A glyph is drawn where its lines run and nowhere else; arcs turn the way their flags say.
    void glyphDrawsItsLines_data()
    {
        QTest::addColumn<QString>("name");
        // A pixel on one of the glyph's lines, in the coordinates of a 24 by 24 image; the blank
        // point beside it must stay untouched.
        QTest::addColumn<QPoint>("inked");
        QTest::addColumn<QPoint>("blank");
        QTest::newRow("up: the chevron's tip, not below it") << "up" << QPoint(12, 8) << QPoint(12, 14);
        QTest::newRow("power: the arc round the bottom") << "power" << QPoint(12, 20) << QPoint(20, 4);
        QTest::newRow("power: the arc's left side") << "power" << QPoint(4, 12) << QPoint(4, 4);
        // The open quarter tells the direction of the arc: if it turned the other way round, the
        // ink would be at the upper right.
        QTest::newRow("spinner: three quarters, the upper right left open") << "spinner" << QPoint(12, 22) << QPoint(19, 5);
        QTest::newRow("spinner: the left quarter") << "spinner" << QPoint(2, 12) << QPoint(12, 12);
        QTest::newRow("play is filled") << "play" << QPoint(11, 12) << QPoint(21, 5);
        QTest::newRow("record: a solid dot") << "record" << QPoint(12, 12) << QPoint(1, 1);
        QTest::newRow("info: ring and stem, hollow between") << "info" << QPoint(12, 14) << QPoint(8, 12);
        QTest::newRow("search: the lens closes on itself") << "search" << QPoint(4, 10) << QPoint(10, 10);
    }
    // Paints the glyph into an image without a window and looks at one pixel on a line and one
    // beside it.
    void glyphDrawsItsLines()
    {
        QFETCH(QString, name);
        QFETCH(QPoint, inked);
        QFETCH(QPoint, blank);
        Glyph glyph;
        glyph.setName(name);
        glyph.setColor(Qt::white);
        glyph.setSize(QSizeF(24, 24));
        QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
        // A new image holds undefined pixels, so it is cleared before anything is drawn.
        image.fill(Qt::transparent);
        {
            // The block ends the painter before the pixels are read.
            QPainter painter(&image);
            glyph.paint(&painter);
        }
        // More than half covered is enough, as smoothed edges need not be solid; the blank point,
        // in contrast, must have no trace of ink.
        QVERIFY2(qAlpha(image.pixel(inked)) > 128, qPrintable(QStringLiteral("no ink at %1,%2").arg(inked.x()).arg(inked.y())));
        QCOMPARE(qAlpha(image.pixel(blank)), 0);
    }

    // A missing icon has to leave its place empty rather than fail; this covers unknown names and
    // the empty one.
    void glyphUnknownNameDrawsNothing()
    {
        for (const QString &name : {QStringLiteral("ok"), QStringLiteral("no-such-glyph"), QString()}) {
            Glyph glyph;
            glyph.setName(name);
            glyph.setSize(QSizeF(48, 48));
            QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            {
                QPainter painter(&image);
                glyph.paint(&painter);
            }
            // Compared with a freshly cleared image, so a single touched pixel anywhere would
            // show.
            QCOMPARE(image, [] { QImage blank(48, 48, QImage::Format_ARGB32_Premultiplied); blank.fill(Qt::transparent); return blank; }());
            QVERIFY(Glyph::outline(name).isEmpty());
        }
        // A cut-off path keeps what came before the cut.
        QCOMPARE(Glyph::parsePath(u"M 1 1 L 5 5 L 9").elementCount(), 2);
    }
};

// Fonts, images and popups need the GUI application to exist before the test object does. The exit
// code is the number of failed tests, so 0 means that all passed.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    TestToolkit t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_toolkit.moc"

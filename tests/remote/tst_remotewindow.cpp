// The app's window (offscreen) on a desktop, against the simulated receiver: the keyboard as the
// remote and the keypad, Escape going back and answering alerts, Tab through every control in
// reading order, lists moved and opened with keys, a tap on the shown tab, the window within the
// screen. Screenshots of the remote under build/screenshots.
#include "application.h"
#include "appwindow.h"
#include "credentialstore.h"
#include "kelvaroappdelegate.h"
#include "kelvoviewcontroller.h"
#include "log.h"
#include "navigationcontroller.h"
#include "profilestore.h"
#include "rootviewcontroller.h"
#include "connectionstatus.h"
#include "settingsviewcontroller.h"
#include "simulatedreceiver.h"
#include "testlog.h"
#include "windowtestmain.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

// Drives the whole application through key and mouse events and judges the result by what the
// simulated receiver logged, by the depth of the navigation stacks and by the accessibility tree.
// Before each test, init() resets the receiver, writes a profile pointing at it into a fresh store
// and has startApp() launch the app and wait for the connection. startApp() ends with an empty
// request log, so the first logged command belongs to the test's own input. cleanup() takes things
// down in reverse: popups, the app, the shared store pointers, then the stores. The demo and
// credential tests drop the app that init() started and launch another on their own preferences.
KELVARO_IMPORT_QML_PLUGINS

namespace {

// Notes, for each read, whether the window had drawn its first frame by then.
class WatchingCredentialStore : public MemoryCredentialStore
{
public:
    // Records the key and the frame state at the moment of the call, then answers from memory as
    // the base class does. The negation makes the second value true once the first frame has been
    // drawn.
    std::optional<QString> read(const QString &key, QString *error = nullptr) override
    {
        reads.append({key, !Application::instance()->firstFramePending()});
        return MemoryCredentialStore::read(key, error);
    }
    // Grows with every read, including those made while a store is being set up, so a test clears
    // it just before the launch it wants to observe.
    QList<std::pair<QString, bool>> reads;
};

// One node of the window's accessibility tree, as a screen reader reads it.
struct Node
{
    // Role, name and state are copies taken when the tree was walked and do not follow later
    // changes in the window; take a new tree() after each change.
    QAccessible::Role role;
    QString name;
    QAccessible::State state;
    // Not owned by the node. It is used to press a control, so the control behind it must still
    // exist at that point.
    QAccessibleInterface *iface;
};

// Walks depth first and appends a parent before its children, so the list follows the order of the
// tree. A null interface ends the branch, and so does a depth above 64, which keeps a tree that
// loops back on itself from recursing for ever.
void collect(QAccessibleInterface *iface, QList<Node> &out, int depth = 0)
{
    if (!iface || depth > 64)
        return;
    // An invisible node is left out of the list, but its children are still visited and judged by
    // their own state.
    if (!iface->state().invisible)
        out.append({iface->role(), iface->text(QAccessible::Name), iface->state(), iface});
    for (int i = 0; i < iface->childCount(); ++i)
        collect(iface->child(i), out, depth + 1);
}

// Takes a snapshot from the window's root. Pointers that find() returned from an earlier snapshot
// dangle once that list is assigned again.
QList<Node> tree(QQuickWindow *window)
{
    QList<Node> out;
    collect(QAccessible::queryAccessibleInterface(window), out);
    return out;
}

// Returns the first node whose role and whole name match, or null if there is none. The pointer
// leads into the given list, so the list must outlive it unchanged.
const Node *find(const QList<Node> &nodes, QAccessible::Role role, const QString &name)
{
    for (const Node &n : nodes) {
        if (n.role == role && n.name == name)
            return &n;
    }
    return nullptr;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, with init() and cleanup()
// around every test and every data row. A slot ending in _data supplies the rows of the test it is
// named after.
class TestRemoteWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void opensWithinTheScreen();
    void keyboardIsTheRemote_data();
    void keyboardIsTheRemote();
    void keyboardIsTheKeypad_data();
    void keyboardIsTheKeypad();
    void tappingAKeySendsIt_data();
    void tappingAKeySendsIt();
    void escapeGoesBackAndAnswersAlerts();
    void tabReachesEveryControlInReadingOrder();
    void listsMoveAndOpenWithKeys();
    void tappingTheShownTabReturnsToItsFirstScreen();
    void treeAScreenReaderCanUse();
    void credentialsAreReadAfterTheFirstFrame();
    void demoLeadsToYourOwnReceiver();

private:
    // Declared outside the slots section, so Qt Test does not run it as a test of its own.
    void startApp();
    QString focusedName() const;

    QTemporaryDir m_prefs;
    // One receiver serves the whole run and keeps its address; init() resets its state between
    // tests.
    sim::SimulatedReceiver m_receiver;
    std::unique_ptr<ProfileStore> m_store;
    std::unique_ptr<ProfileStore> m_ownStore; // the user's own preferences behind a demo
    // Declared after the stores, so it is destroyed before them if cleanup() has not already
    // dropped it.
    std::unique_ptr<KelvaroAppDelegate> m_app;
};

// Sends both settings formats to the temporary directory. This has to come before the first
// QSettings object, because setPath() does not affect objects that already exist.
void TestRemoteWindow::initTestCase()
{
    QVERIFY(m_prefs.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_prefs.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_prefs.path());
    QVERIFY(m_receiver.start());
}

// The store must be shared and hold an active profile before startApp(), which waits for a
// connection to that profile's host. Its credentials live in memory, so each test begins without
// stored passwords.
void TestRemoteWindow::init()
{
    m_receiver.resetState();
    m_receiver.setFirmware(sim::Firmware::Enigma2);
    m_store = std::make_unique<ProfileStore>(QStringLiteral("Kelvaro-remotewindow"),
                                             std::make_shared<MemoryCredentialStore>());
    ProfileStore::setShared(m_store.get());
    m_store->loadList();
    m_store->writeActiveProfile(m_receiver.hostAndPort(), QStringLiteral("root"), QString(), true);
    startApp();
}

// The app goes first, while its store still exists. The shared pointers are then cleared before
// the stores they point to are freed, so nothing can reach a deleted store through
// ProfileStore::shared().
void TestRemoteWindow::cleanup()
{
    KelvaroTest::dismissAllPopups();
    KelvaroTest::waitForIdle();
    m_app.reset();
    ProfileStore::setShared(nullptr);
    ProfileStore::setOwnStore(nullptr);
    m_store.reset();
    m_ownStore.reset();
}

void TestRemoteWindow::cleanupTestCase()
{
    KelvaroTest::waitForIdle();
}

// Works on whatever store is shared at the time, so callers set up the profile first.
void TestRemoteWindow::startApp()
{
    m_app = std::make_unique<KelvaroAppDelegate>();
    QVERIFY(m_app->applicationDidFinishLaunching());
    AppWindow &w = *m_app->window();
    // Without animations a screen change is complete once the window has settled, and the tests
    // need not wait for transitions.
    w.setAnimated(false);
    QVERIFY(KelvaroTest::settle(w));
    QTRY_VERIFY(m_app->rootViewController()->isConnected());
    QVERIFY(KelvaroTest::settle(w));
    // The launch makes requests of its own. Dropping them lets a test wait for one request and
    // know that its own action caused it.
    m_receiver.clearRequestLog();
}

// Follows a user from the demo to a saved receiver. Two stores with different settings names are
// in play, so the test can check after each step which one is shared and which one was written.
void TestRemoteWindow::demoLeadsToYourOwnReceiver()
{
    // The app as --demo starts it: the demo's preferences in front, the user's own behind them.
    m_app.reset();
    m_ownStore = std::make_unique<ProfileStore>(QStringLiteral("Kelvaro-own-remotewindow"),
                                                std::make_shared<MemoryCredentialStore>());
    ProfileStore::setOwnStore(m_ownStore.get());
    const QString host = m_receiver.hostAndPort();
    // Puts a single entry named "Demo receiver" in the shared list and writes it out through the
    // demo's store before the launch, so the app finds it there on starting.
    ConnectionStatus::connectionStatus()->setMyDreamBoxList(
        QVariantList{makeProfile(host, QStringLiteral("root"), QString(), QStringLiteral("Demo receiver"), true)});
    m_store->writeList();
    startApp();
    // Fetched after startApp(), since the window and root controller from init() went away with
    // the first app.
    AppWindow &w = *m_app->window();
    RootViewController *root = m_app->rootViewController();

    // It says so where the user looks, and offers the user's own receiver.
    QVERIFY(root->isDemo());
    QQuickItem *status = w.findItem(QStringLiteral("channelInfo"));
    QVERIFY(status);
    QVERIFY2(QAccessible::queryAccessibleInterface(status)->text(QAccessible::Name).startsWith(QStringLiteral("Demo receiver")),
             qPrintable(QAccessible::queryAccessibleInterface(status)->text(QAccessible::Name)));
    QQuickItem *offer = w.findItem(QStringLiteral("addOwnReceiver"));
    QVERIFY(offer && offer->isVisible());
    QVERIFY(w.saveScreenshot(KelvaroTest::shot(QStringLiteral("remote-demo"))));

    // Going back without saving stays in the demo; the own preferences are untouched.
    NavigationController *stack = m_app->tabBarController()->navigationControllerAt(0);
    QVERIFY(KelvaroTest::click(w, QStringLiteral("addOwnReceiver")));
    QVERIFY(KelvaroTest::settle(w));
    auto *settings = KelvaroTest::top<SettingsViewController>(stack);
    QVERIFY(settings);
    QVERIFY(settings->leavesDemo());
    // An index of -1 stands for no entry of the list: the form is for a new receiver and does not
    // edit the demo's.
    QCOMPARE(settings->DreamboxListIndexInt(), -1);
    QVERIFY(w.saveScreenshot(KelvaroTest::shot(QStringLiteral("settings-own-receiver"))));
    QVERIFY(w.findItem(QStringLiteral("leavesDemo"))); // says where it will be kept
    QVERIFY(KelvaroTest::click(w, QStringLiteral("goBack")));
    QVERIFY(KelvaroTest::settle(w));
    QVERIFY(ProfileStore::isDemo());
    QCOMPARE(ProfileStore::shared(), m_store.get());
    // Opens the settings by name instead of asking the store, so it sees what was really written.
    // The key must still be missing after a visit to the form that ended without saving.
    QVERIFY(!QSettings(QStringLiteral("Kelvaro"), QStringLiteral("Kelvaro-own-remotewindow")).contains("host_preference"));

    // Saved: the receiver is in the user's own preferences, the app has left the demo.
    QVERIFY(KelvaroTest::click(w, QStringLiteral("addOwnReceiver")));
    QVERIFY(KelvaroTest::settle(w));
    // The form was popped on going back, so the old pointer may not be used; the newly pushed
    // screen is fetched again.
    settings = KelvaroTest::top<SettingsViewController>(stack);
    QVERIFY(settings);
    settings->setNameOutlet(QStringLiteral("Living room"));
    settings->setHostnameOutet(host);
    settings->setUsernameOutlet(QStringLiteral("root"));
    settings->setEnigma2Outlet(true);
    QVERIFY(KelvaroTest::click(w, QStringLiteral("saveSettings")));
    QVERIFY(KelvaroTest::settle(w));
    // Saving pops the form, and the app now runs on the own store without having been restarted.
    QCOMPARE(stack->topViewController(), root);
    QVERIFY(!ProfileStore::isDemo());
    QCOMPARE(ProfileStore::shared(), m_ownStore.get());
    QSettings own(QStringLiteral("Kelvaro"), QStringLiteral("Kelvaro-own-remotewindow"));
    QCOMPARE(own.value("host_preference").toString(), host); // what ./run looks for
    QCOMPARE(m_ownStore->readActiveProfile().host, std::optional<QString>(host));
    // Names are gathered from the stored list to prove the separation both ways: "Living room" is
    // in the own preferences and "Demo receiver" is not, while the demo's list below has not
    // gained "Living room".
    QStringList ownNames;
    for (const QVariant &entry : own.value("DreamboxList").toList())
        ownNames << entry.toMap().value(ProfileKey::Name).toString();
    QVERIFY2(ownNames.contains(QStringLiteral("Living room")), qPrintable(ownNames.join('|')));
    QVERIFY(!ownNames.contains(QStringLiteral("Demo receiver")));
    QSettings demo(QStringLiteral("Kelvaro"), QStringLiteral("Kelvaro-remotewindow"));
    for (const QVariant &entry : demo.value("DreamboxList").toList())
        QVERIFY(entry.toMap().value(ProfileKey::Name).toString() != QStringLiteral("Living room"));
    // Leaving the demo makes the app connect again, so this waits for the connection before
    // reading the name and the demo state.
    QTRY_VERIFY(root->isConnected());
    QVERIFY(KelvaroTest::settle(w));
    QVERIFY(!root->isDemo());
    QCOMPARE(root->receiverName(), QStringLiteral("Living room"));
    QVERIFY(!w.findItem(QStringLiteral("addOwnReceiver"))); // no longer shown
    QVERIFY(w.saveScreenshot(KelvaroTest::shot(QStringLiteral("remote-own-receiver"))));
}

// Gives an empty string both when nothing has the focus and when the focused item has no object
// name; the Tab test relies on this to pass over such stops.
QString TestRemoteWindow::focusedName() const
{
    QQuickItem *item = m_app->window()->window()->activeFocusItem();
    return item ? item->objectName() : QString();
}

void TestRemoteWindow::opensWithinTheScreen()
{
    QQuickWindow *win = m_app->window()->window();
    const QRect free = win->screen()->availableGeometry();
    QVERIFY(win->height() <= free.height());
    QVERIFY(win->width() <= free.width());
    // The window takes its preferred 390 by 844 or the free area, whichever is smaller. With 800
    // pixels of free height it must be 800 high, and with 1080 it stays at 844.
    QCOMPARE(win->height(), std::min(844, free.height()));
    QCOMPARE(win->width(), std::min(390, free.width()));
    // On a short screen the remote scrolls to its lower keys instead of hiding them.
    QQuickItem *remote = m_app->window()->findItem(QStringLiteral("remoteKeys"));
    QVERIFY(remote);
    QQuickItem *volume = m_app->window()->findItem(QStringLiteral("btn115volUp"));
    QVERIFY(volume);
    // Maps the lower edge of the volume key into the scrolled content rather than the window, so
    // the result does not depend on the scroll position and can be compared with contentHeight.
    const qreal bottom = volume->mapToItem(remote->property("contentItem").value<QQuickItem *>(),
                                           QPointF(0, volume->height())).y();
    QVERIFY2(bottom <= remote->property("contentHeight").toReal(), "the volume keys lie beyond the scrolled area");
    // It scrolls exactly when its keys are taller than the window.
    QCOMPARE(remote->property("interactive").toBool(),
             remote->property("contentHeight").toReal() > remote->height() + 1);
    QVERIFY(m_app->window()->saveScreenshot(KelvaroTest::shot(QStringLiteral("remote"))));
}

// Several keys share a code, so each alias has its own row: Return and Space both send 352, Escape
// and Backspace 174, and F1 and R 398.
void TestRemoteWindow::keyboardIsTheRemote_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("code");
    QTest::newRow("up") << int(Qt::Key_Up) << "103";
    QTest::newRow("down") << int(Qt::Key_Down) << "108";
    QTest::newRow("left") << int(Qt::Key_Left) << "105";
    QTest::newRow("right") << int(Qt::Key_Right) << "106";
    QTest::newRow("enter is OK") << int(Qt::Key_Return) << "352";
    QTest::newRow("space is OK") << int(Qt::Key_Space) << "352";
    QTest::newRow("escape is exit") << int(Qt::Key_Escape) << "174";
    QTest::newRow("backspace is exit") << int(Qt::Key_Backspace) << "174";
    QTest::newRow("plus") << int(Qt::Key_Plus) << "115";
    QTest::newRow("minus") << int(Qt::Key_Minus) << "114";
    QTest::newRow("M mutes") << int(Qt::Key_M) << "113";
    QTest::newRow("I is info") << int(Qt::Key_I) << "358";
    QTest::newRow("F1 red") << int(Qt::Key_F1) << "398";
    QTest::newRow("F2 green") << int(Qt::Key_F2) << "399";
    QTest::newRow("F3 yellow") << int(Qt::Key_F3) << "400";
    QTest::newRow("F4 blue") << int(Qt::Key_F4) << "401";
    QTest::newRow("R red") << int(Qt::Key_R) << "398";
    QTest::newRow("G green") << int(Qt::Key_G) << "399";
    QTest::newRow("Y yellow") << int(Qt::Key_Y) << "400";
    QTest::newRow("B blue") << int(Qt::Key_B) << "401";
}

// Presses one key on the remote's first screen and compares the first logged command with the full
// request path. The "up" row, for example, expects /web/remotecontrol?command=103.
void TestRemoteWindow::keyboardIsTheRemote()
{
    QFETCH(int, key);
    QFETCH(QString, code);
    QTest::keyClick(m_app->window()->window(), Qt::Key(key));
    QVERIFY(m_receiver.waitForRequests(1, 10000));
    KelvaroTest::waitForIdle();
    // value(0) gives an empty string for an empty log, so a lost command shows as a failed
    // comparison and not as an access out of range.
    QCOMPARE(m_receiver.commandLog().value(0), QStringLiteral("/web/remotecontrol?command=") + code);
    QVERIFY(KelvaroTest::alerts().isEmpty());
}

// An empty logLine means that neither "UP" nor "OK" may be logged. The menu columns give the state
// before and after the tap; the volume row has true in both, so a key that cleared the menu would
// be caught.
void TestRemoteWindow::tappingAKeySendsIt_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("logLine");
    QTest::addColumn<bool>("menuBefore");
    QTest::addColumn<bool>("menuAfter");
    QTest::newRow("up: UP, menu set") << "btn103up" << "103" << "UP" << false << true;
    QTest::newRow("OK: OK, menu cleared") << "btn352ok" << "352" << "OK" << true << false;
    QTest::newRow("volume up: menu as it was") << "btn115volUp" << "115" << "" << true << true;
    QTest::newRow("red: menu set") << "btn398red" << "398" << "" << false << true;
}

// A tap on a key of the remote, with the mouse in the window: the key shows pressed while the
// finger rests, and the release sends its code with its log line and menu state, as the
// operation alone does. The remote fits the window, so nothing scrolls under the tap.
void TestRemoteWindow::tappingAKeySendsIt()
{
    QFETCH(QString, key);
    QFETCH(QString, code);
    QFETCH(QString, logLine);
    QFETCH(bool, menuBefore);
    QFETCH(bool, menuAfter);
    AppWindow &w = *m_app->window();
    RootViewController *root = m_app->rootViewController();
    QQuickItem *remote = w.findItem(QStringLiteral("remoteKeys"));
    QVERIFY(remote);
    QVERIFY(remote->property("contentHeight").toReal() <= remote->height() + 1);
    QVERIFY(!remote->property("interactive").toBool());

    // The menu state the key is to change.
    if (menuBefore != root->isMenu()) {
        // Reaches the wanted state through the screen's own operations: btnInfo sets the menu flag
        // and btn1exit clears it. The comparison below confirms it, and the log is cleared
        // afterwards so that a command sent here is not taken for the tap's.
        QVERIFY(QMetaObject::invokeMethod(root, menuBefore ? "btnInfo" : "btn1exit"));
        KelvaroTest::waitForIdle();
    }
    QCOMPARE(root->isMenu(), menuBefore);
    m_receiver.clearRequestLog();

    QQuickItem *button = w.findItem(key);
    QVERIFY(button && button->isVisible());
    QQuickItem *face = button->findChild<QQuickItem *>(QStringLiteral("pressedFace"));
    QVERIFY(face);
    // The face must be hidden before the press, or its being visible afterwards would prove
    // nothing.
    QVERIFY(!face->isVisible());
    // Takes the centre of the key in scene coordinates, which are the window coordinates that the
    // mouse events expect.
    const QPoint at = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
    // Held in an optional so that the capture covers just the press and the release. The lines are
    // copied out before reset() ends it, and the checks run after that.
    std::optional<KelvaroTest::LogCapture> log;
    log.emplace();
    QTest::mousePress(w.window(), Qt::LeftButton, {}, at);
    QVERIFY(button->property("down").toBool());
    QVERIFY(face->isVisible());
    // Together with the wait after the release, this pins the command to the release: a key that
    // already sent on the press would fail here.
    QVERIFY(m_receiver.commandLog().isEmpty()); // the press alone sends nothing
    QTest::mouseRelease(w.window(), Qt::LeftButton, {}, at);
    QVERIFY(!face->isVisible());
    QVERIFY(m_receiver.waitForRequests(1, 10000));
    KelvaroTest::waitForIdle();
    const QStringList logLines = log->lines();
    log.reset();

    QCOMPARE(m_receiver.commandLog().value(0), QStringLiteral("/web/remotecontrol?command=") + code);
    QCOMPARE(root->isMenu(), menuAfter);
    if (!logLine.isEmpty())
        QVERIFY2(logLines.contains(logLine), qPrintable(logLines.join('|')));
    else
        QVERIFY2(!logLines.contains(QStringLiteral("UP")) && !logLines.contains(QStringLiteral("OK")),
                 qPrintable(logLines.join('|')));
    QVERIFY(KelvaroTest::alerts().isEmpty());
}

// The digits are shifted by one, with zero after nine: 1 sends 2, 9 sends 10 and 0 sends 11.
// Escape sends 1 here, where the remote's screen sends 174.
void TestRemoteWindow::keyboardIsTheKeypad_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("code");
    QTest::newRow("1 sends 2") << int(Qt::Key_1) << "2";
    QTest::newRow("9 sends 10") << int(Qt::Key_9) << "10";
    QTest::newRow("0 sends 11") << int(Qt::Key_0) << "11";
    QTest::newRow("escape is exit") << int(Qt::Key_Escape) << "1";
    QTest::newRow("enter is OK") << int(Qt::Key_Enter) << "352";
    QTest::newRow("page up is bouquet up") << int(Qt::Key_PageUp) << "402";
    QTest::newRow("plus") << int(Qt::Key_Plus) << "115";
    QTest::newRow("blue") << int(Qt::Key_F4) << "401";
}

// The keypad has an endpoint of its own, separate from the active profile, and a different request
// path. The row for the digit 1 expects /cgi-bin/rc?2.
void TestRemoteWindow::keyboardIsTheKeypad()
{
    QFETCH(int, key);
    QFETCH(QString, code);
    // Set before the tab is opened, so that the keypad comes up with a receiver to send to.
    m_store->setKeypadEndpoint({m_receiver.hostAndPort(), QStringLiteral("root"), QString()});
    AppWindow &w = *m_app->window();
    QVERIFY(KelvaroTest::click(w, QStringLiteral("tabKeypad")));
    QVERIFY(KelvaroTest::settle(w));
    QVERIFY(w.findItem(QStringLiteral("btn11zero")));
    // Discards whatever opening the tab requested, so that the key's command is the first entry.
    m_receiver.clearRequestLog();
    QTest::keyClick(w.window(), Qt::Key(key));
    QVERIFY(m_receiver.waitForRequests(1, 10000));
    KelvaroTest::waitForIdle();
    QCOMPARE(m_receiver.commandLog().value(0), QStringLiteral("/cgi-bin/rc?") + code);
}

// The same key means three things depending on what is in front: exit on the remote itself, back
// on a pushed screen and "Cancel" on an alert. The first is covered by the key table above, the
// other two here.
void TestRemoteWindow::escapeGoesBackAndAnswersAlerts()
{
    AppWindow &w = *m_app->window();
    NavigationController *remote = m_app->tabBarController()->navigationControllerAt(0);
    QVERIFY(KelvaroTest::click(w, QStringLiteral("moreFunctions")));
    QVERIFY(KelvaroTest::settle(w));
    QCOMPARE(remote->depth(), 2);

    // Escape on a pushed screen goes back, and sends no key.
    QTest::keyClick(w.window(), Qt::Key_Escape);
    QVERIFY(KelvaroTest::settle(w));
    QCOMPARE(remote->depth(), 1);
    // 174 is the code Escape sends on the remote's first screen; finding it would mean the key
    // both went back and reached the receiver.
    QVERIFY(!m_receiver.commandLog().contains(QStringLiteral("/web/remotecontrol?command=174")));
    // Coming back to the remote makes it query the receiver again. That has to finish before the
    // log is cleared, or its requests would arrive during the alert part.
    QTRY_VERIFY(m_app->rootViewController()->isConnected());
    KelvaroTest::waitForIdle();
    m_receiver.clearRequestLog();

    // With the reconnect alert up, keys stay with it and Escape is its "Cancel": no reconnect.
    m_app->rootViewController()->presentSheet();
    QVERIFY(KelvaroTest::settle(w));
    QCOMPARE(KelvaroTest::alerts().size(), 1);
    QVERIFY(w.findItem(QStringLiteral("alertView")));
    // Up would send 103 if it got past the alert to the remote; the loop over the log at the end
    // would find it.
    QTest::keyClick(w.window(), Qt::Key_Up);
    QTest::keyClick(w.window(), Qt::Key_Escape);
    QVERIFY(KelvaroTest::settle(w));
    QVERIFY(KelvaroTest::alerts().isEmpty());
    QVERIFY(!w.findItem(QStringLiteral("alertView")));
    KelvaroTest::waitForIdle();
    // (Back on the remote, its channel is read again; no key went out.)
    for (const QString &request : m_receiver.commandLog())
        QVERIFY2(!request.startsWith(QLatin1String("/web/remotecontrol")), qPrintable(request));
}

// Collects the object names in the order the focus meets them and compares the whole list, so a
// control that is missing, added or out of place fails the test.
void TestRemoteWindow::tabReachesEveryControlInReadingOrder()
{
    AppWindow &w = *m_app->window();
    const QStringList expected{
        QStringLiteral("testButton"), QStringLiteral("watch"), QStringLiteral("showSettings"), QStringLiteral("moreFunctions"),
        QStringLiteral("loadScreenShot"), QStringLiteral("btn141menu"), QStringLiteral("btnInfo"),
        QStringLiteral("btn1exit"), QStringLiteral("btn103up"), QStringLiteral("btn105left"),
        QStringLiteral("btn352ok"), QStringLiteral("btn106right"), QStringLiteral("btn108down"),
        QStringLiteral("btn398red"), QStringLiteral("btn399green"), QStringLiteral("btn400yellow"),
        QStringLiteral("btn401blue"), QStringLiteral("btn114volDown"), QStringLiteral("btn113mute"),
        QStringLiteral("btn115volUp"), QStringLiteral("tabRemote"), QStringLiteral("tabZap"),
        QStringLiteral("tabRecordings"), QStringLiteral("tabKeypad"), QStringLiteral("tabReceivers")};
    QStringList seen;
    // Allows two Tabs more than the 25 expected names, which leaves room for stops that have no
    // name or were seen before. The loop ends as soon as 25 different names are in, so it does not
    // run on round the window.
    for (int i = 0; i < expected.size() + 2 && seen.size() < expected.size(); ++i) {
        QTest::keyClick(w.window(), Qt::Key_Tab);
        const QString name = focusedName();
        if (!name.isEmpty() && !seen.contains(name))
            seen << name;
    }
    QCOMPARE(seen, expected);
    // The ring shows on the control that has the keyboard's focus.
    QQuickItem *focused = w.window()->activeFocusItem();
    QVERIFY(focused && focused->property("visualFocus").toBool());
    QVERIFY(w.saveScreenshot(KelvaroTest::shot(QStringLiteral("remote-focus"))));

    // The settings form: every field, the switch, Save and Delete are reached in turn.
    QVERIFY(KelvaroTest::click(w, QStringLiteral("tabRemote")));
    QVERIFY(KelvaroTest::click(w, QStringLiteral("showSettings")));
    QVERIFY(KelvaroTest::settle(w));
    QVERIFY(KelvaroTest::click(w, QStringLiteral("nameOutlet")));
    // Starts with the field that was clicked, so six Tabs give seven names. Nothing is filtered
    // here: a stop without a name would appear as an empty entry and fail the comparison.
    QStringList form{focusedName()};
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(w.window(), Qt::Key_Tab);
        form << focusedName();
    }
    QCOMPARE(form, (QStringList{QStringLiteral("nameOutlet"), QStringLiteral("hostnameOutet"),
                                QStringLiteral("usernameOutlet"), QStringLiteral("passwordOutlet"),
                                QStringLiteral("enigma2Outlet"), QStringLiteral("saveSettings"),
                                QStringLiteral("deleteAction")}));
}

void TestRemoteWindow::listsMoveAndOpenWithKeys()
{
    AppWindow &w = *m_app->window();
    QVERIFY(KelvaroTest::click(w, QStringLiteral("tabZap")));
    QVERIFY(KelvaroTest::settle(w));
    QQuickItem *list = w.findItem(QStringLiteral("bouquetList"));
    QVERIFY(list);
    // The list has the focus just from opening the tab, with no click on it, so the arrow keys
    // work at once.
    QVERIFY(list->hasActiveFocus());
    const auto bouquets = m_receiver.bouquets();
    // With three or more bouquets the last row is at least index 2, which tells End apart from a
    // single step down.
    QVERIFY(bouquets.size() >= 3);

    QTest::keyClick(w.window(), Qt::Key_Down);
    // The first Down must land on the first row and not skip to the second.
    QCOMPARE(list->property("currentIndex").toInt(), 0);
    QTest::keyClick(w.window(), Qt::Key_End);
    QCOMPARE(list->property("currentIndex").toInt(), int(bouquets.size()) - 1);
    QTest::keyClick(w.window(), Qt::Key_Home);
    QCOMPARE(list->property("currentIndex").toInt(), 0);
    // Steps from 0 to 1, back to 0 and to 1 again. This checks Up as well and leaves the second
    // bouquet current for Return to open.
    QTest::keyClick(w.window(), Qt::Key_Down);
    QTest::keyClick(w.window(), Qt::Key_Up);
    QTest::keyClick(w.window(), Qt::Key_Down);
    QCOMPARE(list->property("currentIndex").toInt(), 1);
    QVERIFY(w.saveScreenshot(KelvaroTest::shot(QStringLiteral("zap-bouquets-keyboard"))));

    // Enter opens the bouquet under the ring; Page Down moves a screenful through its channels.
    QTest::keyClick(w.window(), Qt::Key_Return);
    QVERIFY(KelvaroTest::settle(w));
    NavigationController *zap = m_app->tabBarController()->navigationControllerAt(1);
    QCOMPARE(zap->depth(), 2);
    QQuickItem *channels = w.findItem(QStringLiteral("channelList"));
    QVERIFY(channels);
    // The focus may reach the new list a little after the window has settled, so this polls; Page
    // Down sent earlier could go elsewhere.
    QTRY_VERIFY(channels->hasActiveFocus());
    QTest::keyClick(w.window(), Qt::Key_PageDown);
    // One step down from the top would give 1, so a larger index shows that the key moved further
    // than a single row.
    QVERIFY(channels->property("currentIndex").toInt() > 1);
    QTest::keyClick(w.window(), Qt::Key_Escape);
    QVERIFY(KelvaroTest::settle(w));
    QCOMPARE(zap->depth(), 1);
}

// Follows the depth of the remote's stack: 2 after opening a screen, still 2 after a visit to
// another tab, and 1 after a tap on the tab already shown.
void TestRemoteWindow::tappingTheShownTabReturnsToItsFirstScreen()
{
    AppWindow &w = *m_app->window();
    NavigationController *remote = m_app->tabBarController()->navigationControllerAt(0);
    QVERIFY(KelvaroTest::click(w, QStringLiteral("moreFunctions")));
    QVERIFY(KelvaroTest::settle(w));
    QCOMPARE(remote->depth(), 2);
    // Another tab first: a tap there only switches.
    QVERIFY(KelvaroTest::click(w, QStringLiteral("tabZap")));
    QVERIFY(KelvaroTest::click(w, QStringLiteral("tabRemote")));
    QVERIFY(KelvaroTest::settle(w));
    QCOMPARE(remote->depth(), 2);
    // The shown tab again: back to its first screen.
    QVERIFY(KelvaroTest::click(w, QStringLiteral("tabRemote")));
    QVERIFY(KelvaroTest::settle(w));
    QCOMPARE(remote->depth(), 1);
    QCOMPARE(remote->topViewController(), m_app->rootViewController());
}

void TestRemoteWindow::treeAScreenReaderCanUse()
{
    AppWindow &w = *m_app->window();
    QQuickWindow *win = w.window();

    // The title is a heading, the tabs are page tabs, the selected one selected.
    QList<Node> nodes = tree(win);
    // Set this environment variable to print role and name of every node, which helps to find the
    // exact names that find() needs.
    if (qEnvironmentVariableIsSet("KELVARO_DUMP_TREE"))
        for (const Node &n : nodes)
            qInfo() << n.role << n.name;
    QVERIFY(find(nodes, QAccessible::Heading, m_receiver.currentServiceName()));
    const Node *remoteTab = find(nodes, QAccessible::PageTab, QStringLiteral("Remote"));
    QVERIFY(remoteTab);
    // remoteTab points into nodes, so it is checked before the list is replaced by the alert's
    // tree.
    QVERIFY(remoteTab->state.selected);
    QVERIFY(find(nodes, QAccessible::PageTab, QStringLiteral("Receivers")));

    // An alert is modal for assistive technology too: the keys behind it cannot be actioned, and
    // once answered the alert leaves the tree.
    m_app->rootViewController()->presentSheet();
    QVERIFY(KelvaroTest::settle(w));
    nodes = tree(win);
    QVERIFY(find(nodes, QAccessible::AlertMessage, QStringLiteral("Can't connect to Dreambox")));
    // The key may have left the tree or still be listed while the alert is up, and both are
    // accepted. If it can be pressed it is pressed, and what counts is that no 352 reaches the
    // receiver.
    const Node *ok = find(nodes, QAccessible::Button, QStringLiteral("OK"));
    if (ok && ok->iface->actionInterface())
        ok->iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    KelvaroTest::waitForIdle();
    QVERIFY(!m_receiver.commandLog().contains(QStringLiteral("/web/remotecontrol?command=352")));
    QVERIFY(find(nodes, QAccessible::Button, QStringLiteral("Reconnect")));
    KelvaroTest::dismissAllPopups();
    QVERIFY(KelvaroTest::settle(w));
    nodes = tree(win);
    QVERIFY(!find(nodes, QAccessible::AlertMessage, QStringLiteral("Can't connect to Dreambox")));
    // Looked up again in the new tree, because the earlier pointer belonged to the replaced list.
    // Now the same press must work, which shows that the alert had been what blocked it.
    ok = find(nodes, QAccessible::Button, QStringLiteral("OK"));
    QVERIFY(ok && ok->iface->actionInterface());
    ok->iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(m_receiver.waitForRequests(1, 10000));
    QCOMPARE(m_receiver.commandLog().value(0), QStringLiteral("/web/remotecontrol?command=352"));

    // The current channel's row is checked, the others are not; no name carries a control
    // character (receivers mark emphasis with U+0086/U+0087).
    QVERIFY(KelvaroTest::click(w, QStringLiteral("tabZap")));
    QVERIFY(KelvaroTest::settle(w));
    // Opens the first bouquet by its first row, to get a list that holds the current channel among
    // others.
    QVERIFY(KelvaroTest::click(w, QStringLiteral("row_0_0")));
    QVERIFY(KelvaroTest::settle(w));
    QTRY_VERIFY(w.findItem(QStringLiteral("channelList")));
    nodes = tree(win);
    const Node *current = find(nodes, QAccessible::ListItem, m_receiver.currentServiceName());
    QVERIFY(current);
    QVERIFY(current->state.checked);
    int unchecked = 0;
    for (const Node &n : std::as_const(nodes)) {
        // Accepts 0x20 to 0x7e and everything from 0xa0 up. The emphasis mark U+0086 falls in the
        // gap and fails, while a letter such as U+00E4 passes.
        for (const QChar c : n.name)
            QVERIFY2(c.unicode() >= 0x20 && (c.unicode() < 0x7f || c.unicode() > 0x9f), qPrintable(n.name));
        if (n.role == QAccessible::ListItem && n.name != m_receiver.currentServiceName()) {
            QVERIFY2(!n.state.checked, qPrintable(n.name));
            ++unchecked;
        }
    }
    // Without at least one other row the loop would have checked nothing about unchecked channels
    // and still passed.
    QVERIFY(unchecked > 0);

    // The keypad's endpoint form: its heading, its explanation and every field named.
    m_store->setKeypadEndpoint({m_receiver.hostAndPort(), QStringLiteral("root"), QStringLiteral("secret")});
    QVERIFY(KelvaroTest::click(w, QStringLiteral("tabKeypad")));
    QVERIFY(KelvaroTest::settle(w));
    m_app->tabBarController()->navigationControllerAt(3)->topViewController()->metaObject()->invokeMethod(
        m_app->tabBarController()->navigationControllerAt(3)->topViewController(), "editEndpoint");
    QVERIFY(KelvaroTest::settle(w));
    nodes = tree(win);
    QVERIFY(find(nodes, QAccessible::Heading, QStringLiteral("Keypad endpoint")));
    QVERIFY(find(nodes, QAccessible::StaticText,
                 QStringLiteral("The keypad sends every key to this receiver, whichever receiver is active.")));
    QVERIFY(find(nodes, QAccessible::EditableText, QStringLiteral("Keypad password")));
    QVERIFY(find(nodes, QAccessible::EditableText, QStringLiteral("Keypad host")));

    // The settings form's password field has its name.
    QVERIFY(KelvaroTest::click(w, QStringLiteral("tabRemote")));
    QVERIFY(KelvaroTest::click(w, QStringLiteral("showSettings")));
    QVERIFY(KelvaroTest::settle(w));
    nodes = tree(win);
    QVERIFY(find(nodes, QAccessible::EditableText, QStringLiteral("Password")));
    QVERIFY(find(nodes, QAccessible::EditableText, QStringLiteral("Host")));
}

// The test defined below still runs, since Qt Test goes by the slots declared in the class and not
// by where their bodies stand.
KELVARO_WINDOW_TEST_MAIN(TestRemoteWindow)

// The window draws before the credential store is asked; the first current-channel query still
// carries the stored password, which this receiver demands.
void TestRemoteWindow::credentialsAreReadAfterTheFirstFrame()
{
    // The app started by init() goes before its store is replaced; the shared pointer is also
    // cleared first, because assigning m_store frees the store it points to.
    m_app.reset();
    sim::Options options;
    options.user = QStringLiteral("root");
    // Holds a letter outside ASCII, so the connection also depends on the password's encoding
    // surviving the way from the store to the request.
    options.password = QStringLiteral("p\u00e4ss");
    sim::SimulatedReceiver locked(options);
    QVERIFY(locked.start());
    auto credentials = std::make_shared<WatchingCredentialStore>();
    ProfileStore::setShared(nullptr);
    m_store = std::make_unique<ProfileStore>(QStringLiteral("Kelvaro-remotewindow-locked"), credentials);
    ProfileStore::setShared(m_store.get());
    m_store->writeActiveProfile(locked.hostAndPort(), options.user, options.password, true);
    // Drops the reads made while the profile was written, since those happened before the launch
    // and would count as too early.
    credentials->reads.clear();

    m_app = std::make_unique<KelvaroAppDelegate>();
    QVERIFY(m_app->applicationDidFinishLaunching());
    QTRY_VERIFY(m_app->rootViewController()->isConnected());
    // Guards the loop below, which would pass over an empty list without checking anything.
    QVERIFY(!credentials->reads.isEmpty());
    bool readPassword = false;
    for (const auto &[key, afterFrame] : std::as_const(credentials->reads)) {
        QVERIFY2(afterFrame, qPrintable(key + QStringLiteral(" was read before the first frame")));
        readPassword = readPassword || key.startsWith(QLatin1String("password_preference")); // the active password
    }
    QVERIFY(readPassword);
    KelvaroTest::waitForIdle();
    // The receiver is a local object and is gone when this function returns, before cleanup()
    // runs, so the app that talks to it has to go first.
    m_app.reset();
}

#include "tst_remotewindow.moc"

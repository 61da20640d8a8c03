// Screens pushed for one visit go once they are popped: in the app's own window (offscreen),
// against a simulated Enigma2 and a simulated Enigma1 receiver, each such screen is opened the way
// a user opens it, left with the back button, and must then be deleted. Screens made once and
// reused (the tools screen, the timers screen, the receiver settings of the remote, one bouquet
// screen on Enigma2) must instead outlive the pop, so that the next visit finds them again.
#include "appwindow.h"
#include "connectionstatus.h"
#include "credentialstore.h"
#include "kelvaroappdelegate.h"
#include "profilestore.h"
#include "rootviewcontroller.h"
#include "simulatedreceiver.h"
#include "tabbarcontroller.h"
#include "tableviewcontroller.h"
#include "windowtestmain.h"

#include <QPointer>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtTest>

KELVARO_IMPORT_QML_PLUGINS

namespace {

// The class name of the screen on top of `nav` ("" when there is none).
QByteArray topClass(NavigationController *nav)
{
    ViewController *top = nav ? nav->topViewController() : nullptr;
    return top ? QByteArray(top->metaObject()->className()) : QByteArray();
}

// Taps row (`section`, `row`) of the list named `list` once the screen on top has it, scrolling
// the list so that the row is laid out first.
bool tapRow(AppWindow &w, NavigationController *nav, const QString &list, int section, int row)
{
    TableView *table = nullptr;
    QQuickItem *view = nullptr;
    const bool ready = QTest::qWaitFor([&] {
        auto *top = qobject_cast<TableViewController *>(nav->topViewController());
        table = top ? top->tableView() : nullptr;
        view = w.findItem(list);
        return table && view && view->isVisible() && table->numberOfRowsInSection(section) > row;
    }, 10000);
    if (!ready || !KelvaroTest::settle(w))
        return false;
    QMetaObject::invokeMethod(view, "positionViewAtIndex", Q_ARG(int, table->flatIndexOf(section, row)),
                              Q_ARG(int, 1 /* ListView.Center */));
    if (!KelvaroTest::settle(w))
        return false;
    return KelvaroTest::click(w, QStringLiteral("row_%1_%2").arg(section).arg(row));
}

// Types `text` into the top bar's search field once it has the focus, then Return.
bool search(AppWindow &w, const QString &text)
{
    QQuickItem *field = nullptr;
    if (!QTest::qWaitFor([&] {
            field = w.findItem(QStringLiteral("searchField"));
            return field && field->isVisible() && field->hasActiveFocus();
        }, 5000))
        return false;
    for (const QChar c : text)
        QTest::keyClick(w.window(), c.toLatin1());
    QTest::keyClick(w.window(), Qt::Key_Return);
    return true;
}

// One step of a user's way to a screen: "row:<list>:<section>:<row>" taps a row,
// "search:<text>" searches, anything else is the objectName of a button to tap.
bool step(AppWindow &w, NavigationController *nav, const QString &s)
{
    const QStringList parts = s.split(QLatin1Char(':'));
    bool done = false;
    if (parts.first() == QLatin1String("row") && parts.size() == 4)
        done = tapRow(w, nav, parts[1], parts[2].toInt(), parts[3].toInt());
    else if (parts.first() == QLatin1String("search") && parts.size() == 2)
        done = search(w, parts[1]);
    else
        done = KelvaroTest::click(w, s);
    return done && KelvaroTest::settle(w);
}

} // namespace

class TestPoppedScreens : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void poppedScreensAreDeleted_data();
    void poppedScreensAreDeleted();

private:
    QTemporaryDir m_prefs;
    sim::SimulatedReceiver m_enigma2;
    sim::SimulatedReceiver m_enigma1{sim::Options{.firmware = sim::Firmware::Enigma1}};
};

void TestPoppedScreens::initTestCase()
{
    QVERIFY(m_prefs.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_prefs.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_prefs.path());
    QVERIFY(m_enigma2.start());
    QVERIFY(m_enigma1.start());
}

void TestPoppedScreens::cleanupTestCase()
{
    KelvaroTest::waitForIdle();
}

void TestPoppedScreens::poppedScreensAreDeleted_data()
{
    QTest::addColumn<bool>("enigma2");
    QTest::addColumn<int>("tab");              // the tab whose stack the screen goes on
    QTest::addColumn<QStringList>("steps");    // the taps that bring it up, the last one opens it
    QTest::addColumn<QByteArray>("screen");    // its class
    QTest::addColumn<bool>("kept");            // made once and reused: it outlives the pop

    const QStringList channels{"testButton", "row:bouquetList:0:0"};
    const QStringList guide = channels + QStringList{"row:channelList:0:0"};
    const QStringList nowNext = channels + QStringList{"showEpgNowAndNext"};
    const QStringList results{"testButton", "showSearch", "search:Tom & Jerry"};
    const QStringList recording{"tabRecordings", "row:movieList:0:0"};
    const QStringList zap{"tabZap", "row:bouquetList:0:0"};
    const QStringList receiver{"tabReceivers", "editButtonClicked", "row:dreamboxList:0:0"};

    for (const bool e2 : {true, false}) {
        const QByteArray fw = e2 ? "enigma2 " : "enigma1 ";
        auto row = [&](const char *name, int tab, const QStringList &steps, const char *screen, bool kept) {
            QTest::newRow(fw + name) << e2 << tab << steps << QByteArray(screen) << kept;
        };
        // Made anew for each visit.
        if (!e2)
            row("bouquets of the remote", 0, {"testButton"}, "BoquetViewController", false);
        row("channel list", 0, channels, "ChannelViewController", false);
        row("channel guide", 0, guide, "EventViewController", false);
        row("event of the guide", 0, guide + QStringList{"row:eventList:1:0"}, "CurrentEventViewController", false);
        if (e2) {
            row("now and next", 0, nowNext, "EpgNowAndNextViewController", false);
            row("event of now and next", 0, nowNext + QStringList{"row:nowNextList:0:0"}, "CurrentEventViewController", false);
            row("search results", 0, results, "SearchEPGViewController", false);
            row("event of the search", 0, results + QStringList{"row:searchResultList:0:0"}, "CurrentEventViewController", false);
        }
        row("zap channel list", 1, zap, "ChannelZapViewController", false);
        row("recording detail", 2, recording, "CurrentMovieViewController", false);
        row("receiver settings of the list", 4, receiver, "SettingsViewController", false);
        // Made once and reused.
        if (e2)
            row("bouquets of the remote (kept)", 0, {"testButton"}, "BoquetViewController", true);
        row("tools (kept)", 0, {"moreFunctions"}, "MoreFunctionsViewController", true);
        row("timers of the tools (kept)", 0, {"moreFunctions", "timers"}, "TimerListViewController", true);
        row("settings of the remote (kept)", 0, {"showSettings"}, "SettingsViewController", true);
        row("timers of the recordings (kept)", 2, {"tabRecordings", "showTimers"}, "TimerListViewController", true);
    }
}

void TestPoppedScreens::poppedScreensAreDeleted()
{
    QFETCH(bool, enigma2);
    QFETCH(int, tab);
    QFETCH(QStringList, steps);
    QFETCH(QByteArray, screen);
    QFETCH(bool, kept);
    sim::SimulatedReceiver &receiver = enigma2 ? m_enigma2 : m_enigma1;
    ProfileStore store(QStringLiteral("KelvaroPoppedScreens") + QTest::currentDataTag(), std::make_shared<MemoryCredentialStore>());
    ProfileStore::setShared(&store);
    store.loadList();
    store.appendProfile(makeProfile(receiver.hostAndPort(), "root", "pw", "Living room", enigma2));
    store.writeActiveProfile(receiver.hostAndPort(), "root", "pw", enigma2);
    ConnectionStatus::clearCache();

    KelvaroAppDelegate delegate;
    AppWindow &w = *delegate.window();
    w.setAnimated(false);
    QVERIFY(delegate.applicationDidFinishLaunching());
    QVERIFY(KelvaroTest::settle(w));
    QCOMPARE(ConnectionStatus::connectionStatus()->isEnigma2(), enigma2);
    QTRY_VERIFY(delegate.rootViewController()->isConnected());
    NavigationController *nav = delegate.tabBarController()->navigationControllerAt(tab);
    QVERIFY(nav);

    // The way there; the last tap opens the screen (some screens are pushed from background work).
    for (qsizetype i = 0; i + 1 < steps.size(); ++i)
        QVERIFY2(step(w, nav, steps[i]), qPrintable(steps[i]));
    const int depth = nav->depth();
    QVERIFY2(step(w, nav, steps.last()), qPrintable(steps.last()));
    QTRY_COMPARE(nav->depth(), depth + 1);
    QCOMPARE(topClass(nav), screen);
    QVERIFY(KelvaroTest::settle(w));
    QPointer<ViewController> shown = nav->topViewController();

    QVERIFY(KelvaroTest::click(w, "goBack"));
    QVERIFY(KelvaroTest::settle(w));
    QCOMPARE(nav->depth(), depth);
    if (kept) {
        KelvaroTest::waitForIdle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(shown);
        // The next visit gets the same screen.
        QVERIFY(step(w, nav, steps.last()));
        QTRY_COMPARE(nav->depth(), depth + 1);
        QCOMPARE(nav->topViewController(), shown.data());
    } else {
        QTRY_VERIFY(!shown);
    }

    KelvaroTest::waitForIdle();
    ProfileStore::setShared(nullptr);
}

KELVARO_WINDOW_TEST_MAIN(TestPoppedScreens)

#include "tst_poppedscreens.moc"

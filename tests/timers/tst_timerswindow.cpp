// The Timers screen in the app's own window (offscreen), Enigma2 against the simulated receiver:
// an event of the guide recorded from its detail, then the Timers screen opened from the tools
// screen shows that timer (what the eye sees and what a screen reader is told), and deletes it
// after the confirmation; the Recordings tab's bar button opens the same list. Screenshots of the
// list, the row's menu and the confirmation under the build folder.
#include "appwindow.h"
#include "connectionstatus.h"
#include "credentialstore.h"
#include "currenteventviewcontroller.h"
#include "eventviewcontroller.h"
#include "kelvaroappdelegate.h"
#include "movielistviewcontroller.h"
#include "profilestore.h"
#include "simulatedreceiver.h"
#include "testreceiver.h"
#include "timerlistviewcontroller.h"
#include "windowtestmain.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

KELVARO_IMPORT_QML_PLUGINS

namespace {

// Used in three roles below: the event title searched for in the guide, the text of the table row,
// and the accessible name of that row.
const QString TomAndJerry = QStringLiteral("Tom & Jerry");

} // namespace

// One long slot does the work, since each step builds on what the step before left behind: the
// timer recorded from the guide is the one listed, and the one listed is the one deleted.
class TestTimersWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void timerFromTheGuideIsListedAndDeleted();

private:
    // Holds the settings written during the run; the directory goes with the test object.
    QTemporaryDir m_prefs;
    sim::SimulatedReceiver m_receiver;
};

void TestTimersWindow::initTestCase()
{
    QVERIFY(m_prefs.isValid());
    // Both settings formats are pointed at the temporary directory before a ProfileStore exists,
    // so the test does not read or write the settings of the user running it.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_prefs.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_prefs.path());
    QVERIFY(m_receiver.start());
    // With no screen reader attached, accessibility has to be switched on by hand; the name,
    // description and role checks further down rely on it.
    QAccessible::setActive(true);
}

void TestTimersWindow::cleanupTestCase()
{
    // Lets outstanding background work end while the simulated receiver, a member of this object,
    // is still alive.
    KelvaroTest::waitForIdle();
}

void TestTimersWindow::timerFromTheGuideIsListedAndDeleted()
{
    ProfileStore store(QStringLiteral("KelvaroTimersWindow"), std::make_shared<MemoryCredentialStore>());
    // The shared pointer refers to a local object, so it is set back to null at the end, before
    // the store goes out of scope.
    ProfileStore::setShared(&store);
    store.loadList();
    store.appendProfile(makeProfile(m_receiver.hostAndPort(), "root", "pw", "Living room", true));
    store.writeActiveProfile(m_receiver.hostAndPort(), "root", "pw", true);
    // Another timer that stays: the list shows more than the one added.
    sim::SimulatedReceiver::Timer other;
    other.reference = m_receiver.bouquets().constFirst().channels.constLast().reference;
    other.name = QStringLiteral("Weekend news");
    // Starts two days ahead and lasts 1800 seconds, half an hour, so it is still waiting for the
    // whole run.
    other.begin = QDateTime::currentSecsSinceEpoch() + 2 * 86400;
    other.end = other.begin + 1800;
    // A non-zero value (32 | 64 = 96), in contrast to the timer made from the guide; the
    // repeatLabel looked for below goes with it.
    other.repeated = 32 | 64;
    QVERIFY(m_receiver.addTimer(other));

    KelvaroAppDelegate delegate;
    AppWindow &w = *delegate.window();
    // Without animation a pushed screen or popup is in its final place once the window has
    // settled.
    w.setAnimated(false);
    QVERIFY(delegate.applicationDidFinishLaunching());
    QVERIFY(KelvaroTest::settle(w));
    NavigationController *remote = delegate.tabBarController()->navigationControllerAt(0);
    QVERIFY(remote);

    // The guide of Das Erste HD, pushed as the channel browser does; Tom & Jerry recorded.
    const auto channel = KelvaroTest::channelNamed(m_receiver.bouquets().constFirst(), QStringLiteral("Das Erste HD"));
    QVERIFY(!channel.reference.isEmpty());
    // Created without a parent, so the navigation stack takes it over when it is pushed.
    auto *guide = new EventViewController;
    guide->setServiceReference(channel.reference);
    guide->setServiceName(channel.name);
    remote->pushViewController(guide, false);
    QVERIFY(KelvaroTest::settle(w));
    // Takes the first matching event of the four sections. It must start more than 60 seconds from
    // now, so that the timer is still waiting when the list is checked; an event without a start
    // counts as 0 and is passed over.
    std::optional<IndexPath> tom;
    for (int s = 0; s < 4 && !tom; ++s)
        for (int r = 0; r < guide->eventsInSection(s).size() && !tom; ++r)
            if (guide->eventsInSection(s).at(r)->title() == std::optional<QString>(TomAndJerry)
                && guide->eventsInSection(s).at(r)->begin().value_or(0) > QDateTime::currentSecsSinceEpoch() + 60)
                tom = IndexPath {s, r};
    QVERIFY(tom);
    QQuickItem *eventList = w.findItem("eventList");
    QVERIFY(eventList);
    // A list view creates items just for the rows near its visible part, so the row is brought in
    // before it is looked up by name. The index is the flat one, which counts headings too, and
    // mode 1 is ListView.Center.
    QMetaObject::invokeMethod(eventList, "positionViewAtIndex",
                              Q_ARG(int, guide->tableView()->flatIndexOf(tom->section, tom->row)), Q_ARG(int, 1));
    QVERIFY(KelvaroTest::settle(w));
    QVERIFY(KelvaroTest::click(w, QStringLiteral("row_%1_%2").arg(tom->section).arg(tom->row)));
    QVERIFY(KelvaroTest::settle(w));
    auto *detail = KelvaroTest::top<CurrentEventViewController>(remote);
    QVERIFY(detail);
    // Copied now, because the detail screen leaves the stack before the value is needed for the
    // check on the deleted timer.
    const qint64 begin = qint64(*detail->event()->begin());
    QVERIFY(KelvaroTest::click(w, "RecordEventClick"));
    QVERIFY(KelvaroTest::settle(w));
    // The receiver's answer comes back as an alert, which has to be closed before the screens
    // below it can be used.
    QCOMPARE(KelvaroTest::lastAlert()->title(), QStringLiteral("Timer Successfully added"));
    QVERIFY(KelvaroTest::click(w, "popupButton0"));
    QVERIFY(KelvaroTest::settle(w));

    // Back to the remote, on to the tools and their Timers row.
    remote->popToRootViewControllerAnimated(false);
    QVERIFY(KelvaroTest::settle(w));
    QVERIFY(KelvaroTest::click(w, "moreFunctions"));
    QVERIFY(KelvaroTest::settle(w));
    QVERIFY(KelvaroTest::click(w, "timers"));
    QVERIFY(KelvaroTest::settle(w));
    auto *timers = KelvaroTest::top<TimerListViewController>(remote);
    QVERIFY(timers);
    QCOMPARE(KelvaroTest::textOf(w, "title"), QStringLiteral("Timers"));
    // Retried until it holds, as the rows may arrive after the screen is shown. The timer from the
    // guide comes before the one two days ahead.
    QTRY_COMPARE(timers->tableView()->rowTexts(), (QStringList{TomAndJerry, other.name}));
    QVERIFY(KelvaroTest::settle(w));
    QCOMPARE(w.findItem("timerList")->property("count").toInt(), 3); // the heading and two rows

    // The row as seen and as told.
    QQuickItem *row = w.findItem("row_0_0");
    QVERIFY(row);
    // Collects the visible labels as "name=text" and sorts them, so the check does not depend on
    // the order of the child items. Having exactly four entries also proves that this row shows no
    // repeatLabel.
    QStringList shown;
    for (QQuickItem *label : row->findChildren<QQuickItem *>())
        if (label->objectName().endsWith("Label") && label->isVisible())
            shown << label->objectName() + "=" + label->property("text").toString();
    shown.sort();
    // Taken from the controller because the times depend on when the test runs; the check is that
    // the row shows this very text.
    const QString span = timers->timeSpanText(*timers->timerAt({0, 0}));
    QCOMPARE(shown, (QStringList{"channelLabel=Das Erste HD", "nameLabel=Tom & Jerry", "stateLabel=Waiting",
                                 "timeLabel=" + span}));
    QAccessibleInterface *a11y = QAccessible::queryAccessibleInterface(row);
    QVERIFY(a11y);
    QCOMPARE(a11y->text(QAccessible::Name), TomAndJerry);
    QCOMPARE(a11y->text(QAccessible::Description), "Das Erste HD, " + span + ", Waiting");
    QAccessibleInterface *heading = QAccessible::queryAccessibleInterface(w.findItem("header_0"));
    QVERIFY(heading);
    QCOMPARE(heading->role(), QAccessible::Heading);
    QCOMPARE(heading->text(QAccessible::Name), QStringLiteral("Scheduled"));
    QVERIFY(w.findItem("repeatLabel"));
    QVERIFY(w.saveScreenshot(KelvaroTest::shot("timers-list")));

    // Deleted after the menu and the confirmation.
    QVERIFY(KelvaroTest::click(w, "row_0_0"));
    QVERIFY(KelvaroTest::settle(w));
    QCOMPARE(KelvaroTest::textOf(w, "popupButton0"), QStringLiteral("Delete Timer"));
    QVERIFY(w.saveScreenshot(KelvaroTest::shot("timers-menu")));
    QVERIFY(KelvaroTest::click(w, "popupButton0"));
    QVERIFY(KelvaroTest::settle(w));
    QCOMPARE(KelvaroTest::textOf(w, "popupButton1"), QStringLiteral("Delete"));
    QVERIFY(w.saveScreenshot(KelvaroTest::shot("timers-confirm")));
    QVERIFY(KelvaroTest::click(w, "popupButton1"));
    QVERIFY(KelvaroTest::settle(w));
    // Asks the receiver rather than the list, so a row that merely vanished from the screen would
    // not pass.
    const auto left = m_receiver.timerRecords();
    QCOMPARE(left.size(), 1);
    QCOMPARE(left.first().name, other.name);
    for (const auto &t : left)
        QVERIFY(!(t.reference == channel.reference && t.begin == begin));
    // The list catches up after the receiver has dropped the timer, hence the retry; the count of
    // 2 below is the heading and one row.
    QTRY_COMPARE(timers->tableView()->rowTexts(), QStringList{other.name});
    QVERIFY(KelvaroTest::settle(w));
    QCOMPARE(w.findItem("timerList")->property("count").toInt(), 2);
    QVERIFY(w.saveScreenshot(KelvaroTest::shot("timers-after-delete")));

    // The Recordings tab's bar button leads to the same list.
    QVERIFY(KelvaroTest::click(w, "tabRecordings"));
    QVERIFY(KelvaroTest::settle(w));
    QVERIFY(KelvaroTest::click(w, "showTimers"));
    QVERIFY(KelvaroTest::settle(w));
    // Tab 2 has its own navigation stack and so its own timer screen, which must load the list for
    // itself.
    NavigationController *recordings = delegate.tabBarController()->navigationControllerAt(2);
    auto *fromRecordings = KelvaroTest::top<TimerListViewController>(recordings);
    QVERIFY(fromRecordings);
    QCOMPARE(KelvaroTest::textOf(w, "title"), QStringLiteral("Timers"));
    QTRY_COMPARE(fromRecordings->tableView()->rowTexts(), QStringList{other.name});

    // Work still running may use the shared store, so it has to end before the pointer is cleared.
    KelvaroTest::waitForIdle();
    ProfileStore::setShared(nullptr);
}

KELVARO_WINDOW_TEST_MAIN(TestTimersWindow)

#include "tst_timerswindow.moc"

// The guide in the real QML window (offscreen), Enigma2 against the simulated receiver: one
// channel's guide in day sections with headings a screen reader finds, the event running now
// described as such, an event opened, recorded, the alert, and the timer on the receiver.
// Saves screenshots of the guide and the event detail under the build folder.
#include "appwindow.h"
#include "connectionstatus.h"
#include "currenteventviewcontroller.h"
#include "eventviewcontroller.h"
#include "simulatedreceiver.h"
#include "windowtestmain.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

KELVARO_IMPORT_QML_PLUGINS

namespace {

QString shot(const QString &name)
{
    return QStringLiteral(KELVARO_BUILD_DIR "/screenshots/") + name + QStringLiteral(".png");
}

QString textOf(AppWindow &w, const QString &objectName)
{
    QQuickItem *item = w.findItem(objectName);
    return item ? item->property("text").toString() : QString();
}

// Brings a row of the list into view (as a user scrolls to it).
void showRow(QQuickItem *list, int flatIndex)
{
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, flatIndex), Q_ARG(int, 1 /* ListView.Center */));
}

} // namespace

class TestGuideWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void guideEventRecordAndAlert();

private:
    sim::SimulatedReceiver m_receiver;
};

void TestGuideWindow::initTestCase()
{
    QVERIFY(m_receiver.start());
    QDir().mkpath(QStringLiteral(KELVARO_BUILD_DIR "/screenshots"));
    ConnectionStatus::connectionStatus()->setActiveReceiver(m_receiver.hostAndPort(), QStringLiteral("root"),
                                                            QStringLiteral("pw"), true);
    QAccessible::setActive(true);
}

void TestGuideWindow::cleanupTestCase()
{
    KelvaroTest::waitForIdle();
}

void TestGuideWindow::guideEventRecordAndAlert()
{
    sim::SimulatedReceiver::Channel channel;
    for (const auto &c : m_receiver.bouquets().constFirst().channels)
        if (c.name == QLatin1String("Das Erste HD"))
            channel = c;
    QVERIFY(!channel.reference.isEmpty());

    // The guide as the channel browser pushes it: on the Remote tab's stack.
    auto *tabs = new TabBarController;
    auto *guide = new EventViewController;
    guide->setServiceReference(channel.reference);
    guide->setServiceName(channel.name);
    auto *stack = new NavigationController(new ViewController(QStringLiteral("MissingInterface"), QUrl(QStringLiteral("qrc:/Kelvaro/MissingInterface.qml"))));
    stack->tabBarItem()->setTitle(QStringLiteral("Remote"));
    stack->tabBarItem()->setGlyph(QStringLiteral("remote"));
    tabs->setViewControllers({stack});
    AppWindow w(tabs);
    w.setAnimated(false);
    QVERIFY(w.show());
    QVERIFY(KelvaroTest::settle(w));
    stack->pushViewController(guide, false);
    QVERIFY(KelvaroTest::settle(w));

    // Day sections, each header a heading; the rows came after the window had first asked.
    QCOMPARE(textOf(w, "title"), channel.name);
    QQuickItem *list = w.findItem("eventList");
    QVERIFY(list);
    const int events = int(guide->eventsYesterday().size() + guide->eventsToday().size()
                           + guide->eventsTomorrow().size() + guide->events().size());
    QVERIFY(events > 20);
    QCOMPARE(list->property("count").toInt(), 4 + events);
    QQuickItem *yesterday = w.findItem("header_0");
    QVERIFY(yesterday);
    QAccessibleInterface *heading = QAccessible::queryAccessibleInterface(yesterday);
    QVERIFY(heading);
    QCOMPARE(heading->role(), QAccessible::Heading);
    QCOMPARE(heading->text(QAccessible::Name), QStringLiteral("Yesterday"));

    // Today's section at the top, as a user scrolls to it.
    TableView *table = guide->tableView();
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, table->flatIndexOf(1, 0) - 1),
                              Q_ARG(int, 0 /* ListView.Beginning */));
    QVERIFY(KelvaroTest::settle(w));
    QVERIFY(w.findItem("header_1"));
    QVERIFY(w.saveScreenshot(shot("guide-events")));

    // The running event carries its badge and says so. Just after midnight it is the late
    // programme that started yesterday.
    const QStringList headers{"Yesterday", "Today", "Tomorrow", "Later"};
    int runningSection = -1;
    int running = -1;
    for (int s = 0; s < 4 && running < 0; ++s)
        for (int r = 0; r < table->numberOfRowsInSection(s); ++r)
            if (table->cellAt({s, r}).value("values").toMap().value("runningNow").toBool()) {
                runningSection = s;
                running = r;
            }
    QVERIFY(running >= 0);
    showRow(list, table->flatIndexOf(runningSection, running));
    QVERIFY(KelvaroTest::settle(w));
    QQuickItem *runningRow = w.findItem(QStringLiteral("row_%1_%2").arg(runningSection).arg(running));
    QVERIFY(runningRow);
    QAccessibleInterface *row = QAccessible::queryAccessibleInterface(runningRow);
    QVERIFY(row);
    QCOMPARE(row->role(), QAccessible::ListItem);
    const auto &sectionEvents = guide->eventsInSection(runningSection);
    QCOMPARE(row->text(QAccessible::Name), sectionEvents.at(running)->title().value_or(QString()));
    QCOMPARE(row->text(QAccessible::Description), headers[runningSection] + ", running now");
    // Its row draws the "Now" badge; a row beside it, not running, does not.
    QQuickItem *nowBadge = runningRow->findChild<QQuickItem *>(QStringLiteral("nowBadge"));
    QVERIFY(nowBadge);
    QVERIFY(nowBadge->isVisible());
    const int beside = running + 1 < table->numberOfRowsInSection(runningSection) ? running + 1 : running - 1;
    if (beside >= 0) { // a section of one event has no row beside it
        QQuickItem *besideRow = w.findItem(QStringLiteral("row_%1_%2").arg(runningSection).arg(beside));
        QVERIFY(besideRow);
        QVERIFY(besideRow->findChild<QQuickItem *>(QStringLiteral("titleLabel"))->isVisible());
        QVERIFY(!besideRow->findChild<QQuickItem *>(QStringLiteral("nowBadge"))->isVisible());
    }
    QVERIFY(w.saveScreenshot(shot("guide-running-now")));

    // Tom & Jerry: opened, recorded, the alert, the timer on the receiver.
    std::optional<IndexPath> tom;
    for (int s = 0; s < 4 && !tom; ++s)
        for (int r = 0; r < guide->eventsInSection(s).size() && !tom; ++r)
            if (guide->eventsInSection(s).at(r)->title() == std::optional<QString>("Tom & Jerry"))
                tom = IndexPath{s, r};
    QVERIFY(tom);
    showRow(list, table->flatIndexOf(tom->section, tom->row));
    QVERIFY(KelvaroTest::settle(w));
    QVERIFY(KelvaroTest::click(w, QStringLiteral("row_%1_%2").arg(tom->section).arg(tom->row)));
    QVERIFY(KelvaroTest::settle(w));
    auto *detail = KelvaroTest::top<CurrentEventViewController>(stack);
    QVERIFY(detail);
    QCOMPARE(textOf(w, "eventTitle"), QStringLiteral("Tom & Jerry"));
    QVERIFY(textOf(w, "eventStartEnd").contains(" - "));
    // Its extended description is empty: the short one shows.
    QCOMPARE(textOf(w, "textView"), QStringLiteral("Cartoon classics"));
    QVERIFY(w.saveScreenshot(shot("guide-event-detail")));

    QVERIFY(KelvaroTest::click(w, "RecordEventClick"));
    QVERIFY(KelvaroTest::settle(w));
    QVERIFY(w.findItem("alertView"));
    QCOMPARE(KelvaroTest::lastAlert()->title(), QStringLiteral("Timer Successfully added"));
    QCOMPARE(KelvaroTest::lastAlert()->message(), QStringLiteral("Event:Tom & Jerry will be recorded"));
    QVERIFY(w.saveScreenshot(shot("guide-timer-alert")));
    QVERIFY(KelvaroTest::click(w, "popupButton0"));
    QVERIFY(KelvaroTest::settle(w));
    QVERIFY(KelvaroTest::alerts().isEmpty());
    const auto timers = m_receiver.timerRecords();
    QCOMPARE(timers.size(), 1);
    QCOMPARE(timers.first().name, QStringLiteral("Tom & Jerry"));
    QCOMPARE(timers.first().reference, channel.reference);
    QCOMPARE(timers.first().begin, qint64(*detail->event()->begin()));

    // Zap from the detail: the receiver switches, the screen stays.
    QVERIFY(KelvaroTest::click(w, "ZapToClick"));
    QVERIFY(KelvaroTest::settle(w));
    QCOMPARE(m_receiver.currentServiceReference(), channel.reference);
    QCOMPARE(KelvaroTest::top<CurrentEventViewController>(stack), detail);
    QVERIFY(!w.findItem("alertView"));
}

KELVARO_WINDOW_TEST_MAIN(TestGuideWindow)

#include "tst_guidewindow.moc"

// The road of recording a programme, end to end in the app's window (offscreen) against the
// simulated receiver, on both firmwares: the remote's bouquet button, a bouquet, a channel, its
// guide in day sections, an event, record, the alert, and the timer in the receiver's timer list.
// On Enigma2 also the bouquet's now/next with "EPG Next" and a search for a title with "&".
// Screenshots of the bouquet list, the guide, the event and the now/next list.
#include "appwindow.h"
#include "boquetviewcontroller.h"
#include "channelviewcontroller.h"
#include "connectionstatus.h"
#include "credentialstore.h"
#include "currenteventviewcontroller.h"
#include "epgnowandnextviewcontroller.h"
#include "eventviewcontroller.h"
#include "kelvaroappdelegate.h"
#include "profilestore.h"
#include "rootviewcontroller.h"
#include "searchepgviewcontroller.h"
#include "simulatedreceiver.h"
#include "windowtestmain.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

KELVARO_IMPORT_QML_PLUGINS

namespace {

// The text of the item named `name` inside `item`, or a marker when there is none.
QString textInside(QQuickItem *item, const QString &name)
{
    if (!item)
        return QStringLiteral("<no row>");
    for (QQuickItem *child : item->childItems()) {
        if (child->objectName() == name)
            return child->property("text").toString();
        const QString inner = textInside(child, name);
        if (!inner.startsWith(QLatin1Char('<')))
            return inner;
    }
    return QStringLiteral("<no %1>").arg(name);
}

// Scrolls the list so the row at `flatIndex` is laid out, then taps it.
bool tapRow(AppWindow &w, const QString &list, TableView *table, int section, int row)
{
    QQuickItem *view = w.findItem(list);
    const int flat = table->flatIndexOf(section, row);
    if (!view || flat < 0)
        return false;
    QMetaObject::invokeMethod(view, "positionViewAtIndex", Q_ARG(int, flat), Q_ARG(int, 1 /* ListView.Center */));
    if (!KelvaroTest::settle(w))
        return false;
    return KelvaroTest::click(w, QStringLiteral("row_%1_%2").arg(section).arg(row));
}

} // namespace

class TestE2eRoad : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void recordAProgramme_data();
    void recordAProgramme();

private:
    void nowAndNext(AppWindow &w, NavigationController *remote);
    void searchWithAmpersand(AppWindow &w, NavigationController *remote);

    QTemporaryDir m_prefs;
    sim::SimulatedReceiver m_receiver;
};

void TestE2eRoad::initTestCase()
{
    QVERIFY(m_prefs.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_prefs.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_prefs.path());
    QVERIFY(m_receiver.start());
}

void TestE2eRoad::recordAProgramme_data()
{
    QTest::addColumn<bool>("isEnigma2");
    QTest::newRow("enigma2") << true;
    QTest::newRow("enigma1") << false;
}

void TestE2eRoad::recordAProgramme()
{
    QFETCH(bool, isEnigma2);
    const QString fw = isEnigma2 ? QStringLiteral("enigma2") : QStringLiteral("enigma1");
    m_receiver.resetState();
    m_receiver.setFirmware(isEnigma2 ? sim::Firmware::Enigma2 : sim::Firmware::Enigma1);
    ProfileStore store(QStringLiteral("Kelvaro-road-") + fw, std::make_shared<MemoryCredentialStore>());
    ProfileStore::setShared(&store);
    store.writeActiveProfile(m_receiver.hostAndPort(), QStringLiteral("root"), QStringLiteral("pw"), isEnigma2);
    ConnectionStatus::clearCache();

    KelvaroAppDelegate delegate;
    AppWindow &w = *delegate.window();
    w.setAnimated(false);
    QVERIFY(delegate.applicationDidFinishLaunching());
    QVERIFY(KelvaroTest::settle(w));
    RootViewController *root = delegate.rootViewController();
    QTRY_VERIFY(root->isConnected());
    NavigationController *remote = delegate.tabBarController()->navigationControllerAt(0);

    // 1. The bouquets, from the remote's bouquet button.
    QVERIFY(KelvaroTest::click(w, "testButton"));
    QVERIFY(KelvaroTest::settle(w));
    auto *bouquets = KelvaroTest::top<BoquetViewController>(remote);
    QVERIFY(bouquets);
    QCOMPARE(KelvaroTest::textOf(w, "title"), QStringLiteral("Bouquets"));
    QCOMPARE(bouquets->tableView()->rowTexts().size(), m_receiver.bouquets().size());
    QVERIFY(w.findItem("row_0_0"));
    QCOMPARE(w.findItem("showSearch") != nullptr, isEnigma2);
    QVERIFY(w.saveScreenshot(KelvaroTest::shot("browse-bouquets-" + fw)));

    // 2. A bouquet: its channels on a screen of their own.
    QVERIFY(KelvaroTest::click(w, "row_0_0"));
    QVERIFY(KelvaroTest::settle(w));
    auto *channels = KelvaroTest::top<ChannelViewController>(remote);
    QVERIFY(channels);
    QCOMPARE(KelvaroTest::textOf(w, "title"), QStringLiteral("Channels"));
    QCOMPARE(w.findItem("showEpgNowAndNext") != nullptr, isEnigma2);
    const int erste = int(channels->tableView()->rowTexts().indexOf(QStringLiteral("Das Erste HD")));
    QVERIFY(erste >= 0);
    QVERIFY(w.saveScreenshot(KelvaroTest::shot("browse-channels-" + fw)));

    // 3. A channel: its guide in day sections.
    QVERIFY(tapRow(w, "channelList", channels->tableView(), 0, erste));
    QVERIFY(KelvaroTest::settle(w));
    auto *guide = KelvaroTest::top<EventViewController>(remote);
    QVERIFY(guide);
    QCOMPARE(KelvaroTest::textOf(w, "title"), QStringLiteral("Das Erste HD"));
    TableView *events = guide->tableView();
    QCOMPARE(events->headerTitle(1), std::optional<QString>(QStringLiteral("Today")));
    QVERIFY(events->numberOfRowsInSection(1) > 0);
    QVERIFY(events->numberOfRowsInSection(2) > 0);
    // Today's heading, as a user scrolls to it (how far down it is depends on the time of day).
    QMetaObject::invokeMethod(w.findItem("eventList"), "positionViewAtIndex",
                              Q_ARG(int, events->flatIndexOf(1, 0) - 1), Q_ARG(int, 0 /* ListView.Beginning */));
    QVERIFY(KelvaroTest::settle(w));
    QVERIFY(w.findItem("header_1"));
    QVERIFY(w.saveScreenshot(KelvaroTest::shot("browse-guide-" + fw)));

    // 4. Tomorrow's "Tom & Jerry" on that channel.
    int tom = -1;
    for (int r = 0; r < events->numberOfRowsInSection(2) && tom < 0; ++r)
        if (events->textAt({2, r}) == QStringLiteral("Tom & Jerry"))
            tom = r;
    QVERIFY(tom >= 0);
    const std::shared_ptr<Event> event = guide->eventsTomorrow().at(tom);
    QVERIFY(tapRow(w, "eventList", events, 2, tom));
    QVERIFY(KelvaroTest::settle(w));
    auto *detail = KelvaroTest::top<CurrentEventViewController>(remote);
    QVERIFY(detail);
    QCOMPARE(detail->event(), event);
    QCOMPARE(KelvaroTest::textOf(w, "eventTitle"), QStringLiteral("Tom & Jerry"));
    QVERIFY(w.saveScreenshot(KelvaroTest::shot("browse-event-" + fw)));

    // 5. Record: the alert, and the timer on the receiver with the whole title.
    QVERIFY(m_receiver.timerRecords().isEmpty());
    QVERIFY(KelvaroTest::click(w, "RecordEventClick"));
    QVERIFY(KelvaroTest::settle(w));
    AlertView *alert = KelvaroTest::lastAlert();
    QVERIFY(alert);
    QCOMPARE(alert->title(), QStringLiteral("Timer Successfully added"));
    QVERIFY2(alert->message().startsWith(QStringLiteral("Event:Tom & Jerry")), qPrintable(alert->message()));
    const auto timers = m_receiver.timerRecords();
    QCOMPARE(timers.size(), 1);
    QCOMPARE(timers[0].name, QStringLiteral("Tom & Jerry"));
    QCOMPARE(timers[0].reference, channels->resultArray().reference(erste).value_or(QString()));
    QCOMPARE(double(timers[0].begin), *event->begin());
    QVERIFY(KelvaroTest::answerAlert(0));
    QVERIFY(KelvaroTest::settle(w));
    QVERIFY(KelvaroTest::alerts().isEmpty());

    if (isEnigma2) {
        nowAndNext(w, remote);
        searchWithAmpersand(w, remote);
    }
    KelvaroTest::waitForIdle();
    ProfileStore::setShared(nullptr);
}

void TestE2eRoad::nowAndNext(AppWindow &w, NavigationController *remote)
{
    // Back from the detail and the guide to the channels, then the bouquet's now/next.
    QVERIFY(KelvaroTest::click(w, "goBack"));
    QVERIFY(KelvaroTest::settle(w));
    QVERIFY(KelvaroTest::click(w, "goBack"));
    QVERIFY(KelvaroTest::settle(w));
    QVERIFY(KelvaroTest::top<ChannelViewController>(remote));
    m_receiver.clearRequestLog();
    QVERIFY(KelvaroTest::click(w, "showEpgNowAndNext"));
    QVERIFY(KelvaroTest::settle(w));
    auto *nowNext = KelvaroTest::top<EpgNowAndNextViewController>(remote);
    QVERIFY(nowNext);
    const QStringList now = nowNext->tableView()->rowTexts();
    QVERIFY(now.size() >= 3);
    QVERIFY(w.findItem("row_0_0"));
    // The first row as drawn: its own service's name and the time span.
    QQuickItem *first = w.findItem("row_0_0");
    QCOMPARE(textInside(first, "channelName"), nowNext->_events().at(0)->sname().value_or(QString()));
    QVERIFY(textInside(first, "startStop").contains(QLatin1Char('-')));
    QVERIFY(w.saveScreenshot(KelvaroTest::shot("browse-nownext")));

    QVERIFY(KelvaroTest::click(w, "showEPGNext"));
    QVERIFY(KelvaroTest::settle(w));
    QCOMPARE(nowNext->_type(), QStringLiteral("next"));
    QVERIFY(!w.findItem("showEPGNext"));
    QVERIFY(nowNext->tableView()->rowTexts() != now);
    QCOMPARE(m_receiver.commandLog().filter(QStringLiteral("/web/epgnext?bRef=")).size(), 1);
    QVERIFY(w.saveScreenshot(KelvaroTest::shot("browse-nownext-next")));
}

void TestE2eRoad::searchWithAmpersand(AppWindow &w, NavigationController *remote)
{
    QVERIFY(KelvaroTest::click(w, "goBack"));
    QVERIFY(KelvaroTest::settle(w));
    QVERIFY(KelvaroTest::click(w, "goBack"));
    QVERIFY(KelvaroTest::settle(w));
    QVERIFY(KelvaroTest::top<BoquetViewController>(remote));
    QVERIFY(KelvaroTest::click(w, "showSearch"));
    QVERIFY(KelvaroTest::settle(w));
    QQuickItem *field = w.findItem("searchField");
    QVERIFY(field && field->isVisible());
    QTRY_VERIFY(field->hasActiveFocus());
    m_receiver.clearRequestLog();
    for (const QChar c : QStringLiteral("Tom & Jerry"))
        QTest::keyClick(w.window(), c.toLatin1());
    QCOMPARE(field->property("text").toString(), QStringLiteral("Tom & Jerry"));
    QTest::keyClick(w.window(), Qt::Key_Return);
    QVERIFY(KelvaroTest::settle(w));
    auto *results = KelvaroTest::top<SearchEPGViewController>(remote);
    QVERIFY(results);
    QCOMPARE(m_receiver.commandLog(), QStringList{QStringLiteral("/web/epgsearch?search=Tom%20%26%20Jerry")});
    const QStringList rows = results->tableView()->rowTexts();
    QVERIFY(!rows.isEmpty());
    QCOMPARE(rows.count(QStringLiteral("Tom & Jerry")), rows.size());
    QVERIFY(w.findItem("searchResultList"));
    QVERIFY(w.saveScreenshot(KelvaroTest::shot("browse-search")));

    // Back: the field is still in the top bar until Cancel.
    QVERIFY(KelvaroTest::click(w, "goBack"));
    QVERIFY(KelvaroTest::settle(w));
    QVERIFY(w.findItem("searchField")->isVisible());
    QVERIFY(KelvaroTest::click(w, "searchBarCancelButtonClicked"));
    QVERIFY(KelvaroTest::settle(w));
    QVERIFY(!w.findItem("searchField") || !w.findItem("searchField")->isVisible());
    QCOMPARE(KelvaroTest::textOf(w, "title"), QStringLiteral("Bouquets"));
}

KELVARO_WINDOW_TEST_MAIN(TestE2eRoad)

#include "tst_e2e_road.moc"

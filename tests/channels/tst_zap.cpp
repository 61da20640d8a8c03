// The zap browser through its controllers, against the simulated receiver in both firmwares: the
// bouquet rows, the channel screen a choice pushes (fetched, then from the cache), the checkmark on
// the receiver's channel, the tap that moves it and zaps, and what bad answers leave on screen.
#include "boquetzapviewcontroller.h"
#include "channellogos.h"
#include "channelzapviewcontroller.h"
#include "connectionstatus.h"
#include "kelvarotest.h"
#include "simulatedreceiver.h"
#include "testdata.h"
#include "testlog.h"
#include "testreceiver.h"
#include "url.h"

#include "e2service.h"
#include "service.h"

#include <QtTest>

using sim::FaultKind;
using sim::Firmware;

Q_DECLARE_METATYPE(sim::FaultKind)

namespace {

// The app sends these in every URL; the simulator asks for none, so its log holds one line per
// request.
const QString User = QStringLiteral("root");
const QString Password = QStringLiteral("s3cret");

// The Zap tab's stack, on screen, with its bouquet screen as root.
struct ZapStack
{
    std::unique_ptr<NavigationController> nav;
    BoquetZapViewController *bouquets = nullptr;
    // The title each channel screen had when it came on screen, before any query answered.
    QStringList titlesOnArrival;
    QObject hooks;

    ZapStack()
    {
        bouquets = new BoquetZapViewController;
        nav = std::make_unique<NavigationController>(bouquets);
        QObject::connect(nav.get(), &NavigationController::viewControllersChanged, &hooks, [this] {
            auto *channels = KelvaroTest::top<ChannelZapViewController>(nav.get());
            if (!channels || channels->property("hooked").toBool())
                return;
            channels->setProperty("hooked", true);
            QObject::connect(channels, &ViewController::onScreenChanged, &hooks, [this, channels] {
                if (channels->isOnScreen())
                    titlesOnArrival << channels->title();
            });
        });
        KelvaroTest::appear(nav.get());
    }

    TableView *table() const { return bouquets->tableView(); }

    // Taps the bouquet row and waits for the worker; the channel screen then on top.
    ChannelZapViewController *open(int row)
    {
        return KelvaroTest::openRow<ChannelZapViewController>(nav.get(), table(), 0, row);
    }

    void back() { KelvaroTest::goBack(nav.get()); }
};

int rowOf(TableView *table, const QString &text)
{
    return int(table->rowTexts().indexOf(text));
}

QList<int> markedRows(TableView *table)
{
    QList<int> rows;
    const int count = table->numberOfRowsInSection(0);
    for (int r = 0; r < count; ++r)
        if (table->accessoryAt({0, r}) == TableViewCell::Checkmark)
            rows << r;
    return rows;
}

bool isHeading(TableView *table, int row)
{
    return table->cellAt({0, row}).value(QStringLiteral("style")) == QLatin1String("heading");
}

QString zapPath(bool isEnigma2)
{
    return isEnigma2 ? QStringLiteral("/web/zap") : QStringLiteral("/cgi-bin/zapTo");
}

} // namespace

class TestZap : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void bouquetRowsAndTheirCache_data() { KelvaroTest::addFirmwareRows(); }
    void bouquetRowsAndTheirCache();
    void choosingABouquetPushesItsChannels_data() { KelvaroTest::addFirmwareRows(); }
    void choosingABouquetPushesItsChannels();
    void currentChannelIsMarked_data();
    void currentChannelIsMarked();
    void tapMovesTheMarkAndZaps_data();
    void tapMovesTheMarkAndZaps();
    void headingsNeitherZapNorCarryTheMark_data() { KelvaroTest::addFirmwareRows(); }
    void headingsNeitherZapNorCarryTheMark();
    void namesakesLoseTheMarkToTheTappedRow_data();
    void namesakesLoseTheMarkToTheTappedRow();
    void tapOnTheMarkedRowZapsAgain_data() { KelvaroTest::addFirmwareRows(); }
    void tapOnTheMarkedRowZapsAgain();
    void refusedOrUnansweredZapStillMovesTheMark_data();
    void refusedOrUnansweredZapStillMovesTheMark();
    void failedQueryTitlesKelvaro_data() { KelvaroTest::addFirmwareRows(); }
    void failedQueryTitlesKelvaro();
    void badAnswersGiveEmptyOrPartialLists_data();
    void badAnswersGiveEmptyOrPartialLists();
    void failedListsOfferToTryAgain_data();
    void failedListsOfferToTryAgain();
    void unansweredBouquetListEndsEmpty_data() { KelvaroTest::addFirmwareRows(); }
    void unansweredBouquetListEndsEmpty();
    void unansweredChannelListLeavesTheScreenUsable_data() { KelvaroTest::addFirmwareRows(); }
    void unansweredChannelListLeavesTheScreenUsable();
    void emptyBouquetShowsNoRows_data() { KelvaroTest::addFirmwareRows(); }
    void emptyBouquetShowsNoRows();
    void filterKeepsMarksAndTapsOnTheirChannels_data() { KelvaroTest::addFirmwareRows(); }
    void filterKeepsMarksAndTapsOnTheirChannels();
    void arrivingLogoRedrawsItsChannelsRow_data();
    void arrivingLogoRedrawsItsChannelsRow();
    void thousandChannelBouquet_data() { KelvaroTest::addFirmwareRows(); }
    void thousandChannelBouquet();
    void tabBarChangeIsLogged();

private:
    void useReceiver(sim::SimulatedReceiver &receiver, bool isEnigma2);
    sim::SimulatedReceiver::Bouquet bouquetNamed(const QString &name) const;
    int bouquetRow(const QString &name) const;

    std::unique_ptr<sim::SimulatedReceiver> m_receiver;
    std::optional<KelvaroTest::LogCapture> m_log; // made in initTestCase
};

void TestZap::initTestCase()
{
    m_log.emplace(); // these tests read the diagnostic lines
    m_receiver = std::make_unique<sim::SimulatedReceiver>();
    QVERIFY(m_receiver->start());
}

void TestZap::init()
{
    // Every data tag names its firmware first.
    const bool isEnigma2 = !QTest::currentDataTag() || QByteArray(QTest::currentDataTag()).startsWith("enigma2");
    m_receiver->clearFaults();
    m_receiver->resetState();
    useReceiver(*m_receiver, isEnigma2);
}

void TestZap::cleanup()
{
    KelvaroTest::waitForIdle();
}

void TestZap::useReceiver(sim::SimulatedReceiver &receiver, bool isEnigma2)
{
    receiver.setFirmware(isEnigma2 ? Firmware::Enigma2 : Firmware::Enigma1);
    receiver.clearRequestLog();
    ConnectionStatus *status = ConnectionStatus::connectionStatus();
    status->setActiveReceiver(receiver.hostAndPort(), User, Password, isEnigma2);
    status->setCurrentChannel(std::nullopt);
    status->setIsConnected(false);
    // A fresh start for every case: both bouquet lists none, both channel maps empty.
    ConnectionStatus::clearCache();
    status->setEnigma1Channels(std::nullopt);
    m_log->clear();
}

sim::SimulatedReceiver::Bouquet TestZap::bouquetNamed(const QString &name) const
{
    for (const auto &bouquet : m_receiver->bouquets())
        if (bouquet.name == name)
            return bouquet;
    return {};
}

int TestZap::bouquetRow(const QString &name) const
{
    const auto bouquets = m_receiver->bouquets();
    for (int i = 0; i < bouquets.size(); ++i)
        if (bouquets[i].name == name)
            return i;
    return -1;
}

void TestZap::bouquetRowsAndTheirCache()
{
    QFETCH(bool, isEnigma2);
    ZapStack zap;
    QCOMPARE(zap.bouquets->title(), QStringLiteral("Bouquets"));

    // Enigma1 bouquet names are cut from the text and decoded: both firmwares show "News & Sport".
    QStringList expected;
    for (const auto &bouquet : m_receiver->bouquets())
        expected << bouquet.name;
    QCOMPARE(zap.table()->rowTexts(), expected);
    QVERIFY(expected.contains("News & Sport"));
    for (int r = 0; r < expected.size(); ++r)
        QCOMPARE(zap.table()->accessoryAt({0, r}), TableViewCell::DisclosureIndicator);
    QVERIFY(!zap.bouquets->canEditRowAtIndexPath({0, 0}));
    QVERIFY(!zap.bouquets->canMoveRowAtIndexPath({0, 0}));

    const QString listRequest = isEnigma2 ? "/web/getservices" : "/xml/services?mode=0&submode=4";
    QCOMPARE(m_receiver->commandLog(), QStringList{listRequest});

    // Shown again: the cached list, no request.
    KelvaroTest::disappear(zap.nav.get());
    KelvaroTest::appear(zap.nav.get());
    QCOMPARE(zap.table()->rowTexts(), expected);
    QCOMPARE(m_receiver->commandLog(), QStringList{listRequest});

    // Emptied caches (another receiver chosen) are fetched again at the next showing.
    ConnectionStatus::clearCache();
    KelvaroTest::disappear(zap.nav.get());
    KelvaroTest::appear(zap.nav.get());
    QCOMPARE(m_receiver->commandLog(), (QStringList{listRequest, listRequest}));
}

void TestZap::choosingABouquetPushesItsChannels()
{
    QFETCH(bool, isEnigma2);
    ZapStack zap;
    const auto favourites = m_receiver->bouquets().at(0);
    m_receiver->clearRequestLog();

    // Cache miss: pushed at once, the list handed over afterwards, the screen told to show it.
    ChannelZapViewController *first = zap.open(0);
    QVERIFY(first);
    QCOMPARE(zap.bouquets->channelZapViewController(), first);
    QCOMPARE(first->tableView()->rowTexts(), KelvaroTest::shownNamesOf(favourites));
    QVERIFY(first->tableView()->rowTexts().contains("Travel & Living HD")); // decoded by the parser
    QCOMPARE(zap.titlesOnArrival, QStringList{QString()});
    QCOMPARE(first->title(), m_receiver->currentServiceName()); // the query's answer
    const QStringList channelRequests = KelvaroTest::requestsStartingWith(m_receiver->commandLog(), "/web/getservices");
    if (isEnigma2) {
        // The bouquet reference's blanks and quotes escaped.
        QCOMPARE(channelRequests.size(), 1);
        QVERIFY2(channelRequests[0].contains("sRef=1:7:1:0:0:0:0:0:0:0:FROM%20BOUQUET%20%22userbouquet.favourites.tv%22"),
                 qPrintable(channelRequests[0]));
    } else {
        QVERIFY(KelvaroTest::requestsStartingWith(m_receiver->commandLog(), "/xml/").isEmpty());
    }
    zap.back();

    // Cache hit: no request for the list; on Enigma2 the stored current channel is the title at
    // once, before the screen's own query answers.
    ConnectionStatus::connectionStatus()->setCurrentChannel(QStringLiteral("ZDF HD"));
    m_receiver->clearRequestLog();
    ChannelZapViewController *second = zap.open(0);
    QVERIFY(second);
    QVERIFY(second != first);
    QCOMPARE(zap.bouquets->channelZapViewController(), second);
    QCOMPARE(second->tableView()->rowTexts(), KelvaroTest::shownNamesOf(favourites));
    QCOMPARE(zap.titlesOnArrival.last(), isEnigma2 ? QStringLiteral("ZDF HD") : QString());
    QCOMPARE(second->currentChannel(), isEnigma2 ? std::optional<QString>("ZDF HD") : std::nullopt);
    const QString query = isEnigma2 ? "/web/subservices" : "/channels/getcurrent";
    QCOMPARE(m_receiver->commandLog(), QStringList{query});
    QCOMPARE(second->title(), m_receiver->currentServiceName());
    QCOMPARE(ConnectionStatus::connectionStatus()->currentChannel(), m_receiver->currentServiceName());
    QVERIFY(ConnectionStatus::connectionStatus()->isConnected());
    QVERIFY(second->zapMode());
}

void TestZap::currentChannelIsMarked_data()
{
    QTest::addColumn<bool>("isEnigma2");
    QTest::addColumn<QString>("channel");
    for (bool e2 : {true, false}) {
        const char *fw = e2 ? "enigma2" : "enigma1";
        QTest::addRow("%s plain", fw) << e2 << "ZDF HD";
        QTest::addRow("%s ampersand", fw) << e2 << "Travel & Living HD";
        QTest::addRow("%s umlaut", fw) << e2 << "WDR HD Köln";
    }
}

void TestZap::currentChannelIsMarked()
{
    QFETCH(QString, channel);
    const auto favourites = m_receiver->bouquets().at(0);
    const int expectedRow = int(KelvaroTest::shownNamesOf(favourites).indexOf(channel));
    QVERIFY(expectedRow > 0);
    QVERIFY(m_receiver->setCurrent(favourites.channels[expectedRow].reference));

    ZapStack zap;
    ChannelZapViewController *channels = zap.open(0);
    QVERIFY(channels);
    // The rows are first drawn here, after the screen's query stored the receiver's channel.
    QCOMPARE(ConnectionStatus::connectionStatus()->currentChannel(), std::optional<QString>(channel));
    QCOMPARE(markedRows(channels->tableView()), QList<int>{expectedRow});
    QCOMPARE(channels->lastIndexPath(), std::optional<IndexPath>(IndexPath{0, expectedRow}));
    QCOMPARE(channels->title(), channel);
}

void TestZap::tapMovesTheMarkAndZaps_data()
{
    QTest::addColumn<bool>("isEnigma2");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QString>("inRequest");
    QTest::newRow("enigma2 plain") << true << "ZDF HD" << true << "sRef=1:0:19:2B66:3F3:1:C00000:0:0:0:";
    // The whole URL escaped: the blank becomes %20, the reference's own "%3a" is kept as "%253a".
    QTest::newRow("enigma2 blank in reference") << true << "Live News (IPTV)" << true
                                                << "http%253a//stream.example.net/live/news.m3u8:Live%20News";
    QTest::newRow("enigma1 plain") << false << "ZDF HD" << true << "mode=zap&path=1:0:19:2B66:3F3:1:C00000:0:0:0:";
    QTest::newRow("enigma1 blank in reference") << false << "Live News (IPTV)" << true
                                                << "http%253a//stream.example.net/live/news.m3u8:Live%20News";
    for (bool e2 : {true, false})
        QTest::addRow("%s query in reference", e2 ? "enigma2" : "enigma1")
            << e2 << "Canal+ \"Live\" (IPTV)" << true << "live.php%3Fuser%3Ddemo%26pass%3Da%2Bb%23hd:Canal%2B%20%22Live%22";
}

void TestZap::tapMovesTheMarkAndZaps()
{
    QFETCH(bool, isEnigma2);
    QFETCH(QString, channel);
    QFETCH(bool, sent);
    QFETCH(QString, inRequest);
    const auto favourites = m_receiver->bouquets().at(0);
    ZapStack zap;
    ChannelZapViewController *channels = zap.open(0);
    QVERIFY(channels);
    TableView *table = channels->tableView();
    QCOMPARE(markedRows(table), QList<int>{0}); // "Das Erste HD" plays at the start

    const int row = rowOf(table, channel);
    QVERIFY(row > 0);
    m_receiver->clearRequestLog();
    m_log->clear();
    table->tapRow(table->flatIndexOf(0, row));

    QCOMPARE(markedRows(table), QList<int>{row});
    QCOMPARE(channels->lastIndexPath(), std::optional<IndexPath>(IndexPath{0, row}));
    QCOMPARE(channels->title(), channel);
    QCOMPARE(ConnectionStatus::connectionStatus()->currentChannel(), std::optional<QString>(channel));
    QVERIFY(!table->indexPathForSelectedRow()); // deselected after the zap
    const QStringList zaps = KelvaroTest::requestsStartingWith(m_receiver->commandLog(), zapPath(isEnigma2));
    if (sent) {
        QCOMPARE(zaps.size(), 1);
        QVERIFY2(zaps[0].contains(inRequest), qPrintable(zaps[0]));
        QCOMPARE(m_receiver->currentServiceName(), channel);
    } else {
        QVERIFY(zaps.isEmpty());
        QCOMPARE(m_receiver->currentServiceName(), QStringLiteral("Das Erste HD"));
    }
    // Enigma1 logs the zap URL as sent, without the credentials.
    const QString reference = favourites.channels[row].reference;
    const QString logged = QStringLiteral("http://%1/cgi-bin/zapTo?mode=zap&path=%2")
                               .arg(m_receiver->hostAndPort(), Url::escapeReferenceValue(reference));
    QCOMPARE(m_log->lines().contains(logged), !isEnigma2);
    for (const QString &line : m_log->lines())
        QVERIFY(!line.contains(Password));
}

void TestZap::headingsNeitherZapNorCarryTheMark()
{
    QFETCH(bool, isEnigma2);
    const auto favourites = m_receiver->bouquets().at(0);
    ZapStack zap;
    ChannelZapViewController *channels = zap.open(0);
    QVERIFY(channels);
    TableView *table = channels->tableView();
    QCOMPARE(table->rowTexts(), KelvaroTest::shownNamesOf(favourites));
    QVERIFY(!table->rowTexts().contains(QStringLiteral("sixx (hidden)")));
    QCOMPARE(channels->resultArray().count(), table->numberOfRowsInSection(0));
    const int heading = rowOf(table, QStringLiteral("Documentary & Travel"));
    QVERIFY(heading > 0);
    QVERIFY(isHeading(table, heading));
    QCOMPARE(table->accessoryAt({0, heading}), TableViewCell::None);
    QVERIFY(!isHeading(table, heading + 1));

    const QString title = channels->title();
    const std::optional<QString> current = ConnectionStatus::connectionStatus()->currentChannel();
    m_receiver->clearRequestLog();
    table->tapRow(table->flatIndexOf(0, heading));
    channels->didSelectRowAtIndexPath({0, heading});
    QVERIFY(KelvaroTest::requestsStartingWith(m_receiver->commandLog(), zapPath(isEnigma2)).isEmpty());
    QCOMPARE(markedRows(table), QList<int>{0});
    QCOMPARE(channels->lastIndexPath(), std::optional<IndexPath>(IndexPath{0, 0}));
    QCOMPARE(channels->title(), title);
    QCOMPARE(ConnectionStatus::connectionStatus()->currentChannel(), current);
    QVERIFY(!table->indexPathForSelectedRow());
    QCOMPARE(m_receiver->currentServiceName(), QStringLiteral("Das Erste HD"));
}

void TestZap::namesakesLoseTheMarkToTheTappedRow_data()
{
    QTest::addColumn<bool>("isEnigma2");
    QTest::addColumn<bool>("drawnFirst"); // every row drawn before the first tap
    for (bool e2 : {true, false}) {
        const char *fw = e2 ? "enigma2" : "enigma1";
        QTest::addRow("%s namesakes drawn before the tap", fw) << e2 << true;
        QTest::addRow("%s namesakes drawn after the tap", fw) << e2 << false;
    }
}

void TestZap::namesakesLoseTheMarkToTheTappedRow()
{
    QFETCH(bool, isEnigma2);
    QFETCH(bool, drawnFirst);
    // One channel listed twice under one name (two satellites, two feeds), another between them.
    QMap<QString, QString> references;
    for (const auto &channel : m_receiver->bouquets().at(0).channels)
        references.insert(channel.name, channel.reference);
    const QList<QPair<QString, QString>> rows = {
        {"Sport Live", references.value("ZDF HD")}, {"arte HD", references.value("arte HD")},
        {"Sport Live", references.value("3sat HD")}};
    ServiceLists::ChannelList list;
    if (isEnigma2) {
        E2ServiceList channels;
        for (const auto &[name, reference] : rows) {
            auto entry = std::make_shared<e2service>();
            entry->setE2servicename(name);
            entry->setE2servicereference(reference);
            channels << entry;
        }
        list = ServiceLists::ChannelList(channels);
    } else {
        ServiceList channels;
        for (const auto &[name, reference] : rows) {
            auto entry = std::make_shared<service>();
            entry->setName(name);
            entry->setReference(reference);
            channels << entry;
        }
        list = ServiceLists::ChannelList(channels);
    }
    ZapStack zap;
    ChannelZapViewController *channels = zap.open(0);
    QVERIFY(channels);
    ConnectionStatus::connectionStatus()->setCurrentChannel(QStringLiteral("Sport Live"));
    channels->showResult(list);
    TableView *table = channels->tableView();

    int tapped = 0;
    if (drawnFirst) {
        // As first shown, every row of the current channel's name is marked; the last one drawn
        // is the remembered one.
        QCOMPARE(markedRows(table), (QList<int>{0, 2}));
        QCOMPARE(channels->lastIndexPath(), std::optional<IndexPath>(IndexPath{0, 2}));
        tapped = 1;
    }
    m_receiver->clearRequestLog();
    table->tapRow(table->flatIndexOf(0, tapped));
    QCOMPARE(markedRows(table), QList<int>{tapped});
    QCOMPARE(channels->lastIndexPath(), std::optional<IndexPath>(IndexPath{0, tapped}));
    const QStringList zaps = KelvaroTest::requestsStartingWith(m_receiver->commandLog(), zapPath(isEnigma2));
    QCOMPARE(zaps.size(), 1);
    QCOMPARE(m_receiver->currentServiceName(), tapped == 0 ? QStringLiteral("ZDF HD") : QStringLiteral("arte HD"));

    // The second namesake: it alone carries the mark, its zap reaches its own reference.
    table->tapRow(table->flatIndexOf(0, 2));
    QCOMPARE(markedRows(table), QList<int>{2});
    QCOMPARE(channels->lastIndexPath(), std::optional<IndexPath>(IndexPath{0, 2}));
    QCOMPARE(channels->title(), QStringLiteral("Sport Live"));
    QCOMPARE(m_receiver->currentServiceName(), QStringLiteral("3sat HD"));

    // A new list is first shown again: the marks follow the name once more.
    channels->showResult(list);
    QCOMPARE(markedRows(table), (QList<int>{0, 2}));
}

void TestZap::tapOnTheMarkedRowZapsAgain()
{
    QFETCH(bool, isEnigma2);
    ZapStack zap;
    ChannelZapViewController *channels = zap.open(0);
    QVERIFY(channels);
    TableView *table = channels->tableView();
    QCOMPARE(markedRows(table), QList<int>{0});
    channels->setTitle(QStringLiteral("Kept"));
    m_receiver->clearRequestLog();

    table->tapRow(table->flatIndexOf(0, 0));
    QCOMPARE(KelvaroTest::requestsStartingWith(m_receiver->commandLog(), zapPath(isEnigma2)).size(), 1);
    QCOMPARE(markedRows(table), QList<int>{0});
    QCOMPARE(channels->lastIndexPath(), std::optional<IndexPath>(IndexPath{0, 0}));
    QCOMPARE(channels->title(), QStringLiteral("Kept"));
    QVERIFY(!table->indexPathForSelectedRow());

    // zapTo: answers yes for the receiver's success status.
    const QString zdf = m_receiver->bouquets().at(0).channels.at(1).reference;
    QVERIFY(channels->zapTo(zdf));
    QCOMPARE(m_receiver->currentServiceName(), QStringLiteral("ZDF HD"));
}

void TestZap::refusedOrUnansweredZapStillMovesTheMark_data()
{
    QTest::addColumn<bool>("isEnigma2");
    QTest::addColumn<FaultKind>("fault");
    for (bool e2 : {true, false}) {
        const char *fw = e2 ? "enigma2" : "enigma1";
        QTest::addRow("%s refused", fw) << e2 << FaultKind::Http500;
        // Waits out the short time-out of the zap: the screen is given back by itself.
        QTest::addRow("%s no answer", fw) << e2 << FaultKind::NoAnswer;
    }
}

void TestZap::refusedOrUnansweredZapStillMovesTheMark()
{
    QFETCH(bool, isEnigma2);
    QFETCH(FaultKind, fault);
    ZapStack zap;
    ChannelZapViewController *channels = zap.open(0);
    QVERIFY(channels);
    TableView *table = channels->tableView();
    const int row = rowOf(table, "ZDF HD");
    m_receiver->setFault(zapPath(isEnigma2), fault);
    m_receiver->clearRequestLog();

    table->tapRow(table->flatIndexOf(0, row));
    QCOMPARE(KelvaroTest::requestsStartingWith(m_receiver->commandLog(), zapPath(isEnigma2)).size(), 1);
    QCOMPARE(m_receiver->currentServiceName(), QStringLiteral("Das Erste HD"));
    QCOMPARE(markedRows(table), QList<int>{row});
    QCOMPARE(channels->title(), QStringLiteral("ZDF HD"));
    QCOMPARE(ConnectionStatus::connectionStatus()->currentChannel(), std::optional<QString>("ZDF HD"));
    QVERIFY(!table->indexPathForSelectedRow());
    if (fault == FaultKind::Http500)
        QVERIFY(!channels->zapTo(m_receiver->bouquets().at(0).channels.at(row).reference));
}

void TestZap::failedQueryTitlesKelvaro()
{
    QFETCH(bool, isEnigma2);
    ZapStack zap;
    ConnectionStatus *status = ConnectionStatus::connectionStatus();
    status->setCurrentChannel(QStringLiteral("ZDF HD"));
    status->setIsConnected(true);
    m_receiver->setFault(isEnigma2 ? "/web/subservices" : "/channels/getcurrent", FaultKind::Http500);
    ChannelZapViewController *channels = zap.open(0);
    QVERIFY(channels);
    QVERIFY(KelvaroTest::alerts().isEmpty());
    // An error page is no answer to the query, in either firmware.
    QCOMPARE(channels->title(), QStringLiteral("Kelvaro"));
    QVERIFY(!status->isConnected());
    QCOMPARE(status->currentChannel(), std::optional<QString>("ZDF HD"));
    // Still usable: a tap zaps.
    TableView *table = channels->tableView();
    table->tapRow(table->flatIndexOf(0, rowOf(table, "arte HD")));
    QCOMPARE(m_receiver->currentServiceName(), QStringLiteral("arte HD"));
}

void TestZap::badAnswersGiveEmptyOrPartialLists_data()
{
    QTest::addColumn<bool>("isEnigma2");
    QTest::addColumn<bool>("onChannelList"); // the fault set once the bouquet list is cached
    QTest::addColumn<FaultKind>("fault");
    const QList<QPair<const char *, FaultKind>> kinds = {
        {"truncated", FaultKind::Truncated}, {"malformed", FaultKind::Malformed},
        {"http500", FaultKind::Http500}, {"oversized", FaultKind::Oversized}};
    for (const auto &kind : kinds) {
        QTest::addRow("enigma2 bouquet list %s", kind.first) << true << false << kind.second;
        QTest::addRow("enigma2 channel list %s", kind.first) << true << true << kind.second;
        QTest::addRow("enigma1 service list %s", kind.first) << false << false << kind.second;
    }
}

void TestZap::badAnswersGiveEmptyOrPartialLists()
{
    QFETCH(bool, isEnigma2);
    QFETCH(bool, onChannelList);
    QFETCH(FaultKind, fault);
    const auto full = m_receiver->bouquets();
    const QString listPath = isEnigma2 ? "/web/getservices" : "/xml/services";
    if (!onChannelList)
        m_receiver->setFault(listPath, fault);
    ZapStack zap;
    if (onChannelList)
        m_receiver->setFault(listPath, fault);
    TableView *bouquets = zap.table();
    const QStringList rows = bouquets->rowTexts();

    if (!onChannelList && isEnigma2) {
        switch (fault) {
        case FaultKind::Http500:
            QVERIFY(rows.isEmpty());
            // Not cached: the next showing asks again.
            KelvaroTest::disappear(zap.nav.get());
            KelvaroTest::appear(zap.nav.get());
            QCOMPARE(KelvaroTest::requestsStartingWith(m_receiver->commandLog(), listPath).size(), 2);
            return;
        case FaultKind::Oversized:
            QCOMPARE(rows.size(), 10000);
            QCOMPARE(rows.last(), QStringLiteral("Extra bouquet 10000"));
            break;
        default: // the bouquets completed before the fault, in order
            QVERIFY2(!rows.isEmpty() && rows.size() < full.size(), qPrintable(rows.join('|')));
            for (int i = 0; i < rows.size(); ++i)
                QCOMPARE(rows[i], full[i].name);
        }
    }
    if (!isEnigma2) {
        if (fault == FaultKind::Http500) {
            QVERIFY(rows.isEmpty());
            // Not cached: the next showing asks again.
            KelvaroTest::disappear(zap.nav.get());
            KelvaroTest::appear(zap.nav.get());
            QCOMPARE(KelvaroTest::requestsStartingWith(m_receiver->commandLog(), listPath).size(), 2);
            return;
        }
        if (fault == FaultKind::Oversized)
            QCOMPARE(rows, QStringList{"Extra channels"});
        else
            QVERIFY(!rows.isEmpty() && rows.size() <= full.size());
    }

    // Every bouquet opens; its channels are the receiver's, or the first of them.
    for (int b = 0; b < rows.size() && b < 3; ++b) {
        ChannelZapViewController *channels = zap.open(b);
        QVERIFY(channels);
        const QStringList names = channels->tableView()->rowTexts();
        QCOMPARE(int(names.size()), int(channels->resultArray().count()));
        if (fault == FaultKind::Oversized) {
            QCOMPARE(names.size(), 10000);
        } else if (onChannelList && fault == FaultKind::Http500) {
            QVERIFY(names.isEmpty());
        } else if (b < full.size()) {
            const QStringList expected = KelvaroTest::shownNamesOf(full[b]);
            QVERIFY(names.size() <= expected.size());
            QCOMPARE(names, expected.mid(0, names.size()));
        }
        // Still usable: a tap on the last channel (a cut-off list may end on a heading) moves the mark.
        TableView *table = channels->tableView();
        int last = int(names.size()) - 1;
        while (last >= 0 && isHeading(table, last))
            --last;
        if (last >= 0) {
            table->tapRow(table->flatIndexOf(0, last));
            QCOMPARE(channels->lastIndexPath(), std::optional<IndexPath>(IndexPath{0, last}));
        }
        zap.back();
        if (onChannelList && b == 0 && fault != FaultKind::Oversized)
            break;
    }
}

void TestZap::failedListsOfferToTryAgain_data()
{
    QTest::addColumn<bool>("isEnigma2");
    QTest::addColumn<bool>("onChannelList"); // the fault set once the bouquet list is cached
    QTest::addColumn<FaultKind>("fault");
    QTest::addRow("enigma2 bouquet list http500") << true << false << FaultKind::Http500;
    QTest::addRow("enigma2 bouquet list truncated") << true << false << FaultKind::Truncated;
    QTest::addRow("enigma2 channel list http500") << true << true << FaultKind::Http500;
    QTest::addRow("enigma2 channel list malformed") << true << true << FaultKind::Malformed;
    QTest::addRow("enigma1 service list http500") << false << false << FaultKind::Http500;
    QTest::addRow("enigma1 service list truncated") << false << false << FaultKind::Truncated;
}

void TestZap::failedListsOfferToTryAgain()
{
    QFETCH(bool, isEnigma2);
    QFETCH(bool, onChannelList);
    QFETCH(FaultKind, fault);
    const QString listPath = isEnigma2 ? "/web/getservices" : "/xml/services";
    if (!onChannelList)
        m_receiver->setFault(listPath, fault);
    ZapStack zap;
    TableView *table = zap.table();
    ChannelZapViewController *channels = nullptr;
    QStringList expected;
    for (const auto &bouquet : m_receiver->bouquets())
        expected << bouquet.name;
    if (onChannelList) {
        QCOMPARE(table->rowTexts(), expected);
        QCOMPARE(table->placeholderActionTitle(), QString()); // read whole: nothing to try again
        m_receiver->setFault(listPath, fault);
        channels = zap.open(0);
        QVERIFY(channels);
        table = channels->tableView();
        expected = KelvaroTest::shownNamesOf(m_receiver->bouquets().at(0));
    }

    // The screen says the list could not be read and offers to try again.
    QCOMPARE(table->placeholderText(), onChannelList ? QStringLiteral("The channel list could not be read.")
                                                     : QStringLiteral("The bouquet list could not be read."));
    QCOMPARE(table->placeholderActionTitle(), QStringLiteral("Try again"));
    QVERIFY(table->placeholderWithRows()); // also under rows read before the failure
    const QStringList partial = table->rowTexts();
    QVERIFY(partial.size() < expected.size());
    QCOMPARE(partial, expected.mid(0, partial.size()));

    // The receiver is back: one tap reads the list again, whole, on the same screen.
    m_receiver->clearFaults();
    m_receiver->clearRequestLog();
    table->triggerPlaceholderAction();
    KelvaroTest::waitForIdle();
    if (onChannelList)
        QCOMPARE(KelvaroTest::top<ChannelZapViewController>(zap.nav.get()), channels);
    QCOMPARE(table->rowTexts(), expected);
    QCOMPARE(KelvaroTest::requestsStartingWith(m_receiver->requestLog(), listPath).size(), 1);
    QCOMPARE(table->placeholderActionTitle(), QString());
    QVERIFY(!table->placeholderWithRows());
    if (onChannelList) { // read whole, so now cached: the same bouquet opens without a request
        table->tapRow(table->flatIndexOf(0, int(expected.indexOf("arte HD"))));
        QCOMPARE(m_receiver->currentServiceName(), QStringLiteral("arte HD"));
        zap.back();
        m_receiver->clearRequestLog();
        QVERIFY(zap.open(0));
        QVERIFY(KelvaroTest::requestsStartingWith(m_receiver->requestLog(), listPath).isEmpty());
    }
}

void TestZap::unansweredBouquetListEndsEmpty()
{
    QFETCH(bool, isEnigma2);
    // A receiver of its own, stopped after a short pause: its held requests then fail at once.
    sim::SimulatedReceiver silent;
    QVERIFY(silent.start());
    useReceiver(silent, isEnigma2);
    silent.setFault(QStringLiteral("/"), FaultKind::NoAnswer);
    QTimer::singleShot(300, [&silent] { silent.stop(); });
    ZapStack zap; // the screen waits for the bouquet list meanwhile; the timer still runs
    QVERIFY(!silent.isRunning());
    QVERIFY(zap.table()->rowTexts().isEmpty());
    QCOMPARE(zap.nav->topViewController(), zap.bouquets);
    // No answer is no empty list: the screen says so and offers to try again.
    QCOMPARE(zap.table()->placeholderText(), QStringLiteral("The bouquet list could not be read."));
    QCOMPARE(zap.table()->placeholderActionTitle(), QStringLiteral("Try again"));
}

void TestZap::unansweredChannelListLeavesTheScreenUsable()
{
    QFETCH(bool, isEnigma2);
    sim::SimulatedReceiver silent;
    QVERIFY(silent.start());
    useReceiver(silent, isEnigma2);
    ZapStack zap;
    QVERIFY(!zap.table()->rowTexts().isEmpty());
    silent.setFault(QStringLiteral("/"), FaultKind::NoAnswer);
    silent.clearRequestLog();

    zap.table()->tapRow(zap.table()->flatIndexOf(0, 0));
    // The channel screen is on screen while the receiver keeps the list (Enigma2) or the current
    // channel (both) back.
    QTRY_VERIFY(KelvaroTest::top<ChannelZapViewController>(zap.nav.get()));
    QVERIFY(silent.waitForRequests(isEnigma2 ? 2 : 1, 5000));
    auto *channels = KelvaroTest::top<ChannelZapViewController>(zap.nav.get());
    QPointer<ChannelZapViewController> guard(channels);
    if (isEnigma2) {
        QVERIFY(channels->tableView()->rowTexts().isEmpty());
        QCOMPARE(channels->tableView()->placeholderText(), QStringLiteral("Reading the channel list…"));
    } else
        QTRY_COMPARE(channels->tableView()->rowTexts(), KelvaroTest::shownNamesOf(m_receiver->bouquets().at(0)));
    QCOMPARE(channels->title(), QString());

    // The back button works meanwhile; the answers that never come end when the receiver goes.
    zap.nav->popViewControllerAnimated(true);
    QCOMPARE(zap.nav->topViewController(), zap.bouquets);
    silent.stop();
    KelvaroTest::waitForIdle();
    QCOMPARE(ConnectionStatus::connectionStatus()->isConnected(), false);
    if (isEnigma2) // a list that never came is not cached
        QCOMPARE(ConnectionStatus::connectionStatus()->enigma2Channels()->size(), 0);
}

void TestZap::emptyBouquetShowsNoRows()
{
    const int row = bouquetRow("New bouquet");
    QVERIFY(row >= 0);
    QVERIFY(m_receiver->bouquets().at(row).channels.isEmpty());
    ZapStack zap;
    ChannelZapViewController *channels = zap.open(row);
    QVERIFY(channels);
    QCOMPARE(channels->tableView()->numberOfRowsInSection(0), 0);
    QVERIFY(!channels->lastIndexPath());
    // Read whole and empty: a sentence, nothing to try again.
    QCOMPARE(channels->tableView()->placeholderText(), QStringLiteral("This bouquet has no channels."));
    QCOMPARE(channels->tableView()->placeholderActionTitle(), QString());
    zap.back();
    m_receiver->clearRequestLog();
    channels = zap.open(row);
    QVERIFY(channels);
    QCOMPARE(channels->tableView()->numberOfRowsInSection(0), 0);
    QVERIFY(KelvaroTest::requestsStartingWith(m_receiver->commandLog(), "/web/getservices").isEmpty()); // cached empty
}

void TestZap::thousandChannelBouquet()
{
    const int row = bouquetRow("Astra 19.2°E (all channels)");
    QVERIFY(row >= 0);
    const QStringList expected = KelvaroTest::shownNamesOf(m_receiver->bouquets().at(row));
    QVERIFY(expected.size() >= 1000);
    ZapStack zap;
    ChannelZapViewController *channels = zap.open(row);
    QVERIFY(channels);
    TableView *table = channels->tableView();
    QCOMPARE(table->numberOfRowsInSection(0), int(expected.size()));
    QCOMPARE(table->textAt({0, 999}), expected.at(999));
    QCOMPARE(table->rowTexts(), expected);
    QCOMPARE(markedRows(table), QList<int>{int(expected.indexOf("Das Erste HD"))});

    // A tap far down moves the mark there.
    table->tapRow(table->flatIndexOf(0, 999));
    QCOMPARE(markedRows(table), QList<int>{999});
    QCOMPARE(m_receiver->currentServiceName(), expected.at(999));
}

void TestZap::filterKeepsMarksAndTapsOnTheirChannels()
{
    const int row = bouquetRow("Astra 19.2°E (all channels)");
    QVERIFY(row >= 0);
    const QStringList all = KelvaroTest::shownNamesOf(m_receiver->bouquets().at(row));
    ZapStack zap;
    // A short bouquet needs no filter; a long one has it.
    ChannelZapViewController *favourites = zap.open(0);
    QVERIFY(favourites);
    QVERIFY(!favourites->filterable());
    zap.back();
    ChannelZapViewController *channels = zap.open(row);
    QVERIFY(channels);
    QVERIFY(channels->filterable());
    TableView *table = channels->tableView();
    const int current = int(all.indexOf("Das Erste HD"));
    QCOMPARE(markedRows(table), QList<int>{current});

    // Typing narrows the list to matching names; headings are hidden meanwhile.
    channels->setFilterText(QStringLiteral("zdf"));
    const QStringList shown = table->rowTexts();
    QVERIFY(!shown.isEmpty() && shown.size() < all.size());
    for (int r = 0; r < shown.size(); ++r) {
        QVERIFY2(shown[r].contains(QStringLiteral("zdf"), Qt::CaseInsensitive), qPrintable(shown[r]));
        QVERIFY(!isHeading(table, r));
    }
    QVERIFY(!channels->lastIndexPath()); // the marked channel is filtered out
    QVERIFY(markedRows(table).isEmpty());

    // A tap zaps to the channel of the tapped row, which takes the mark.
    const int tapped = int(shown.size()) - 1;
    table->tapRow(table->flatIndexOf(0, tapped));
    QCOMPARE(m_receiver->currentServiceName(), shown[tapped]);
    QCOMPARE(channels->title(), shown[tapped]);
    QCOMPARE(markedRows(table), QList<int>{tapped});
    QCOMPARE(channels->lastIndexPath(), std::optional<IndexPath>(IndexPath{0, tapped}));

    // Without the filter the whole list is back, headings included, the mark on that channel only.
    channels->setFilterText(QString());
    QCOMPARE(table->rowTexts(), all);
    const int inFull = int(all.indexOf(shown[tapped]));
    QCOMPARE(markedRows(table), QList<int>{inFull});
    QCOMPARE(channels->lastIndexPath(), std::optional<IndexPath>(IndexPath{0, inFull}));

    // No match: an empty table that says why.
    channels->setFilterText(QStringLiteral("no such channel"));
    QVERIFY(!table->hasRows());
    QCOMPARE(table->placeholderText(), QStringLiteral("No channel name holds “no such channel”."));
}

void TestZap::arrivingLogoRedrawsItsChannelsRow_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("channel");
    QTest::newRow("enigma2 whole list") << QString() << QStringLiteral("arte HD");
    QTest::newRow("enigma2 filtered") << QStringLiteral("arte") << QStringLiteral("arte HD");
    QTest::newRow("enigma1 filtered") << QStringLiteral("zdf") << QStringLiteral("ZDFinfo");
}

void TestZap::arrivingLogoRedrawsItsChannelsRow()
{
    QFETCH(QString, filter);
    QFETCH(QString, channel);
    const int row = bouquetRow("Astra 19.2°E (all channels)");
    QVERIFY(row >= 0);
    const auto astra = m_receiver->bouquets().at(row);
    QString reference;
    for (const auto &entry : astra.channels)
        if (entry.name == channel)
            reference = entry.reference;
    QVERIFY(!reference.isEmpty());
    ZapStack zap;
    ChannelZapViewController *channels = zap.open(row);
    QVERIFY(channels);
    channels->setFilterText(filter);
    TableView *table = channels->tableView();
    const QStringList shown = table->rowTexts();
    QCOMPARE(shown.count(channel), 1);
    const int shownRow = int(shown.indexOf(channel));

    // The logo of that channel arrives: its row, where the filter shows it, is drawn again.
    QSignalSpy redrawn(table, &QAbstractItemModel::dataChanged);
    emit ChannelLogos::instance()->logoArrived(reference, QUrl());
    QList<int> rows;
    for (const QList<QVariant> &change : std::as_const(redrawn))
        rows << change.at(0).toModelIndex().row();
    QCOMPARE(rows, QList<int>{table->flatIndexOf(0, shownRow)});
}

void TestZap::tabBarChangeIsLogged()
{
    useReceiver(*m_receiver, true);
    auto tabs = std::make_unique<TabBarController>();
    auto *bouquets = new BoquetZapViewController;
    auto *nav = new NavigationController(bouquets);
    nav->tabBarItem()->setTitle(QStringLiteral("Zap"));
    auto *other = new NavigationController(new ViewController(QStringLiteral("Other"), QUrl()));
    tabs->setViewControllers({other, nav});
    tabs->setSelectedIndex(1);
    KelvaroTest::appear(tabs.get());
    bouquets->tableView()->tapRow(0);
    KelvaroTest::waitForIdle();
    QVERIFY(KelvaroTest::top<ChannelZapViewController>(nav));
    m_log->clear();
    tabs->selectTab(0);
    QCOMPARE(m_log->lines().count(QStringLiteral("Tabbar changed")), 1);
}

QTEST_MAIN(TestZap)
#include "tst_zap.moc"

// The bouquet and channel caches against the simulated receiver: what is fetched, what is reused
// without a request (as the receiver's request log shows), what empties them, how failed and
// damaged answers end up, and workers filling the channel maps while the GUI thread replaces them.
#include "connectionstatus.h"
#include "http.h"
#include "servicelists.h"
#include "simulatedreceiver.h"
#include "testchannellists.h"
#include "testreceiver.h"
#include "url.h"
#include "xmltoobjectparser.h"
#include "zap.h"

#include <QThread>
#include <QtTest>
#include <atomic>
#include <thread>
#include <vector>

using ServiceLists::BouquetList;
using ServiceLists::ChannelList;

Q_DECLARE_METATYPE(sim::FaultKind)

namespace {

ConnectionStatus *status()
{
    return ConnectionStatus::connectionStatus();
}

QStringList titlesOf(const BouquetList &list)
{
    QStringList titles;
    for (qsizetype row = 0; row < list.count(); ++row)
        titles << list.title(row);
    return titles;
}

bool isPrefix(const QStringList &part, const QStringList &whole)
{
    return part.size() <= whole.size() && whole.mid(0, part.size()) == part;
}

// An endless name ends the list once it passes the reader's bound on a field, long before the
// answer's limit; what the sockets' buffers took in besides (a few MiB on loopback) counts too.
bool stoppedSoonAfterTheFieldBound(qint64 sent)
{
    if (sent >= XMLToObjectParser::MaxFieldCharacters / 2 && sent < Http::MaxBytesD * 3 / 4)
        return true;
    qWarning("%lld bytes of the endless name sent", static_cast<long long>(sent));
    return false;
}

} // namespace

class TestServiceCaches : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void bouquetListIsFetchedOnceThenReused_data();
    void bouquetListIsFetchedOnceThenReused();
    void enigma2ChannelListIsFetchedOnceThenReused();
    void enigma1ChannelListsCostNoRequest();
    void emptyChannelListIsCachedAsEmpty();
    void freshBouquetListStartsNewChannelMap_data();
    void freshBouquetListStartsNewChannelMap();
    void failedEnigma2BouquetFetchIsNotCached_data();
    void failedEnigma2BouquetFetchIsNotCached();
    void failedEnigma1FetchIsRetried_data();
    void failedEnigma1FetchIsRetried();
    void damagedEnigma1AnswerIsCutAsFarAsItGoes_data();
    void damagedEnigma1AnswerIsCutAsFarAsItGoes();
    void cutShortEnigma1ListIsAFailedRead();
    void failedChannelFetchIsNotCached_data();
    void failedChannelFetchIsNotCached();
    void oversizedListsAreReadWhole_data();
    void oversizedListsAreReadWhole();
    void unansweredFetchEndsWhenTheReceiverGoes();
    void zapTo_data();
    void zapTo();
    void listOfThePreviousReceiverIsNotCached();
    void workersAddEntriesWhileMainThreadReplacesMaps_data();
    void workersAddEntriesWhileMainThreadReplacesMaps();

private:
    const sim::SimulatedReceiver::Bouquet &bouquetNamed(const QString &name) const;
    qsizetype rowOf(const QString &name) const;
    QString base() const { return m_sim.baseUrl(); }

    sim::SimulatedReceiver m_sim;
    QList<sim::SimulatedReceiver::Bouquet> m_bouquets;
};

const sim::SimulatedReceiver::Bouquet &TestServiceCaches::bouquetNamed(const QString &name) const
{
    for (const auto &bouquet : m_bouquets)
        if (bouquet.name == name)
            return bouquet;
    qFatal("no bouquet %s in the data set", qPrintable(name));
}

qsizetype TestServiceCaches::rowOf(const QString &name) const
{
    for (qsizetype row = 0; row < m_bouquets.size(); ++row)
        if (m_bouquets.at(row).name == name)
            return row;
    return -1;
}

void TestServiceCaches::initTestCase()
{
    QVERIFY(m_sim.start());
    m_bouquets = m_sim.bouquets();
    QVERIFY(m_bouquets.size() >= 3);
}

void TestServiceCaches::init()
{
    KelvaroTest::useAsActiveReceiver(m_sim);
}

void TestServiceCaches::bouquetListIsFetchedOnceThenReused_data()
{
    QTest::addColumn<bool>("isEnigma2");
    QTest::addColumn<QString>("request");
    QTest::newRow("Enigma2") << true << "/web/getservices";
    QTest::newRow("Enigma1") << false << "/xml/services?mode=0&submode=4";
}

void TestServiceCaches::bouquetListIsFetchedOnceThenReused()
{
    QFETCH(bool, isEnigma2);
    QFETCH(QString, request);
    m_sim.setFirmware(isEnigma2 ? sim::Firmware::Enigma2 : sim::Firmware::Enigma1);

    // Enigma1 names are cut from the raw text and decoded: both firmwares show the same names.
    QStringList expected;
    for (const auto &bouquet : m_bouquets)
        expected << bouquet.name;
    const BouquetList first = ServiceLists::fetchBouquetList(base(), isEnigma2);
    QCOMPARE(first.isEnigma2(), isEnigma2);
    QCOMPARE(titlesOf(first), expected);
    QCOMPARE(m_sim.commandLog(), QStringList{request});
    if (isEnigma2) {
        QCOMPARE(first.enigma2().first()->e2servicereference(), std::optional<QString>(m_bouquets.first().reference));
        QVERIFY(status()->enigma2Channels() && status()->enigma2Channels()->isEmpty());
    } else {
        QVERIFY(status()->enigma1Channels() && status()->enigma1Channels()->isEmpty());
    }

    // Every later showing, of either browser, takes the cached list.
    const BouquetList second = ServiceLists::fetchBouquetList(base(), isEnigma2);
    QCOMPARE(titlesOf(second), expected);
    if (isEnigma2)
        QCOMPARE(second.enigma2().first(), first.enigma2().first());
    QCOMPARE(m_sim.commandLog().size(), 1);

    // The active receiver's form reads the base and the flag from the connection status.
    status()->setHostNameDNS(base());
    status()->setIsEnigma2(isEnigma2);
    QCOMPARE(titlesOf(ServiceLists::fetchBouquetList()), expected);
    QCOMPARE(m_sim.commandLog().size(), 1);
}

void TestServiceCaches::enigma2ChannelListIsFetchedOnceThenReused()
{
    const BouquetList bouquets = ServiceLists::fetchBouquetList(base(), true);
    const auto &news = bouquetNamed(QStringLiteral("News & Sport"));
    const ServiceLists::Bouquet bouquet = bouquets.at(rowOf(news.name));
    QVERIFY(!ServiceLists::cachedChannels(bouquet));

    m_sim.clearRequestLog();
    const ChannelList channels = ServiceLists::channels(base(), bouquet);
    QCOMPARE(KelvaroTest::namesOf(channels), KelvaroTest::namesOf(news)); // "&amp;" in the answer, "&" in the name
    QCOMPARE(channels.reference(0), std::optional<QString>(news.channels.first().reference));
    // The bouquet reference's blanks and double quotes go out escaped, its colons as they are.
    QCOMPARE(m_sim.commandLog(), QStringList{QStringLiteral("/web/getservices?sRef=") + Url::escapeUrl(news.reference)});
    QVERIFY(m_sim.commandLog().first().contains(QLatin1String("FROM%20BOUQUET%20%22userbouquet.")));

    const std::optional<ChannelList> cached = ServiceLists::cachedChannels(bouquet);
    QVERIFY(cached);
    QCOMPARE(cached->enigma2().first(), channels.enigma2().first());
    QCOMPARE(KelvaroTest::namesOf(ServiceLists::channels(base(), bouquet)), KelvaroTest::namesOf(news));
    QCOMPARE(m_sim.commandLog().size(), 1);

    // The 1,000-channel bouquet.
    const auto &astra = bouquetNamed(QStringLiteral("Astra 19.2°E (all channels)"));
    QVERIFY(astra.channels.size() >= 1000);
    QCOMPARE(KelvaroTest::namesOf(ServiceLists::channels(base(), bouquets.at(rowOf(astra.name)))), KelvaroTest::namesOf(astra));
    QCOMPARE(m_sim.commandLog().size(), 2);
}

void TestServiceCaches::enigma1ChannelListsCostNoRequest()
{
    m_sim.setFirmware(sim::Firmware::Enigma1);
    const BouquetList bouquets = ServiceLists::fetchBouquetList(base(), false);
    QCOMPARE(bouquets.count(), m_bouquets.size());
    for (qsizetype row = 0; row < bouquets.count(); ++row) {
        const ServiceLists::Bouquet bouquet = bouquets.at(row);
        QVERIFY(!ServiceLists::cachedChannels(bouquet));
        QCOMPARE(KelvaroTest::namesOf(ServiceLists::channels(base(), bouquet)), KelvaroTest::namesOf(m_bouquets.at(row)));
        QCOMPARE(KelvaroTest::namesOf(*ServiceLists::cachedChannels(bouquet)), KelvaroTest::namesOf(m_bouquets.at(row)));
    }
    const ChannelList favourites = ServiceLists::channels(base(), bouquets.at(0));
    QCOMPARE(favourites.reference(0), std::optional<QString>(m_bouquets.at(0).channels.first().reference));
    QCOMPARE(m_sim.commandLog().size(), 1); // the service list itself, nothing more
    QCOMPARE(status()->enigma1Channels()->size(), m_bouquets.size());
}

void TestServiceCaches::emptyChannelListIsCachedAsEmpty()
{
    const BouquetList bouquets = ServiceLists::fetchBouquetList(base(), true);
    const auto &empty = bouquetNamed(QStringLiteral("New bouquet"));
    QVERIFY(empty.channels.isEmpty());
    const ServiceLists::Bouquet bouquet = bouquets.at(rowOf(empty.name));
    m_sim.clearRequestLog();
    const ChannelList loaded = ServiceLists::channels(base(), bouquet);
    QCOMPARE(loaded.count(), 0);
    QVERIFY(!loaded.readFailed()); // an empty bouquet, not a failure
    QCOMPARE(m_sim.commandLog().size(), 1);
    const std::optional<ChannelList> cached = ServiceLists::cachedChannels(bouquet);
    QVERIFY(cached); // a hit, not a miss
    QCOMPARE(cached->count(), 0);
    QCOMPARE(ServiceLists::channels(base(), bouquet).count(), 0);
    QCOMPARE(m_sim.commandLog().size(), 1);
}

void TestServiceCaches::freshBouquetListStartsNewChannelMap_data()
{
    QTest::addColumn<bool>("isEnigma2");
    QTest::newRow("Enigma2") << true;
    QTest::newRow("Enigma1") << false;
}

void TestServiceCaches::freshBouquetListStartsNewChannelMap()
{
    QFETCH(bool, isEnigma2);
    m_sim.setFirmware(isEnigma2 ? sim::Firmware::Enigma2 : sim::Firmware::Enigma1);
    const ServiceLists::Bouquet first = ServiceLists::fetchBouquetList(base(), isEnigma2).at(0);
    ServiceLists::channels(base(), first);
    QVERIFY(ServiceLists::cachedChannels(first));
    const int requests = m_sim.commandLog().size();

    ConnectionStatus::clearCache();
    QVERIFY(!status()->enigma2Services());
    QVERIFY(!status()->enigma1Services());
    if (isEnigma2)
        QVERIFY(status()->enigma2Channels() && status()->enigma2Channels()->isEmpty());
    // clearCache leaves the Enigma1 map; only the next bouquet fetch replaces it.
    QCOMPARE(bool(ServiceLists::cachedChannels(first)), !isEnigma2);

    const ServiceLists::Bouquet again = ServiceLists::fetchBouquetList(base(), isEnigma2).at(0);
    QCOMPARE(m_sim.commandLog().size(), requests + 1);
    QVERIFY(!ServiceLists::cachedChannels(again));
    QVERIFY(!ServiceLists::cachedChannels(first));
    QCOMPARE(KelvaroTest::namesOf(ServiceLists::channels(base(), again)), KelvaroTest::namesOf(m_bouquets.first()));
    QCOMPARE(m_sim.commandLog().size(), requests + (isEnigma2 ? 2 : 1));
}

void TestServiceCaches::failedEnigma2BouquetFetchIsNotCached_data()
{
    QTest::addColumn<int>("fault"); // -1: nobody answers
    QTest::addColumn<bool>("partial");
    QTest::newRow("refused") << -1 << false;
    QTest::newRow("HTTP 500") << int(sim::FaultKind::Http500) << false;
    QTest::newRow("cut off") << int(sim::FaultKind::Truncated) << true;
    QTest::newRow("malformed") << int(sim::FaultKind::Malformed) << true;
    QTest::newRow("endless name") << int(sim::FaultKind::Endless) << true;
}

void TestServiceCaches::failedEnigma2BouquetFetchIsNotCached()
{
    QFETCH(int, fault);
    QFETCH(bool, partial);
    const QString url = fault < 0 ? KelvaroTest::refusingBase() : base();
    if (fault >= 0)
        m_sim.setFault(QStringLiteral("/web/getservices"), sim::FaultKind(fault));
    const qint64 endlessBefore = m_sim.endlessTextSent();

    QStringList all;
    for (const auto &bouquet : m_bouquets)
        all << bouquet.name;
    status()->addEnigma2Channels(QStringLiteral("kept"), E2ServiceList());
    const BouquetList failed = ServiceLists::fetchBouquetList(url, true);
    QVERIFY(failed.readFailed());
    const QStringList got = titlesOf(failed);
    // What was complete before the failure is handed over, in order; nothing else.
    QVERIFY2(isPrefix(got, all) && got.size() < all.size(), qPrintable(got.join(QLatin1Char('|'))));
    if (!partial)
        QVERIFY(got.isEmpty());
    // Nothing was stored: neither the list nor a fresh channel map.
    QVERIFY(!status()->enigma2Services());
    QVERIFY(status()->enigma2ChannelsFor(QStringLiteral("kept")));
    if (fault == int(sim::FaultKind::Endless))
        QVERIFY(stoppedSoonAfterTheFieldBound(m_sim.endlessTextSent() - endlessBefore));

    // Once the receiver answers well again, the next showing asks again and gets the whole list.
    m_sim.clearFaults();
    m_sim.clearRequestLog();
    const BouquetList again = ServiceLists::fetchBouquetList(base(), true);
    QVERIFY(!again.readFailed());
    QCOMPARE(titlesOf(again), all);
    QCOMPARE(m_sim.commandLog().size(), 1);
    QVERIFY(status()->enigma2Services());
}

void TestServiceCaches::failedEnigma1FetchIsRetried_data()
{
    QTest::addColumn<int>("fault"); // -1: nobody answers
    QTest::newRow("refused") << -1;
    QTest::newRow("HTTP 500") << int(sim::FaultKind::Http500);
}

void TestServiceCaches::failedEnigma1FetchIsRetried()
{
    QFETCH(int, fault);
    m_sim.setFirmware(sim::Firmware::Enigma1);
    const QString url = fault < 0 ? KelvaroTest::refusingBase() : base();
    if (fault >= 0)
        m_sim.setFault(QStringLiteral("/xml/services"), sim::FaultKind(fault));
    status()->addEnigma1Channels(QStringLiteral("stale"), ServiceList());

    const BouquetList failed = ServiceLists::fetchBouquetList(url, false);
    QCOMPARE(failed.count(), 0);
    QVERIFY(failed.readFailed());
    QVERIFY(!failed.isEnigma2());
    QVERIFY(!status()->enigma1Services());
    // The map is replaced all the same.
    QVERIFY(status()->enigma1Channels() && status()->enigma1Channels()->isEmpty());

    // The next showing asks again.
    QCOMPARE(ServiceLists::fetchBouquetList(url, false).count(), 0);
    if (fault >= 0)
        QCOMPARE(m_sim.commandLog().size(), 2);
    m_sim.clearFaults();
    QCOMPARE(ServiceLists::fetchBouquetList(base(), false).count(), m_bouquets.size());
    QVERIFY(status()->enigma1Services());
}

void TestServiceCaches::damagedEnigma1AnswerIsCutAsFarAsItGoes_data()
{
    QTest::addColumn<int>("fault");
    QTest::newRow("malformed") << int(sim::FaultKind::Malformed);
}

void TestServiceCaches::damagedEnigma1AnswerIsCutAsFarAsItGoes()
{
    // The service list is read as text, so an answer that is damaged but ends with its root is
    // cached and cut like a sound one; each bouquet gives the channels complete before the damage.
    QFETCH(int, fault);
    m_sim.setFirmware(sim::Firmware::Enigma1);
    m_sim.setFault(QStringLiteral("/xml/services"), sim::FaultKind(fault));
    const BouquetList bouquets = ServiceLists::fetchBouquetList(base(), false);
    QVERIFY(status()->enigma1Services());
    QVERIFY(bouquets.count() >= 1 && bouquets.count() <= m_bouquets.size());
    int complete = 0;
    for (qsizetype row = 0; row < bouquets.count(); ++row) {
        const QStringList names = KelvaroTest::namesOf(ServiceLists::channels(base(), bouquets.at(row)));
        const QStringList expected = KelvaroTest::namesOf(m_bouquets.at(row));
        QVERIFY2(isPrefix(names, expected), qPrintable(bouquets.title(row)));
        complete += names == expected;
    }
    QVERIFY(complete < m_bouquets.size());
    QCOMPARE(m_sim.commandLog().size(), 1);
}

void TestServiceCaches::cutShortEnigma1ListIsAFailedRead()
{
    // The transfer ends well (the length of what was sent), but the list stops inside an element
    // and its root never closes: a failed read, not a shorter list.
    m_sim.setFirmware(sim::Firmware::Enigma1);
    m_sim.setFault(QStringLiteral("/xml/services"), sim::FaultKind::Truncated);
    status()->addEnigma1Channels(QStringLiteral("stale"), ServiceList());
    QStringList all;
    for (const auto &bouquet : m_bouquets)
        all << bouquet.name;

    const BouquetList failed = ServiceLists::fetchBouquetList(base(), false);
    QVERIFY(failed.readFailed());
    QVERIFY(!failed.isEnigma2());
    // The bouquets before the cut, each with all its channels; the one cut into is not listed.
    const QStringList got = titlesOf(failed);
    QVERIFY2(!got.isEmpty() && isPrefix(got, all) && got.size() < all.size(), qPrintable(got.join(QLatin1Char('|'))));
    for (qsizetype row = 0; row < failed.count(); ++row)
        QCOMPARE(KelvaroTest::namesOf(ServiceLists::channels(base(), failed.at(row))), KelvaroTest::namesOf(m_bouquets.at(row)));
    // Nothing kept but the fresh channel map: the next showing asks again.
    QVERIFY(!status()->enigma1Services());
    QVERIFY(!status()->enigma1ChannelsFor(QStringLiteral("stale")));

    m_sim.clearFaults();
    m_sim.clearRequestLog();
    const BouquetList again = ServiceLists::fetchBouquetList(base(), false);
    QVERIFY(!again.readFailed());
    QCOMPARE(titlesOf(again), all);
    QCOMPARE(m_sim.commandLog().size(), 1);
    QVERIFY(status()->enigma1Services());
}

void TestServiceCaches::failedChannelFetchIsNotCached_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("partial");
    QTest::newRow("HTTP 500") << int(sim::FaultKind::Http500) << false;
    QTest::newRow("cut off") << int(sim::FaultKind::Truncated) << true;
    QTest::newRow("malformed") << int(sim::FaultKind::Malformed) << true;
    QTest::newRow("endless name") << int(sim::FaultKind::Endless) << true;
}

void TestServiceCaches::failedChannelFetchIsNotCached()
{
    QFETCH(int, fault);
    QFETCH(bool, partial);
    const BouquetList bouquets = ServiceLists::fetchBouquetList(base(), true);
    const auto &astra = bouquetNamed(QStringLiteral("Astra 19.2°E (all channels)"));
    const ServiceLists::Bouquet bouquet = bouquets.at(rowOf(astra.name));
    // The bouquet list itself is no longer asked for; every further list request fails.
    m_sim.setFault(QStringLiteral("/web/getservices"), sim::FaultKind(fault));
    const qint64 endlessBefore = m_sim.endlessTextSent();

    const ChannelList failed = ServiceLists::channels(base(), bouquet);
    QVERIFY(failed.readFailed());
    const QStringList names = KelvaroTest::namesOf(failed);
    QVERIFY(isPrefix(names, KelvaroTest::namesOf(astra)) && names.size() < astra.channels.size());
    QCOMPARE(names.isEmpty(), !partial);
    QVERIFY(!ServiceLists::cachedChannels(bouquet));
    if (fault == int(sim::FaultKind::Endless))
        QVERIFY(stoppedSoonAfterTheFieldBound(m_sim.endlessTextSent() - endlessBefore));

    // The next choice of the bouquet asks again and keeps the whole list.
    m_sim.clearFaults();
    m_sim.clearRequestLog();
    const ChannelList again = ServiceLists::channels(base(), bouquet);
    QVERIFY(!again.readFailed());
    QCOMPARE(KelvaroTest::namesOf(again), KelvaroTest::namesOf(astra));
    QCOMPARE(m_sim.commandLog().size(), 1);
    QVERIFY(ServiceLists::cachedChannels(bouquet));
}

void TestServiceCaches::oversizedListsAreReadWhole_data()
{
    QTest::addColumn<bool>("isEnigma2");
    QTest::newRow("Enigma2") << true;
    QTest::newRow("Enigma1") << false;
}

void TestServiceCaches::oversizedListsAreReadWhole()
{
    QFETCH(bool, isEnigma2);
    m_sim.setFirmware(isEnigma2 ? sim::Firmware::Enigma2 : sim::Firmware::Enigma1);
    m_sim.setFault(isEnigma2 ? QStringLiteral("/web/getservices") : QStringLiteral("/xml/services"),
                   sim::FaultKind::Oversized);
    const BouquetList bouquets = ServiceLists::fetchBouquetList(base(), isEnigma2);
    QVERIFY(bouquets.count() >= 1);
    qsizetype most = isEnigma2 ? bouquets.count() : 0;
    // One channel list is enough (Enigma2: the first bouquet's, oversized too).
    for (qsizetype row = 0; row < std::min<qsizetype>(bouquets.count(), isEnigma2 ? 1 : 8); ++row)
        most = std::max(most, ServiceLists::channels(base(), bouquets.at(row)).count());
    QVERIFY2(most >= 10000, qPrintable(QString::number(most)));
}

void TestServiceCaches::unansweredFetchEndsWhenTheReceiverGoes()
{
    // A receiver that takes the request and never answers: the fetch waits, and once the
    // connection is gone it ends as a failed fetch, which is not cached.
    sim::SimulatedReceiver silent;
    QVERIFY(silent.start());
    silent.setFault(QStringLiteral("/web/getservices"), sim::FaultKind::NoAnswer);
    QThread *closer = QThread::create([&silent] {
        if (silent.waitForRequests(1, 30000))
            silent.stop();
    });
    closer->start();
    const BouquetList bouquets = ServiceLists::fetchBouquetList(silent.baseUrl(), true);
    closer->wait();
    delete closer;
    QCOMPARE(bouquets.count(), 0);
    QVERIFY(bouquets.readFailed());
    QVERIFY(!status()->enigma2Services());
}

void TestServiceCaches::zapTo_data()
{
    QTest::addColumn<bool>("isEnigma2");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<int>("fault"); // -1: none
    QTest::addColumn<bool>("sent");
    QTest::addColumn<bool>("result");
    QTest::newRow("Enigma2") << true << "ZDF HD" << -1 << true << true;
    QTest::newRow("Enigma1") << false << "ZDF HD" << -1 << true << true;
    QTest::newRow("Enigma2 reference with a blank is escaped") << true << "Live News (IPTV)" << -1 << true << true;
    QTest::newRow("Enigma1 reference with a blank is escaped") << false << "Live News (IPTV)" << -1 << true << true;
    QTest::newRow("Enigma2 IPTV reference with a query") << true << "Canal+ \"Live\" (IPTV)" << -1 << true << true;
    QTest::newRow("Enigma1 IPTV reference with a query") << false << "Canal+ \"Live\" (IPTV)" << -1 << true << true;
    // The receiver answers 200 and e2state False when it cannot zap (a heading is no service).
    QTest::newRow("Enigma2 refused with e2state False") << true << "Regional" << -1 << true << false;
    QTest::newRow("Enigma2 refused with 500") << true << "ZDF HD" << int(sim::FaultKind::Http500) << true << false;
    QTest::newRow("Enigma1 refused with 500") << false << "ZDF HD" << int(sim::FaultKind::Http500) << true << false;
}

void TestServiceCaches::zapTo()
{
    QFETCH(bool, isEnigma2);
    QFETCH(QString, channel);
    QFETCH(int, fault);
    QFETCH(bool, sent);
    QFETCH(bool, result);
    m_sim.setFirmware(isEnigma2 ? sim::Firmware::Enigma2 : sim::Firmware::Enigma1);
    if (fault >= 0)
        m_sim.setFault(isEnigma2 ? QStringLiteral("/web/zap") : QStringLiteral("/cgi-bin/zapTo"), sim::FaultKind(fault));
    QString reference;
    for (const auto &bouquet : m_bouquets)
        for (const auto &entry : bouquet.channels)
            if (entry.name == channel)
                reference = entry.reference;
    QVERIFY(!reference.isEmpty());
    const QString before = m_sim.currentServiceReference();
    QVERIFY(before != reference);

    status()->setActiveReceiver(m_sim.hostAndPort(), QString(), QString(), isEnigma2);
    QCOMPARE(Zap::zapTo(reference), result);
    const QString target = (isEnigma2 ? QStringLiteral("/web/zap?sRef=") : QStringLiteral("/cgi-bin/zapTo?mode=zap&path="))
                           + Url::escapeReferenceValue(reference);
    QCOMPARE(m_sim.commandLog(), sent ? QStringList{target} : QStringList());
    QCOMPARE(m_sim.currentServiceReference(), result ? reference : before);

    // Nobody there: no status, no success.
    QVERIFY(!Zap::zapTo(KelvaroTest::refusingBase(), isEnigma2, reference));
}

void TestServiceCaches::listOfThePreviousReceiverIsNotCached()
{
    const BouquetList bouquets = ServiceLists::fetchBouquetList(base(), true);
    const ServiceLists::Bouquet bouquet = bouquets.at(rowOf(QStringLiteral("News & Sport")));
    const QString reference = bouquetNamed(QStringLiteral("News & Sport")).reference;
    m_sim.setDelayMs(300);

    ChannelList loaded;
    std::thread worker([&] { loaded = ServiceLists::loadChannels(base(), bouquet); });
    // The user picks another receiver while the worker's request is on its way.
    QVERIFY(m_sim.waitForRequests(2, 5000));
    status()->setActiveReceiver(QStringLiteral("192.0.2.7"), QStringLiteral("root"), QString(), true);
    ConnectionStatus::clearCache();
    worker.join();
    m_sim.setDelayMs(0);

    // The screen that asked still gets its list; the new receiver's cache does not.
    QVERIFY(loaded.count() > 0);
    QVERIFY(!status()->enigma2ChannelsFor(reference));

    // Back on the first receiver, the list is cached again.
    status()->setHostNameDNS(base());
    ServiceLists::loadChannels(base(), bouquet);
    QCOMPARE(status()->enigma2ChannelsFor(reference)->size(), loaded.count());
}

void TestServiceCaches::workersAddEntriesWhileMainThreadReplacesMaps_data()
{
    // With requests, the way the browsers run; without, so that a thread checker sees only the
    // caches and not the network stack's own threads.
    QTest::addColumn<bool>("requests");
    QTest::newRow("fetching") << true;
    QTest::newRow("in memory") << false;
}

void TestServiceCaches::workersAddEntriesWhileMainThreadReplacesMaps()
{
    // Workers fetch and cut channel lists and add them to the maps while the GUI thread keeps
    // emptying the caches and storing fresh bouquet lists, which replaces the maps. Every entry
    // that survives must be the whole list of its own bouquet.
    QFETCH(bool, requests);
    sim::SimulatedReceiver enigma1(sim::Options{.firmware = sim::Firmware::Enigma1});
    QStringList chunks;
    E2ServiceList e2Bouquets;
    QHash<QString, E2ServiceList> e2Channels; // what the in-memory workers add
    if (requests) {
        QVERIFY(enigma1.start());
        chunks = ServiceLists::fetchBouquetList(enigma1.baseUrl(), false).enigma1();
        e2Bouquets = ServiceLists::fetchBouquetList(base(), true).enigma2();
    } else {
        // The same lists built here, so that nothing in this run touches the network.
        for (const auto &bouquet : m_bouquets) {
            QString chunk = QStringLiteral("<reference>r</reference><name>") + bouquet.name.toHtmlEscaped() + QStringLiteral("</name>");
            auto record = std::make_shared<e2service>();
            record->setE2servicereference(bouquet.reference);
            record->setE2servicename(bouquet.name);
            e2Bouquets << record;
            E2ServiceList channels;
            for (const auto &channel : bouquet.channels) {
                chunk += QStringLiteral("<service><reference>%1</reference><name>%2</name></service>")
                             .arg(channel.reference.toHtmlEscaped(), channel.name.toHtmlEscaped());
                auto entry = std::make_shared<e2service>();
                entry->setE2servicereference(channel.reference);
                entry->setE2servicename(channel.name);
                channels << entry;
            }
            chunks << chunk + QStringLiteral("</bouquet>");
            e2Channels.insert(bouquet.reference, channels);
        }
    }
    QCOMPARE(chunks.size(), m_bouquets.size());
    QHash<QString, QStringList> enigma1Expected;
    for (const QString &chunk : chunks)
        enigma1Expected.insert(ServiceLists::enigma1BouquetName(chunk), KelvaroTest::namesOf(ChannelList(ServiceLists::cutEnigma1Channels(chunk))));
    QHash<QString, QStringList> enigma2Expected;
    for (const auto &bouquet : m_bouquets)
        enigma2Expected.insert(bouquet.reference, KelvaroTest::namesOf(bouquet));
    // Enigma2 workers leave out the 1,000-channel bouquet to keep the run short.
    E2ServiceList smallBouquets;
    for (const auto &bouquet : e2Bouquets)
        if (enigma2Expected.value(*bouquet->e2servicereference()).size() < 500)
            smallBouquets << bouquet;
    QVERIFY(!smallBouquets.isEmpty());

    std::atomic<bool> running{true};
    std::atomic<int> wrong{0};
    std::atomic<int> rounds{0};
    // Plain threads: their join is a hand-over a thread checker sees, unlike QThread::wait.
    std::vector<std::thread> workers;
    for (int w = 0; w < 6; ++w) {
        workers.emplace_back([&, w] {
            for (int i = 0; running.load() || i < 20; ++i) {
                if (w % 2 == 0) {
                    const QString &chunk = chunks.at((i + w) % chunks.size());
                    const ChannelList list = ServiceLists::channels(QString(), chunk);
                    if (KelvaroTest::namesOf(list) != enigma1Expected.value(ServiceLists::enigma1BouquetName(chunk)))
                        ++wrong;
                } else {
                    const std::shared_ptr<e2service> &bouquet = smallBouquets.at((i + w) % smallBouquets.size());
                    const QString reference = *bouquet->e2servicereference();
                    if (!requests && !ServiceLists::cachedChannels(bouquet))
                        status()->addEnigma2Channels(reference, e2Channels.value(reference));
                    const ChannelList list = requests ? ServiceLists::channels(m_sim.baseUrl(), bouquet)
                                                      : ServiceLists::cachedChannels(bouquet).value_or(ChannelList(e2Channels.value(reference)));
                    if (KelvaroTest::namesOf(list) != enigma2Expected.value(reference))
                        ++wrong;
                }
                ++rounds;
            }
        });
    }
    // Go on replacing until the workers have been at it for a while, so the two overlap.
    for (int replace = 0; replace < 40 || rounds.load() < 6 * 20; ++replace) {
        ConnectionStatus::clearCache();
        if (requests) {
            ServiceLists::fetchBouquetList(replace % 2 ? enigma1.baseUrl() : base(), replace % 2 == 0);
        } else if (replace % 2) { // what storing a fresh list does, the list already at hand
            status()->setEnigma1Channels(QHash<QString, ServiceList>());
            status()->setEnigma1Services(chunks);
        } else {
            status()->setEnigma2Services(e2Bouquets);
            status()->setEnigma2Channels(QHash<QString, E2ServiceList>());
        }
        status()->enigma2Channels();
        status()->enigma1Channels();
    }
    running = false;
    for (std::thread &worker : workers)
        worker.join();
    QCOMPARE(wrong.load(), 0);
    QVERIFY(rounds.load() >= 6 * 20);

    for (auto it = status()->enigma2Channels()->cbegin(); it != status()->enigma2Channels()->cend(); ++it)
        QCOMPARE(KelvaroTest::namesOf(ChannelList(it.value())), enigma2Expected.value(it.key()));
    for (auto it = status()->enigma1Channels()->cbegin(); it != status()->enigma1Channels()->cend(); ++it)
        QCOMPARE(KelvaroTest::namesOf(ChannelList(it.value())), enigma1Expected.value(it.key()));
}

QTEST_GUILESS_MAIN(TestServiceCaches)
#include "tst_servicecaches.moc"

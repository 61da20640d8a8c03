// Channel logos: their file names, the placeholder's letters, the disk cache's limit, and the
// fetching against the simulated receiver (the bouquet's picon list, the file-name fallbacks, misses
// remembered, a receiver without logos, a cut-off picture, no answer, Enigma1).
#include "activereceiver.h"
#include "channellogos.h"
#include "logocache.h"
#include "logonames.h"
#include "requests.h"
#include "simulatedreceiver.h"
#include "threads.h"
#include "url.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// state() is looked up with the same string that logoFor() was given, so the tests use one
// constant for both calls. Both references are of type 19 and so have a type 1 name to fall back
// on.
const QString ZdfHd = QStringLiteral("1:0:19:2B66:3F3:1:C00000:0:0:0:");
const QString ArteHd = QStringLiteral("1:0:19:283E:3FB:1:C00000:0:0:0:");

// The channels of the favourites bouquet the simulated receiver holds a picon for.
const QStringList WithLogo = {
    QStringLiteral("Das Erste HD"), QStringLiteral("ZDF HD"), QStringLiteral("RTL Television"),
    QStringLiteral("SAT.1"), QStringLiteral("ProSieben"), QStringLiteral("Travel & Living HD"),
    QStringLiteral("arte HD"), QStringLiteral("Food & Drink"), QStringLiteral("Live News (IPTV)"),
    QStringLiteral("Canal+"),
};

// Keeps the order and any repeats, so the size of the result is the number of requests made and a
// name asked twice shows up in it.
QStringList withPrefix(const QStringList &log, const QString &prefix)
{
    QStringList out;
    for (const QString &line : log)
        if (line.startsWith(prefix))
            out << line;
    return out;
}

// Compares only the eight signature bytes and doesn't decode the picture. A file that can't be
// opened, or holds fewer than eight bytes, counts as no PNG.
bool isPng(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(8) == QByteArray("\x89PNG\r\n\x1a\n", 8);
}

} // namespace

// Qt Test runs the private slots in the order declared, with init() and cleanup() around each test
// function and each of its data rows. The receiver and the ChannelLogos and ActiveReceiver
// singletons live on from test to test, so whatever a test changes must be put back by init() or
// by the test itself.
class TestLogos : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fileNames_data();
    void fileNames();
    void initials_data();
    void initials();
    void logoRequests_data();
    void logoRequests();
    void cacheKeepsItsLimit();

    void logosOfABouquet_data();
    void logosOfABouquet();
    void missesRememberedAndFilesKept();
    void receiverWithoutLogos();
    void cutOffPictureIsNoLogo();
    void noAnswerIsNotRemembered();
    void enigma1AsksNothing();
    void noLogoRequestTakesTheLoginElsewhere_data();
    void noLogoRequestTakesTheLoginElsewhere();

private:
    // WithLogo describes this bouquet, so it must stay the first one the simulated receiver lists.
    sim::SimulatedReceiver::Bouquet favourites() const { return m_receiver.bouquets().at(0); }
    // Asks for every channel of the bouquet as a list drawing its rows would, then waits.
    void askAll(const sim::SimulatedReceiver::Bouquet &bouquet);

    sim::SimulatedReceiver m_receiver;
    // A pointer, because a QTemporaryDir picks its folder when it is built: replacing the object
    // gives every test an empty folder and removes the one before.
    std::unique_ptr<QTemporaryDir> m_cache;
};

void TestLogos::initTestCase()
{
    QVERIFY(m_receiver.start());
}

void TestLogos::init()
{
    m_cache = std::make_unique<QTemporaryDir>();
    m_receiver.setFirmware(sim::Firmware::Enigma2);
    m_receiver.setHasLogoApi(true);
    m_receiver.setHasPiconFolder(true);
    m_receiver.clearFaults();
    // The last argument goes with the firmware set above: true for Enigma2, false in
    // enigma1AsksNothing().
    ActiveReceiver::instance()->setActiveReceiver(m_receiver.hostAndPort(), QString(), QString(), true);
    ChannelLogos *logos = ChannelLogos::instance();
    logos->setEnabled(true);
    logos->setCacheLimit(ChannelLogos::DefaultCacheLimit);
    logos->setCacheFolder(m_cache->path()); // a new session
    // Comes last, so that no request made while setting up is counted by the tests that compare
    // the whole log.
    m_receiver.clearRequestLog();
}

void TestLogos::cleanup()
{
    // Fetches must have ended before the next init() replaces the cache folder and clears the log,
    // or a late one would turn up in the next test.
    Background::waitForAll();
    ChannelLogos::instance()->setEnabled(false);
}

void TestLogos::askAll(const sim::SimulatedReceiver::Bouquet &bouquet)
{
    // Headings are passed in as well, as a list would do. The returned URLs are dropped; callers
    // look at state(), the log or the folder afterwards.
    for (const sim::SimulatedReceiver::Channel &c : bouquet.channels)
        ChannelLogos::instance()->logoFor({c.reference, c.name, bouquet.reference});
    Background::waitForAll();
}

void TestLogos::fileNames_data()
{
    QTest::addColumn<QString>("reference");
    // An optional, so that a channel without a name can be told from one whose name is empty or
    // blank.
    QTest::addColumn<std::optional<QString>>("name");
    // The order counts: without a list from the receiver the names are asked in turn and the first
    // that exists wins.
    QTest::addColumn<QStringList>("expected");

    // The ten fields are joined with underscores and the trailing colon is dropped. The third
    // field then goes from 19 to 1, and last comes the name in lower case without its blanks.
    QTest::newRow("HD channel: type 1 fallback, then the name")
        << QStringLiteral("1:0:19:283D:3FB:1:C00000:0:0:0:") << std::optional<QString>(QStringLiteral("Das Erste HD"))
        << QStringList{"1_0_19_283D_3FB_1_C00000_0_0_0", "1_0_1_283D_3FB_1_C00000_0_0_0", "daserstehd"};
    QTest::newRow("no trailing colon")
        << QStringLiteral("1:0:1:2EE3:441:1:C00000:0:0:0") << std::optional<QString>(QStringLiteral("RTL Television"))
        << QStringList{"1_0_1_2EE3_441_1_C00000_0_0_0", "rtltelevision"};
    // The namespace EEEE4A1F first loses its lower four digits, then the type changes on that
    // result. The type 1 name with the full namespace is therefore not among the candidates.
    QTest::newRow("sub-network namespace, each fallback on top of the one before")
        << QStringLiteral("1:0:19:2B66:3F3:1:EEEE4A1F:0:0:0:") << std::optional<QString>(QStringLiteral("ZDF HD"))
        << QStringList{"1_0_19_2B66_3F3_1_EEEE4A1F_0_0_0", "1_0_19_2B66_3F3_1_EEEE0000_0_0_0",
                       "1_0_1_2B66_3F3_1_EEEE0000_0_0_0", "zdfhd"};
    // Everything after the tenth field is cut off. The first field falls back from 4097 to 1; the
    // type is 1 already, so no further reference name follows. The name form comes from the
    // channel's name, not from the text at the end of the reference.
    QTest::newRow("IPTV with %3a, a URL and a name after the tenth field")
        << QStringLiteral("4097:0:1:0:0:0:0:0:0:0:http%3a//stream.example.net/live/news.m3u8:Live News")
        << std::optional<QString>(QStringLiteral("Live News (IPTV)"))
        << QStringList{"4097_0_1_0_0_0_0_0_0_0", "1_0_1_0_0_0_0_0_0_0", "livenewsiptv"};
    // Two fallbacks in a row: 5002 becomes 1, then type 19 becomes 1. In the name '+' is spelled
    // out as "plus", while the blank and the quotes vanish.
    QTest::newRow("IPTV 5002 of type 19, '&', '+' and quotes in URL and name")
        << QStringLiteral("5002:0:19:3E9:1:1:C00000:0:0:0:http%3a//x.example/a?b=1&c=a+b:Canal+ \"Live\"")
        << std::optional<QString>(QStringLiteral("Canal+ \"Live\""))
        << QStringList{"5002_0_19_3E9_1_1_C00000_0_0_0", "1_0_19_3E9_1_1_C00000_0_0_0",
                       "1_0_1_3E9_1_1_C00000_0_0_0", "canalpluslive"};
    // The namespace c00a1f becomes c00000 with its letters still small, since a file name may be
    // case-sensitive on the receiver.
    QTest::newRow("lower-case hex kept as listed")
        << QStringLiteral("1:0:1:6dca:44d:1:c00a1f:0:0:0:") << std::optional<QString>(QStringLiteral("Das Erste"))
        << QStringList{"1_0_1_6dca_44d_1_c00a1f_0_0_0", "1_0_1_6dca_44d_1_c00000_0_0_0", "daserste"};
    // Three fields are too few for a reference name, so only the name form is left. Accents are
    // stripped, '&' becomes "and", '*' becomes "star", and the marks U+0086 and U+0087 disappear.
    QTest::newRow("name form: accents, '&', '*', emphasis marks")
        << QStringLiteral("1:0:1") << std::optional<QString>(QString(QChar(0x86)) + QStringLiteral("Čé Österreich") + QChar(0x87) + QStringLiteral(" & Co*"))
        << QStringList{"ceosterreichandcostar"};
    QTest::newRow("no name") << QStringLiteral("1:0:1:2F20:441:1:C00000:0:0:0:") << std::optional<QString>()
                             << QStringList{"1_0_1_2F20_441_1_C00000_0_0_0"};
    QTest::newRow("a name of marks only") << QStringLiteral("") << std::optional<QString>(QStringLiteral("+++ "))
                                          << QStringList{"plusplusplus"};
    // Neither part yields a name, and the list must be empty rather than hold an empty string,
    // which would be asked for as a file.
    QTest::newRow("nothing") << QStringLiteral("") << std::optional<QString>(QStringLiteral("  ")) << QStringList{};
}

void TestLogos::fileNames()
{
    QFETCH(QString, reference);
    QFETCH(std::optional<QString>, name);
    QFETCH(QStringList, expected);
    QCOMPARE(LogoNames::fileNames(reference, name), expected);
}

void TestLogos::initials_data()
{
    QTest::addColumn<std::optional<QString>>("name");
    QTest::addColumn<QString>("expected");
    // At most two letters, one from each of the first two words that count; HD does not count.
    QTest::newRow("two words, quality word left out") << std::optional<QString>(QStringLiteral("Das Erste HD")) << "DE";
    QTest::newRow("one word and HD") << std::optional<QString>(QStringLiteral("ZDF HD")) << "Z";
    // The hyphen separates words just as a blank does, and the letters are turned into capitals: n
    // and tv give NT.
    QTest::newRow("punctuation splits") << std::optional<QString>(QStringLiteral("n-tv")) << "NT";
    QTest::newRow("digits count") << std::optional<QString>(QStringLiteral("SAT.1")) << "S1";
    QTest::newRow("emphasis marks") << std::optional<QString>(QString(QChar(0x86)) + QStringLiteral("Kabel") + QChar(0x87) + QStringLiteral(" eins")) << "KE";
    QTest::newRow("non-ASCII letters") << std::optional<QString>(QStringLiteral("ČT art HD")) << "ČA";
    // Leaving out the quality word would leave nothing to show, so a name made of such words alone
    // keeps its first letter.
    QTest::newRow("only quality words") << std::optional<QString>(QStringLiteral("HD")) << "H";
    QTest::newRow("empty") << std::optional<QString>(QString()) << "";
    QTest::newRow("none") << std::optional<QString>() << "";
}

void TestLogos::initials()
{
    QFETCH(std::optional<QString>, name);
    QFETCH(QString, expected);
    QCOMPARE(LogoNames::initials(name), expected);
}

void TestLogos::logoRequests_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");
    // An empty user and password stay in front of the host, as the expected URLs show.
    const QString base = QStringLiteral("http://:@box");
    // The '&' inside the bouquet's file name must become %26: left as it is, it would end the sRef
    // value there and start another parameter. The colons stay as they are.
    QTest::newRow("bouquet with blanks and quotes")
        << Requests::logoServices(base, QStringLiteral("1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"a&b.tv\" ORDER BY bouquet"))
        << "http://:@box/api/getservices?sRef=1:7:1:0:0:0:0:0:0:0:FROM%20BOUQUET%20%22a%26b.tv%22%20ORDER%20BY%20bouquet&picon=1";
    QTest::newRow("picon path") << Requests::logoFile(base, QStringLiteral("/picon/1_0_1_0_0_0_0_0_0_0.png"))
                                << "http://:@box/picon/1_0_1_0_0_0_0_0_0_0.png";
    QTest::newRow("listed path with a blank") << Requests::logoFile(base, QStringLiteral("/picon/a b.png"))
                                              << "http://:@box/picon/a%20b.png";
    // A listed path must stay on the receiver: "@evil" or "//evil" would name another host.
    QTest::newRow("no leading slash") << Requests::logoFile(base, QStringLiteral("@evil.example/x.png")) << "";
    QTest::newRow("another host") << Requests::logoFile(base, QStringLiteral("//evil.example/x.png")) << "";
    // A refused path gives an empty string instead of a URL.
    QTest::newRow("full URL") << Requests::logoFile(base, QStringLiteral("http://evil.example/x.png")) << "";
}

void TestLogos::logoRequests()
{
    QFETCH(QString, url);
    QFETCH(QString, expected);
    QCOMPARE(url, expected);
}

// With a limit of 1000 bytes and pieces of 400, two files fit (800) and a third makes 1200, so
// each further store has to push out exactly one.
void TestLogos::cacheKeepsItsLimit()
{
    QTemporaryDir dir;
    // The subfolder does not exist yet, so the cache has to create it itself.
    const LogoCache cache(dir.path() + QStringLiteral("/box"), 1000);
    const QByteArray piece(400, 'x');
    const QDateTime now = QDateTime::currentDateTime();
    // Sets the modification time, by which the cache tells how recently a file was used. Explicit
    // times keep the order certain where files written in quick succession could carry the same
    // time. ReadWrite leaves the content as it is, so the sizes still add up.
    auto age = [](const QString &path, const QDateTime &time) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
    };

    const QString a = cache.store(QStringLiteral("a"), piece);
    const QString b = cache.store(QStringLiteral("b"), piece);
    QVERIFY(!a.isEmpty() && !b.isEmpty());
    age(a, now.addSecs(-300));
    age(b, now.addSecs(-200));
    QCOMPARE(cache.size(), 800);

    // Over the limit: the least recently used file goes, the new one stays.
    const QString c = cache.store(QStringLiteral("c"), piece);
    // 1200 is over the limit; dropping a, 300 seconds old against 200 for b, brings it back to 800
    // and nothing more has to go.
    QCOMPARE(cache.find(QStringLiteral("a")), QString());
    QCOMPARE(cache.find(QStringLiteral("b")), b);
    QCOMPARE(cache.find(QStringLiteral("c")), c);
    QCOMPARE(cache.size(), 800);

    // A file used again is kept before an older unused one.
    age(c, now.addSecs(-100));
    // b was the older of the two until now; touching it makes c, 100 seconds old, the one to go
    // when d is stored.
    cache.touch(b);
    const QString d = cache.store(QStringLiteral("d"), piece);
    QCOMPARE(cache.find(QStringLiteral("c")), QString());
    QCOMPARE(cache.find(QStringLiteral("b")), b);
    QCOMPARE(cache.find(QStringLiteral("d")), d);
    QVERIFY(cache.size() <= cache.limit());

    // A picture bigger than the whole limit is not kept, and pushes nothing out.
    QCOMPARE(cache.store(QStringLiteral("huge"), QByteArray(1001, 'x')), QString());
    // b and d are still there, 2 x 400 bytes. Making room for the 1001 bytes first would have
    // emptied the cache for nothing.
    QCOMPARE(cache.size(), 800);
}

void TestLogos::logosOfABouquet_data()
{
    QTest::addColumn<bool>("api");
    QTest::newRow("the receiver lists the picons") << true;
    QTest::newRow("picon folder only") << false;
}

void TestLogos::logosOfABouquet()
{
    QFETCH(bool, api);
    // Has to be set before the first logoFor(), because the first channel asked for sets off the
    // request for the bouquet's list.
    m_receiver.setHasLogoApi(api);
    ChannelLogos *logos = ChannelLogos::instance();
    // Connected before anything is asked, so that no arrival is missed in the count below.
    QSignalSpy arrived(logos, &ChannelLogos::logoArrived);
    const auto bouquet = favourites();

    // Nothing is fetched on the caller's thread: every channel is still waiting.
    for (const auto &c : bouquet.channels)
        QCOMPARE(logos->logoFor({c.reference, c.name, bouquet.reference}), QUrl());
    Background::waitForAll();

    QStringList found;
    for (const auto &c : bouquet.channels) {
        const ChannelLogos::State state = logos->state(c.reference);
        // This prefix marks a heading in the bouquet. It must not end as Missing either, since
        // that would mean it had been asked for.
        if (c.reference.startsWith(QLatin1String("1:64:"))) {
            QCOMPARE(state, ChannelLogos::State::Unknown); // headings have no logo and ask nothing
            continue;
        }
        QVERIFY2(state == ChannelLogos::State::Found || state == ChannelLogos::State::Missing, qPrintable(c.name));
        if (state == ChannelLogos::State::Found) {
            found << c.name;
            const QUrl url = logos->logoFor({c.reference, c.name, bouquet.reference});
            QVERIFY(url.isLocalFile());
            // Logos are stored in a folder of their own for the receiver, below the cache folder.
            QVERIFY(url.toLocalFile().startsWith(logos->receiverFolder()));
            QVERIFY(isPng(url.toLocalFile()));
        }
    }
    // Compared as sets, because only the names matter here and not the order; the signal count
    // below then makes sure that each logo was announced once.
    QCOMPARE(QSet<QString>(found.begin(), found.end()), QSet<QString>(WithLogo.begin(), WithLogo.end()));
    QCOMPARE(arrived.count(), WithLogo.size());

    const QStringList log = m_receiver.commandLog();
    // One list request serves all channels of the bouquet. It is made in the folder-only row too,
    // since the receiver's answer is what shows that there is no list. The empty base leaves just
    // path and query, the form the log has.
    QCOMPARE(withPrefix(log, QStringLiteral("/api/getservices")),
             QStringList{Requests::logoServices(QString(), bouquet.reference)});
    const QStringList picons = withPrefix(log, QStringLiteral("/picon/"));
    if (api) {
        // One request per listed picon; channels the list gives the default image are not asked.
        QCOMPARE(picons.size(), WithLogo.size());
    } else {
        // The names in turn, stopping at the first that exists.
        const QStringList arte = withPrefix(picons, QStringLiteral("/picon/1_0_"));
        // arte is found under its second name, so both reference names are asked and the name form
        // artehd.png is not.
        QVERIFY(arte.contains(QStringLiteral("/picon/1_0_19_283E_3FB_1_C00000_0_0_0.png")));
        QVERIFY(arte.contains(QStringLiteral("/picon/1_0_1_283E_3FB_1_C00000_0_0_0.png")));
        QVERIFY(!picons.contains(QStringLiteral("/picon/artehd.png")));
        // ZDF has neither of its reference files, so the search goes on to its third name.
        QVERIFY(picons.contains(QStringLiteral("/picon/1_0_1_2B66_3F3_1_C00000_0_0_0.png")));
        QVERIFY(picons.contains(QStringLiteral("/picon/zdfhd.png")));
        // Das Erste is found under its full reference, the first name of all.
        QVERIFY(!picons.contains(QStringLiteral("/picon/daserstehd.png")));
        // The failed tries of the fallbacks and of the channels without any logo come on top of
        // the hits.
        QVERIFY(picons.size() > WithLogo.size());
    }
}

void TestLogos::missesRememberedAndFilesKept()
{
    ChannelLogos *logos = ChannelLogos::instance();
    const auto bouquet = favourites();
    m_receiver.setHasLogoApi(false);
    askAll(bouquet);
    // Makes sure that the first round did ask, or the empty log further down would prove nothing.
    QVERIFY(!m_receiver.commandLog().isEmpty());

    // The same session: neither the logos found nor the misses are asked again.
    m_receiver.clearRequestLog();
    // The log must be empty altogether, so the bouquet's list is not asked for again either.
    askAll(bouquet);
    QCOMPARE(m_receiver.commandLog(), QStringList());

    // A new session: the stored logos come from the disk at once, the misses are asked again.
    logos->forgetSession();
    const auto first = bouquet.channels.at(0);
    // Checked before any waiting: a stored logo is returned by the call itself, without a fetch.
    QVERIFY(logos->logoFor({first.reference, first.name, bouquet.reference}).isLocalFile());
    askAll(bouquet);
    const QStringList picons = withPrefix(m_receiver.commandLog(), QStringLiteral("/picon/"));
    QVERIFY(!picons.isEmpty());
    QVERIFY(!picons.contains(QStringLiteral("/picon/1_0_19_283D_3FB_1_C00000_0_0_0.png")));
    // ZDF was found under its third name, and that stored file is enough: the search doesn't start
    // over from the first name.
    QVERIFY(!picons.contains(QStringLiteral("/picon/zdfhd.png")));
    QVERIFY(picons.contains(QStringLiteral("/picon/1_0_19_2855_401_1_C00000_0_0_0.png"))); // BR, a miss
}

// The expected number of picon requests is added up from LogoNames::fileNames(), so it follows the
// fallback rules by itself when the bouquet changes.
void TestLogos::receiverWithoutLogos()
{
    m_receiver.setHasLogoApi(false);
    m_receiver.setHasPiconFolder(false);
    ChannelLogos *logos = ChannelLogos::instance();
    const auto bouquet = favourites();
    askAll(bouquet);
    int channels = 0;
    int names = 0;
    for (const auto &c : bouquet.channels) {
        if (c.reference.startsWith(QLatin1String("1:64:")))
            continue;
        ++channels;
        names += int(LogoNames::fileNames(c.reference, c.name).size());
        QCOMPARE(logos->state(c.reference), ChannelLogos::State::Missing);
    }
    // Each name once, then never again this session.
    const QStringList log = m_receiver.commandLog();
    QCOMPARE(withPrefix(log, QStringLiteral("/picon/")).size(), names);
    // The list is asked for once for the whole bouquet; after its failure every channel goes
    // straight to the file names.
    QCOMPARE(withPrefix(log, QStringLiteral("/api/")).size(), 1);
    // Guards against a bouquet of few or no channels, with which the comparisons above would hold
    // without showing much.
    QVERIFY(channels > 10);
    // A miss is remembered in memory only and leaves no file behind.
    QVERIFY(QDir(logos->receiverFolder()).entryList(QDir::Files).isEmpty());
    m_receiver.clearRequestLog();
    askAll(bouquet);
    QCOMPARE(m_receiver.commandLog(), QStringList());
}

void TestLogos::cutOffPictureIsNoLogo()
{
    // Only the pictures are cut off; the bouquet's list still arrives whole and names the picon.
    m_receiver.setFault(QStringLiteral("/picon/"), sim::FaultKind::Truncated);
    ChannelLogos *logos = ChannelLogos::instance();
    logos->logoFor({ZdfHd, QStringLiteral("ZDF HD"), favourites().reference});
    Background::waitForAll();
    // The receiver did answer, so this counts as a miss, unlike the silence in
    // noAnswerIsNotRemembered(). Half a file in the folder would be taken for the logo in the next
    // session.
    QCOMPARE(logos->state(ZdfHd), ChannelLogos::State::Missing);
    QVERIFY(QDir(logos->receiverFolder()).entryList(QDir::Files).isEmpty());
}

void TestLogos::noAnswerIsNotRemembered()
{
    ChannelLogos *logos = ChannelLogos::instance();
    // Silence says nothing about whether a logo exists, so the channels must go back to Unknown
    // and not to Missing, which would keep them from being asked again.
    m_receiver.stop();
    logos->logoFor({ZdfHd, QStringLiteral("ZDF HD"), favourites().reference});
    logos->logoFor({ArteHd, QStringLiteral("arte HD"), favourites().reference});
    Background::waitForAll();
    QCOMPARE(logos->state(ZdfHd), ChannelLogos::State::Unknown);
    QCOMPARE(logos->state(ArteHd), ChannelLogos::State::Unknown);
    // Shown again, it is asked again.
    logos->logoFor({ZdfHd, QStringLiteral("ZDF HD"), favourites().reference});
    // Read before waiting, while the new fetch is still under way.
    QCOMPARE(logos->state(ZdfHd), ChannelLogos::State::Fetching);
    Background::waitForAll();
    // init() doesn't start the receiver, so it has to run again before the next test.
    QVERIFY(m_receiver.start());
}

void TestLogos::enigma1AsksNothing()
{
    m_receiver.setFirmware(sim::Firmware::Enigma1);
    ActiveReceiver::instance()->setActiveReceiver(m_receiver.hostAndPort(), QString(), QString(), false);
    ChannelLogos *logos = ChannelLogos::instance();
    QCOMPARE(logos->logoFor({ZdfHd, QStringLiteral("ZDF HD"), std::nullopt}), QUrl());
    Background::waitForAll();
    QCOMPARE(m_receiver.commandLog(), QStringList());
    // The placeholder's letters come from the name alone, so a row still has something to draw.
    QCOMPARE(logos->cellValues({ZdfHd, QStringLiteral("ZDF HD"), std::nullopt}).value("logoInitials").toString(), "Z");
}

void TestLogos::noLogoRequestTakesTheLoginElsewhere_data()
{
    // The same text sets the fault, picks the requests out of the log and decides which outcome is
    // expected.
    QTest::addColumn<QString>("path"); // what the receiver sends on to another listener
    QTest::newRow("the bouquet's logo list") << "/api/getservices";
    QTest::newRow("the logo files") << "/picon/";
}

// The receiver, its login on, redirects a logo request to another port: it is not followed, so the
// login goes nowhere else. Without the list the files are asked by name; without the files, none.
void TestLogos::noLogoRequestTakesTheLoginElsewhere()
{
    QFETCH(QString, path);
    // A full second receiver with logs of its own: whatever follows the redirect would show up
    // there.
    sim::SimulatedReceiver elsewhere;
    QVERIFY(elsewhere.start());
    m_receiver.setCredentials(QStringLiteral("root"), QStringLiteral("dreambox"));
    m_receiver.setRedirectTarget(elsewhere.baseUrl());
    m_receiver.setFault(path, sim::FaultKind::Redirect);
    // init() made the receiver active without a login, so it is set again with the one the
    // receiver now demands.
    ActiveReceiver::instance()->setActiveReceiver(m_receiver.hostAndPort(), QStringLiteral("root"),
                                                  QStringLiteral("dreambox"), true);
    ChannelLogos *logos = ChannelLogos::instance();
    logos->setCacheFolder(m_cache->path()); // a session for this receiver
    m_receiver.clearRequestLog();
    logos->logoFor({ZdfHd, QStringLiteral("ZDF HD"), favourites().reference});
    Background::waitForAll();
    // Shows that the redirect was really met; otherwise the empty logs of the other receiver would
    // prove nothing.
    QVERIFY2(!withPrefix(m_receiver.commandLog(), path).isEmpty(), qPrintable(m_receiver.commandLog().join(' ')));
    QCOMPARE(elsewhere.requestLog(), QStringList());
    QCOMPARE(elsewhere.authorizationLog(), QStringList());
    // With the list redirected, the files can still be asked by name and ZDF is found. With the
    // files redirected, there is no other way to the picture.
    QCOMPARE(logos->state(ZdfHd) == ChannelLogos::State::Found, path == QLatin1String("/api/getservices"));
    // init() clears the faults but neither the credentials nor the redirect target, so they are
    // put back here.
    m_receiver.setCredentials(QString(), QString());
    m_receiver.setRedirectTarget(QString());
}

// Runs on a QCoreApplication, so the tests need no display and must not open windows.
QTEST_GUILESS_MAIN(TestLogos)

#include "tst_logos.moc"

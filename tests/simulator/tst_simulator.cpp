// The simulated receiver seen from outside: its answers read back over real HTTP through the
// request functions, its state, authentication, faults, request log and the program.
#include "answers.h"
#include "growingtaskqueue.h"
#include "http.h"
#include "requests.h"
#include "simulatedreceiver.h"
#include "testdata.h"
#include "thirdpartyserver.h"
#include "url.h"

#include <QDateTime>
#include <QEventLoop>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <thread>

using sim::SimulatedReceiver;

namespace {

// The bouquet that dataSetIsRealistic() requires to come first in the data set. Its blanks and
// double quotes are part of the reference, so a request for it also tests escaping: the request
// log test expects the blanks as %20 and the quotes as %22.
const QString Favourites = QStringLiteral("1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.favourites.tv\" ORDER BY bouquet");

// Status, content type and body of one GET, with nothing between us and the server.
struct Reply
{
    int status = 0;
    QByteArray contentType;
    QByteArray authenticate;
    QByteArray allow;
    QByteArray location;
    QByteArray body;
};

// A form-encoded POST when `form` is given.
Reply get(const QString &url, const QByteArray &userAgent = {}, const std::optional<QByteArray> &form = {})
{
    QNetworkAccessManager manager;
    QNetworkRequest request {QUrl(url)};
    if (!userAgent.isEmpty())
        request.setRawHeader("User-Agent", userAgent);
    request.setTransferTimeout(5000);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (form)
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    QNetworkReply *reply = form ? manager.post(request, *form) : manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    Reply r;
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.contentType = reply->rawHeader("Content-Type");
    r.authenticate = reply->rawHeader("WWW-Authenticate");
    r.allow = reply->rawHeader("Allow");
    r.location = reply->rawHeader("Location");
    r.body = reply->readAll();
    delete reply;
    return r;
}

struct Document
{
    // Name of the first element met; empty when the body holds none.
    QString root;
    // Counts elements with the record's name at any depth. In a broken document it holds those met
    // before the error.
    int records = 0;
    // False for an empty body too, because the reader reports a premature end.
    bool wellFormed = false;
};

// Walks the whole body once. The loop stops at the end of the document or at the first error, and
// hasError() then tells the two apart. Callers interested only in whether the body is well-formed
// pass a record name that does not occur, such as "x".
Document parse(const QByteArray &body, const QString &record)
{
    Document doc;
    QXmlStreamReader reader(body);
    while (reader.readNext() != QXmlStreamReader::Invalid && !reader.atEnd()) {
        if (reader.isStartElement()) {
            // Only the first start tag finds the name empty, so later elements cannot overwrite
            // the root.
            if (doc.root.isEmpty())
                doc.root = reader.name().toString();
            if (reader.name() == record)
                ++doc.records;
        }
    }
    doc.wellFormed = !reader.hasError();
    return doc;
}

// Separators sit in the channel lists between real channels and are told apart by this prefix
// alone. The tests below expect them to have no guide and to be refused as a zap target.
bool isSeparator(const SimulatedReceiver::Channel &c)
{
    return c.reference.startsWith(QLatin1String("1:64:"));
}

} // namespace

class TestSimulator : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dataSetIsRealistic();
    void guideSpansYesterdayToThreeDaysAhead();
    void guideEdgeCasesInBothForms_data();
    void guideEdgeCasesInBothForms();
    void nowNextAndSearchAnswerFromTheGuide();
    void mainAnswers_data();
    void mainAnswers();
    void escapingFollowsTheFirmware();
    void zapChangesTheCurrentChannel_data();
    void zapChangesTheCurrentChannel();
    void screenshotShowsTheCurrentChannel();
    void queryValuesDecodeAsFormFields_data();
    void queryValuesDecodeAsFormFields();
    void timersAreKeptAndListed();
    void enigma1TimersAndOverlaps();
    void deletedMovieIsGone_data();
    void deletedMovieIsGone();
    void powerStateFollowsCommands();
    void keysAndVideoCommandsAreRecorded();
    void basicAuthentication_data();
    void basicAuthentication();
    void faults_data();
    void faults();
    void oversizedListsTakeTheCountSet_data();
    void oversizedListsTakeTheCountSet();
    void delayHoldsTheAnswer();
    void stopReturnsWhileARequestHangs();
    void heldRequestsNeverHoldUpTheNext_data();
    void heldRequestsNeverHoldUpTheNext();
    void idleWorkersAreReused();
    void requestLogHoldsTargetsAsSent();
    void aSecondQuestionMarkIsTakenAsItStands_data();
    void aSecondQuestionMarkIsTakenAsItStands();
    void sessionModeRefusesAsTheReceiversDo();
    void streamPlaylistForms_data();
    void streamPlaylistForms();
    void streamServerLetsInTheSystemUserOnly_data();
    void streamServerLetsInTheSystemUserOnly();
    void iptvPlaylistsNameTheirOwnServer();
    void commandsThatNeedPostOutOfSessionMode();
    void redirectPaddedAnd405Faults();
    void streamFaults();
    void programPrintsWhereItListens();
    void programHelpAndBadOptions();

private:
    // The address without credentials. It is put together anew at each call because the port is
    // known only once the receiver has started, and because the request log test swaps m_sim for
    // another instance.
    QString base() const { return Url::baseUrl(QString(), QString(), m_sim->hostAndPort()); }
    // Set from init() to cleanup() and null outside them.
    std::unique_ptr<SimulatedReceiver> m_sim;
};

// QTest runs this before each test function and again for each data row, so firmware, faults,
// timers and log start fresh every time. If a check fails here, the test function itself is
// skipped.
void TestSimulator::init()
{
    m_sim = std::make_unique<SimulatedReceiver>();
    QVERIFY(m_sim->start());
    QVERIFY(m_sim->isRunning());
    // base() builds on this port, so without a real one the HTTP tests would have nothing to
    // reach.
    QVERIFY(m_sim->port() > 0);
}

// Also runs after a failed check. Destroying the receiver here keeps one row's state from reaching
// the next.
void TestSimulator::cleanup()
{
    m_sim.reset();
}

// Pins down the properties of the built-in data that other tests lean on: the order of the first
// bouquet, an empty bouquet, one with 1000 channels, names that need escaping, and an IPTV
// channel. A change to the data set should be checked here first.
void TestSimulator::dataSetIsRealistic()
{
    const QList<SimulatedReceiver::Bouquet> bouquets = m_sim->bouquets();
    QVERIFY(bouquets.size() >= 4);
    QCOMPARE(bouquets.first().reference, Favourites);
    // Each flag records that some bouquet or channel had the property. They are gathered over the
    // whole data set, since it does not matter which one has it.
    bool big = false, empty = false, ampersand = false, nonAscii = false, iptv = false, separator = false;
    for (const auto &b : bouquets) {
        QVERIFY2(b.reference.contains(' ') && b.reference.contains('"'), qPrintable(b.reference));
        // Separators are left out of the count, so the big bouquet must hold 1000 real channels.
        big = big || std::count_if(b.channels.begin(), b.channels.end(), [](const auto &c) { return !isSeparator(c); }) >= 1000;
        empty = empty || b.channels.isEmpty();
        for (const auto &c : b.channels) {
            // The "&" must be in a real channel's name; one in a separator would not do.
            ampersand = ampersand || (c.name.contains('&') && !isSeparator(c));
            nonAscii = nonAscii || std::any_of(c.name.begin(), c.name.end(), [](QChar ch) { return ch.unicode() > 127; });
            // Colons separate the fields of a reference, so the colon of an embedded URL has to be
            // written %3a, as in "http%3a//".
            iptv = iptv || (c.reference.startsWith("4097:") && c.reference.contains("%3a"));
            separator = separator || isSeparator(c);
        }
    }
    QVERIFY(big);
    QVERIFY(empty);
    QVERIFY(ampersand);
    QVERIFY(nonAscii);
    QVERIFY(iptv);
    QVERIFY(separator);
    // The first three channels of the first bouquet can be zapped to; the first one plays.
    for (int i = 0; i < 3; ++i)
        QVERIFY(!isSeparator(bouquets.first().channels.at(i)));
    QCOMPARE(m_sim->currentServiceReference(), bouquets.first().channels.first().reference);
    QCOMPARE(m_sim->currentServiceName(), bouquets.first().channels.first().name);
    // The number 13 is repeated in the movie rows of mainAnswers_data(), so adding or removing a
    // movie means changing it there too.
    QCOMPARE(m_sim->movieCount(), 13);
    QCOMPARE(m_sim->movies().size(), 13);
}

// Checks the guide through the receiver's own accessor, without HTTP. The span is measured from
// the start of the first event to the end of the last one: at least 23 hours back and 72 hours
// ahead.
void TestSimulator::guideSpansYesterdayToThreeDaysAhead()
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QList<SimulatedReceiver::Event> guide = m_sim->guide(m_sim->bouquets().first().channels.first().reference);
    QVERIFY(guide.size() > 20);
    QVERIFY(guide.size() < 99); // a whole guide fits under the readers' record limit
    QVERIFY(guide.first().start <= now - 23 * 3600);
    QVERIFY(guide.last().start + guide.last().duration >= now + 72 * 3600);
    QSet<quint32> ids;
    // Two rules for the whole guide: the ids are unique, shown by the set being as large as the
    // list, and each event starts exactly where the one before it ends. An event at 1000 lasting
    // 1800 seconds must be followed by one at 2800.
    for (int i = 0; i < guide.size(); ++i) {
        ids.insert(guide.at(i).id);
        QVERIFY(!guide.at(i).title.isEmpty());
        if (i > 0)
            QCOMPARE(guide.at(i).start, guide.at(i - 1).start + guide.at(i - 1).duration);
    }
    QCOMPARE(ids.size(), guide.size());
    // The same request a moment later describes the same events.
    QCOMPARE(m_sim->guide(m_sim->bouquets().first().channels.first().reference).first().id, guide.first().id);

    const QList<SimulatedReceiver::Bouquet> bouquets = m_sim->bouquets(); // a copy outlives the loop
    // Separators and IPTV channels have no guide, so the answers for a whole bouquet hold fewer
    // events than it has channels.
    for (const auto &c : bouquets.first().channels)
        if (isSeparator(c) || c.reference.startsWith("4097:"))
            QVERIFY(m_sim->guide(c.reference).isEmpty());
}

// One event as read from an answer, in a form common to both firmwares. A value the answer leaves
// out keeps its default, so the id is 0 and the service empty for Enigma1.
struct GuideEvent
{
    quint32 id = 0; // Enigma2 only
    qint64 start = 0;
    qint64 duration = 0;
    QString title;
    QString service; // Enigma2 only
};

// The events of a guide answer in either firmware's vocabulary.
QList<GuideEvent> guideEvents(const QByteArray &body)
{
    // An event's start tag appends an entry, and the tags after it fill the last entry. Elements
    // before the first event, such as the root, are passed over.
    QList<GuideEvent> events;
    QXmlStreamReader reader(body);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = reader.name().toString();
        if (name == "e2event" || name == "event") {
            events << GuideEvent();
        } else if (!events.isEmpty()) {
            // The reference stays valid for this branch because nothing is appended in it.
            // readElementText() stops at the child's end tag, so the loop continues with the next
            // sibling.
            GuideEvent &e = events.last();
            if (name == "e2eventid")
                e.id = reader.readElementText().toUInt();
            else if (name == "e2eventstart" || name == "start")
                e.start = reader.readElementText().toLongLong();
            else if (name == "e2eventduration" || name == "duration")
                e.duration = reader.readElementText().toLongLong();
            else if (name == "e2eventtitle" || name == "description")
                e.title = reader.readElementText();
            else if (name == "e2eventservicereference")
                e.service = reader.readElementText();
        }
    }
    return events;
}

void TestSimulator::guideEdgeCasesInBothForms_data()
{
    QTest::addColumn<bool>("isEnigma2");
    QTest::newRow("enigma2") << true;
    QTest::newRow("enigma1") << false;
}

// Reads the guide over HTTP as a client would and checks it against local calendar days, once in
// each firmware's XML.
void TestSimulator::guideEdgeCasesInBothForms()
{
    QFETCH(bool, isEnigma2);
    m_sim->setFirmware(isEnigma2 ? sim::Firmware::Enigma2 : sim::Firmware::Enigma1);
    const auto channels = m_sim->bouquets().first().channels;
    const QDate today = QDate::currentDate();
    // Both limits are local times, like the dates that fromSecsSinceEpoch() gives below. Mixing in
    // UTC would move the day borders.
    const qint64 midnight = QDateTime(today, QTime(0, 0)).toSecsSinceEpoch();
    const qint64 yesterdayEvening = QDateTime(today.addDays(-1), QTime(18, 0)).toSecsSinceEpoch();

    const std::optional<QByteArray> first = Http::sendA(Requests::serviceEPG(base(), isEnigma2, channels.at(0).reference));
    QVERIFY(first);
    const QList<GuideEvent> events = guideEvents(*first);
    QVERIFY(events.size() > 20);
    QSet<QDate> days;
    int acrossMidnight = 0;
    QStringList titles;
    for (int i = 0; i < events.size(); ++i) {
        const GuideEvent &e = events.at(i);
        QVERIFY(e.duration > 0);
        QVERIFY(!e.title.isEmpty());
        if (i > 0)
            QCOMPARE(e.start, events.at(i - 1).start + events.at(i - 1).duration); // no gaps, no overlaps
        days.insert(QDateTime::fromSecsSinceEpoch(e.start).date());
        // Strict on both sides: an event from 23:30 to 00:30 counts, one from 23:00 to 00:00 does
        // not. Only the midnight at the start of today is looked at, which is why exactly one is
        // expected although the guide crosses several.
        if (e.start < midnight && midnight < e.start + e.duration) {
            ++acrossMidnight;
            QVERIFY2(e.start >= yesterdayEvening, qPrintable(QDateTime::fromSecsSinceEpoch(e.start).toString()));
        }
        titles << e.title;
    }
    QCOMPARE(acrossMidnight, 1); // started yesterday evening, ends today
    // The dates come from event starts, so an event that merely runs on into a day does not make
    // that day count.
    for (int day = -1; day <= 2; ++day)
        QVERIFY2(days.contains(today.addDays(day)), qPrintable(today.addDays(day).toString()));
    QVERIFY(titles.contains("Tom & Jerry"));
    // The raw body must hold the escaped form while the parsed title above holds the plain one.
    // Together they show that the "&" was escaped exactly once.
    QVERIFY(first->contains("Tom &amp; Jerry"));

    const std::optional<QByteArray> second = Http::sendA(Requests::serviceEPG(base(), isEnigma2, channels.at(1).reference));
    QVERIFY(second);
    QStringList secondTitles;
    for (const GuideEvent &e : guideEvents(*second))
        secondTitles << e.title;
    QVERIFY(secondTitles.contains(QStringLiteral("Æ Østlandet")));
    QVERIFY(!secondTitles.contains("Tom & Jerry")); // the rare titles air on one channel only
}

// Takes the channel's full guide as the reference and checks that the now, next and search answers
// describe those same events, with matching ids and start times.
void TestSimulator::nowNextAndSearchAnswerFromTheGuide()
{
    const QString first = m_sim->bouquets().first().channels.at(0).reference;
    const QString second = m_sim->bouquets().first().channels.at(1).reference;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const std::optional<QByteArray> guideBody = Http::sendA(Requests::serviceEPG(base(), true, first));
    QVERIFY(guideBody);
    const QList<GuideEvent> guide = guideEvents(*guideBody);
    // Index of the event on the air, or -1. The interval includes its start and excludes its end,
    // so with gapless events at most one matches, even when one ends in this very second.
    qsizetype running = -1;
    for (qsizetype i = 0; i < guide.size(); ++i)
        if (guide.at(i).start <= now && now < guide.at(i).start + guide.at(i).duration)
            running = i;
    // An event after the running one is needed as well, since "next" is looked up at running + 1.
    QVERIFY(running >= 0 && running + 1 < guide.size());

    for (const QString which : {"now", "next"}) {
        const std::optional<QByteArray> body = Http::sendA(*Requests::nowNext(base(), true, which, Favourites));
        QVERIFY(body);
        const GuideEvent expected = guide.at(running + (which == "next" ? 1 : 0));
        bool found = false;
        // The answer covers the whole bouquet, so the event of the first channel is picked out by
        // its service reference.
        for (const GuideEvent &e : guideEvents(*body)) {
            if (e.service == first) {
                QCOMPARE(e.id, expected.id);
                QCOMPARE(e.start, expected.start);
                QCOMPARE(e.title, expected.title);
                found = true;
            }
        }
        // Without this check an answer lacking the channel altogether would pass, as no comparison
        // in the loop would have run.
        QVERIFY2(found, qPrintable(which));
    }

    // A search finds the same events, the whole title with its "&" and the non-ASCII one alike.
    const std::optional<QByteArray> hits = Http::sendA(*Requests::epgSearch(base(), true, "Tom & Jerry"));
    QVERIFY(hits);
    const QList<GuideEvent> found = guideEvents(*hits);
    // The title airs on one channel only, so there are few hits. The upper limit catches a search
    // that also returns events that do not match.
    QVERIFY2(found.size() >= 3 && found.size() <= 5, QByteArray::number(found.size()));
    for (const GuideEvent &e : found) {
        QCOMPARE(e.title, QString("Tom & Jerry"));
        QCOMPARE(e.service, first);
        // Id and start must agree with the same guide entry; an id alone could match an event
        // placed at another time.
        QVERIFY(std::any_of(guide.begin(), guide.end(), [&](const GuideEvent &g) { return g.id == e.id && g.start == e.start; }));
    }
    // Lower case and only part of the title. It finds "Æ Østlandet" only if the search ignores
    // case beyond ASCII too and accepts a match inside the title.
    const std::optional<QByteArray> norwegian = Http::sendA(*Requests::epgSearch(base(), true, QStringLiteral("æ øst")));
    QVERIFY(norwegian);
    const QList<GuideEvent> ostlandet = guideEvents(*norwegian);
    // An empty list would let the loop below pass without checking anything.
    QVERIFY(!ostlandet.isEmpty());
    for (const GuideEvent &e : ostlandet) {
        QCOMPARE(e.title, QStringLiteral("Æ Østlandet"));
        QCOMPARE(e.service, second);
    }
}

void TestSimulator::mainAnswers_data()
{
    QTest::addColumn<bool>("isEnigma2");
    QTest::addColumn<QString>("url"); // after the base
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("record");
    QTest::addColumn<int>("minRecords");
    QTest::addColumn<int>("maxRecords");
    QTest::addColumn<QByteArray>("holds");

    const SimulatedReceiver probe;
    const auto bouquets = probe.bouquets();
    const QString first = bouquets.first().channels.first().reference;
    const int favourites = int(bouquets.first().channels.size());
    QString big, empty;
    for (const auto &b : bouquets) {
        if (b.channels.size() >= 1000)
            big = b.reference;
        if (b.channels.isEmpty())
            empty = b.reference;
    }
    auto path = [](const QString &url) { return url.mid(QStringLiteral("http://h").size()); };
    const QString h = QStringLiteral("http://h");

    QTest::newRow("e2 bouquet list") << true << path(Requests::bouquetList(h, true)) << 200 << QByteArray("text/xml")
                                     << "e2servicelist" << "e2service" << int(bouquets.size()) << int(bouquets.size())
                                     << QByteArray("FROM BOUQUET \"userbouquet.favourites.tv\" ORDER BY bouquet");
    QTest::newRow("e2 channel list") << true << path(Requests::channelList(h, Favourites)) << 200 << QByteArray("text/xml")
                                     << "e2servicelist" << "e2service" << favourites << favourites
                                     << QByteArray("http%3a//");
    QTest::newRow("e2 big bouquet") << true << path(Requests::channelList(h, big)) << 200 << QByteArray("text/xml")
                                    << "e2servicelist" << "e2service" << 1000 << 100000 << QByteArray("<e2servicename>");
    QTest::newRow("e2 empty bouquet") << true << path(Requests::channelList(h, empty)) << 200 << QByteArray("text/xml")
                                      << "e2servicelist" << "e2service" << 0 << 0 << QByteArray("<e2servicelist>");
    QTest::newRow("e2 current channel") << true << path(Requests::currentChannel(h, true)) << 200 << QByteArray("text/xml")
                                        << "e2servicelist" << "e2service" << 1 << 1 << QByteArray("<e2servicename>Das Erste HD</e2servicename>");
    QTest::newRow("e2 service guide") << true << path(Requests::serviceEPG(h, true, first)) << 200 << QByteArray("text/xml")
                                      << "e2eventlist" << "e2event" << 20 << 98 << QByteArray("<e2eventservicereference>" + first.toUtf8());
    QTest::newRow("e2 now") << true << path(*Requests::nowNext(h, true, "now", Favourites)) << 200 << QByteArray("text/xml")
                            << "e2eventlist" << "e2event" << 10 << favourites << QByteArray("<e2eventcurrenttime>");
    QTest::newRow("e2 next") << true << path(*Requests::nowNext(h, true, "next", Favourites)) << 200 << QByteArray("text/xml")
                             << "e2eventlist" << "e2event" << 10 << favourites << QByteArray("<e2eventdescriptionextended>");
    QTest::newRow("e2 search") << true << path(*Requests::epgSearch(h, true, "News & Weather")) << 200 << QByteArray("text/xml")
                               << "e2eventlist" << "e2event" << 1 << 1000000 << QByteArray("<e2eventtitle>News &amp; Weather</e2eventtitle>");
    QTest::newRow("e2 search without hits") << true << path(*Requests::epgSearch(h, true, "no such programme")) << 200
                                            << QByteArray("text/xml") << "e2eventlist" << "e2event" << 0 << 0 << QByteArray();
    QTest::newRow("e2 movie list") << true << path(Requests::movieList(h, true)) << 200 << QByteArray("text/xml")
                                   << "e2movielist" << "e2movie" << 13 << 13 << QByteArray("<e2locations>");
    QTest::newRow("e2 timer list") << true << "/web/timerlist" << 200 << QByteArray("text/xml") << "e2timerlist" << "e2timer"
                                   << 0 << 0 << QByteArray();
    QTest::newRow("e2 key") << true << path(Requests::remoteControl(h, true, "352")) << 200 << QByteArray("text/xml")
                            << "e2remotecontrol" << "e2result" << 1 << 1 << QByteArray("<e2result>True</e2result>");
    QTest::newRow("e2 power state") << true << "/web/powerstate" << 200 << QByteArray("text/xml") << "e2powerstate"
                                    << "e2instandby" << 1 << 1 << QByteArray("<e2instandby>\n\t\tfalse\t\n\t</e2instandby>");
    QTest::newRow("e2 zap") << true << path(Requests::zap(h, true, first)) << 200 << QByteArray("text/xml")
                            << "e2simplexmlresult" << "e2state" << 1 << 1 << QByteArray("<e2state>True</e2state>");
    QTest::newRow("e2 screenshot") << true << path(Requests::screenshotPage(h, true)) << 200 << QByteArray("image/jpeg")
                                   << QString() << QString() << 0 << 0 << QByteArray("\xFF\xD8");
    QTest::newRow("e2 satfinder") << true << path(Requests::satFinderPage(h)) << 200 << QByteArray("text/html; charset=utf-8")
                                  << QString() << QString() << 0 << 0 << QByteArray("SNR");
    QTest::newRow("e2 unknown path") << true << "/cgi-bin/zapTo?mode=zap&path=" + first << 404
                                     << QByteArray("text/html; charset=utf-8") << QString() << QString() << 0 << 0
                                     << QByteArray("Not Found");
    // A page is its path exactly (only the logo folder is a prefix), and each firmware knows its own.
    const QByteArray htmlType("text/html; charset=utf-8");
    QTest::newRow("e2 path past a page") << true << "/web/zapto?sRef=" + first << 404 << htmlType << QString() << QString()
                                         << 0 << 0 << QByteArray("Not Found");
    QTest::newRow("e2 Enigma1 playlist") << true << "/video.m3u" << 404 << htmlType << QString() << QString() << 0 << 0
                                         << QByteArray("Not Found");
    QTest::newRow("e2 logo folder, no picture") << true << "/picon/1_0_19_283D_3FB_1_C00000_0_0_0.jpg" << 404 << htmlType
                                                << QString() << QString() << 0 << 0 << QByteArray("Not Found");
    QTest::newRow("e2 beside the logo folder") << true << "/piconX/1_0_19_283D_3FB_1_C00000_0_0_0.png" << 404 << htmlType
                                               << QString() << QString() << 0 << 0 << QByteArray("Not Found");

    QTest::newRow("e1 service list") << false << path(Requests::bouquetList(h, false)) << 200
                                     << QByteArray("text/xml; charset=utf-8") << "bouquets" << "bouquet" << int(bouquets.size())
                                     << int(bouquets.size()) << QByteArray("<name>News &amp; Sport</name>");
    QTest::newRow("e1 recordings") << false << path(Requests::movieList(h, false)) << 200 << QByteArray("text/xml; charset=utf-8")
                                   << "bouquets" << "service" << 13 << 13 << QByteArray("<reference>1:0:0:0:0:0:0:0:0:0:/media/hdd/movie/");
    QTest::newRow("e1 timer list") << false << "/xml/timers" << 200 << QByteArray() << "timers" << "timer" << 0 << 0 << QByteArray();
    QTest::newRow("e1 service guide") << false << path(Requests::serviceEPG(h, false, first)) << 200 << QByteArray("text/html")
                                      << "service_epg" << "event" << 20 << 98 << QByteArray("<details>");
    QTest::newRow("e1 current channel") << false << path(Requests::currentChannel(h, false)) << 200 << QByteArray("text/plain")
                                        << QString() << QString() << 0 << 0 << QByteArray("Das Erste HD");
    QTest::newRow("e1 zap") << false << path(Requests::zap(h, false, first)) << 204 << QByteArray() << QString() << QString()
                            << 0 << 0 << QByteArray();
    QTest::newRow("e1 key") << false << path(Requests::remoteControl(h, false, "352")) << 204 << QByteArray() << QString()
                            << QString() << 0 << 0 << QByteArray();
    QTest::newRow("e1 video") << false << path(Requests::videoControl(h, "play")) << 204 << QByteArray() << QString()
                              << QString() << 0 << 0 << QByteArray();
    QTest::newRow("e1 admin") << false << path(Requests::standby(h, false)) << 200 << QByteArray("text/html; charset=utf-8")
                              << QString() << QString() << 0 << 0 << QByteArray("Standby initiated...");
    QTest::newRow("e1 screenshot page") << false << path(Requests::screenshotPage(h, false)) << 200
                                        << QByteArray("text/html; charset=utf-8") << QString() << QString() << 0 << 0
                                        << QByteArray("<img src=\"/root/tmp/screenshot.jpg");
    QTest::newRow("e1 screenshot picture") << false << "/root/tmp/screenshot.jpg" << 200 << QByteArray("image/jpeg")
                                           << QString() << QString() << 0 << 0 << QByteArray("\xFF\xD8");
    QTest::newRow("e1 satfinder") << false << path(Requests::satFinderPage(h)) << 200 << QByteArray("text/html; charset=utf-8")
                                  << QString() << QString() << 0 << 0 << QByteArray("Satfinder");
    QTest::newRow("e1 unknown path") << false << path(Requests::bouquetList(h, true)) << 404
                                     << QByteArray("text/html; charset=utf-8") << QString() << QString() << 0 << 0
                                     << QByteArray("Not Found");
    QTest::newRow("e1 body of another mode") << false << "/body?mode=zap" << 404 << htmlType << QString() << QString()
                                             << 0 << 0 << QByteArray("Not Found");
    QTest::newRow("e1 Enigma2 logo") << false << "/picon/1_0_19_283D_3FB_1_C00000_0_0_0.png" << 404 << htmlType << QString()
                                     << QString() << 0 << 0 << QByteArray("Not Found");
    QTest::newRow("e1 Enigma2 recording file") << false << "/file?file=" + QString::fromLatin1(QUrl::toPercentEncoding(probe.movies().first().fileName))
                                               << 404 << htmlType << QString() << QString() << 0 << 0 << QByteArray("Not Found");
}

// Applies the checks that the row's columns call for. Paths are joined to the base of the receiver
// that init() started for this row.
void TestSimulator::mainAnswers()
{
    QFETCH(bool, isEnigma2);
    QFETCH(QString, url);
    QFETCH(int, status);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, root);
    QFETCH(QString, record);
    QFETCH(int, minRecords);
    QFETCH(int, maxRecords);
    QFETCH(QByteArray, holds);
    m_sim->setFirmware(isEnigma2 ? sim::Firmware::Enigma2 : sim::Firmware::Enigma1);

    // Some answers (a search for a common word) are longer than a form B answer may be.
    const Reply answer = get(base() + url);
    QCOMPARE(answer.status, status);
    QVERIFY2(answer.body.contains(holds), answer.body.left(2000).constData());
    // This sends the request a second time, so a row that zaps or presses a key does so twice.
    // That must not change the status or type of the answer.
    if (!contentType.isEmpty())
        QCOMPARE(get(base() + url).contentType, contentType);
    if (status == 204)
        QVERIFY(answer.body.isEmpty());
    if (!root.isEmpty()) {
        QVERIFY(answer.body.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"));
        const Document doc = parse(answer.body, record);
        // A list without records has nothing to indent, so the layout is checked only when there
        // are some.
        if (doc.records > 0)
            QVERIFY(answer.body.contains("\n\t<")); // tab-indented
        QVERIFY(doc.wellFormed);
        QCOMPARE(doc.root, root);
        // The actual number goes into the failure message, since the limits alone would not show
        // how far off it was.
        QVERIFY2(doc.records >= minRecords && doc.records <= maxRecords, QByteArray::number(doc.records));
    }
    // A decodable picture of a plausible width; the start marker alone would also pass for a file
    // cut short.
    if (contentType == "image/jpeg") {
        const QImage picture = QImage::fromData(answer.body, "JPEG");
        QVERIFY(!picture.isNull());
        QVERIFY(picture.width() >= 320);
    }
}

void TestSimulator::escapingFollowsTheFirmware()
{
    // Enigma2 escapes "&", "<" and ">" and keeps double quotes; Enigma1 escapes only "&". The
    // readers get the names back unchanged.
    const std::optional<QByteArray> e2 = Http::sendA(Requests::channelList(base(), Favourites));
    QVERIFY(e2);
    QStringList names;
    const QList<SimulatedReceiver::Bouquet> bouquets = m_sim->bouquets(); // a copy outlives the loop
    for (const auto &c : bouquets.first().channels)
        names << c.name;
    QCOMPARE(KelvaroTest::texts(*e2, "e2servicename"), names);
    QVERIFY(e2->contains("<e2servicename>Travel &amp; Living HD</e2servicename>"));
    QVERIFY(e2->contains(QString(QChar(0x86)).toUtf8())); // emphasis marks travel as they are

    m_sim->setFirmware(sim::Firmware::Enigma1);
    const std::optional<QString> e1 = Http::readC(Requests::bouquetList(base(), false));
    QVERIFY(e1);
    QVERIFY(e1->contains("<reference>" + Favourites + "</reference>"));
    QVERIFY(e1->contains("<name>Food &amp; Drink</name>"));
    QVERIFY(e1->contains("<name>BR Fernsehen Süd HD</name>"));
    QCOMPARE(e1->count("<bouquet>"), m_sim->bouquets().size());
}

// "changes" says whether the current channel moves. Separators and unknown references leave it
// alone under both firmwares.
void TestSimulator::zapChangesTheCurrentChannel_data()
{
    QTest::addColumn<bool>("isEnigma2");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("changes");
    for (bool e2 : {true, false}) {
        const char *f = e2 ? "e2 " : "e1 ";
        QTest::addRow("%schannel", f) << e2 << "channel" << true;
        QTest::addRow("%snon-ascii channel", f) << e2 << "non-ascii" << true;
        QTest::addRow("%srecording", f) << e2 << "recording" << true;
        QTest::addRow("%sseparator", f) << e2 << "separator" << false;
        QTest::addRow("%sunknown", f) << e2 << "unknown" << false;
    }
    QTest::newRow("e2 iptv channel") << true << "iptv" << true;
}

void TestSimulator::zapChangesTheCurrentChannel()
{
    QFETCH(bool, isEnigma2);
    QFETCH(QString, kind);
    QFETCH(bool, changes);
    m_sim->setFirmware(isEnigma2 ? sim::Firmware::Enigma2 : sim::Firmware::Enigma1);
    const auto channels = m_sim->bouquets().first().channels;
    QString reference, name, url;
    auto pick = [&](auto predicate) {
        for (const auto &c : channels)
            if (predicate(c)) {
                reference = c.reference;
                name = c.name;
                return;
            }
    };
    if (kind == "channel")
        pick([](const auto &c) { return c.name == "ZDF HD"; });
    else if (kind == "non-ascii")
        pick([](const auto &c) { return c.name.contains(QStringLiteral("ü")); });
    else if (kind == "separator")
        pick([](const auto &c) { return isSeparator(c); });
    else if (kind == "iptv")
        pick([](const auto &c) { return c.reference.startsWith("4097:"); });
    else if (kind == "unknown")
        reference = QStringLiteral("1:0:1:DEAD:BEEF:1:C00000:0:0:0:");
    if (kind == "recording") {
        reference = m_sim->movies().at(3).reference;
        name = m_sim->movies().at(3).title;
        url = Requests::zapRecording(base(), isEnigma2, reference);
    } else {
        url = Requests::zap(base(), isEnigma2, reference);
    }
    QVERIFY(!reference.isEmpty());
    const QString before = m_sim->currentServiceName();

    const Http::StatusAndBody answer = Http::sendB(url);
    QVERIFY(Answers::zapSucceeded(isEnigma2, answer.status)); // Enigma2 says 200 even when it fails
    if (isEnigma2)
        QVERIFY(answer.body.contains(changes ? "<e2state>True</e2state>" : "<e2state>False</e2state>"));

    const QString expected = changes ? name : before;
    QCOMPARE(m_sim->currentServiceName(), expected);
    if (isEnigma2) {
        const std::optional<QString> text = Http::readC(Requests::currentChannel(base(), true));
        QVERIFY(text);
        QCOMPARE(Answers::enigma2ChannelName(*text), std::optional<QString>(expected));
        if (changes)
            QCOMPARE(KelvaroTest::texts(text->toUtf8(), "e2servicereference"), QStringList {reference});
    } else {
        const std::optional<QByteArray> body = Http::sendA(Requests::currentChannel(base(), false));
        QVERIFY(body);
        QCOMPARE(Answers::enigma1ChannelName(*body), std::optional<QString>(expected));
    }
}

void TestSimulator::screenshotShowsTheCurrentChannel()
{
    // Returns a null image when no answer came or the data is no JPEG, so a failed request shows
    // up as a failed check.
    auto grab = [&] {
        const std::optional<QByteArray> jpeg = Http::sendA(Requests::screenshotPage(base(), true));
        return jpeg ? QImage::fromData(*jpeg, "JPEG") : QImage();
    };
    const QImage first = grab();
    QVERIFY(!first.isNull());
    // Sets the channel directly, without a zap request, so the test depends on the picture alone.
    QVERIFY(m_sim->setCurrent(m_sim->bouquets().first().channels.at(1).reference));
    const QImage second = grab();
    // QImage also compares unequal when the sizes differ. With equal sizes established first, the
    // next check is about the picture's content.
    QCOMPARE(second.size(), first.size());
    QVERIFY(second != first);
    m_sim->setStandby(true);
    const QImage dark = grab();
    // The limits 20 and 40 leave a gap, so the small brightness errors of JPEG compression near
    // the corner cannot blur dark and lit.
    QVERIFY(qGray(dark.pixel(10, 10)) < 20 && qGray(first.pixel(10, 10)) > 40);
}

// The raw text goes into the URL as it stands and "decoded" is what the receiver must make of it.
// With a raw "&", "Tom%20&%20Jerry" splits into the value "Tom%20", decoded as "Tom " with its
// trailing blank, and a separate field. A later "=" stays in the value.
void TestSimulator::queryValuesDecodeAsFormFields_data()
{
    QTest::addColumn<bool>("isEnigma2");
    QTest::addColumn<QString>("raw"); // the title's query value as sent
    QTest::addColumn<QString>("decoded");
    for (bool e2 : {true, false}) {
        const char *f = e2 ? "e2" : "e1";
        QTest::addRow("%s plus is a blank", f) << e2 << "Tom+Jerry" << "Tom Jerry";
        QTest::addRow("%s escaped plus", f) << e2 << "C%2B%2B" << "C++";
        QTest::addRow("%s escaped ampersand", f) << e2 << "Tom%20%26%20Jerry" << "Tom & Jerry";
        QTest::addRow("%s raw ampersand ends the value", f) << e2 << "Tom%20&%20Jerry" << "Tom ";
        QTest::addRow("%s equals sign inside the value", f) << e2 << "a=b" << "a=b";
        QTest::addRow("%s UTF-8 bytes", f) << e2 << "%C3%86%20%C3%98stlandet" << QStringLiteral("Æ Østlandet");
        QTest::addRow("%s lower-case hex", f) << e2 << "100%25%3f" << "100%?";
    }
}

// A timer carries the text because its name is kept and can be read back unchanged. Both URLs
// describe the same half hour: Enigma2 gives the end, 1900001800, and Enigma1 the duration, 1800.
void TestSimulator::queryValuesDecodeAsFormFields()
{
    QFETCH(bool, isEnigma2);
    QFETCH(QString, raw);
    QFETCH(QString, decoded);
    m_sim->setFirmware(isEnigma2 ? sim::Firmware::Enigma2 : sim::Firmware::Enigma1);
    const QString reference = m_sim->bouquets().first().channels.at(1).reference;
    // The title goes last, so a raw "&" in it only cuts the title.
    const QString url = isEnigma2
        ? base() + "/web/timeradd?sRef=" + reference + "&begin=1900000000&end=1900001800&name=" + raw
        : base() + "/addTimerEvent?timer=regular&ref=" + reference + "&start=1900000000&duration=1800&descr=" + raw;
    const Http::StatusAndBody added = Http::sendB(url);
    QVERIFY2(Answers::timerSucceeded(isEnigma2, added.body), added.body.constData());
    QCOMPARE(m_sim->timerRecords().size(), 1);
    QCOMPARE(m_sim->timerRecords().first().name, decoded);
}

void TestSimulator::timersAreKeptAndListed()
{
    const auto channel = m_sim->bouquets().first().channels.at(1);
    const SimulatedReceiver::Event event = m_sim->guide(channel.reference).at(30);
    Requests::TimerRequest timer;
    timer.serviceReference = channel.reference;
    timer.begin = double(event.start) + 0.75;
    timer.end = double(event.start + event.duration);
    timer.name = QStringLiteral("News & Weather = 100% \"live\"");
    timer.description = QStringLiteral("Über alles");
    timer.eventId = QString::number(event.id);
    timer.afterEvent = 2;

    const Http::StatusAndBody added = Http::sendB(Requests::timer(base(), true, timer));
    QCOMPARE(added.status, 200);
    QVERIFY2(Answers::timerSucceeded(true, added.body), added.body.constData());

    QCOMPARE(m_sim->timerRecords().size(), 1);
    const SimulatedReceiver::Timer kept = m_sim->timerRecords().first();
    QCOMPARE(kept.reference, channel.reference);
    QCOMPARE(kept.name, timer.name); // the query value came back unchanged
    QCOMPARE(kept.description, timer.description);
    QCOMPARE(kept.begin, event.start);
    QCOMPARE(kept.end, event.start + event.duration);
    QCOMPARE(kept.eit, QString::number(event.id));
    QCOMPARE(kept.afterEvent, 2);
    QVERIFY(!kept.justPlay);
    QCOMPARE(m_sim->timers(), QStringList {QStringLiteral("record %1 %2-%3 %4").arg(channel.reference).arg(event.start)
                                               .arg(event.start + event.duration).arg(timer.name)});

    const std::optional<QByteArray> list = Http::sendA(base() + "/web/timerlist");
    QVERIFY(list);
    QCOMPARE(KelvaroTest::texts(*list, "e2name"), QStringList {timer.name});
    QCOMPARE(KelvaroTest::texts(*list, "e2servicename"), QStringList {channel.name});
    QCOMPARE(KelvaroTest::texts(*list, "e2timebegin"), QStringList {QString::number(event.start)});

    // The same recording again conflicts; the answer is still 200.
    const Http::StatusAndBody again = Http::sendB(Requests::timer(base(), true, timer));
    QCOMPARE(again.status, 200);
    QVERIFY(!Answers::timerSucceeded(true, again.body));
    QVERIFY(again.body.contains("<e2state>False</e2state>"));
    QCOMPARE(m_sim->timerRecords().size(), 1);

    // A zap timer on another channel at the same time is fine.
    timer.serviceReference = m_sim->bouquets().first().channels.at(2).reference;
    timer.justplay = true;
    QVERIFY(Answers::timerSucceeded(true, Http::sendB(Requests::timer(base(), true, timer)).body));
    QCOMPARE(m_sim->timerRecords().size(), 2);
    QVERIFY(m_sim->timers().at(1).startsWith("zap "));

    m_sim->resetState();
    QVERIFY(m_sim->timers().isEmpty());
}

// Enigma1 creates the first timer and refuses the second, which begins while the first still runs.
void TestSimulator::enigma1TimersAndOverlaps()
{
    m_sim->setFirmware(sim::Firmware::Enigma1);
    Requests::TimerRequest timer;
    timer.serviceReference = m_sim->bouquets().first().channels.at(0).reference;
    timer.begin = 1900000000;
    timer.end = 1900003600;
    timer.name = QStringLiteral("Tom & Jerry");
    timer.justplay = true;
    // Not interpreted here; the test only requires the same number back in the stored record's
    // afterEvent.
    timer.enigma1AfterEvent = 134217728;

    const std::optional<QByteArray> created = Http::sendA(Requests::timer(base(), false, timer));
    QVERIFY(created);
    QVERIFY(Answers::timerSucceeded(false, *created));
    QCOMPARE(m_sim->timers(), QStringList {"zap " + timer.serviceReference + " 1900000000-1900003600 Tom & Jerry"});
    QCOMPARE(m_sim->timerRecords().first().afterEvent, 134217728);

    // 1900001800 lies halfway through the stored timer, which runs from 1900000000 to 1900003600.
    // The channel is the same, so the two overlap by half an hour.
    timer.begin = 1900001800;
    timer.end = 1900005400;
    const std::optional<QByteArray> overlapping = Http::sendA(Requests::timer(base(), false, timer));
    QVERIFY(overlapping);
    QVERIFY(!Answers::timerSucceeded(false, *overlapping));
    QVERIFY(overlapping->contains("overlaps"));
    // The refused timer must not have been stored, whatever the message said.
    QCOMPARE(m_sim->timerRecords().size(), 1);
}

void TestSimulator::deletedMovieIsGone_data()
{
    QTest::addColumn<bool>("isEnigma2");
    QTest::newRow("enigma2") << true;
    QTest::newRow("enigma1") << false;
}

void TestSimulator::deletedMovieIsGone()
{
    QFETCH(bool, isEnigma2);
    m_sim->setFirmware(isEnigma2 ? sim::Firmware::Enigma2 : sim::Firmware::Enigma1);
    const SimulatedReceiver::Movie movie = m_sim->movies().at(4);
    QVERIFY(movie.reference.contains(' '));
    const int before = m_sim->movieCount();

    const Http::StatusAndBody answer = Http::sendB(Requests::movieDelete(base(), isEnigma2, movie.reference));
    QCOMPARE(answer.status, 200);
    if (isEnigma2)
        QVERIFY(answer.body.contains("<e2state>True</e2state>"));
    QCOMPARE(m_sim->movieCount(), before - 1);

    const std::optional<QByteArray> list = Http::sendA(Requests::movieList(base(), isEnigma2));
    QVERIFY(list);
    const QStringList references = KelvaroTest::texts(*list, isEnigma2 ? "e2servicereference" : "reference");
    QVERIFY(!references.contains(movie.reference));
    QCOMPARE(references.size(), isEnigma2 ? before - 1 : before); // Enigma1: the list's own reference too

    // Deleting it again finds nothing.
    const Http::StatusAndBody again = Http::sendB(Requests::movieDelete(base(), isEnigma2, movie.reference));
    QCOMPARE(again.status, 200);
    if (isEnigma2)
        QVERIFY(again.body.contains("<e2state>False</e2state>"));
    QCOMPARE(m_sim->movieCount(), before - 1);
}

void TestSimulator::powerStateFollowsCommands()
{
    auto e2Standby = [&] {
        const std::optional<QByteArray> body = Http::sendA(base() + "/web/powerstate");
        return body ? KelvaroTest::texts(*body, "e2instandby").value(0).trimmed() : QString();
    };
    QCOMPARE(e2Standby(), "false");
    QVERIFY(Http::sendA(Requests::standby(base(), true)));
    QVERIFY(m_sim->inStandby());
    QCOMPARE(e2Standby(), "true");
    QVERIFY(Http::sendA(Requests::wakeup(base(), true))); // the power key
    QVERIFY(!m_sim->inStandby());
    QVERIFY(Http::sendA(Requests::reboot(base(), true)));
    QCOMPARE(m_sim->rebootCount(), 1);
    QVERIFY(!m_sim->inStandby());

    m_sim->setFirmware(sim::Firmware::Enigma1);
    QVERIFY(Http::sendA(Requests::standby(base(), false)));
    QVERIFY(m_sim->inStandby());
    const std::optional<QByteArray> woken = Http::sendA(Requests::wakeup(base(), false));
    QVERIFY(woken && woken->contains("Wakeup initiated..."));
    QVERIFY(!m_sim->inStandby());
    QVERIFY(Http::sendA(Requests::reboot(base(), false)));
    QCOMPARE(m_sim->rebootCount(), 2);
}

// Keys are kept in the order they were pressed, in one list for both request forms and firmwares;
// video commands go into a list of their own.
void TestSimulator::keysAndVideoCommandsAreRecorded()
{
    QVERIFY(Http::sendA(Requests::remoteControl(base(), true, "103")));
    QVERIFY(Http::sendA(Requests::keypad(base(), "11"))); // the keypad's Enigma1 form, whatever the firmware
    m_sim->setFirmware(sim::Firmware::Enigma1);
    QCOMPARE(Http::sendB(Requests::remoteControl(base(), false, "1")).status, 204);
    QCOMPARE(Http::sendB(Requests::videoControl(base(), "rewind")).status, 204);
    QCOMPARE(m_sim->keysPressed(), (QStringList {"103", "11", "1"}));
    QCOMPARE(m_sim->videoCommands(), QStringList {"rewind"});
}

// The password with reserved characters checks two steps at once: it must be escaped in the URL's
// login part, and splitting at the first colon must leave its own colon alone.
void TestSimulator::basicAuthentication_data()
{
    QTest::addColumn<QString>("required"); // user:password, empty: none
    QTest::addColumn<QString>("sent");
    QTest::addColumn<int>("status");
    QTest::newRow("no login") << QString() << QString() << 200;
    QTest::newRow("no login, credentials sent anyway") << QString() << "root:x" << 200;
    QTest::newRow("right credentials") << "root:dreambox" << "root:dreambox" << 200;
    QTest::newRow("reserved characters in the password") << "root:p@ss:w/rd?#x y" << "root:p@ss:w/rd?#x y" << 200;
    QTest::newRow("wrong password") << "root:dreambox" << "root:other" << 401;
    QTest::newRow("none sent") << "root:dreambox" << QString() << 401;
}

void TestSimulator::basicAuthentication()
{
    QFETCH(QString, required);
    QFETCH(QString, sent);
    QFETCH(int, status);
    // Without this call the receiver asks for no login. section(':', 1) takes all that follows the
    // first colon, so "root:p@ss:w/rd?#x y" gives the user "root" and the password "p@ss:w/rd?#x
    // y".
    if (!required.isEmpty())
        m_sim->setCredentials(required.section(':', 0, 0), required.section(':', 1));
    // The credentials sent travel in the URL. With none to send, the plain base address is used.
    const QString url = Requests::currentChannel(
        sent.isEmpty() ? base() : Url::baseUrl(sent.section(':', 0, 0), sent.section(':', 1), m_sim->hostAndPort()), true);

    const Reply reply = get(url);
    QCOMPARE(reply.status, status);
    if (status == 401) {
        // The challenge must name a realm that is not empty; without it a client has nothing to
        // answer.
        QVERIFY2(QRegularExpression("^Basic realm=\".+\"$").match(QString::fromLatin1(reply.authenticate)).hasMatch(),
                 reply.authenticate.constData());
        // A refusal must not give away the channel in its body.
        QVERIFY(!reply.body.contains("e2servicename"));
    } else {
        QVERIFY(reply.body.contains("<e2servicename>"));
    }
    QVERIFY(m_sim->requestLog().contains("/web/subservices")); // refused requests are logged too
}

// Eight kinds of fault on six lists make 48 rows, and single rows add further paths. "prefix" is
// where the fault is set and "url" is what is fetched. A prefix need not end at a slash:
// "/web/get" also covers "/web/getservices".
void TestSimulator::faults_data()
{
    QTest::addColumn<bool>("isEnigma2");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("record"); // counted under "oversized"

    const QString h = QStringLiteral("http://h");
    auto path = [&](const QString &url) { return url.mid(h.size()); };
    // Written out because no receiver is running while the rows are built.
    const QString first = QStringLiteral("1:0:19:283D:3FB:1:C00000:0:0:0:");
    const QStringList kinds = {"no-answer", "http500", "truncated", "malformed", "oversized", "entity-bomb", "bad-utf8", "missing-times"};
    for (const QString &kind : kinds) {
        const QByteArray k = kind.toLatin1();
        QTest::addRow("e2 bouquets %s", k.constData()) << true << "/web/getservices" << path(Requests::bouquetList(h, true)) << kind << "e2service";
        QTest::addRow("e2 channels %s", k.constData()) << true << "/web/get" << path(Requests::channelList(h, Favourites)) << kind << "e2service";
        QTest::addRow("e2 guide %s", k.constData()) << true << "/web/epg" << path(Requests::serviceEPG(h, true, first)) << kind << "e2event";
        QTest::addRow("e2 movies %s", k.constData()) << true << "/web/movielist" << path(Requests::movieList(h, true)) << kind << "e2movie";
        QTest::addRow("e1 services %s", k.constData()) << false << "/xml/services" << path(Requests::bouquetList(h, false)) << kind << "service";
        QTest::addRow("e1 guide %s", k.constData()) << false << "/xml/" << path(Requests::serviceEPG(h, false, first)) << kind << "event";
    }
    QTest::newRow("e1 recordings oversized") << false << "/xml/services" << path(Requests::movieList(h, false)) << "oversized" << "service";
    QTest::newRow("e2 next oversized") << true << "/web/epgnext" << path(*Requests::nowNext(h, true, "next", Favourites)) << "oversized" << "e2event";
    QTest::newRow("e2 search oversized") << true << "/web/epgsearch" << path(*Requests::epgSearch(h, true, "Tom & Jerry")) << "oversized" << "e2event";
    QTest::newRow("e1 timers oversized") << false << "/xml/timers" << "/xml/timers" << "oversized" << "timer";
    QTest::newRow("e2 now missing-times") << true << "/web/epgnow" << path(*Requests::nowNext(h, true, "now", Favourites)) << "missing-times" << "e2event";
    QTest::newRow("e2 search bad-utf8") << true << "/web/epgsearch" << path(*Requests::epgSearch(h, true, "&")) << "bad-utf8" << "e2event";
    QTest::newRow("e2 timers entity-bomb") << true << "/web/timerlist" << "/web/timerlist" << "entity-bomb" << "e2timer";
    QTest::newRow("e2 now oversized") << true << "/web/epgnow" << path(*Requests::nowNext(h, true, "now", Favourites)) << "oversized" << "e2event";
    QTest::newRow("e2 timers oversized") << true << "/web/timer" << "/web/timerlist" << "oversized" << "e2timer";
    // Zap and current channel answers are not lists, so there is no record name to count.
    QTest::newRow("e2 zap http500") << true << "/web/zap" << path(Requests::zap(h, true, first)) << "http500" << QString();
    QTest::newRow("e1 current channel truncated") << false << "/channels" << path(Requests::currentChannel(h, false)) << "truncated" << QString();
}

void TestSimulator::faults()
{
    QFETCH(bool, isEnigma2);
    QFETCH(QString, prefix);
    QFETCH(QString, url);
    QFETCH(QString, kind);
    QFETCH(QString, record);
    m_sim->setFirmware(isEnigma2 ? sim::Firmware::Enigma2 : sim::Firmware::Enigma1);
    const Reply whole = get(base() + url);
    QVERIFY(whole.status == 200);
    const std::optional<sim::FaultKind> fault = sim::faultKindFromName(kind);
    QVERIFY(fault);
    QCOMPARE(sim::faultKindName(*fault), kind);
    // A shorter prefix with another fault loses against the longer one.
    m_sim->setFault(prefix.left(2), sim::FaultKind::Http500);
    m_sim->setFault(prefix, sim::FaultKind::Malformed);
    m_sim->setFault(prefix, *fault); // setting a prefix again replaces its kind

    Http::StatusAndBody got;
    if (kind == "oversized") {
        // Longer than forms A and B take: read as the lists are, through form D.
        QByteArray body;
        const Http::StreamResult result = Http::fetchD(base() + url, [&](const QByteArray &piece) {
            body += piece;
            return true;
        }, 20000);
        QCOMPARE(result, Http::StreamResult::Finished);
        got = {200, body};
    } else if (kind == "no-answer") {
        got = Http::sendB(base() + url, 300);
    } else {
        const Reply reply = get(base() + url);
        got = {reply.status, reply.body};
    }
    if (kind == "no-answer") {
        QCOMPARE(got.status, 0);
        QVERIFY(got.body.isEmpty());
    } else if (kind == "http500") {
        QCOMPARE(got.status, 500);
        QVERIFY(got.body.contains("Internal Server Error"));
    } else if (kind == "truncated") {
        QCOMPARE(got.status, 200);
        QVERIFY(got.body.size() < whole.body.size() && got.body.size() > 0);
        QVERIFY(whole.body.startsWith(got.body));
        if (whole.body.startsWith("<?xml")) {
            QVERIFY(got.body.size() >= whole.body.size() / 2);
            QVERIFY(!parse(got.body, "x").wellFormed);
            const qsizetype lastOpen = got.body.lastIndexOf('<');
            QVERIFY(got.body.indexOf('>', lastOpen) < 0); // cut inside a tag
        }
    } else if (kind == "malformed") {
        QCOMPARE(got.status, 200);
        QVERIFY(!parse(got.body, "x").wellFormed);
    } else if (kind == "oversized") {
        QCOMPARE(got.status, 200);
        const Document doc = parse(got.body, record);
        QVERIFY(doc.wellFormed);
        QCOMPARE(doc.records, 10000);
        if (record == QLatin1String("e2event")) {
            // One guide in broadcast order, however far it had been computed when each page left.
            QXmlStreamReader xml(got.body);
            qint64 last = -1;
            int starts = 0;
            bool ordered = true;
            while (!xml.atEnd()) {
                if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("e2eventstart")) {
                    const qint64 start = xml.readElementText().toLongLong();
                    ordered = ordered && start > last;
                    last = start;
                    ++starts;
                }
            }
            QCOMPARE(starts, 10000);
            QVERIFY(ordered);
        }
    } else if (kind == "entity-bomb") {
        QCOMPARE(got.status, 200);
        QVERIFY(got.body.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE "));
        QVERIFY(got.body.contains("<!ENTITY lol9 \"&lol8;&lol8;"));
        QVERIFY(got.body.indexOf("&lol9;") > got.body.indexOf("]>") + (got.body.size() - got.body.indexOf("]>")) / 3);
        QVERIFY(!parse(got.body, record).wellFormed); // the parser refuses to expand it
        // Without the one reference it is the whole answer, its records all there.
        QByteArray defused = got.body;
        defused.replace("&lol9;", "");
        const Document doc = parse(defused, record);
        QVERIFY(doc.wellFormed);
        QCOMPARE(doc.records, parse(whole.body, record).records);
    } else if (kind == "bad-utf8") {
        QCOMPARE(got.status, 200);
        QCOMPARE(got.body.count('\xFF'), 1);
        const qsizetype at = got.body.indexOf('\xFF');
        QVERIFY(at > got.body.size() / 2);
        const QByteArray tag = got.body.mid(got.body.lastIndexOf('<', at), at - got.body.lastIndexOf('<', at));
        QVERIFY2(QRegularExpression("^<(e2servicename|e2eventtitle|e2title|name|description)>").match(QString::fromLatin1(tag)).hasMatch(),
                 tag.constData());
        QByteArray repaired = got.body;
        repaired.remove(at, 1);
        // One byte, nothing else changed (but the clock, when the two answers straddle a second).
        static const QRegularExpression clock(QStringLiteral("<e2eventcurrenttime>\\d+"));
        const auto withoutClock = [](const QByteArray &body) { return QString::fromLatin1(body).replace(clock, QString()); };
        QCOMPARE(withoutClock(repaired), withoutClock(whole.body));
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString decoded = utf8(got.body);
        QVERIFY(utf8.hasError());
        QVERIFY(!parse(got.body, record).wellFormed);
    } else if (kind == "missing-times") {
        QCOMPARE(got.status, 200);
        if (record == "e2event" || record == "event") {
            const Document doc = parse(got.body, record);
            QVERIFY(doc.wellFormed);
            QCOMPARE(doc.records, parse(whole.body, record).records);
            const QString start = record == "event" ? "start" : "e2eventstart";
            const QString duration = record == "event" ? "duration" : "e2eventduration";
            const int records = doc.records;
            const QStringList starts = KelvaroTest::texts(got.body, start);
            const QStringList durations = KelvaroTest::texts(got.body, duration);
            QVERIFY(starts.size() < records && durations.size() < records); // some left out
            QVERIFY(starts.contains(QString()) && durations.contains(QString())); // some empty
            QCOMPARE(records - starts.size() + int(starts.count(QString())) + records - durations.size()
                         + int(durations.count(QString())),
                     records / 2); // every other event lacks one of them
        } else {
            QCOMPARE(got.body, whole.body); // no events, nothing to leave out
        }
    }

    // Other paths are untouched, and clearing the faults brings the whole answer back.
    QCOMPARE(Http::sendB(base() + "/satFinder").status, 200);
    m_sim->clearFaults();
    if (kind != "oversized") {
        const Reply again = get(base() + url);
        QCOMPARE(again.status, 200);
        QCOMPARE(again.body.size(), whole.body.size());
    }
}

// A long list for each of three record types, two in Enigma2's form and one in Enigma1's.
void TestSimulator::oversizedListsTakeTheCountSet_data()
{
    QTest::addColumn<bool>("isEnigma2");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("record");
    const QString h = QStringLiteral("http://h");
    auto path = [&](const QString &url) { return url.mid(h.size()); };
    QTest::newRow("e2 channels") << true << "/web/getservices" << path(Requests::channelList(h, Favourites)) << "e2service";
    QTest::newRow("e2 guide") << true << "/web/epgservice"
                              << path(Requests::serviceEPG(h, true, QStringLiteral("1:0:19:283D:3FB:1:C00000:0:0:0:"))) << "e2event";
    QTest::newRow("e1 services") << false << "/xml/services" << path(Requests::bouquetList(h, false)) << "service";
}

// The long lists are as long as set; 10,000 unless set.
void TestSimulator::oversizedListsTakeTheCountSet()
{
    QFETCH(bool, isEnigma2);
    QFETCH(QString, prefix);
    QFETCH(QString, url);
    QFETCH(QString, record);
    m_sim->setFirmware(isEnigma2 ? sim::Firmware::Enigma2 : sim::Firmware::Enigma1);
    m_sim->setFault(prefix, sim::FaultKind::Oversized);
    // The order matters: 10000 is expected from a receiver whose count was never set, so it has to
    // come before the first setOversizedCount(). The last value checks that a list of a single
    // record is still complete XML.
    for (const int count : {10000, 450, 1}) {
        if (count != 10000) // a fresh receiver's count first
            m_sim->setOversizedCount(count);
        QByteArray body;
        const Http::StreamResult result = Http::fetchD(base() + url, [&](const QByteArray &piece) {
            body += piece;
            return true;
        }, 20000);
        QCOMPARE(result, Http::StreamResult::Finished);
        const Document doc = parse(body, record);
        // Checked for each count, so the closing tags must follow however many records were sent.
        QVERIFY(doc.wellFormed);
        QCOMPARE(doc.records, count);
    }
}
// The same request is sent with a wait shorter than the delay, with a longer one, and then without
// a delay. The last uses the short wait of 150 milliseconds again and succeeds, so the delay was
// what made the first one fail.
void TestSimulator::delayHoldsTheAnswer()
{
    m_sim->setDelayMs(600);
    const QString url = Requests::zap(base(), true, m_sim->bouquets().first().channels.at(1).reference);
    QCOMPARE(Http::sendB(url, 150).status, 0); // gave up before the answer came
    QCOMPARE(Http::sendB(url, 5000).status, 200);
    m_sim->setDelayMs(0);
    QCOMPARE(Http::sendB(url, 150).status, 200);
}

// stop() must return while a request is being held, and must release the client instead of leaving
// it to its own limit of 60 seconds.
void TestSimulator::stopReturnsWhileARequestHangs()
{
    m_sim->setFault("/web/zap", sim::FaultKind::NoAnswer);
    const QString url = Requests::zap(base(), true, m_sim->bouquets().first().channels.at(1).reference);
    // -1 is no possible result, so an answer that was never written cannot be taken for status 0.
    Http::StatusAndBody answer {-1, {}};
    QElapsedTimer clock;
    clock.start();
    // sendB() blocks until the connection ends, so it needs a thread of its own while this one
    // calls stop(). The result is read only after join(), so the two threads do not touch it at
    // the same time.
    std::thread client([&] { answer = Http::sendB(url, 60000); });
    // Waits until the receiver has the request. Otherwise stop() might come before the client had
    // connected, and nothing would be hanging.
    QVERIFY(m_sim->waitForRequests(1, 5000));
    m_sim->stop();
    client.join();
    QVERIFY(!m_sim->isRunning());
    QCOMPARE(answer.status, 0); // the connection closed without an answer
    QVERIFY2(clock.elapsed() < 30000, QByteArray::number(clock.elapsed())); // long before the client's time-out

    // Started again, on the same port, it answers as before.
    const quint16 port = m_sim->port();
    QVERIFY(m_sim->start());
    QCOMPARE(m_sim->port(), port);
    // The fault was set on this same object, so it is cleared before the last request, which has
    // to be answered.
    m_sim->clearFaults();
    QCOMPARE(Http::sendB(url).status, 200);
}

// 70 is more than 64, so the second row would get stuck in a server with that fixed number of
// workers: held requests would occupy them all and the next would wait.
void TestSimulator::heldRequestsNeverHoldUpTheNext_data()
{
    QTest::addColumn<int>("held");
    QTest::newRow("one") << 1;
    QTest::newRow("more than a fixed pool of 64") << 70;
}

void TestSimulator::heldRequestsNeverHoldUpTheNext()
{
    QFETCH(int, held);
    m_sim->setFault("/web/zap", sim::FaultKind::NoAnswer);
    const QString hanging = Requests::zap(base(), true, m_sim->bouquets().first().channels.at(1).reference);
    std::vector<std::thread> clients;
    // Starts the clients one by one; each captures its own copy of the URL, so no string is shared
    // between the threads. Their results are not needed.
    for (int i = 0; i < held; ++i)
        clients.emplace_back([hanging] { Http::sendB(hanging, 60000); });
    // Also runs when a check below fails and leaves the test. Threads still joinable when the
    // vector is destroyed would end the whole program. Stopping comes first, as joining first
    // would wait for each client's 60 seconds.
    auto release = qScopeGuard([&] {
        m_sim->stop(); // closes the held connections, so the clients end
        for (std::thread &c : clients)
            c.join();
    });
    // Only once all of them have arrived is the next request a real test of whether held ones
    // block it.
    QVERIFY(m_sim->waitForRequests(held, 20000));
    QCOMPARE(Http::sendB(base() + QStringLiteral("/web/getservices"), 5000).status, 200);
}

// Tests the queue by itself, without a server: jobs that come one after the other must share a
// single thread.
void TestSimulator::idleWorkersAreReused()
{
    sim::GrowingTaskQueue queue;
    QCOMPARE(queue.threadCount(), std::size_t(0));
    // Atomic because the jobs count on the queue's thread while this one reads.
    std::atomic<int> ran = 0;
    for (int round = 0; round < 3; ++round) {
        queue.enqueue([&ran] { ++ran; });
        QTRY_COMPARE(ran.load(), round + 1);
        // The job raises the counter before its worker is waiting again. Without the pause the
        // next job could find no idle worker and start a second thread, which would break the
        // count of one.
        QTest::qWait(20); // the worker is back waiting before the next job comes
    }
    QCOMPARE(queue.threadCount(), std::size_t(1));
    queue.shutdown();
    QCOMPARE(ran.load(), 3);
}

// Sends one request of each form and compares the log, in memory and in the file, with the exact
// targets including their escapes.
void TestSimulator::requestLogHoldsTargetsAsSent()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    sim::Options options;
    options.logFile = dir.filePath("requests.log");
    // The log file is given at construction, so the receiver from init() is replaced by a new one.
    // base() follows m_sim and gives the new address from here on.
    m_sim = std::make_unique<SimulatedReceiver>(options);
    QVERIFY(m_sim->start());

    const auto channels = m_sim->bouquets().first().channels;
    Requests::TimerRequest timer;
    timer.serviceReference = channels.at(1).reference;
    timer.begin = 1900000000;
    timer.end = 1900001800;
    timer.name = QStringLiteral("Tom & Jerry");
    const QStringList urls = {
        Requests::channelList(base(), Favourites),
        Requests::zap(base(), true, channels.at(16).reference), // the IPTV channel: %3a escaped once more
        Requests::timer(base(), true, timer),
        Requests::keypad(base(), "2"),
        Requests::zapRecording(base(), false, m_sim->movies().first().reference),
    };
    // Paths and queries without the host. The IPTV reference itself contains "http%3a//"; escaping
    // its "%" as %25 makes "http%253a//", and decoding once must give back "%3a" and no plain
    // colon.
    const QStringList expected = {
        "/web/getservices?sRef=1:7:1:0:0:0:0:0:0:0:FROM%20BOUQUET%20%22userbouquet.favourites.tv%22%20ORDER%20BY%20bouquet",
        "/web/zap?sRef=4097:0:1:0:0:0:0:0:0:0:http%253a//stream.example.net/live/news.m3u8:Live%20News",
        "/web/timeradd?sRef=" + timer.serviceReference + "&begin=1900000000&end=1900001800&name=Tom%20%26%20Jerry"
            "&description=&eit=&disabled=0&justplay=0&afterevent=0",
        "/cgi-bin/rc?2",
        "/cgi-bin/zapTo?mode=zap&path=" + Url::escapeQueryValue(m_sim->movies().first().reference),
    };
    // Guards the fixed index: if the data set moves the IPTV channel, this fails with a clear
    // cause.
    QVERIFY(channels.at(16).reference.startsWith("4097:"));
    // Sent one at a time, each waiting for its answer, so the order in the log is settled.
    for (const QString &url : urls)
        Http::sendB(url);
    QCOMPARE(m_sim->requestLog(), expected);
    // The later zapTo request uses an Enigma1 path, which this Enigma2 receiver answers with 404.
    // It is logged but changes nothing, so the IPTV channel from the second request is still
    // current.
    QCOMPARE(m_sim->currentServiceReference(), channels.at(16).reference); // decoded once, found

    QFile file(options.logFile);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    // One target to a line, with a line end after the last one too. The file is complete while the
    // receiver is still running.
    QCOMPARE(QString::fromUtf8(file.readAll()), expected.join('\n') + '\n');

    m_sim->clearRequestLog();
    QVERIFY(m_sim->requestLog().isEmpty());
    // Clearing also takes the old requests out of the count waited for, so this wait must run out
    // and return false.
    QVERIFY(!m_sim->waitForRequests(1, 50));
}

// The reference contains a complete URL with its own "?token=". Only the first "?" of the target
// begins the query; the second belongs to the value of sRef or path.
void TestSimulator::aSecondQuestionMarkIsTakenAsItStands_data()
{
    QTest::addColumn<bool>("isEnigma2");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QByteArray>("holds");
    const QString iptv = "4097:0:1:0:0:0:0:0:0:0:http%3A//stream.example.net/live.m3u8?token=a1:Live"; // Qt sends the hex digits in upper case
    // The two adjacent literals form one string. The answer names the reference decoded, with the
    // embedded URL and its token still attached.
    QTest::newRow("enigma2 zap") << true << "/web/zap?sRef=" + iptv
                                 << QByteArray("'4097:0:1:0:0:0:0:0:0:0:http:/" "/stream.example.net/live.m3u8?token=a1:Live'");
    QTest::newRow("enigma2 guide") << true << "/web/epgservice?sRef=" + iptv << QByteArray("<e2eventlist>");
    QTest::newRow("enigma1 zap") << false << "/cgi-bin/zapTo?mode=zap&path=" + iptv << QByteArray();
}

// A reference holding a URL with a query of its own reaches the handler, its "?" in the value.
void TestSimulator::aSecondQuestionMarkIsTakenAsItStands()
{
    QFETCH(bool, isEnigma2);
    QFETCH(QString, target);
    QFETCH(QByteArray, holds);
    m_sim->setFirmware(isEnigma2 ? sim::Firmware::Enigma2 : sim::Firmware::Enigma1);
    const Reply reply = get(base() + target);
    // The log check below shows that the target arrived unchanged, and this status shows that the
    // path was still recognised despite the second "?".
    QCOMPARE(reply.status, isEnigma2 ? 200 : 204);
    QVERIFY2(reply.body.contains(holds), reply.body.constData());
    QCOMPARE(m_sim->requestLog(), QStringList {target});
}

void TestSimulator::commandsThatNeedPostOutOfSessionMode()
{
    m_sim->setCommandsNeedPost(true);
    const QString base = m_sim->baseUrl();
    const Reply refused = get(base + "/web/remotecontrol?command=352");
    QCOMPARE(refused.status, 405);
    QCOMPARE(refused.allow, QByteArray("POST"));
    QVERIFY(m_sim->keysPressed().isEmpty());
    QCOMPARE(get(base + "/web/remotecontrol", {}, QByteArray("command=352")).status, 200);
    QCOMPARE(m_sim->keysPressed(), QStringList {"352"});
    // Reading needs no form; nor does a command without parameters.
    QCOMPARE(get(base + "/web/subservices").status, 200);
    QCOMPARE(get(base + "/web/powerstate").status, 200);
    QCOMPARE(m_sim->requestLog().at(1), "POST /web/remotecontrol command=352");
}

void TestSimulator::redirectPaddedAnd405Faults()
{
    const QString base = m_sim->baseUrl();
    // Without a target: this receiver under /moved, where the path is answered as it stands.
    m_sim->setFault("/web/zap", sim::FaultKind::Redirect);
    const QString zap = "/web/zap?sRef=1:0:19:283D:3FB:1:C00000:0:0:0:";
    const Reply moved = get(base + zap);
    QCOMPARE(moved.status, 302);
    QCOMPARE(QString::fromLatin1(moved.location), base + "/moved" + zap);
    QVERIFY(get(QString::fromLatin1(moved.location)).body.contains("<e2state>True</e2state>"));
    QCOMPARE(m_sim->currentServiceReference(), "1:0:19:283D:3FB:1:C00000:0:0:0:");
    m_sim->setRedirectTarget("http://127.0.0.1:9");
    QCOMPARE(get(base + zap).location, QByteArray("http://127.0.0.1:9") + zap.toLatin1());

    m_sim->setFault("/web/powerstate", sim::FaultKind::Http405);
    for (const std::optional<QByteArray> &form : {std::optional<QByteArray>(), std::optional<QByteArray>("newstate=5")}) {
        const Reply refused = get(base + (form ? "/web/powerstate" : "/web/powerstate?newstate=5"), {}, form);
        QCOMPARE(refused.status, 405);
        QCOMPARE(refused.allow, QByteArray("POST"));
    }
    QVERIFY(!m_sim->inStandby());

    m_sim->setFault("/web/subservices", sim::FaultKind::Padded);
    m_sim->setPaddedBytes(300000);
    const Reply padded = get(base + "/web/subservices");
    QCOMPARE(padded.body.size(), 300000);
    QCOMPARE(parse(padded.body, "e2service").records, 1);
    QVERIFY(padded.body.trimmed().endsWith("</e2servicelist>"));

    // Each request's login header, in the order of the log.
    m_sim->clearRequestLog();
    get("http://root:pw@" + m_sim->hostAndPort() + "/web/about");
    get(base + "/web/about");
    QCOMPARE(m_sim->requestLog().size(), 2);
    QCOMPARE(m_sim->authorizationLog().size(), 2);
    QCOMPARE(m_sim->authorizationLog().at(1), QString());
}

void TestSimulator::streamFaults()
{
    const QString stream = QStringLiteral("http://127.0.0.1:%1/1:0:19:283D:3FB:1:C00000:0:0:0:").arg(m_sim->streamPort());
    m_sim->setRedirectTarget("http://127.0.0.1:9");
    m_sim->setStreamFault(sim::FaultKind::Redirect);
    const Reply moved = get(stream);
    QCOMPARE(moved.status, 302);
    QCOMPARE(moved.location, QByteArray("http://127.0.0.1:9/1:0:19:283D:3FB:1:C00000:0:0:0:"));
    // Silent: the client gives up first; stopping does not wait for it.
    m_sim->setStreamFault(sim::FaultKind::NoAnswer);
    QCOMPARE(Http::statusOnly(stream, {}, 500), 0);
    QCOMPARE(m_sim->streamRequestLog().size(), 2);
    m_sim->setStreamFault(std::nullopt);
    QCOMPARE(Http::statusOnly(stream, {}, 5000), 200);
}

void TestSimulator::sessionModeRefusesAsTheReceiversDo()
{
    QCOMPARE(get(base() + "/web/session").status, 404); // not in session mode: no such page
    m_sim->setSessionMode(true);
    const QByteArray agent = "Kelvaro-test";

    const Reply refused = get(base() + "/web/getservices", agent);
    QCOMPARE(refused.status, 412);
    QVERIFY(refused.body.contains("Precondition failed!"));

    const Reply session = get(base() + "/web/session", agent);
    QCOMPARE(session.status, 200);
    const QString id = KelvaroTest::texts(session.body, "e2sessionid").value(0);
    QVERIFY(!id.isEmpty() && id != "0");

    QCOMPARE(get(base() + "/web/getservices?sessionid=" + id, agent).status, 200);
    QCOMPARE(get(base() + "/web/getservices?sessionid=" + id, "another-agent").status, 412); // bound to the client
    QCOMPARE(get(base() + "/web/getservices?sessionid=wrong", agent).status, 412);

    const QString channel = m_sim->bouquets().at(0).channels.at(2).reference;
    const Reply notHere = get(base() + "/web/zap?sRef=" + channel + "&sessionid=" + id, agent);
    QCOMPARE(notHere.status, 405);
    QCOMPARE(notHere.allow, QByteArray("POST"));
    QVERIFY(notHere.body.contains("GET is not allowed here, please use POST"));
    QVERIFY(m_sim->currentServiceReference() != channel);

    const QByteArray fields = "sRef=" + channel.toUtf8() + "&sessionid=" + id.toUtf8();
    const Reply zapped = get(base() + "/web/zap", agent, fields);
    QCOMPARE(zapped.status, 200);
    QVERIFY(zapped.body.contains("<e2state>True</e2state>"));
    QCOMPARE(m_sim->currentServiceReference(), channel);
    QCOMPARE(m_sim->requestLog().last(), "POST /web/zap " + QString::fromUtf8(fields));

    // Outside /web/ nothing changes; an expired id is refused again.
    QCOMPARE(get(base() + "/satFinder", agent).status, 200);
    m_sim->expireSessions();
    QCOMPARE(get(base() + "/web/getservices?sessionid=" + id, agent).status, 412);
}

void TestSimulator::streamPlaylistForms_data()
{
    using Form = SimulatedReceiver::PlaylistForm;
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("host");  // what the request's Host header names
    QTest::addColumn<QString>("login"); // sent as Basic; empty: none
    QTest::addColumn<QString>("address"); // a pattern: PORT is the stream server's, REF the reference
    QTest::addColumn<bool>("blanks");     // the "#" lines end with a blank
    QTest::newRow("own address") << int(Form::OwnAddress) << "localhost" << "root:pw" << "http://127\\.0\\.0\\.1:PORT/REF" << false;
    QTest::newRow("Host header") << int(Form::HostHeader) << "localhost" << "root:pw" << "http://localhost:PORT/REF" << true;
    QTest::newRow("Host header with the request's login")
        << int(Form::HostHeaderLogin) << "localhost" << "root:pw" << "http://root:pw@localhost:PORT/REF" << true;
    QTest::newRow("Host header, no login sent: a session token")
        << int(Form::HostHeaderLogin) << "localhost" << "" << "http://-sid:[0-9a-f]{32}@localhost:PORT/REF" << true;
    QTest::newRow("Host header with a session token")
        << int(Form::HostHeaderSessionId) << "127.0.0.1" << "root:pw" << "http://-sid:[0-9a-f]{32}@127\\.0\\.0\\.1:PORT/REF" << true;
}

void TestSimulator::streamPlaylistForms()
{
    QFETCH(int, form);
    QFETCH(QString, host);
    QFETCH(QString, login);
    QFETCH(QString, address);
    QFETCH(bool, blanks);
    m_sim->setPlaylistForm(SimulatedReceiver::PlaylistForm(form));
    const QString reference = m_sim->currentServiceReference();
    const QString typed = host + QStringLiteral(":%1").arg(m_sim->port());
    const QString base = login.isEmpty() ? Url::baseUrl(QString(), QString(), typed)
                                         : Url::baseUrl(login.section(':', 0, 0), login.section(':', 1), typed);
    // Http sends the URL's login as a preemptive Basic header.
    const Http::StatusAndBody answer = Http::sendB(base + "/web/stream.m3u?ref=" + reference + "&name=Das%20Erste");
    QCOMPARE(answer.status, 200);
    const QStringList lines = QString::fromUtf8(answer.body).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.at(0), blanks ? QStringLiteral("#EXTM3U ") : QStringLiteral("#EXTM3U"));
    QCOMPARE(lines.at(2), QStringLiteral("#EXTINF:-1,Das Erste"));
    const QString pattern = "^" + QString(address).replace("PORT", QString::number(m_sim->streamPort()))
                                      .replace("REF", QRegularExpression::escape(reference)) + "$";
    QVERIFY2(QRegularExpression(pattern).match(lines.at(3)).hasMatch(), qPrintable(lines.at(3)));
}

void TestSimulator::streamServerLetsInTheSystemUserOnly_data()
{
    QTest::addColumn<QString>("sent"); // a Basic login, empty: none
    QTest::addColumn<int>("status");
    QTest::newRow("none") << QString() << 401;
    QTest::newRow("the system user") << "root:pw" << 200;
    QTest::newRow("a wrong password") << "root:x" << 401;
    QTest::newRow("a session token of the web interface") << "-sid:0123456789abcdef0123456789abcdef" << 401;
}

void TestSimulator::streamServerLetsInTheSystemUserOnly()
{
    QFETCH(QString, sent);
    QFETCH(int, status);
    m_sim->setStreamCredentials(QStringLiteral("root"), QStringLiteral("pw"));
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_sim->streamPort()) + m_sim->currentServiceReference()));
    if (!sent.isEmpty())
        request.setRawHeader("Authorization", "Basic " + sent.toUtf8().toBase64());
    QNetworkReply *reply = manager.head(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
    if (status == 401)
        QCOMPARE(reply->rawHeader("WWW-Authenticate"), QByteArray("Basic realm=\"streamserver\""));
    delete reply;
}

void TestSimulator::iptvPlaylistsNameTheirOwnServer()
{
    sim::ThirdPartyServer other;
    QVERIFY(other.start());
    const QString iptv = "4097:0:1:0:0:0:0:0:0:0:http%3a//stream.example.net/live/news.m3u8:Live News";
    const QString url = base() + "/web/stream.m3u?ref=" + Url::escapeReferenceValue(iptv) + "&name=Live";
    // Without an IPTV host the stream server relays the channel.
    QVERIFY(QString::fromUtf8(Http::sendB(url).body).contains(QStringLiteral("http://127.0.0.1:%1/4097:").arg(m_sim->streamPort())));

    m_sim->setIptvHost(other.hostAndPort());
    m_sim->setPlaylistForm(SimulatedReceiver::PlaylistForm::HostHeaderSessionId); // for the receiver's own streams only
    const Http::StatusAndBody answer = Http::sendB(url);
    QCOMPARE(answer.status, 200);
    const QString address = QStringLiteral("http://%1/live/news.m3u8").arg(other.hostAndPort());
    QVERIFY2(QString::fromUtf8(answer.body).endsWith("\n" + address + "\n"), answer.body.constData());

    // The other server asks for a login and records the one it gets.
    other.setAsksForLogin(true);
    QCOMPARE(Http::sendB(address).status, 401);
    QCOMPARE(Http::sendB(QStringLiteral("http://root:pw@%1/live/news.m3u8").arg(other.hostAndPort())).status, 200);
    QCOMPARE(other.requestLog(), QStringList({"/live/news.m3u8", "/live/news.m3u8"}));
    QCOMPARE(other.logins(), QStringList {"root:pw"});
}

// Runs the real program as a user would: reads the address it prints, talks to it, ends it, and
// then checks the exit code and the log file.
void TestSimulator::programPrintsWhereItListens()
{
    QTemporaryDir dir;
    QProcess program;
    program.setProgram(QStringLiteral(KELVARO_BIN_DIR "/kelvaro-receiver"));
    // Port 0 lets the system pick a free port, so the test cannot collide with another program.
    // The actual port is learned from the first line printed.
    program.setArguments({"--port", "0", "--firmware", "enigma1", "--log", dir.filePath("log"), "--user", "root",
                          "--password", "dreambox", "--fault", "/cgi-bin/admin=http500"});
    // A failed check leaves the test early; the program is ended by its PID all the same.
    const auto end = qScopeGuard([&] {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    });
    program.start();
    QVERIFY(program.waitForStarted());
    QByteArray first;
    // Output may arrive in pieces, so reading goes on until the line is complete. If the program
    // stays silent for ten seconds the loop ends, and the match below fails showing what was read.
    while (!first.contains('\n') && program.waitForReadyRead(10000))
        first += program.readLine();
    const QRegularExpressionMatch match =
        QRegularExpression("^listening on http://127\\.0\\.0\\.1:(\\d+)\n$").match(QString::fromUtf8(first));
    // The line is matched as a whole because scripts may read the port from it. The captured
    // digits are used to reach the program.
    QVERIFY2(match.hasMatch(), first.constData());
    QByteArray rest = program.readAllStandardOutput();
    // The text after the first line, with its curl example, may come in a later piece or may
    // already have arrived.
    while (!rest.contains("curl") && program.waitForReadyRead(10000))
        rest += program.readAllStandardOutput();
    QVERIFY2(rest.contains("curl"), rest.constData());

    const QString host = "127.0.0.1:" + match.captured(1);
    const QString base = Url::baseUrl("root", "dreambox", host);
    const std::optional<QByteArray> current = Http::sendA(Requests::currentChannel(base, false));
    QVERIFY(current);
    QCOMPARE(*current, QByteArray("Das Erste HD"));
    // The standby request goes to the path named in --fault, so the 500 shows that the option was
    // taken over.
    QCOMPARE(Http::sendB(Requests::standby(base, false)).status, 500);
    // The same program without credentials: the login from the command line is really demanded.
    QCOMPARE(get(Requests::currentChannel(Url::baseUrl(QString(), QString(), host), false)).status, 401);

    program.terminate(); // SIGTERM to its PID
    QVERIFY(program.waitForFinished(10000));
    // A process killed by a signal it does not handle is reported as CrashExit. NormalExit with
    // code 0 therefore shows that the program catches SIGTERM and ends in an orderly way.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QFile log(dir.filePath("log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    // The first request sent to the program was the one for the current channel, logged without
    // its credentials.
    QVERIFY(log.readAll().startsWith("/channels/getcurrent\n"));
}

// Needs no running receiver: one call must print the help and succeed, the other must refuse an
// unknown kind of fault.
void TestSimulator::programHelpAndBadOptions()
{
    QProcess help;
    help.start(QStringLiteral(KELVARO_BIN_DIR "/kelvaro-receiver"), {"--help"});
    QVERIFY(help.waitForFinished(10000));
    QCOMPARE(help.exitCode(), 0);
    const QByteArray text = help.readAllStandardOutput();
    // Holds options as well as names of fault kinds, so a kind missing from the help text is
    // noticed too.
    for (const char *option : {"--port", "--firmware", "--user", "--password", "--log", "--delay-ms", "--fault",
                               "no-answer", "http500", "truncated", "malformed", "oversized", "drip",
                               "endless", "reset", "--drip-ms", "--session-mode"})
        QVERIFY2(text.contains(option), option);

    QProcess bad;
    bad.start(QStringLiteral(KELVARO_BIN_DIR "/kelvaro-receiver"), {"--fault", "/web=slow"});
    QVERIFY(bad.waitForFinished(10000));
    // Exit code 2 marks a wrong command line, and the message has to name the option at fault.
    QCOMPARE(bad.exitCode(), 2);
    QVERIFY(bad.readAllStandardError().contains("--fault"));
}

// Supplies main() with an application object, which the event loops and network requests above
// need. The class is declared in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(TestSimulator)
#include "tst_simulator.moc"

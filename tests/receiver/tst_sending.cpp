// The sending forms against the simulated receiver: what reaches the receiver, what the caller
// learns, and how each form fails.
#include "log.h"
#include "currentchannel.h"
#include "http.h"
#include "networkactivity.h"
#include "requests.h"
#include "simulatedreceiver.h"
#include "url.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QTest>
#include <QTimer>
#include <thread>

namespace {

QMutex logMutex;
QStringList logLines;

void collect(QtMsgType, const QMessageLogContext &, const QString &message)
{
    QMutexLocker lock(&logMutex);
    logLines << message;
}

} // namespace

class TestSending : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Log::setVerbose(true); } // these tests read the diagnostic lines
    void init();
    void cleanup();

    void formAGivesTheBodyOrNone_data();
    void formAGivesTheBodyOrNone();
    void aTextThatIsNoUrlSendsNothing_data();
    void aTextThatIsNoUrlSendsNothing();
    void theUrlTextGoesOutAsFormed_data();
    void theUrlTextGoesOutAsFormed();
    void zapIsJudgedByStatus_data();
    void zapIsJudgedByStatus();
    void formBGivesUpAfterFiveSeconds();
    void formBNeverAnswersFromACache();
    void formCDecodesAndFailsOnErrors_data();
    void formCDecodesAndFailsOnErrors();
    void formDStreamsStopsAndFails_data();
    void formDStreamsStopsAndFails();
    void credentialsTravelInTheUrl_data();
    void credentialsTravelInTheUrl();
    void aKeptManagerSendsEachUrlsOwnCredentials_data();
    void aKeptManagerSendsEachUrlsOwnCredentials();
    void mainThreadWaitKeepsTheEventLoopTurning();
    void backgroundThreadsSendToo();
    void activityFlagIsOnWhileFormsBAndDRun();
    void currentChannelQuery_data();
    void currentChannelQuery();
    void noLogLineHoldsThePassword();

private:
    QString base() const { return Url::baseUrl(QString(), QString(), m_sim->hostAndPort()); }

    std::unique_ptr<sim::SimulatedReceiver> m_sim;
};

void TestSending::init()
{
    m_sim = std::make_unique<sim::SimulatedReceiver>();
    QVERIFY(m_sim->start());
}

void TestSending::cleanup()
{
    m_sim.reset();
}

void TestSending::formAGivesTheBodyOrNone_data()
{
    QTest::addColumn<QString>("fault"); // empty: none
    QTest::addColumn<bool>("answered");
    QTest::addColumn<QByteArray>("bodyHolds");
    QTest::newRow("answer") << QString() << true << QByteArray("<e2remotecontrol>");
    QTest::newRow("error page is still an answer") << "http500" << true << QByteArray();
    QTest::newRow("no answer within the time-out") << "no-answer" << false << QByteArray();
    QTest::newRow("nobody listening") << "closed" << false << QByteArray();
}

void TestSending::formAGivesTheBodyOrNone()
{
    QFETCH(QString, fault);
    QFETCH(bool, answered);
    QFETCH(QByteArray, bodyHolds);
    QString url = Requests::remoteControl(base(), true, "352");
    if (fault == "closed")
        m_sim->stop();
    else if (!fault.isEmpty())
        m_sim->setFault("/web/remotecontrol", *sim::faultKindFromName(fault));

    const std::optional<QByteArray> body = Http::sendA(url, 500);
    QCOMPARE(body.has_value(), answered);
    if (answered)
        QVERIFY2(body->contains(bodyHolds), body->constData());
    if (fault != "closed")
        QCOMPARE(m_sim->requestLog(), QStringList {"/web/remotecontrol?command=352"});
}

void TestSending::aTextThatIsNoUrlSendsNothing_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("blank") << "/web/epgservice?sRef=1:0:1 FROM BOUQUET";
    QTest::newRow("double quote") << "/cgi-bin/zapTo?mode=zap&path=\"x\"";
}

void TestSending::aTextThatIsNoUrlSendsNothing()
{
    QFETCH(QString, path);
    const QString url = base() + path;
    QVERIFY(!Http::sendA(url, 500));
    QCOMPARE(Http::sendB(url, 500).status, 0);
    QVERIFY(!Http::readC(url, 500));
    QCOMPARE(Http::fetchD(url, [](const QByteArray &) { return true; }, 500), Http::StreamResult::Failed);
    QVERIFY(!m_sim->waitForRequests(1, 200));
}

void TestSending::theUrlTextGoesOutAsFormed_data()
{
    QTest::addColumn<bool>("isEnigma2");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("target");
    const QString bouquet = "1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.favourites.tv\" ORDER BY bouquet";
    QTest::newRow("enigma2 bouquet reference")
        << true << bouquet
        << "/web/zap?sRef=1:7:1:0:0:0:0:0:0:0:FROM%20BOUQUET%20%22userbouquet.favourites.tv%22%20ORDER%20BY%20bouquet";
    QTest::newRow("enigma2 iptv reference, percent escaped again")
        << true << "4097:0:1:0:0:0:0:0:0:0:http%3a//10.0.0.9/live:Stream"
        << "/web/zap?sRef=4097:0:1:0:0:0:0:0:0:0:http%253a//10.0.0.9/live:Stream";
    QTest::newRow("enigma1 iptv reference, percent escaped again")
        << false << "4097:0:1:0:0:0:0:0:0:0:http%3a//10.0.0.9/live:Stream"
        << "/cgi-bin/zapTo?mode=zap&path=4097:0:1:0:0:0:0:0:0:0:http%253a//10.0.0.9/live:Stream";
    QTest::newRow("enigma2 iptv reference with a query")
        << true << "4097:0:1:0:0:0:0:0:0:0:http%3a//10.0.0.9/a.php?u=x&p=y+z#1:A+ \"B\""
        << "/web/zap?sRef=4097:0:1:0:0:0:0:0:0:0:http%253a//10.0.0.9/a.php%3Fu%3Dx%26p%3Dy%2Bz%231:A%2B%20%22B%22";
}

void TestSending::theUrlTextGoesOutAsFormed()
{
    QFETCH(bool, isEnigma2);
    QFETCH(QString, reference);
    QFETCH(QString, target);
    m_sim->setFirmware(isEnigma2 ? sim::Firmware::Enigma2 : sim::Firmware::Enigma1);
    const QString url = Requests::zap(base(), isEnigma2, reference);
    QCOMPARE(QUrl(url).toEncoded(), QUrl(base() + target).toEncoded());
    Http::sendB(url);
    QCOMPARE(m_sim->requestLog(), QStringList {target});
}

void TestSending::zapIsJudgedByStatus_data()
{
    QTest::addColumn<bool>("isEnigma2");
    QTest::addColumn<bool>("known");
    QTest::addColumn<int>("status");
    QTest::newRow("enigma2 known channel") << true << true << 200;
    QTest::newRow("enigma2 unknown channel still 200") << true << false << 200;
    QTest::newRow("enigma1 known channel") << false << true << 204;
}

void TestSending::zapIsJudgedByStatus()
{
    QFETCH(bool, isEnigma2);
    QFETCH(bool, known);
    QFETCH(int, status);
    m_sim->setFirmware(isEnigma2 ? sim::Firmware::Enigma2 : sim::Firmware::Enigma1);
    const sim::SimulatedReceiver::Channel target = m_sim->bouquets().at(0).channels.at(2);
    const QString reference = known ? target.reference : QStringLiteral("1:0:1:DEAD:1:1:C00000:0:0:0:");
    const Http::StatusAndBody answer = Http::sendB(Requests::zap(base(), isEnigma2, reference));
    QCOMPARE(answer.status, status);
    QCOMPARE(m_sim->currentServiceReference() == target.reference, known);
    if (isEnigma2)
        QVERIFY(answer.body.contains(known ? "<e2state>True</e2state>" : "<e2state>False</e2state>"));
    else
        QVERIFY(answer.body.isEmpty());
}

void TestSending::formBGivesUpAfterFiveSeconds()
{
    m_sim->setFault("/web/zap", sim::FaultKind::NoAnswer);
    QElapsedTimer clock;
    clock.start();
    const Http::StatusAndBody answer = Http::sendB(Requests::zap(base(), true, "1:0:1:1:1:1:C00000:0:0:0:"));
    const qint64 waited = clock.elapsed();
    QCOMPARE(answer.status, 0);
    QVERIFY(answer.body.isEmpty());
    // The default time-out of form B is the real five seconds, not the 60 of the other forms
    // (Qt's coarse timers may fire up to 5 % early).
    QVERIFY2(waited >= 4700 && waited < 15000, QByteArray::number(waited));
}

void TestSending::formBNeverAnswersFromACache()
{
    const QString url = Requests::zap(base(), true, m_sim->bouquets().at(0).channels.at(1).reference);
    QCOMPARE(Http::sendB(url).status, 200);
    QCOMPARE(Http::sendB(url).status, 200);
    QCOMPARE(m_sim->requestLog().size(), 2);
}

void TestSending::formCDecodesAndFailsOnErrors_data()
{
    QTest::addColumn<bool>("isEnigma2");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("answered");
    QTest::newRow("enigma2 xml") << true << QString() << true;
    QTest::newRow("enigma1 text declared utf-8") << false << QString() << true;
    QTest::newRow("http 500") << true << "http500" << false;
    QTest::newRow("no answer") << true << "no-answer" << false;
}

void TestSending::formCDecodesAndFailsOnErrors()
{
    QFETCH(bool, isEnigma2);
    QFETCH(QString, fault);
    QFETCH(bool, answered);
    m_sim->setFirmware(isEnigma2 ? sim::Firmware::Enigma2 : sim::Firmware::Enigma1);
    // A name with letters outside ASCII shows that the text is decoded as UTF-8.
    const sim::SimulatedReceiver::Channel nonAscii = [&] {
        for (const auto &bouquet : m_sim->bouquets())
            for (const auto &channel : bouquet.channels)
                if (std::any_of(channel.name.begin(), channel.name.end(), [](QChar c) { return c.unicode() > 127; })
                    && !channel.reference.startsWith("1:64:"))
                    return channel;
        return sim::SimulatedReceiver::Channel {};
    }();
    QVERIFY(!nonAscii.name.isEmpty());
    QVERIFY(m_sim->setCurrent(nonAscii.reference));
    if (!fault.isEmpty())
        m_sim->setFault(isEnigma2 ? "/web/subservices" : "/channels", *sim::faultKindFromName(fault));

    const std::optional<QString> text = Http::readC(Requests::currentChannel(base(), isEnigma2), 500);
    QCOMPARE(text.has_value(), answered);
    if (answered) {
        QString expected = nonAscii.name;
        if (isEnigma2)
            expected.replace("&", "&amp;");
        QVERIFY2(text->contains(expected), qPrintable(*text));
    }
}

void TestSending::formDStreamsStopsAndFails_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("stopEarly");
    QTest::addColumn<Http::StreamResult>("result");
    QTest::newRow("whole body") << QString() << false << Http::StreamResult::Finished;
    QTest::newRow("reader stops") << "oversized" << true << Http::StreamResult::Stopped;
    QTest::newRow("http 500") << "http500" << false << Http::StreamResult::Failed;
    QTest::newRow("no answer") << "no-answer" << false << Http::StreamResult::Failed;
}

void TestSending::formDStreamsStopsAndFails()
{
    QFETCH(QString, fault);
    QFETCH(bool, stopEarly);
    QFETCH(Http::StreamResult, result);
    const QString url = Requests::bouquetList(base(), true);
    const std::optional<QByteArray> whole = Http::sendA(url);
    QVERIFY(whole);
    if (!fault.isEmpty())
        m_sim->setFault("/web/getservices", *sim::faultKindFromName(fault));

    QByteArray streamed;
    int pieces = 0;
    QString errorText;
    const Http::StreamResult got = Http::fetchD(url, [&](const QByteArray &piece) {
        streamed += piece;
        ++pieces;
        return !stopEarly;
    }, 500, &errorText);
    QVERIFY2(got == result, qPrintable(errorText));
    if (result == Http::StreamResult::Finished)
        QCOMPARE(streamed, *whole);
    if (result == Http::StreamResult::Stopped)
        QCOMPARE(pieces, 1);
    if (result == Http::StreamResult::Failed)
        QVERIFY(streamed.isEmpty()); // an error page is never handed to a reader
}

void TestSending::credentialsTravelInTheUrl_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<int>("status");
    QTest::newRow("plain") << "dreambox" << "dreambox" << 200;
    QTest::newRow("reserved characters") << "p@ss:w/rd?#x y" << "p@ss:w/rd?#x y" << 200;
    QTest::newRow("wrong password") << "dreambox" << "other" << 401;
    QTest::newRow("empty password is still sent") << "" << "" << 401;
}

void TestSending::credentialsTravelInTheUrl()
{
    QFETCH(QString, password);
    QFETCH(QString, sent);
    QFETCH(int, status);
    m_sim->setCredentials("root", password.isEmpty() ? QStringLiteral("x") : password);
    const QString url = Requests::zap(Url::baseUrl("root", sent, m_sim->hostAndPort()), true,
                                      m_sim->bouquets().at(0).channels.at(1).reference);
    QCOMPARE(Http::sendB(url).status, status);
    // Every request reaches this receiver and no other: the password never moved the host.
    QVERIFY(m_sim->requestLog().size() >= 1);
    QVERIFY(m_sim->requestLog().constFirst().startsWith("/web/zap?sRef="));
}

void TestSending::aKeptManagerSendsEachUrlsOwnCredentials_data()
{
    QTest::addColumn<bool>("onWorker");
    QTest::newRow("GUI thread") << false;
    QTest::newRow("one worker thread") << true;
}

// A thread keeps its network manager from one request to the next: a login that worked once must
// not be sent again for a later URL that carries another (or none), and a new one must be used.
void TestSending::aKeptManagerSendsEachUrlsOwnCredentials()
{
    QFETCH(bool, onWorker);
    m_sim->setCredentials("root", "right");
    const QString host = m_sim->hostAndPort();
    const QList<std::pair<QString, int>> steps{
        {Url::baseUrl("root", "right", host), 200},
        {Url::baseUrl("root", "wrong", host), 401},
        {Url::baseUrl("root", "", host), 401},
        {Url::baseUrl("root", "right", host), 200},
    };
    const QString channel = m_sim->bouquets().at(0).channels.at(1).reference;
    QList<int> statuses;
    const auto run = [&] {
        for (const auto &step : steps)
            statuses << Http::sendB(Requests::zap(step.first, true, channel)).status;
    };
    if (onWorker) {
        std::thread worker(run);
        worker.join();
    } else {
        run();
    }
    QList<int> expected;
    for (const auto &step : steps)
        expected << step.second;
    QCOMPARE(statuses, expected);
}

void TestSending::mainThreadWaitKeepsTheEventLoopTurning()
{
    m_sim->setDelayMs(400);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    const std::optional<QByteArray> body = Http::sendA(Requests::remoteControl(base(), true, "103"));
    QVERIFY(body);
    QVERIFY2(ticks >= 5, QByteArray::number(ticks)); // the window would have kept painting
}

void TestSending::backgroundThreadsSendToo()
{
    QList<std::optional<QByteArray>> bodies(8);
    std::vector<std::thread> workers;
    for (int i = 0; i < bodies.size(); ++i)
        workers.emplace_back([&, i] { bodies[i] = Http::sendA(Requests::remoteControl(base(), true, QString::number(100 + i))); });
    for (auto &worker : workers)
        worker.join();
    for (const auto &body : bodies)
        QVERIFY(body && body->contains("<e2remotecontrol>"));
    QStringList log = m_sim->requestLog();
    log.sort();
    QCOMPARE(log.size(), 8);
    QCOMPARE(log.first(), "/web/remotecontrol?command=100");
    QCOMPARE(log.last(), "/web/remotecontrol?command=107");
}

void TestSending::activityFlagIsOnWhileFormsBAndDRun()
{
    m_sim->setDelayMs(200);
    QList<bool> seen;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] { seen << NetworkActivity::instance()->active(); });
    probe.start(50);

    Http::sendB(Requests::zap(base(), true, m_sim->bouquets().at(0).channels.at(1).reference));
    QVERIFY(!seen.isEmpty() && !seen.contains(false));
    QVERIFY(!NetworkActivity::instance()->active());

    seen.clear();
    Http::fetchD(Requests::bouquetList(base(), true), [](const QByteArray &) { return true; });
    QVERIFY(!seen.isEmpty() && !seen.contains(false));
    QVERIFY(!NetworkActivity::instance()->active());
}

void TestSending::currentChannelQuery_data()
{
    QTest::addColumn<bool>("isEnigma2");
    QTest::addColumn<bool>("playing");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("connected");
    QTest::newRow("enigma2 playing") << true << true << QString() << true;
    QTest::newRow("enigma2 nothing playing") << true << false << QString() << true;
    QTest::newRow("enigma2 error page") << true << true << "http500" << false;
    QTest::newRow("enigma1 playing") << false << true << QString() << true;
    QTest::newRow("enigma1 error page is no answer") << false << true << "http500" << false;
    QTest::newRow("enigma1 no answer") << false << true << "no-answer" << false;
}

void TestSending::currentChannelQuery()
{
    QFETCH(bool, isEnigma2);
    QFETCH(bool, playing);
    QFETCH(QString, fault);
    QFETCH(bool, connected);
    m_sim->setFirmware(isEnigma2 ? sim::Firmware::Enigma2 : sim::Firmware::Enigma1);
    // A name holding "&" shows the Enigma2 answer's character references decoded.
    sim::SimulatedReceiver::Channel ampersand;
    for (const auto &bouquet : m_sim->bouquets())
        for (const auto &channel : bouquet.channels)
            if (channel.name.contains('&') && !channel.reference.startsWith("1:64:"))
                ampersand = channel;
    QVERIFY(!ampersand.name.isEmpty());
    QVERIFY(m_sim->setCurrent(ampersand.reference));
    if (!playing)
        m_sim->setNothingPlaying();
    if (!fault.isEmpty())
        m_sim->setFault(isEnigma2 ? "/web/subservices" : "/channels", *sim::faultKindFromName(fault));

    const CurrentChannel::Result result = CurrentChannel::query(base(), isEnigma2, 500);
    QCOMPARE(result.connected, connected);
    if (connected && fault.isEmpty())
        QCOMPARE(result.name, std::optional<QString>(playing ? ampersand.name : (isEnigma2 ? "N/A" : "-1")));
}

void TestSending::noLogLineHoldsThePassword()
{
    const QString password = QStringLiteral("Sup3rS3cret");
    m_sim->setCredentials("root", password);
    const QString base = Url::baseUrl("root", password, m_sim->hostAndPort());
    {
        QMutexLocker lock(&logMutex);
        logLines.clear();
    }
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    for (bool isEnigma2 : {true, false}) {
        m_sim->setFirmware(isEnigma2 ? sim::Firmware::Enigma2 : sim::Firmware::Enigma1);
        CurrentChannel::query(base, isEnigma2, 2000);
        const QString zap = Requests::zap(base, isEnigma2, m_sim->bouquets().at(0).channels.at(1).reference);
        Http::sendB(zap);
        Http::sendB(Requests::movieDelete(base, isEnigma2, m_sim->movies().at(0).reference));
    }
    qInstallMessageHandler(previous);

    QMutexLocker lock(&logMutex);
    QVERIFY(!logLines.isEmpty()); // the Enigma2 query logs its whole answer
    for (const QString &line : logLines)
        QVERIFY2(!line.contains(password), qPrintable(line));
}

QTEST_GUILESS_MAIN(TestSending)
#include "tst_sending.moc"

// The sending forms against the simulated receiver: what reaches the receiver, what the caller
// learns, and how each form fails.
#include "activereceiver.h"
#include "currentchannel.h"
#include "http.h"
#include "networkactivity.h"
#include "requests.h"
#include "simulatedreceiver.h"
#include "streamprobe.h"
#include "testlog.h"
#include "threads.h"
#include "url.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <thread>

// Drives Http's sending forms, the session probe and the current channel query over real
// connections to a simulated receiver, and compares what the caller gets with what the receiver
// logged. A test first sets firmware, login, delays or faults on the receiver, then sends a
// request whose URL is mostly built by Requests, then reads the result and the request log. Qt
// Test pairs a test with the rows of the function of the same name ending in _data, and runs init
// and cleanup around each row. The receiver is therefore fresh per row, but session ids and wait
// hooks live in Http and outlast a row, so they have to be cleared by hand.
class TestSending : public QObject
{
    Q_OBJECT

private slots:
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
    void formBGivesUpAfterFiveSeconds_data();
    void formBGivesUpAfterFiveSeconds();
    void everyFormEndsOnEveryFault_data();
    void everyFormEndsOnEveryFault();
    void formDKeepsWhatCameBeforeTheLimit();
    void basicLoginGoesOutWithTheFirstRequest_data();
    void basicLoginGoesOutWithTheFirstRequest();
    void sessionModeWalk_data();
    void sessionModeWalk();
    void sessionModeRenewsAnExpiredIdOnce();
    void aReceiverNotInSessionModeIsDrivenAsBefore();
    void activationProbesOnceOffTheGuiThread();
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
    void aLongWaitCanBeCancelledAsATimeOut_data();
    void aLongWaitCanBeCancelledAsATimeOut();
    void backgroundThreadsSendToo();
    void activityFlagIsOnWhileFormsBAndDRun();
    void currentChannelQuery_data();
    void currentChannelQuery();
    void noLogLineHoldsThePassword();
    void noRedirectTakesTheLoginElsewhere_data();
    void noRedirectTakesTheLoginElsewhere();
    void aRedirectWithinTheReceiverIsFollowed_data();
    void aRedirectWithinTheReceiverIsFollowed();
    void aCommandRefusedAsGetIsSentOnceMoreAsAForm_data();
    void aCommandRefusedAsGetIsSentOnceMoreAsAForm();
    void eachKindOfAnswerHasItsOwnLimit_data();
    void eachKindOfAnswerHasItsOwnLimit();

private:
    // Asks the receiver for its host and port at each call, so it needs a running receiver. It
    // carries no login; tests that need one build their own base URL.
    QString base() const { return Url::baseUrl(QString(), QString(), m_sim->hostAndPort()); }

    // Holds a receiver from init to cleanup, for one row only. A fault or login set on it cannot
    // reach the next row.
    std::unique_ptr<sim::SimulatedReceiver> m_sim;
};

void TestSending::init()
{
    // Ids got in an earlier row would otherwise still be known. A new receiver on the same port
    // would then get a POST with a stale id where the tests expect a plain GET.
    Http::forgetSessions();
    m_sim = std::make_unique<sim::SimulatedReceiver>();
    // A failure here makes Qt Test skip the test function, so no test runs against a receiver that
    // does not listen.
    QVERIFY(m_sim->start());
}

void TestSending::cleanup()
{
    // Runs after a failed test as well, so the port is given up either way.
    m_sim.reset();
}

void TestSending::formAGivesTheBodyOrNone_data()
{
    // Fault names are turned into a kind by faultKindFromName, except "closed", which is this
    // test's own word for stopping the receiver.
    QTest::addColumn<QString>("fault"); // empty: none
    QTest::addColumn<bool>("answered");
    QTest::addColumn<QByteArray>("bodyHolds");
    QTest::newRow("answer") << QString() << true << QByteArray("<e2remotecontrol>");
    // The empty bodyHolds matches any body, so this row asks only that there is one. Form A does
    // not judge the status.
    QTest::newRow("error page is still an answer") << "http500" << true << QByteArray();
    QTest::newRow("no answer within the time-out") << "no-answer" << false << QByteArray();
    QTest::newRow("nobody listening") << "closed" << false << QByteArray();
}

void TestSending::formAGivesTheBodyOrNone()
{
    QFETCH(QString, fault);
    QFETCH(bool, answered);
    QFETCH(QByteArray, bodyHolds);
    // Built before the receiver may be stopped, so in the "closed" row the URL still names the
    // port it listened on.
    QString url = Requests::remoteControl(base(), true, "352");
    if (fault == "closed")
        m_sim->stop();
    else if (!fault.isEmpty())
        m_sim->setFault("/web/remotecontrol", *sim::faultKindFromName(fault));

    const std::optional<QByteArray> body = Http::sendA(url, 500);
    QCOMPARE(body.has_value(), answered);
    if (answered)
        QVERIFY2(body->contains(bodyHolds), body->constData());
    // A request that gets no answer is logged all the same, so the "no-answer" row is checked too.
    // The log must hold exactly one entry: form A does not try again after a time-out.
    if (fault != "closed")
        QCOMPARE(m_sim->requestLog(), QStringList {"/web/remotecontrol?command=352"});
}

void TestSending::aTextThatIsNoUrlSendsNothing_data()
{
    QTest::addColumn<QString>("path");
    // A blank or a double quote must be escaped in a URL. The forms have to refuse such text
    // rather than repair it, since a repaired request might name something else.
    QTest::newRow("blank") << "/web/epgservice?sRef=1:0:1 FROM BOUQUET";
    QTest::newRow("double quote") << "/cgi-bin/zapTo?mode=zap&path=\"x\"";
}

void TestSending::aTextThatIsNoUrlSendsNothing()
{
    QFETCH(QString, path);
    const QString url = base() + path;
    QVERIFY(!Http::sendA(url, 500));
    // Form B has no empty result as A and C have; status 0 is its way to say that no answer came.
    QCOMPARE(Http::sendB(url, 500).status, 0);
    QVERIFY(!Http::readC(url, 500));
    QCOMPARE(Http::fetchD(url, [](const QByteArray &) { return true; }, 500), Http::StreamResult::Failed);
    // This wait is meant to run out. Reading the log at once could miss a request that is still on
    // its way, so the receiver gets 200 ms to see one.
    QVERIFY(!m_sim->waitForRequests(1, 200));
}

void TestSending::theUrlTextGoesOutAsFormed_data()
{
    QTest::addColumn<bool>("isEnigma2");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("target");
    // Holds blanks and double quotes, which have to arrive as %20 and %22, while the colons stay
    // as they are.
    const QString bouquet = "1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.favourites.tv\" ORDER BY bouquet";
    QTest::newRow("enigma2 bouquet reference")
        << true << bouquet
        << "/web/zap?sRef=1:7:1:0:0:0:0:0:0:0:FROM%20BOUQUET%20%22userbouquet.favourites.tv%22%20ORDER%20BY%20bouquet";
    // The reference already holds "%3a" as part of its text. The percent sign is escaped itself,
    // giving "%253a", so that one decoding at the receiver yields "%3a" again and not a colon.
    QTest::newRow("enigma2 iptv reference, percent escaped again")
        << true << "4097:0:1:0:0:0:0:0:0:0:http%3a//10.0.0.9/live:Stream"
        << "/web/zap?sRef=4097:0:1:0:0:0:0:0:0:0:http%253a//10.0.0.9/live:Stream";
    QTest::newRow("enigma1 iptv reference, percent escaped again")
        << false << "4097:0:1:0:0:0:0:0:0:0:http%3a//10.0.0.9/live:Stream"
        << "/cgi-bin/zapTo?mode=zap&path=4097:0:1:0:0:0:0:0:0:0:http%253a//10.0.0.9/live:Stream";
    // Unescaped, the "&" would begin a new parameter, the "#" would cut off the rest as a
    // fragment, and the "+" could be read as a blank. They become %26, %23 and %2B; colons and
    // slashes stay.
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
    // Both sides go through QUrl, so the comparison is of the encoded bytes and not of how the
    // text happens to be spelled. The log check below then shows that the same target really
    // arrived.
    QCOMPARE(QUrl(url).toEncoded(), QUrl(base() + target).toEncoded());
    Http::sendB(url);
    QCOMPARE(m_sim->requestLog(), QStringList {target});
}

void TestSending::zapIsJudgedByStatus_data()
{
    // For Enigma2 the status is 200 whether or not the channel exists, so the test also reads the
    // state in the body. Enigma1 answers 204 with no body at all.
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
    // Taken as a copy, so it stays valid while the receiver changes. The unknown row needs a
    // receiver that does not start on this channel, or the check on the current service would fail
    // there.
    const sim::SimulatedReceiver::Channel target = m_sim->bouquets().at(0).channels.at(2);
    const QString reference = known ? target.reference : QStringLiteral("1:0:1:DEAD:1:1:C00000:0:0:0:");
    const Http::StatusAndBody answer = Http::sendB(Requests::zap(base(), isEnigma2, reference));
    QCOMPARE(answer.status, status);
    // Compared with known in both directions: a known channel must have become the current one,
    // and an unknown one must not have moved the receiver to the target.
    QCOMPARE(m_sim->currentServiceReference() == target.reference, known);
    if (isEnigma2)
        QVERIFY(answer.body.contains(known ? "<e2state>True</e2state>" : "<e2state>False</e2state>"));
    else
        QVERIFY(answer.body.isEmpty());
}

void TestSending::formBGivesUpAfterFiveSeconds_data()
{
    QTest::addColumn<sim::FaultKind>("fault");
    QTest::newRow("no answer") << sim::FaultKind::NoAnswer;
    // Bytes keep coming, so an idle time-out would never fire: the deadline is total.
    QTest::newRow("one byte every 100 ms") << sim::FaultKind::Drip;
}

void TestSending::formBGivesUpAfterFiveSeconds()
{
    QFETCH(sim::FaultKind, fault);
    // Set for both rows, though it matters only to the dripping one: at one byte per 100 ms about
    // 50 bytes arrive in five seconds.
    m_sim->setDripMs(100);
    m_sim->setFault("/web/zap", fault);
    QElapsedTimer clock;
    clock.start();
    // No time-out is passed on purpose, because the form's own default is what is being measured.
    const Http::StatusAndBody answer = Http::sendB(Requests::zap(base(), true, "1:0:1:1:1:1:C00000:0:0:0:"));
    // Five percent of 5000 ms is 250, so a coarse timer may end the wait at about 4750 ms. The
    // lower bound of 4700 leaves a little more room, and the upper one allows for a busy machine.
    const qint64 waited = clock.elapsed();
    QCOMPARE(answer.status, 0);
    // In the dripping row some bytes did arrive. They are dropped: a failed request hands out no
    // partial body.
    QVERIFY(answer.body.isEmpty());
    // The default time-out of form B is the real five seconds, not the 60 of the other forms
    // (Qt's coarse timers may fire up to 5 % early).
    QVERIFY2(waited >= 4700 && waited < 7000, QByteArray::number(waited));
}

namespace {

// The order matters: the values are stored as int in test rows and used as an index into "ABCD"
// for the row names.
enum class Form { A, B, C, D };

// Sends the form's request of the catalogue; true when the caller got an answer.
bool sendForm(Form form, const QString &base, int timeoutMs, QString *error)
{
    // The error text is filled by form D alone; for A, B and C it stays as the caller passed it.
    // Callers may therefore print it on failure but must not rely on it being set.
    switch (form) {
    case Form::A: return Http::sendA(Requests::remoteControl(base, true, "352"), timeoutMs).has_value();
    // Any status other than 0 counts as an answer here, so an error page with 500 gives true, just
    // as it does for form A.
    case Form::B: return Http::sendB(Requests::zap(base, true, "1:0:19:283D:3FB:1:C00000:0:0:0:"), timeoutMs).status != 0;
    case Form::C: return Http::readC(Requests::currentChannel(base, true), timeoutMs).has_value();
    // The reader accepts each piece, so Stopped cannot come from here: the result is Finished or a
    // failure.
    case Form::D:
        return Http::fetchD(Requests::bouquetList(base, true), [](const QByteArray &) { return true; }, timeoutMs, error)
            == Http::StreamResult::Finished;
    }
    // Reached only by a number cast to Form that is none of its values.
    return false;
}

} // namespace

void TestSending::everyFormEndsOnEveryFault_data()
{
    // Four forms times seven faults make 28 rows. The form travels as an int and is cast back in
    // the test.
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("fault"); // empty: none
    // Pause between bytes for the "drip" fault. At 50 ms only about 30 bytes fit into the deadline
    // of 1500 ms, so the answer is still unfinished then; at 0 the bytes come singly but without a
    // pause.
    QTest::addColumn<int>("dripMs");
    QTest::addColumn<bool>("answered");
    // Slow rows use 1400 rather than 1500, since a timer that fires 5 percent early ends at 1425
    // ms. Zero means that the request may end as early as it likes.
    QTest::addColumn<int>("atLeastMs");
    QTest::addColumn<int>("withinMs");
    // Deadline 1500 ms for every row. Fast faults end long before it; slow ones at it.
    const struct { const char *name; const char *fault; int dripMs; bool answered; int atLeast; int within; } faults[] = {
        {"healthy", "", 0, true, 0, 1000},
        {"one byte at a time within the deadline", "drip", 0, true, 0, 1400},
        {"drip past the deadline", "drip", 50, false, 1400, 2500},
        {"endless body", "endless", 0, false, 0, 2500},
        {"reset halfway", "reset", 0, false, 0, 1000},
        {"no answer", "no-answer", 0, false, 1400, 2500},
        {"http 500", "http500", 0, false, 0, 1000},
    };
    for (const Form form : {Form::A, Form::B, Form::C, Form::D}) {
        // A fifth form needs a fifth letter, because index 4 is the string's terminating zero.
        const char letter = "ABCD"[int(form)];
        for (const auto &f : faults) {
            // Forms A and B hand an error page back as an answer; C and D fail on it.
            const bool answered = QByteArray(f.fault) == "http500" ? (form == Form::A || form == Form::B) : f.answered;
            QTest::addRow("%c %s", letter, f.name) << int(form) << QString::fromLatin1(f.fault) << f.dripMs << answered
                                                   << f.atLeast << f.within;
        }
    }
}

// Each form's request against each fault: what the caller gets, and that it gets it in time.
void TestSending::everyFormEndsOnEveryFault()
{
    QFETCH(int, form);
    QFETCH(QString, fault);
    QFETCH(int, dripMs);
    QFETCH(bool, answered);
    QFETCH(int, atLeastMs);
    QFETCH(int, withinMs);
    // A fault set on "/" applies to the paths of all four forms, so the row need not know which
    // path its form asks for.
    if (!fault.isEmpty())
        m_sim->setFault("/", *sim::faultKindFromName(fault));
    m_sim->setDripMs(dripMs);
    QElapsedTimer clock;
    clock.start();
    QString error;
    const bool got = sendForm(Form(form), base(), 1500, &error);
    // Read before any check, so that only the request itself is timed.
    const qint64 took = clock.elapsed();
    QVERIFY2(got == answered, qPrintable(error));
    QVERIFY2(took >= atLeastMs && took < withinMs, QByteArray::number(took));
    qInfo("took %lld ms", took);
}

// Past the limit, a reader is handed the answer up to the limit, then the failure.
void TestSending::formDKeepsWhatCameBeforeTheLimit()
{
    // The body never ends by itself, so what stops the transfer has to be the byte limit. The
    // deadline of 20 seconds below is long enough not to come first.
    m_sim->setFault("/", sim::FaultKind::Endless);
    qsizetype handed = 0;
    QByteArray start;
    QString error;
    const Http::StreamResult result = Http::fetchD(Requests::bouquetList(base(), true), [&](const QByteArray &piece) {
        // Keeps just the opening, not a second copy of the whole answer. If 63 bytes are held and
        // a long piece arrives, 64 more are added, so start never exceeds 127 bytes.
        if (start.size() < 64)
            start += piece.left(64);
        handed += piece.size();
        return true;
    }, 20000, &error);
    QCOMPARE(result, Http::StreamResult::Failed);
    // Exactly the limit, not roughly: the piece that crosses it is cut, so the reader gets all
    // bytes up to the limit and none past it.
    QCOMPARE(handed, Http::MaxBytesD);
    QVERIFY(start.startsWith("<?xml"));
    // The error names the limit in digits, which tells this failure apart from a time-out or a
    // broken connection.
    QVERIFY2(error.contains(QString::number(Http::MaxBytesD)), qPrintable(error));
}

void TestSending::basicLoginGoesOutWithTheFirstRequest_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::newRow("ASCII") << "root" << "dreambox";
    QTest::newRow("non-ASCII password") << "root" << QStringLiteral("pä");
    // The colon may stand in the password but not in the user name, because Basic authentication
    // splits the pair at the first colon. The "@", "/" and blank have to survive the way through
    // the URL as well.
    QTest::newRow("non-ASCII user, reserved characters") << QStringLiteral("Jörg") << "a:b@c/d e€";
}

// One request each, never a first one without credentials and a second after the 401; in UTF-8.
void TestSending::basicLoginGoesOutWithTheFirstRequest()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    m_sim->setCredentials(user, password);
    // Hides the member function of the same name: in this test base is text that carries the
    // login.
    const QString base = Url::baseUrl(user, password, m_sim->hostAndPort());
    QCOMPARE(Http::sendB(Requests::zap(base, true, m_sim->bouquets().at(0).channels.at(1).reference)).status, 200);
    QVERIFY(Http::sendA(Requests::remoteControl(base, true, "103")));
    // Two sends, two entries. A first try without the login would be refused with 401 and add an
    // entry. Counted before the wrong password is tried, since that request is logged too.
    QCOMPARE(m_sim->requestLog().size(), 2);
    // A wrong password is still refused.
    QCOMPARE(Http::sendB(Requests::zap(Url::baseUrl(user, password + "x", m_sim->hostAndPort()), true, "1:0:1:1:1:1:1:0:0:0:")).status, 401);
}

void TestSending::sessionModeWalk_data()
{
    QTest::addColumn<int>("form");
    // Written as the receiver logs a POST: method, path, blank, form fields. A command that ends
    // in the blank has no fields of its own.
    QTest::addColumn<QString>("command"); // what reaches the receiver, without the session id
    const QString zapped = "sRef=1:0:19:283D:3FB:1:C00000:0:0:0:";
    QTest::newRow("A key, a command that refuses GET") << int(Form::A) << "POST /web/remotecontrol command=352";
    QTest::newRow("B zap, a command that refuses GET") << int(Form::B) << "POST /web/zap " + zapped;
    QTest::newRow("C current channel") << int(Form::C) << "POST /web/subservices ";
    QTest::newRow("D bouquet list") << int(Form::D) << "POST /web/getservices ";
}

// Probe, then every /web/ request as a form-encoded POST with the session id: no 412, no 405.
void TestSending::sessionModeWalk()
{
    QFETCH(int, form);
    QFETCH(QString, command);
    m_sim->setSessionMode(true);
    const std::optional<QString> id = Http::probeSession(base());
    // Two failures are kept apart: no value means the receiver gave no session, and an empty id
    // would be useless in a request.
    QVERIFY(id && !id->isEmpty());
    QCOMPARE(Http::sessionFor(base()), id);
    QString error;
    QVERIFY2(sendForm(Form(form), base(), 5000, &error), qPrintable(error));
    const QString fields = "sessionid=" + *id;
    // The session id is the last field. "POST /web/subservices " becomes "POST /web/subservices
    // sessionid=..." without an ampersand, while "command=352" becomes
    // "command=352&sessionid=...".
    const QString expected = command.endsWith(' ') ? command + fields : command + "&" + fields;
    // Exactly the probe and one request. A refusal with 412 or 405 on the way would show as
    // further entries.
    QCOMPARE(m_sim->requestLog(), (QStringList {"/web/session", expected}));
    if (Form(form) == Form::B)
        QCOMPARE(m_sim->currentServiceReference(), "1:0:19:283D:3FB:1:C00000:0:0:0:");
    // The Enigma1 forms and the pages outside /web/ are not covered by the session.
    QVERIFY(Http::sendA(base() + "/satFinder"));
    // Logged as a bare path, so it went out as a GET with no session id although one is known for
    // this receiver.
    QCOMPARE(m_sim->requestLog().last(), "/satFinder");
}

void TestSending::sessionModeRenewsAnExpiredIdOnce()
{
    m_sim->setSessionMode(true);
    const std::optional<QString> first = Http::probeSession(base());
    QVERIFY(first);
    // The receiver no longer takes the first id, but Http still holds it and will send it. That is
    // what leads to the 412.
    m_sim->expireSessions();
    // Removes the probe from the log, so the three entries counted below all belong to the zap.
    m_sim->clearRequestLog();
    const QString channel = m_sim->bouquets().at(0).channels.at(2).reference;
    QCOMPARE(Http::sendB(Requests::zap(base(), true, channel)).status, 200);
    const std::optional<QString> second = Http::sessionFor(base());
    // The new id must differ from the first, otherwise the same id would have been kept rather
    // than renewed.
    QVERIFY(second && second != first);
    const QStringList log = m_sim->requestLog();
    QCOMPARE(log.size(), 3); // refused (412), a new id, sent again
    // The old id was sent first: Http learns that it has expired from the refusal, not by asking
    // beforehand.
    QVERIFY(log.at(0).endsWith("sessionid=" + *first));
    QCOMPARE(log.at(1), "/web/session");
    QVERIFY(log.at(2).startsWith("POST /web/zap ") && log.at(2).endsWith("sessionid=" + *second));
    QCOMPARE(m_sim->currentServiceReference(), channel);

    // A receiver that went into session mode after the probe said it was not: the first 412 asks.
    Http::forgetSessions();
    m_sim->clearRequestLog();
    QVERIFY(Http::readC(Requests::currentChannel(base(), true), 5000));
    // The plain request refused with 412, the request for an id, and the request sent again. The
    // caller sees none of this, only the final text.
    QCOMPARE(m_sim->requestLog().size(), 3);
    // No "POST" in front and no session id: without a known id the first try is an ordinary GET.
    QVERIFY(m_sim->requestLog().at(0) == "/web/subservices");

    // Renewal happens once: a receiver that keeps refusing ends the request as refused.
    m_sim->clearRequestLog();
    // The session page now fails, so no new id can be had. Together with the expired ids this
    // leaves the request nothing to succeed with.
    m_sim->setFault("/web/session", sim::FaultKind::Http500);
    m_sim->expireSessions();
    QCOMPARE(Http::sendB(Requests::zap(base(), true, channel)).status, 412);
    // The refused zap and the failed request for an id. A third entry would mean a second try with
    // nothing new to offer, and a loop if that were repeated.
    QCOMPARE(m_sim->requestLog().size(), 2);
}

void TestSending::aReceiverNotInSessionModeIsDrivenAsBefore()
{
    QVERIFY(!Http::probeSession(base())); // 404
    // A failed probe must leave no id behind, not even an empty one, because a known id changes
    // how requests are sent.
    QVERIFY(!Http::sessionFor(base()));
    const QString channel = m_sim->bouquets().at(0).channels.at(2).reference;
    QCOMPARE(Http::sendB(Requests::zap(base(), true, channel)).status, 200);
    QVERIFY(Http::sendA(Requests::remoteControl(base(), true, "103")));
    // After the probe both commands go out as plain GETs in a single try. The channel's reference
    // is compared as it stands, so it must hold no character that needs escaping.
    QCOMPARE(m_sim->requestLog(), (QStringList {"/web/session", "/web/zap?sRef=" + channel, "/web/remotecontrol?command=103"}));
}

// Making an Enigma2 receiver the active one asks it once, on a worker; the GUI thread goes on.
void TestSending::activationProbesOnceOffTheGuiThread()
{
    m_sim->setSessionMode(true);
    // Longer than the 300 ms allowed below, so a probe that ran on this thread would break that
    // bound.
    m_sim->setDelayMs(500);
    ActiveReceiver active;
    QElapsedTimer clock;
    clock.start();
    active.setActiveReceiver(m_sim->hostAndPort(), "root", QString(), true);
    active.setIsEnigma2(true);
    active.setHostNameDNS(active.hostNameDNS()); // the same values again: no second probe
    // Whatever the setters left to the event loop runs here, within the measured time.
    QCoreApplication::processEvents();
    QVERIFY2(clock.elapsed() < 300, QByteArray::number(clock.elapsed()));
    // The log and the session id are complete only once the worker has finished; read earlier,
    // both checks would depend on timing.
    Background::waitForAll();
    QCOMPARE(m_sim->requestLog(), QStringList {"/web/session"});
    // The id was fetched by a worker but is found from this thread, so the known ids are shared
    // between threads.
    QVERIFY(Http::sessionFor(*active.hostNameDNS()));

    // An Enigma1 receiver is not asked.
    m_sim->clearRequestLog();
    // The user differs from before, so this is a real change of receiver and not a repeat that may
    // be passed over. The empty log then comes from the false at the end.
    active.setActiveReceiver(m_sim->hostAndPort(), "other", QString(), false);
    QCoreApplication::processEvents();
    Background::waitForAll();
    QVERIFY(m_sim->requestLog().isEmpty());
}

void TestSending::formBNeverAnswersFromACache()
{
    // The very same URL is sent twice, which is the case a cache would answer by itself. Zapping
    // back to a channel would then do nothing.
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
        // Takes the first channel that has a letter above 127 in its name and whose reference does
        // not begin with "1:64:".
        for (const auto &bouquet : m_sim->bouquets())
            for (const auto &channel : bouquet.channels)
                if (std::any_of(channel.name.begin(), channel.name.end(), [](QChar c) { return c.unicode() > 127; })
                    && !channel.reference.startsWith("1:64:"))
                    return channel;
        // An empty channel stands for nothing found.
        return sim::SimulatedReceiver::Channel {};
    }();
    // Without this check the test could pass for no reason, because any text contains an empty
    // name.
    QVERIFY(!nonAscii.name.isEmpty());
    QVERIFY(m_sim->setCurrent(nonAscii.reference));
    if (!fault.isEmpty())
        m_sim->setFault(isEnigma2 ? "/web/subservices" : "/channels", *sim::faultKindFromName(fault));

    const std::optional<QString> text = Http::readC(Requests::currentChannel(base(), isEnigma2), 500);
    QCOMPARE(text.has_value(), answered);
    if (answered) {
        QString expected = nonAscii.name;
        // Form C hands the XML over as text with its character references untouched, so an "&" in
        // the name stands there as "&amp;". The Enigma1 answer is plain text and holds the name as
        // it is.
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
    // The answer has to be large, so that there is still something to come when the reader stops
    // after the first piece.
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
    // Fetched through form A before any fault is set, as the measure for what form D should
    // deliver. After setFault it would be the faulty answer itself.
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
        // False tells form D to stop, so in the stopping row the first piece is also the last.
        return !stopEarly;
    }, 500, &errorText);
    QVERIFY2(got == result, qPrintable(errorText));
    if (result == Http::StreamResult::Finished)
        QCOMPARE(streamed, *whole);
    // Once the reader has said stop it is not called again, even though more of the answer may
    // already have arrived.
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
    // Unescaped, "root:p@ss:w/rd" would be read as user "root" with password "p" on a host "ss",
    // and the request would go elsewhere.
    QTest::newRow("reserved characters") << "p@ss:w/rd?#x y" << "p@ss:w/rd?#x y" << 200;
    QTest::newRow("wrong password") << "dreambox" << "other" << 401;
    QTest::newRow("empty password is still sent") << "" << "" << 401;
}

void TestSending::credentialsTravelInTheUrl()
{
    QFETCH(QString, password);
    QFETCH(QString, sent);
    QFETCH(int, status);
    // In the row with the empty password the receiver expects "x", so an empty login that is
    // really sent is a wrong one and gives 401.
    m_sim->setCredentials("root", password.isEmpty() ? QStringLiteral("x") : password);
    const QString url = Requests::zap(Url::baseUrl("root", sent, m_sim->hostAndPort()), true,
                                      m_sim->bouquets().at(0).channels.at(1).reference);
    QCOMPARE(Http::sendB(url).status, status);
    // Every request reaches this receiver and no other: the password never moved the host.
    QVERIFY(m_sim->requestLog().size() >= 1);
    // Looks at the first entry only, because the number of requests is left open: a refused login
    // may lead to another one.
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
    // The order is the point: wrong and empty come right after a login that worked, when a
    // remembered one could slip in. The last step shows that a refusal is not remembered either.
    const QList<std::pair<QString, int>> steps{
        {Url::baseUrl("root", "right", host), 200},
        {Url::baseUrl("root", "wrong", host), 401},
        {Url::baseUrl("root", "", host), 401},
        {Url::baseUrl("root", "right", host), 200},
    };
    const QString channel = m_sim->bouquets().at(0).channels.at(1).reference;
    QList<int> statuses;
    // Collects the statuses instead of checking them here: a failing QCOMPARE would only leave the
    // lambda, and in one case this runs on another thread.
    const auto run = [&] {
        for (const auto &step : steps)
            statuses << Http::sendB(Requests::zap(step.first, true, channel)).status;
    };
    if (onWorker) {
        // One thread for all four steps. A thread per step would start with a new manager each
        // time and show nothing about a kept one.
        std::thread worker(run);
        // The list is read only after the join, so it needs no lock.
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
    // With a tick every 20 ms, a wait of 400 ms has room for about 20. Asking for 5 leaves slack
    // for a slow machine, while a blocked event loop would give hardly any.
    m_sim->setDelayMs(400);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    const std::optional<QByteArray> body = Http::sendA(Requests::remoteControl(base(), true, "103"));
    QVERIFY(body);
    QVERIFY2(ticks >= 5, QByteArray::number(ticks)); // the window would have kept painting
}

void TestSending::aLongWaitCanBeCancelledAsATimeOut_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<int>("delayMs");  // 0: the receiver never answers
    QTest::addColumn<bool>("cancel");  // cancelled as soon as the window is told
    QTest::addColumn<bool>("longWait"); // the window is told at all
    QTest::addColumn<bool>("answered");
    QTest::newRow("A hanging, cancelled") << "A" << 0 << true << true << false;
    QTest::newRow("C hanging, cancelled") << "C" << 0 << true << true << false;
    QTest::newRow("D hanging, cancelled") << "D" << 0 << true << true << false;
    // This row is told of a long wait at 900 ms and the next one is not at 100 ms, so
    // GuiWaitPatienceMs must lie between the two.
    QTest::newRow("A slow, waited for") << "A" << 900 << false << true << true;
    QTest::newRow("A quick: no overlay") << "A" << 100 << false << false << true;
}

void TestSending::aLongWaitCanBeCancelledAsATimeOut()
{
    QFETCH(QString, form);
    QFETCH(int, delayMs);
    QFETCH(bool, cancel);
    QFETCH(bool, longWait);
    QFETCH(bool, answered);
    if (delayMs == 0)
        m_sim->setFault(QStringLiteral("/"), sim::FaultKind::NoAnswer);
    else
        m_sim->setDelayMs(delayMs);
    // The URL carries a login so that the text given to the hook can be checked for being without
    // it.
    const QString url = Requests::bouquetList(Url::baseUrl(QStringLiteral("root"), QStringLiteral("s3cret"),
                                                           m_sim->hostAndPort()), true);
    QStringList told;
    // Stays negative when the hook is never called.
    qint64 toldAfter = -1;
    int ended = 0;
    QElapsedTimer clock;
    Http::GuiWaitHooks hooks;
    // The hooks write to locals of this test through references, so they must not outlive it.
    hooks.longWaitBegan = [&](const QString &waitingFor) {
        told << waitingFor;
        toldAfter = clock.elapsed();
        if (cancel) // as the overlay's button would, from the wait's own event loop
            QTimer::singleShot(50, [] { QVERIFY(Http::cancelGuiWait()); });
    };
    hooks.waitEnded = [&] { ++ended; };
    Http::setGuiWaitHooks(hooks);
    // The hook reads this clock while the request runs, so it has to be started before the send.
    clock.start();
    bool got = false;
    QString error;
    // All three use their default time-out, so that a cancelled wait clearly ends before it. Form
    // D names the default only because the error argument comes after it.
    if (form == QLatin1String("A"))
        got = Http::sendA(url).has_value();
    else if (form == QLatin1String("C"))
        got = Http::readC(url).has_value();
    else
        got = Http::fetchD(url, [](const QByteArray &) { return true; }, Http::DefaultTimeoutMs, &error)
              == Http::StreamResult::Finished;
    const qint64 took = clock.elapsed();
    // Taken away before the first check. A failing check returns from the test, and hooks left in
    // place would refer to locals that are gone.
    Http::setGuiWaitHooks({});

    QCOMPARE(got, answered);
    QCOMPARE(told.size(), longWait ? 1 : 0);
    // The two hooks come in pairs: told once, ended once, and for a quick answer neither. An
    // overlay opened by the first is thus sure to be closed by the second.
    QCOMPARE(ended, longWait ? 1 : 0);
    QVERIFY(!Http::cancelGuiWait()); // nothing waits any more
    if (longWait) {
        QCOMPARE(told.first(), QStringLiteral("http://%1/web/getservices").arg(m_sim->hostAndPort())); // no login
        // The 20 ms allow for a timer that fires slightly early.
        QVERIFY2(toldAfter >= Http::GuiWaitPatienceMs - 20, QByteArray::number(toldAfter));
    }
    if (cancel) {
        // Ended at once, not after the minute's deadline, and failed as a time-out fails.
        QVERIFY2(took < 5000, QByteArray::number(took));
        // Of the three forms used here only D hands back an error text, and for a cancelled wait
        // it must read like that of a real time-out.
        if (form == QLatin1String("D"))
            QCOMPARE(error, QStringLiteral("No whole answer before the deadline."));
    }
}

void TestSending::backgroundThreadsSendToo()
{
    // Given its full size beforehand: each thread writes its own element, and the list must not
    // grow or be copied while they run.
    QList<std::optional<QByteArray>> bodies(8);
    std::vector<std::thread> workers;
    // The index is captured by value. By reference, a thread could read it after the loop had
    // moved on and write to another thread's element.
    for (int i = 0; i < bodies.size(); ++i)
        workers.emplace_back([&, i] { bodies[i] = Http::sendA(Requests::remoteControl(base(), true, QString::number(100 + i))); });
    // All threads are joined before any check, since a check that returns early would destroy
    // running threads and end the program. This thread turns no event loop meanwhile, so the
    // receiver has to answer without it.
    for (auto &worker : workers)
        worker.join();
    for (const auto &body : bodies)
        QVERIFY(body && body->contains("<e2remotecontrol>"));
    QStringList log = m_sim->requestLog();
    // The order of arrival is up to the threads. The commands all have three digits, so sorting as
    // text is sorting by number: 100 comes first and 107 last.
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
    // Samples the flag from the event loop that turns during the wait. With 200 ms of delay and a
    // sample every 50 ms there are about three or four.
    QObject::connect(&probe, &QTimer::timeout, [&] { seen << NetworkActivity::instance()->active(); });
    probe.start(50);

    Http::sendB(Requests::zap(base(), true, m_sim->bouquets().at(0).channels.at(1).reference));
    // The list must not be empty, because without a sample nothing would have been seen and the
    // second half would hold anyway.
    QVERIFY(!seen.isEmpty() && !seen.contains(false));
    QVERIFY(!NetworkActivity::instance()->active());

    // Drops the samples of form B, so form D is judged by its own.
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
    // Says whether a whole, valid answer came, not whether something is playing: the row with
    // nothing playing is still connected.
    QTest::addColumn<bool>("connected");
    QTest::newRow("enigma2 playing") << true << true << QString() << true;
    QTest::newRow("enigma2 nothing playing") << true << false << QString() << true;
    QTest::newRow("enigma2 error page") << true << true << "http500" << false;
    QTest::newRow("enigma1 playing") << false << true << QString() << true;
    QTest::newRow("enigma1 error page is no answer") << false << true << "http500" << false;
    QTest::newRow("enigma1 no answer") << false << true << "no-answer" << false;
    // Half a name is no name: the answer that did not arrive whole is no answer at all.
    QTest::newRow("enigma1 cut off halfway") << false << true << "reset" << false;
    QTest::newRow("enigma2 cut off halfway") << true << true << "reset" << false;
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
    // Goes through all bouquets without stopping, so the last match is the one kept.
    for (const auto &bouquet : m_sim->bouquets())
        for (const auto &channel : bouquet.channels)
            if (channel.name.contains('&') && !channel.reference.startsWith("1:64:"))
                ampersand = channel;
    QVERIFY(!ampersand.name.isEmpty());
    QVERIFY(m_sim->setCurrent(ampersand.reference));
    // Has to come after setCurrent, which would otherwise put a channel back on.
    if (!playing)
        m_sim->setNothingPlaying();
    if (!fault.isEmpty())
        m_sim->setFault(isEnigma2 ? "/web/subservices" : "/channels", *sim::faultKindFromName(fault));

    const CurrentChannel::Result result = CurrentChannel::query(base(), isEnigma2, 500);
    QCOMPARE(result.connected, connected);
    // The name is compared with its plain "&", unlike in the test of form C: the query decodes
    // what readC leaves as it is. With nothing playing, Enigma2 gives "N/A" as the name.
    if (connected && fault.isEmpty())
        QCOMPARE(result.name, std::optional<QString>(playing ? ampersand.name : (isEnigma2 ? "N/A" : "-1")));
}

void TestSending::noLogLineHoldsThePassword()
{
    const QString password = QStringLiteral("Sup3rS3cret");
    m_sim->setCredentials("root", password);
    const QString base = Url::baseUrl("root", password, m_sim->hostAndPort());
    // Held in an optional so that the capture can be ended before the checks and not only at the
    // end of the test.
    std::optional<KelvaroTest::LogCapture> log(std::in_place);
    // Both firmwares are run because they use different URLs, and each could reach the log by a
    // different path.
    for (bool isEnigma2 : {true, false}) {
        m_sim->setFirmware(isEnigma2 ? sim::Firmware::Enigma2 : sim::Firmware::Enigma1);
        CurrentChannel::query(base, isEnigma2, 2000);
        const QString zap = Requests::zap(base, isEnigma2, m_sim->bouquets().at(0).channels.at(1).reference);
        Http::sendB(zap);
        // The results of these calls are not looked at; they are made for the lines they may log.
        Http::sendB(Requests::movieDelete(base, isEnigma2, m_sim->movies().at(0).reference));
    }
    const QStringList lines = log->lines();
    log.reset();

    QVERIFY(!lines.isEmpty()); // the Enigma2 query logs its whole answer
    for (const QString &line : lines)
        QVERIFY2(!line.contains(password), qPrintable(line));
}

namespace {

// The kinds of request that carry the receiver's login, each as the app sends it.
enum class Kind { Key, Zap, CurrentChannel, BouquetList, Session, Stream };

// True when the request counted as answered.
bool sendKind(Kind kind, const QString &base, const sim::SimulatedReceiver &receiver)
{
    // What counts as answered differs by kind: a key needs any body at all, while a zap and a
    // stream need status 200. A request that is redirected and not followed must come out as false
    // for each kind.
    switch (kind) {
    case Kind::Key: return Http::sendA(Requests::remoteControl(base, true, "352"), 5000).has_value();
    case Kind::Zap:
        return Http::sendB(Requests::zap(base, true, "1:0:19:283D:3FB:1:C00000:0:0:0:")).status == 200;
    case Kind::CurrentChannel: return CurrentChannel::query(base, true, 5000).connected;
    case Kind::BouquetList:
        return Http::fetchD(Requests::bouquetList(base, true), [](const QByteArray &) { return true; }, 5000)
            == Http::StreamResult::Finished;
    // A successful probe also leaves its id in Http, where it stays until init forgets it.
    case Kind::Session: return Http::probeSession(base).has_value();
    // The stream has a port of its own, and its login is handed over beside the address and not
    // inside it. QUrl gives user and password back decoded, so the escapes needed in the base URL
    // are gone.
    case Kind::Stream: {
        const QString address = QStringLiteral("http://127.0.0.1:%1/1:0:19:283D:3FB:1:C00000:0:0:0:").arg(receiver.streamPort());
        const QUrl url(base);
        return StreamProbe::status(address, StreamProbe::Login {url.userName(), url.password()}) == 200;
    }
    }
    return false;
}

// A new Kind is covered by the redirect test only once it has a row here.
void addKindRows()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("A key") << int(Kind::Key);
    QTest::newRow("B zap") << int(Kind::Zap);
    QTest::newRow("C current channel") << int(Kind::CurrentChannel);
    QTest::newRow("D bouquet list") << int(Kind::BouquetList);
    QTest::newRow("session probe") << int(Kind::Session);
    QTest::newRow("stream check") << int(Kind::Stream);
}

} // namespace

void TestSending::noRedirectTakesTheLoginElsewhere_data()
{
    addKindRows();
}

// The receiver (its login on) sends every request on to another listener on another port: none
// goes there, so no login does; the request fails as a request, and ends at once.
void TestSending::noRedirectTakesTheLoginElsewhere()
{
    QFETCH(int, kind);
    m_sim->setCredentials("root", QStringLiteral("pä"));
    // Session mode is on for the probe alone, since without it the probe would fail for a reason
    // that has nothing to do with the redirect.
    m_sim->setSessionMode(Kind(kind) == Kind::Session);
    sim::SimulatedReceiver elsewhere;
    // The other listener could then really give out an id, so a probe that followed the redirect
    // would succeed and be noticed.
    elsewhere.setSessionMode(Kind(kind) == Kind::Session);
    QVERIFY(elsewhere.start());
    // The target includes the port of the other listener, so that one has to be started first.
    m_sim->setRedirectTarget(elsewhere.baseUrl());
    m_sim->setFault("/", sim::FaultKind::Redirect);
    // Streams are served apart from the web pages and need their own fault.
    m_sim->setStreamFault(sim::FaultKind::Redirect);
    const QString base = Url::baseUrl("root", QStringLiteral("pä"), m_sim->hostAndPort());

    QVERIFY(!sendKind(Kind(kind), base, *m_sim));
    // Which of the two logs is filled depends on the kind. Without this check a request that was
    // never sent would pass as one that was not redirected.
    QVERIFY(!m_sim->requestLog().isEmpty() || !m_sim->streamRequestLog().isEmpty()); // it was asked
    // Had anything been sent on, it would be here by now: the call has returned.
    QCOMPARE(elsewhere.requestLog(), QStringList());
    QCOMPARE(elsewhere.authorizationLog(), QStringList());
    QCOMPARE(elsewhere.streamRequestLog(), QStringList());
}

void TestSending::aRedirectWithinTheReceiverIsFollowed_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("path");
    QTest::newRow("A key") << int(Kind::Key) << "/web/remotecontrol";
    QTest::newRow("B zap") << int(Kind::Zap) << "/web/zap";
    QTest::newRow("C current channel") << int(Kind::CurrentChannel) << "/web/subservices";
    QTest::newRow("D bouquet list") << int(Kind::BouquetList) << "/web/getservices";
}

// Moved within the same scheme, host and port: followed, with the login.
void TestSending::aRedirectWithinTheReceiverIsFollowed()
{
    QFETCH(int, kind);
    QFETCH(QString, path);
    m_sim->setCredentials("root", "dreambox");
    m_sim->setFault(path, sim::FaultKind::Redirect); // to /moved + the target, on this receiver
    const QString base = Url::baseUrl("root", "dreambox", m_sim->hostAndPort());
    QVERIFY(sendKind(Kind(kind), base, *m_sim));
    // Qt now and then sends the first request twice before it follows (with its own redirect
    // policy as well): the moved one comes last, once.
    const QStringList log = m_sim->requestLog();
    // Two entries are the request and its moved form; a third is allowed only as a repeat of the
    // first.
    QVERIFY2(log.size() >= 2 && log.size() <= 3, qPrintable(log.join(' ')));
    QVERIFY2(log.at(0).startsWith(path) && log.last() == "/moved" + log.at(0), qPrintable(log.join(' ')));
    // Looks at what lies between the first and the last entry. With two entries the loop does not
    // run; with three it compares the middle one with the first.
    for (qsizetype i = 1; i + 1 < log.size(); ++i)
        QCOMPARE(log.at(i), log.at(0));
    const QString login = "Basic " + QByteArray("root:dreambox").toBase64();
    // One login per logged request, so the moved request carries it as well as the first.
    QCOMPARE(m_sim->authorizationLog(), QStringList(log.size(), login));
}

void TestSending::aCommandRefusedAsGetIsSentOnceMoreAsAForm_data()
{
    QTest::addColumn<QString>("fault"); // empty: the receiver takes the form
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("get");
    QTest::addColumn<QString>("post");
    QTest::addColumn<int>("status");
    const QString zap = "sRef=1:0:19:283D:3FB:1:C00000:0:0:0:";
    QTest::newRow("A key") << QString() << int(Form::A) << "/web/remotecontrol?command=352"
                           << "POST /web/remotecontrol command=352" << 200;
    QTest::newRow("B zap") << QString() << int(Form::B) << "/web/zap?" + zap << "POST /web/zap " + zap << 200;
    // The -1 stands for a command outside the Form list; the test sends it through
    // sendAWithStatus, which gives the status itself.
    QTest::newRow("A power") << QString() << -1 << "/web/powerstate?newstate=5" << "POST /web/powerstate newstate=5"
                             << 200;
    // Refused as a form too: once, then the refusal is the answer.
    QTest::newRow("A power refused either way") << "http405" << -1 << "/web/powerstate?newstate=5"
                                                << "POST /web/powerstate newstate=5" << 405;
}

// With session mode off, the receiver answers 405 with Allow: POST to a command sent as GET.
void TestSending::aCommandRefusedAsGetIsSentOnceMoreAsAForm()
{
    QFETCH(QString, fault);
    QFETCH(int, form);
    QFETCH(QString, get);
    QFETCH(QString, post);
    QFETCH(int, status);
    // Refuses commands sent as GET while session mode stays off, so the change to POST must come
    // from the 405 and not from a known session.
    m_sim->setCommandsNeedPost(true);
    if (!fault.isEmpty())
        m_sim->setFault("/web/powerstate", *sim::faultKindFromName(fault));
    int got = 0;
    if (form == -1) {
        got = Http::sendAWithStatus(Requests::standby(base(), true)).status;
    } else {
        QString error;
        // sendForm tells only whether there was an answer, so 200 here just means true. Form A
        // would also accept an error page, which is why the log and the effect are checked below.
        got = sendForm(Form(form), base(), 5000, &error) ? 200 : 0;
    }
    QCOMPARE(got, status);
    // The parameters move unchanged from the query to the form body, and there is no third try
    // even if the form is refused too.
    QCOMPARE(m_sim->requestLog(), (QStringList {get, post}));
    // The effect is checked for each command: the key was pressed once and not twice, the channel
    // changed, and standby began only where the form was taken.
    if (get.startsWith("/web/remotecontrol"))
        QCOMPARE(m_sim->keysPressed(), QStringList {"352"});
    else if (get.startsWith("/web/zap"))
        QCOMPARE(m_sim->currentServiceReference(), "1:0:19:283D:3FB:1:C00000:0:0:0:");
    else
        QCOMPARE(m_sim->inStandby(), status == 200);
}

void TestSending::eachKindOfAnswerHasItsOwnLimit_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<qsizetype>("limit");
    QTest::addColumn<qsizetype>("bytes"); // the answer's length
    const struct { const char *what; qsizetype limit; } kinds[] = {
        {"key", Http::MaxBytesCommand},
        {"power", Http::MaxBytesCommand},
        {"zap", Http::MaxBytesCommand},
        {"timer", Http::MaxBytesCommand},
        {"session", Http::MaxBytesCommand},
        {"current channel e2", Http::MaxBytesCurrentChannel},
        {"current channel e1", Http::MaxBytesCurrentChannel},
        {"service list e1", Http::MaxBytesServiceList},
        {"list d", Http::MaxBytesD},
    };
    // Two rows per kind, on either side of the border: an answer of exactly the limit, and one of
    // a single byte more.
    for (const auto &k : kinds) {
        QTest::addRow("%s within", k.what) << QString::fromLatin1(k.what) << k.limit << k.limit;
        QTest::addRow("%s past", k.what) << QString::fromLatin1(k.what) << k.limit << k.limit + 1;
    }
}

// An answer as long as its kind's limit is taken; one byte more fails the request.
void TestSending::eachKindOfAnswerHasItsOwnLimit()
{
    QFETCH(QString, what);
    QFETCH(qsizetype, limit);
    QFETCH(qsizetype, bytes);
    QVERIFY(limit <= 32 * 1024 * 1024); // the lists' limits stay
    // The row's name decides: those with "list" in it may go up to 32 MiB, the others only up to
    // 512 KiB. A new row for a large answer therefore needs that word in its name.
    QVERIFY(what.contains("list") || limit <= 512 * 1024);
    m_sim->setFault("/", sim::FaultKind::Padded);
    m_sim->setPaddedBytes(bytes);
    // The ending of the name also selects the firmware, so only rows for Enigma1 may end in "e1".
    const bool e1 = what.endsWith("e1");
    m_sim->setFirmware(e1 ? sim::Firmware::Enigma1 : sim::Firmware::Enigma2);
    // The probe needs session mode to get an id. For the others it stays off, so the padded answer
    // is the first and only one they meet.
    m_sim->setSessionMode(what == "session");
    bool answered = false;
    if (what == "key") {
        answered = Http::sendA(Requests::remoteControl(base(), true, "352")).has_value();
    } else if (what == "power") {
        answered = Http::sendA(Requests::standby(base(), true)).has_value();
    } else if (what == "zap") {
        answered = Http::sendB(Requests::zap(base(), true, "1:0:19:283D:3FB:1:C00000:0:0:0:")).status == 200;
    } else if (what == "timer") {
        Requests::TimerRequest timer;
        timer.serviceReference = "1:0:19:283D:3FB:1:C00000:0:0:0:";
        timer.begin = 1797000000;
        // The end lies 3600 seconds after the begin, so the timer lasts one hour.
        timer.end = 1797003600;
        timer.name = "News";
        answered = Http::sendB(Requests::timer(base(), true, timer)).status == 200;
    } else if (what == "session") {
        answered = Http::probeSession(base()).has_value();
    } else if (what.startsWith("current channel")) {
        answered = CurrentChannel::query(base(), !e1, 20000).connected;
    } else if (what == "service list e1") {
        // This limit is handed over by the caller, whereas for the current channel the query is
        // called without one.
        answered = Http::readC(Requests::bouquetList(base(), false), 20000, Http::MaxBytesServiceList).has_value();
    } else {
        qsizetype handed = 0;
        answered = Http::fetchD(Requests::bouquetList(base(), true), [&](const QByteArray &piece) {
            handed += piece.size();
            return true;
        }, 20000) == Http::StreamResult::Finished;
        // At one byte past the limit the reader still gets the full limit and only then the
        // failure, so handed is the smaller of the two numbers.
        QCOMPARE(handed, bytes > limit ? limit : bytes);
    }
    QCOMPARE(answered, bytes <= limit);
}

// Sets up a QCoreApplication, so the tests need no display but still have the event loop that the
// timers and main-thread waits depend on.
QTEST_GUILESS_MAIN(TestSending)
#include "tst_sending.moc"

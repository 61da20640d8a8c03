// The timer list's requests without any screen, against the simulated receiver: switching a timer
// off and on by the toggle request, or by the change request with every field sent back where the
// receiver has no toggle (remembered per receiver), deleting on both firmwares, and each answer
// judged by its e2state, never by the HTTP status or the words.
#include "listedtimer.h"
#include "simulatedreceiver.h"
#include "testreceiver.h"
#include "threads.h"
#include "timeractions.h"
#include "url.h"

#include <QDateTime>
#include <QUrlQuery>
#include <QtTest>

using sim::Firmware;
using TimerActions::Result;

// Each test compares three things: the returned Result, the requests the simulated receiver
// logged, and the timers it holds afterwards. A test starts its receiver first, because that also
// supplies the base URL and the channel references its timers are built from. It then adds timers,
// reads them back through the app's own list fetch, and clears the log just before the request to
// be judged. What goes to the toggle or delete call is the listed copy, which may be out of date
// on purpose. The sameTimer test needs no receiver. The outcome type is made known to Qt's meta
// system here because data table columns hold it.
Q_DECLARE_METATYPE(TimerActions::Result::Outcome)

namespace {

// Outcomes are compared as words so that a failed QCOMPARE prints them readably. A new enumerator
// needs its own case: values without one all give a null string and would compare equal to each
// other.
QString outcomeName(Result::Outcome outcome)
{
    switch (outcome) {
    case Result::Done: return QStringLiteral("done");
    case Result::Refused: return QStringLiteral("refused");
    case Result::NoAnswer: return QStringLiteral("no answer");
    case Result::AsksToForce: return QStringLiteral("asks to force");
    case Result::Said: return QStringLiteral("said");
    }
    return QString();
}

// The receiver's timer as a line of every field a change must keep.
QString fields(const sim::SimulatedReceiver::Timer &t, bool withDisabled = true)
{
    // Without the disabled state its place stays empty but is still joined, so the later fields
    // keep their positions. Two lines can be compared only when both were made with the same flag.
    return QStringList{t.reference, t.name, t.description, t.eit, QString::number(t.begin), QString::number(t.end),
                       t.justPlay ? QStringLiteral("zap") : QStringLiteral("record"),
                       withDisabled ? (t.disabled ? QStringLiteral("off") : QStringLiteral("on")) : QString(),
                       QString::number(t.afterEvent), QString::number(t.repeated), t.location, t.tags}
        .join(QLatin1Char('|'));
}

} // namespace

// Qt Test runs all slots and data rows on one object, so the members outlive a test: init() renews
// the clock, cleanup() drops the receiver, and the login count must keep running.
class TestTimerActions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void toggleSwitchesOffAndOn_data();
    void toggleSwitchesOffAndOn();
    void withoutToggleTheChangeSendsEveryFieldBack_data();
    void withoutToggleTheChangeSendsEveryFieldBack();
    void noToggleIsRememberedPerReceiver();
    void answersAreJudgedByTheirState_data();
    void answersAreJudgedByTheirState();
    void deleteOnBothFirmwares_data();
    void deleteOnBothFirmwares();
    void sameTimer_data();
    void sameTimer();

private:
    // A receiver with a login of its own: a base URL that no earlier test has met, even when the
    // port is one an earlier receiver had. Its base URL in `base`.
    std::unique_ptr<sim::SimulatedReceiver> start(Firmware firmware, bool hasToggle, QString *base);
    // The test's receiver, in m_receiver and m_base.
    sim::SimulatedReceiver &receiver(Firmware firmware = Firmware::Enigma2, bool hasToggle = true);
    // Needs a receiver started earlier in the test, since `channel` is an index into the
    // references that start() stored.
    sim::SimulatedReceiver::Timer timer(const QString &name, qint64 begin, qint64 end, int channel = 0) const;
    // The timers as the receiver lists them now.
    QList<std::shared_ptr<ListedTimer>> listed(const QString &base, bool isEnigma2 = true) const;
    std::shared_ptr<ListedTimer> listedNamed(const QString &base, const QString &name, bool isEnigma2 = true) const;
    QStringList paths(const sim::SimulatedReceiver &on) const;

    // Null until a test calls receiver(), and null again after cleanup().
    std::unique_ptr<sim::SimulatedReceiver> m_receiver;
    // Belongs to m_receiver; a second receiver started directly with start() has its base URL in a
    // variable of the test.
    QString m_base;
    int m_logins = 0;
    // Overwritten by each start(), so with two receivers it holds the references of the one
    // started last.
    QStringList m_channels;
    qint64 m_now = 0;
};

void TestTimerActions::init()
{
    // Taken once per test or data row, in seconds, so all times in it share one origin: m_now +
    // 3600 to m_now + 5400 is a half-hour timer starting in an hour, and m_now - 60 one that is
    // already running.
    m_now = QDateTime::currentSecsSinceEpoch();
}

void TestTimerActions::cleanup()
{
    // The wait comes before the reset so that background work neither meets a destroyed receiver
    // nor runs on into the next test.
    Background::waitForAll();
    m_receiver.reset();
}

std::unique_ptr<sim::SimulatedReceiver> TestTimerActions::start(Firmware firmware, bool hasToggle, QString *base)
{
    sim::Options options;
    options.firmware = firmware;
    // Counted up before use, so the first login is user1 and the next user2. Whether a receiver
    // has the toggle is remembered by base URL; with a constant login, a \"no toggle\" from one
    // row could reach a later row that happens to get the same port.
    options.user = QStringLiteral("user%1").arg(++m_logins);
    options.password = QStringLiteral("pw");
    auto box = std::make_unique<sim::SimulatedReceiver>(options);
    // QVERIFY leaves a function by a plain return, which does not fit one that returns a pointer;
    // qFatal ends the whole run instead.
    if (!box->start())
        qFatal("the simulated receiver did not start");
    box->setHasTimerToggleStatus(hasToggle);
    *base = Url::baseUrl(options.user, options.password, box->hostAndPort());
    // Only the first bouquet counts, without its separators, so index 1 is its second entry that
    // is not a separator.
    m_channels = KelvaroTest::channelReferences(*box);
    return box;
}

sim::SimulatedReceiver &TestTimerActions::receiver(Firmware firmware, bool hasToggle)
{
    // The new receiver is up before the assignment destroys an earlier one. A reference returned
    // by an earlier call is invalid from then on.
    m_receiver = start(firmware, hasToggle, &m_base);
    return *m_receiver;
}

sim::SimulatedReceiver::Timer TestTimerActions::timer(const QString &name, qint64 begin, qint64 end, int channel) const
{
    // The description and event id come from timerOn: the name \"Keep\" gets the description
    // \"Keep (short)\" and the id 77. A test that needs other values changes the returned copy
    // before adding it.
    return KelvaroTest::timerOn(m_channels.at(channel), name, begin, end);
}

QList<std::shared_ptr<ListedTimer>> TestTimerActions::listed(const QString &base, bool isEnigma2) const
{
    // Context object for the fetch. The callback below writes to a local list by reference, so the
    // wait is needed twice over: for the list to be filled, and so that no record is delivered
    // after the list has gone.
    QObject target;
    QList<std::shared_ptr<ListedTimer>> timers;
    TimerActions::fetchTimerlist(base, isEnigma2, &target,
                                 [&timers](const std::shared_ptr<ListedTimer> &t) { timers << t; });
    // The records arrive through the main queue, after the call has returned.
    Background::waitForAll();
    return timers;
}

std::shared_ptr<ListedTimer> TestTimerActions::listedNamed(const QString &base, const QString &name, bool isEnigma2) const
{
    // Each call fetches the whole list again, so tests clear the request log after it, not before.
    // Records that are not valid are skipped, and the first match wins; the shared pointer keeps
    // it alive once the temporary list is gone.
    for (const std::shared_ptr<ListedTimer> &t : listed(base, isEnigma2))
        if (t->valid() && t->title() == name)
            return t;
    // Callers check for null before they dereference, since a timer missing from the list is a
    // test failure and not a crash.
    return nullptr;
}

QStringList TestTimerActions::paths(const sim::SimulatedReceiver &on) const
{
    QStringList found;
    // Cuts the query off, so \"/web/timerchange?sRef=...\" becomes \"/web/timerchange\"; a target
    // without a question mark stays whole. The order of the log is kept, which lets tests check
    // which request came first.
    for (const QString &target : on.commandLog())
        found << target.section(QLatin1Char('?'), 0, 0);
    return found;
}

// --- switching off and on -------------------------------------------------------------------------

void TestTimerActions::toggleSwitchesOffAndOn_data()
{
    // Both rows switch in both directions; they differ in the state the timer has when it is first
    // listed.
    QTest::addColumn<bool>("startsDisabled");
    QTest::newRow("on, then off") << false;
    QTest::newRow("off, then on") << true;
}

void TestTimerActions::toggleSwitchesOffAndOn()
{
    QFETCH(bool, startsDisabled);
    sim::SimulatedReceiver &box = receiver();
    // The ampersand has to survive the request's query and the XML of the list and the answer; the
    // expected text below has it as a plain character.
    auto t = timer("News & more", m_now + 3600, m_now + 5400);
    t.disabled = startsDisabled;
    QVERIFY(box.addTimer(t));

    // `disabled` is the state expected after the toggle. A timer that starts switched on gives
    // true, then false, and so ends as it began.
    for (bool disabled : {!startsDisabled, startsDisabled}) {
        // Listed anew in each round, so that the entry carries the state the round before left at
        // the receiver.
        const std::shared_ptr<ListedTimer> shown = listedNamed(m_base, t.name);
        QVERIFY(shown);
        box.clearRequestLog();
        const Result result = TimerActions::toggleTimer(m_base, *shown);
        QCOMPARE(outcomeName(result.outcome), outcomeName(Result::Done));
        QCOMPARE(result.text, disabled ? QStringLiteral("Timer 'News & more' disabled") : QStringLiteral("Timer 'News & more' enabled"));
        // One request, the toggle; the change request is never needed.
        QCOMPARE(paths(box), QStringList{"/web/timertogglestatus"});
        // Checked before first() is used, and proof that the toggle altered the timer instead of
        // adding another.
        QCOMPARE(box.timerRecords().size(), 1);
        QCOMPARE(box.timerRecords().first().disabled, disabled);
        QVERIFY(TimerActions::hasToggleStatus(m_base));
    }
}

void TestTimerActions::withoutToggleTheChangeSendsEveryFieldBack_data()
{
    QTest::addColumn<bool>("zapOnly");
    QTest::newRow("a repeated recording with folder and tags") << false;
    QTest::newRow("a channel switch without folder") << true;
}

void TestTimerActions::withoutToggleTheChangeSendsEveryFieldBack()
{
    QFETCH(bool, zapOnly);
    sim::SimulatedReceiver &box = receiver(Firmware::Enigma2, false);
    // Unencoded, the ampersand would end the name within the query and the hash would end the
    // query itself, so a name that comes back whole shows that it was encoded.
    auto t = timer("Series & more: #1?", m_now + 3600, m_now + 5400);
    if (zapOnly) {
        t.justPlay = true;
        t.eit = QStringLiteral("-1");
        // An empty description is still expected among the names sent, unlike the empty folder,
        // which is left out.
        t.description.clear();
    } else {
        // Three bits at once, 74 together, so a change that dropped or reduced the value would
        // show in the comparison of fields.
        t.repeated = 2 | 8 | 64;
        t.location = QStringLiteral("/media/hdd/movie/series & more/");
        t.tags = QStringLiteral("kids fun");
        t.afterEvent = 1; // the receiver's default for a left-out one is 3
    }
    QVERIFY(box.addTimer(t));
    // A receiver not yet asked counts as having the toggle; only its answer to the first attempt
    // changes that.
    QVERIFY(TimerActions::hasToggleStatus(m_base));

    // The order matters: the round with true is also the one that finds the toggle missing, and
    // the check of the paths uses `disable` to tell the first round from the second.
    for (bool disable : {true, false}) {
        std::shared_ptr<ListedTimer> shown = listedNamed(m_base, t.name);
        QVERIFY(shown);
        // Fields some interfaces list; sent back as listed.
        shown->setAlwaysZap(QStringLiteral("1"));
        // Deliberately not the value given to the other field, so that mixing up the two would
        // show in the query.
        shown->setPipZap(QStringLiteral("0"));
        box.clearRequestLog();
        const Result result = TimerActions::toggleTimer(m_base, *shown);
        QCOMPARE(outcomeName(result.outcome), outcomeName(Result::Done));
        // The change request's answer reads the same in both directions, while the toggle's says
        // enabled or disabled.
        QCOMPARE(result.text, QStringLiteral("Timer 'Series & more: #1?' changed"));
        // The 404 is asked for once only, then the change request does it.
        QCOMPARE(paths(box), disable ? QStringList({"/web/timertogglestatus", "/web/timerchange"})
                                     : QStringList{"/web/timerchange"});
        QVERIFY(!TimerActions::hasToggleStatus(m_base));

        // Only its state changed, and it is still the only timer.
        const auto records = box.timerRecords();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().disabled, disable);
        // Compared without the on/off state, because `t` keeps the state it was added with while
        // the record's has just been switched.
        QCOMPARE(fields(records.first(), false), fields(t, false));

        // Every field went out, the folder only where one is set.
        const QString target = box.commandLog().last();
        // With only a start given, section() runs to the end of the target, so a further question
        // mark inside the query would not cut it short.
        const QUrlQuery query(target.section(QLatin1Char('?'), 1));
        QStringList names;
        for (const auto &item : query.queryItems())
            names << item.first;
        // The comparison covers order as well as presence, since the query items come in the order
        // sent. The channel switch expects 17 names; the recording expects 18, with dirname
        // between tags and always_zap.
        QStringList expected{"sRef", "begin", "end", "name", "description", "eit", "disabled", "justplay",
                             "afterevent", "repeated", "tags"};
        if (!zapOnly)
            expected << "dirname";
        expected << QStringList{"always_zap", "pipzap", "channelOld", "beginOld", "endOld", "deleteOldOnSave"};
        QCOMPARE(names, expected);
        // The wanted state is sent, not the listed one: in the first round the timer is listed as
        // on and 1 goes out.
        QCOMPARE(query.queryItemValue("disabled"), disable ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(query.queryItemValue("always_zap"), QStringLiteral("1"));
        QCOMPARE(query.queryItemValue("pipzap"), QStringLiteral("0"));
        QCOMPARE(query.queryItemValue("deleteOldOnSave"), QStringLiteral("1"));
    }
}

void TestTimerActions::noToggleIsRememberedPerReceiver()
{
    sim::SimulatedReceiver &without = receiver(Firmware::Enigma2, false);
    QVERIFY(without.addTimer(timer("Here", m_now + 3600, m_now + 5400)));
    QString withBase;
    // Started directly and not through receiver(), which would destroy the first receiver and
    // overwrite m_base. It does replace m_channels, so each timer is built right after its own
    // receiver has started.
    const std::unique_ptr<sim::SimulatedReceiver> other = start(Firmware::Enigma2, true, &withBase);
    sim::SimulatedReceiver &with = *other;
    QVERIFY(with.addTimer(timer("There", m_now + 3600, m_now + 5400)));

    const std::shared_ptr<ListedTimer> here = listedNamed(m_base, "Here");
    const std::shared_ptr<ListedTimer> there = listedNamed(withBase, "There");
    QVERIFY(here && there);
    without.clearRequestLog();
    QCOMPARE(outcomeName(TimerActions::toggleTimer(m_base, *here).outcome), outcomeName(Result::Done));
    QCOMPARE(paths(without), QStringList({"/web/timertogglestatus", "/web/timerchange"}));
    QVERIFY(!TimerActions::hasToggleStatus(m_base));

    // Another receiver is still asked for its toggle, and keeps it.
    with.clearRequestLog();
    QVERIFY(TimerActions::hasToggleStatus(withBase));
    QCOMPARE(outcomeName(TimerActions::toggleTimer(withBase, *there).outcome), outcomeName(Result::Done));
    QCOMPARE(paths(with), QStringList{"/web/timertogglestatus"});
    QVERIFY(with.timerRecords().first().disabled);
    QVERIFY(TimerActions::hasToggleStatus(withBase));
    // Asked again at the end: a successful toggle at one receiver must not clear what was
    // remembered about the other.
    QVERIFY(!TimerActions::hasToggleStatus(m_base));
}

// --- how answers are judged ---------------------------------------------------------------------

void TestTimerActions::answersAreJudgedByTheirState_data()
{
    // The beginning picks the request, toggle or delete; the ending \"-gone\" has the timer
    // removed at the receiver before that request is sent.
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("hasToggle");
    QTest::addColumn<QString>("faultPath"); // "PATH KIND"
    QTest::addColumn<Result::Outcome>("outcome");
    QTest::addColumn<QString>("text");
    // What hasToggleStatus must say afterwards. It is false just in the rows without a toggle,
    // where the change request follows a failed attempt at the toggle.
    QTest::addColumn<bool>("toggleRemembered");

    // 200 with e2state False: refused, in the receiver's words.
    QTest::newRow("toggle into a conflict") << "enable" << true << QString() << Result::Refused
                                            << "Conflicting Timer(s) detected! Blocker" << true;
    QTest::newRow("change into a conflict") << "enable" << false << QString() << Result::Refused
                                            << "Conflicting Timer(s) detected! Blocker" << false;
    QTest::newRow("toggle of a timer gone") << "enable-gone" << true << QString() << Result::Refused
                                            << "No matching timer found" << true;
    QTest::newRow("change of a timer gone") << "enable-gone" << false << QString() << Result::Refused
                                            << "No matching timer found" << false;
    // Deleting never asks for the toggle, so the receiver still counts as having one.
    QTest::newRow("delete of a timer gone") << "delete-gone" << true << QString() << Result::Refused
                                            << "No matching timer found" << true;
    // No e2simplexmlresult: nothing to judge by. A toggle that failed so is no sign that the
    // receiver lacks it.
    QTest::newRow("toggle, error page") << "enable" << true << "/web/timertogglestatus http500" << Result::NoAnswer << ""
                                        << true;
    QTest::newRow("toggle, cut off") << "enable" << true << "/web/timertogglestatus truncated" << Result::NoAnswer << ""
                                     << true;
    // The fault hits the second request only. The toggle was found missing before it, and that
    // stays remembered although the change failed.
    QTest::newRow("change, error page") << "enable" << false << "/web/timerchange http500" << Result::NoAnswer << "" << false;
    QTest::newRow("delete, error page") << "delete" << true << "/web/timerdelete http500" << Result::NoAnswer << "" << true;
}

void TestTimerActions::answersAreJudgedByTheirState()
{
    QFETCH(QString, action);
    QFETCH(bool, hasToggle);
    QFETCH(QString, faultPath);
    QFETCH(Result::Outcome, outcome);
    QFETCH(QString, text);
    QFETCH(bool, toggleRemembered);
    sim::SimulatedReceiver &box = receiver(Firmware::Enigma2, hasToggle);
    auto off = timer("Sleeper", m_now + 3600, m_now + 5400);
    // Disabled so that the Blocker can be added beside it; the conflict is to arise only when this
    // one is switched on.
    off.disabled = true;
    QVERIFY(box.addTimer(off));
    // The Blocker runs from 3000 to 4000 seconds from now and the Sleeper from 3600 to 5400, so
    // they overlap for 400 seconds. The rows ending in \"-gone\" do without it, which keeps the
    // receiver's list empty after the delete.
    if (action == "enable")
        QVERIFY(box.addTimer(timer("Blocker", m_now + 3000, m_now + 4000)));
    // Fetched before any removal, so in the \"-gone\" rows it is an entry the receiver no longer
    // knows.
    const std::shared_ptr<ListedTimer> shown = listedNamed(m_base, "Sleeper");
    QVERIFY(shown);
    if (action.endsWith("-gone")) {
        // Gone at the receiver behind the list's back.
        QCOMPARE(outcomeName(TimerActions::deleteTimer(m_base, true, *shown, false).outcome),
                 outcomeName(Result::Done));
        QVERIFY(box.timerRecords().isEmpty());
    }
    // Set after the listing and the preparing delete, so that the fault can hit only the request
    // being judged. \"/web/timerchange http500\" splits at the space into the path and the kind of
    // fault.
    if (!faultPath.isEmpty()) {
        const std::optional<sim::FaultKind> kind = sim::faultKindFromName(faultPath.section(QLatin1Char(' '), 1));
        QVERIFY(kind);
        box.setFault(faultPath.section(QLatin1Char(' '), 0, 0), *kind);
    }
    box.clearRequestLog();

    const Result result = action.startsWith("delete") ? TimerActions::deleteTimer(m_base, true, *shown, false)
                                                      : TimerActions::toggleTimer(m_base, *shown);
    QCOMPARE(outcomeName(result.outcome), outcomeName(outcome));
    QCOMPARE(result.text, text);
    QCOMPARE(TimerActions::hasToggleStatus(m_base), toggleRemembered);
    // A toggle that was answered is never followed by the change request.
    if (hasToggle)
        QVERIFY(!paths(box).contains("/web/timerchange"));
    // Nothing changed at the receiver.
    if (action == "enable") {
        QCOMPARE(box.timerRecords().size(), 2);
        // The Sleeper was added first, so it is the first record; it must still be off after a
        // refusal or a failed answer.
        QVERIFY(box.timerRecords().first().disabled);
    } else if (action == "delete") {
        QCOMPARE(box.timerRecords().size(), 1);
    }
}

// --- delete ---------------------------------------------------------------------------------------

void TestTimerActions::deleteOnBothFirmwares_data()
{
    QTest::addColumn<bool>("isEnigma2");
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("force");
    QTest::addColumn<QString>("faultPath"); // "PATH KIND"
    QTest::addColumn<Result::Outcome>("outcome");
    QTest::addColumn<QString>("text");
    // Whether the timer has left the receiver, independent of the outcome: a delete whose answer
    // is cut off gives \"no answer\" although the timer is gone.
    QTest::addColumn<bool>("gone");

    QTest::newRow("enigma2") << true << false << false << QString() << Result::Done
                             << "The timer 'Tom & Jerry' has been deleted successfully" << true;
    QTest::newRow("enigma2 running") << true << true << false << QString() << Result::Done
                                     << "The timer 'Tom & Jerry' has been deleted successfully" << true;
    // Enigma1's sentences decide nothing: the list read again does.
    QTest::newRow("enigma1") << false << false << false << QString() << Result::Said << "Timer event deleted successfully." << true;
    // The question leaves the timer in place; only the next row, which sends the same request with
    // force, removes it.
    QTest::newRow("enigma1 running asks") << false << true << false << QString() << Result::AsksToForce
                                          << "This timer event is running. Do you really want to stop and delete it?" << false;
    QTest::newRow("enigma1 running forced") << false << true << true << QString() << Result::Said
                                            << "Timer event deleted successfully." << true;
    // With Enigma1 even an error page counts as something said, and its text is passed on as such;
    // the timer still being listed shows that nothing was deleted.
    QTest::newRow("enigma1 error page") << false << false << false << "/deleteTimerEvent http500" << Result::Said
                                        << "Internal Server Error The server encountered an unexpected condition." << false;
    // Done at the receiver, but the answer broke off: nothing was said.
    QTest::newRow("enigma1 answer cut off") << false << false << false << "/deleteTimerEvent reset" << Result::NoAnswer
                                            << "" << true;
    QTest::newRow("enigma2 answer cut off") << true << false << false << "/web/timerdelete reset" << Result::NoAnswer
                                            << "" << true;
}

void TestTimerActions::deleteOnBothFirmwares()
{
    QFETCH(bool, isEnigma2);
    QFETCH(bool, running);
    QFETCH(bool, force);
    QFETCH(QString, faultPath);
    QFETCH(Result::Outcome, outcome);
    QFETCH(QString, text);
    QFETCH(bool, gone);
    sim::SimulatedReceiver &box = receiver(isEnigma2 ? Firmware::Enigma2 : Firmware::Enigma1);
    QVERIFY(box.addTimer(running ? timer("Tom & Jerry", m_now - 60, m_now + 3600) : timer("Tom & Jerry", m_now + 3600, m_now + 5400)));
    // In the rows where the other timer is not running, both have the same times and differ in
    // channel and name, so a delete that went by times alone would be caught here.
    QVERIFY(box.addTimer(timer("Keep", m_now + 3600, m_now + 5400, 1)));
    const std::shared_ptr<ListedTimer> shown = listedNamed(m_base, "Tom & Jerry", isEnigma2);
    QVERIFY(shown);
    if (!faultPath.isEmpty()) {
        const std::optional<sim::FaultKind> kind = sim::faultKindFromName(faultPath.section(QLatin1Char(' '), 1));
        QVERIFY(kind);
        box.setFault(faultPath.section(QLatin1Char(' '), 0, 0), *kind);
    }
    box.clearRequestLog();

    const Result result = TimerActions::deleteTimer(m_base, isEnigma2, *shown, force);
    QCOMPARE(outcomeName(result.outcome), outcomeName(outcome));
    QCOMPARE(result.text, text);
    const QStringList log = box.commandLog();
    // Exactly one request, also when the receiver asks to force: the call returns the question and
    // does not repeat itself with force=yes.
    QCOMPARE(log.size(), 1);
    QVERIFY(log.first().startsWith(isEnigma2 ? "/web/timerdelete?" : "/deleteTimerEvent?"));
    if (!isEnigma2)
        QVERIFY(log.first().endsWith(force ? "&force=yes" : "&force=no"));
    QStringList names;
    for (const auto &t : box.timerRecords())
        names << t.name;
    QCOMPARE(names, gone ? QStringList{"Keep"} : QStringList({"Tom & Jerry", "Keep"}));

    // The list read again is what tells Enigma1's outcome.
    box.clearFaults();
    // The entry fetched before the delete is looked for in a fresh list by sameTimer, not by name,
    // so this also tests the match on records read from a real answer.
    bool listedStill = false;
    for (const std::shared_ptr<ListedTimer> &t : listed(m_base, isEnigma2))
        listedStill = listedStill || TimerActions::sameTimer(*t, *shown);
    QCOMPARE(listedStill, !gone);
}

void TestTimerActions::sameTimer_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("begin");
    QTest::addColumn<QString>("end");
    // An empty string stands for a type that is never set.
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("same");

    QTest::newRow("as listed") << "1:0:1:1:1:1:C00000:0:0:0:" << "1000" << "2000" << "2" << true;
    // The end is the one field that may differ; a difference in reference, start or type makes it
    // another timer, even a start just one second later.
    QTest::newRow("changed end") << "1:0:1:1:1:1:C00000:0:0:0:" << "1000" << "2500" << "2" << true;
    QTest::newRow("another start") << "1:0:1:1:1:1:C00000:0:0:0:" << "1001" << "2000" << "2" << false;
    QTest::newRow("another channel") << "1:0:1:2:1:1:C00000:0:0:0:" << "1000" << "2000" << "2" << false;
    QTest::newRow("another type") << "1:0:1:1:1:1:C00000:0:0:0:" << "1000" << "2000" << "4" << false;
    QTest::newRow("no type") << "1:0:1:1:1:1:C00000:0:0:0:" << "1000" << "2000" << "" << false;
}

void TestTimerActions::sameTimer()
{
    QFETCH(QString, reference);
    QFETCH(QString, begin);
    QFETCH(QString, end);
    QFETCH(QString, type);
    QFETCH(bool, same);
    ListedTimer a;
    a.setServiceReference(QStringLiteral("1:0:1:1:1:1:C00000:0:0:0:"));
    a.setListedBegin(QStringLiteral("1000"));
    a.setListedEnd(QStringLiteral("2000"));
    a.setTypeData(QStringLiteral("2"));
    ListedTimer b;
    b.setServiceReference(reference);
    b.setListedBegin(begin);
    b.setListedEnd(end);
    // The setter is skipped for an empty type, so the row tests a timer without a type and not one
    // whose type is an empty text.
    if (!type.isEmpty())
        b.setTypeData(type);
    QCOMPARE(TimerActions::sameTimer(a, b), same);
    // Both directions are checked, which matters most where just one side has a type.
    QCOMPARE(TimerActions::sameTimer(b, a), same);
}

// Creates a QCoreApplication without a GUI, which is enough here: the tests show no window but
// need an application object for events and the network.
QTEST_GUILESS_MAIN(TestTimerActions)

#include "tst_timeractions.moc"

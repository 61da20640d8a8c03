// Requests that name one item on the receiver (a channel, a recording to play or delete, a
// timer's title) must reach the simulated receiver as that very item, in both firmware forms; the
// power requests must leave it in the state they name.
#include "answers.h"
#include "http.h"
#include "requests.h"
#include "simulatedreceiver.h"
#include "testdata.h"
#include "url.h"

#include <QTest>
#include <algorithm>
#include <QXmlStreamReader>

using sim::SimulatedReceiver;

namespace {

// Keeps the order of the receiver's own list, so two results can be compared entry by entry.
QStringList references(const QList<SimulatedReceiver::Movie> &movies)
{
    QStringList list;
    for (const auto &m : movies)
        list << m.reference;
    return list;
}

} // namespace

// Qt Test calls init() before and cleanup() after each data row, so each row meets its own newly
// started receiver. A test reads its row from the slot of the same name ending in _data. QVERIFY
// and QCOMPARE return from the test on failure, so later lines can rely on what earlier ones
// checked.
class TestRoundTrip : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void recordingIsPlayedAndDeletedAsListed_data();
    void recordingIsPlayedAndDeletedAsListed();
    void timerTitleIsStoredAndListedWhole_data();
    void timerTitleIsStoredAndListedWhole();
    void listsHoldTheEntriesRealBouquetsHave_data();
    void listsHoldTheEntriesRealBouquetsHave();
    void channelIsZappedRecordedAndLookedUpAsListed_data();
    void channelIsZappedRecordedAndLookedUpAsListed();
    void powerRequestsDoWhatTheySay_data();
    void powerRequestsDoWhatTheySay();

private:
    // Reads the address from the running simulator at each call, so it may be used only between
    // init() and cleanup(), while m_sim is set.
    QString base() const { return Url::baseUrl(QString(), QString(), m_sim->hostAndPort()); }
    // Owned here and replaced for each row, so the firmware, recordings, timers and standby state
    // left by one row can't reach the next.
    std::unique_ptr<SimulatedReceiver> m_sim;
};

void TestRoundTrip::init()
{
    m_sim = std::make_unique<SimulatedReceiver>();
    QVERIFY(m_sim->start());
}

void TestRoundTrip::cleanup()
{
    // Qt Test also runs this after a test that returned early on a failed check, so the old
    // receiver is gone before the next one starts.
    m_sim.reset();
}

void TestRoundTrip::recordingIsPlayedAndDeletedAsListed_data()
{
    QTest::addColumn<bool>("isEnigma2");
    QTest::addColumn<QString>("character"); // one the recording's file name holds
    // Both firmware forms get the same six characters, 12 rows in all. Each character can change a
    // URL's meaning if sent raw: "&" splits parameters, "+" may be read as a blank, "#" starts a
    // fragment and "%" starts an escape.
    for (bool e2 : {true, false}) {
        const char *f = e2 ? "e2" : "e1";
        QTest::addRow("%s ampersand", f) << e2 << "&";
        QTest::addRow("%s plus", f) << e2 << "+";
        QTest::addRow("%s hash", f) << e2 << "#";
        QTest::addRow("%s question mark", f) << e2 << "?";
        QTest::addRow("%s blank", f) << e2 << " ";
        QTest::addRow("%s percent", f) << e2 << "%";
    }
}

void TestRoundTrip::recordingIsPlayedAndDeletedAsListed()
{
    QFETCH(bool, isEnigma2);
    QFETCH(QString, character);
    // Has to come before the first request, because the requests and the element names read below
    // both follow isEnigma2.
    m_sim->setFirmware(isEnigma2 ? sim::Firmware::Enigma2 : sim::Firmware::Enigma1);

    // The reference as the receiver lists it: XML-escaped in the list, decoded by the reader.
    const std::optional<QByteArray> list = Http::sendA(Requests::movieList(base(), isEnigma2));
    QVERIFY(list);
    const QStringList listed = KelvaroTest::texts(*list, isEnigma2 ? "e2servicereference" : "reference");
    QString reference;
    // Looks only at the part after the last "/": "/x+y/a b.ts" matches the blank row but not the
    // plus row. If several recordings match, the last one listed is used.
    for (const QString &r : listed)
        if (r.section(QLatin1Char('/'), -1).contains(character))
            reference = r;
    QVERIFY2(!reference.isEmpty(), "no recording's file name holds that character");
    // Checks the raw answer, where "a&b" must stand as "a&amp;b". Without this, the decoded
    // reference wouldn't show that the list was escaped at all.
    if (reference.contains('&'))
        QVERIFY(list->contains(QString(reference).replace("&", "&amp;").toUtf8()));
    // Taken before the delete request, as the state to compare with. The decoded reference must
    // equal one of the receiver's own, character for character.
    const QStringList before = references(m_sim->movies());
    QVERIFY(before.contains(reference));

    const Http::StatusAndBody played = Http::sendB(Requests::zapRecording(base(), isEnigma2, reference));
    QVERIFY(Answers::zapSucceeded(isEnigma2, played.status));
    if (isEnigma2)
        QVERIFY2(played.body.contains("<e2state>True</e2state>"), played.body.constData());
    QCOMPARE(m_sim->currentServiceReference(), reference);

    const Http::StatusAndBody deleted = Http::sendB(Requests::movieDelete(base(), isEnigma2, reference));
    QCOMPARE(deleted.status, 200);
    // Removes one entry and keeps the order of the rest: from a, b, c, deleting b must leave a, c.
    // A wrong, extra or missing deletion makes the lists differ.
    QStringList expected = before;
    expected.removeOne(reference);
    QCOMPARE(references(m_sim->movies()), expected); // that one, and no other

    // Asks again over HTTP, so the deletion must show in the list a client gets and not just in
    // the simulator's state.
    const std::optional<QByteArray> after = Http::sendA(Requests::movieList(base(), isEnigma2));
    QVERIFY(after);
    QVERIFY(!KelvaroTest::texts(*after, isEnigma2 ? "e2servicereference" : "reference").contains(reference));
}

void TestRoundTrip::timerTitleIsStoredAndListedWhole_data()
{
    QTest::addColumn<bool>("isEnigma2");
    QTest::addColumn<QString>("title");
    for (bool e2 : {true, false}) {
        const char *f = e2 ? "e2" : "e1";
        QTest::addRow("%s ampersand between words", f) << e2 << "Tom & Jerry";
        QTest::addRow("%s non-ASCII letters", f) << e2 << QStringLiteral("Æ Østlandet");
        QTest::addRow("%s query delimiters", f) << e2 << "C++ #1 = 100%? a/b;c";
        // The title holds the literal text "&amp;". A list has to escape it again as "&amp;amp;",
        // so that decoding once gives the title back; decoding twice would give "News & Weather"
        // and fail.
        QTest::addRow("%s entity text", f) << e2 << "News &amp; Weather";
    }
    // Enigma1 escapes nothing but "&" in its lists, so only Enigma2 can list angle brackets.
    QTest::newRow("e2 angle brackets") << true << "<live> & >";
}

void TestRoundTrip::timerTitleIsStoredAndListedWhole()
{
    QFETCH(bool, isEnigma2);
    QFETCH(QString, title);
    m_sim->setFirmware(isEnigma2 ? sim::Firmware::Enigma2 : sim::Firmware::Enigma1);
    // The indexes count from 0, so the first bouquet needs at least two channels and that
    // channel's guide at least 41 events.
    const SimulatedReceiver::Channel channel = m_sim->bouquets().first().channels.at(1);
    const SimulatedReceiver::Event event = m_sim->guide(channel.reference).at(40);
    Requests::TimerRequest timer;
    timer.serviceReference = channel.reference;
    timer.begin = double(event.start);
    // The request takes an end, while the Enigma1 list is checked for a duration. A start of 1000
    // and a duration of 1800 are sent as 1000 and 2800, and must be listed as 1000 and 1800.
    timer.end = double(event.start + event.duration);
    timer.name = title;
    // Same text as the name, so the Enigma1 check on the "description" element below holds
    // whichever of the two the receiver lists there.
    timer.description = title;
    timer.eventId = QString::number(event.id);

    const Http::StatusAndBody added = Http::sendB(Requests::timer(base(), isEnigma2, timer));
    QVERIFY2(Answers::timerSucceeded(isEnigma2, added.body), added.body.constData());
    // Guards the first() calls that follow, which need a list that isn't empty.
    QCOMPARE(m_sim->timerRecords().size(), 1);
    QCOMPARE(m_sim->timerRecords().first().name, title);
    if (isEnigma2)
        QCOMPARE(m_sim->timerRecords().first().description, title);

    // The timer list of the same firmware shows the timer the app added.
    const std::optional<QByteArray> list = Http::sendA(base() + (isEnigma2 ? "/web/timerlist" : "/xml/timers"));
    QVERIFY(list);
    if (isEnigma2) {
        // Comparing with a one-element list also checks the count: a missing entry or a second one
        // fails, as does a changed text.
        QCOMPARE(KelvaroTest::texts(*list, "e2name"), QStringList {title});
        QCOMPARE(KelvaroTest::texts(*list, "e2servicereference"), QStringList {channel.reference});
        QCOMPARE(KelvaroTest::texts(*list, "e2timebegin"), QStringList {QString::number(event.start)});
    } else {
        QCOMPARE(KelvaroTest::texts(*list, "description"), QStringList {title});
        QCOMPARE(KelvaroTest::texts(*list, "reference"), QStringList {channel.reference});
        QCOMPARE(KelvaroTest::texts(*list, "start"), QStringList {QString::number(event.start)});
        QCOMPARE(KelvaroTest::texts(*list, "duration"), QStringList {QString::number(event.duration)});
    }
}

void TestRoundTrip::listsHoldTheEntriesRealBouquetsHave_data()
{
    QTest::addColumn<bool>("isEnigma2");
    QTest::newRow("e2") << true;
    QTest::newRow("e1") << false;
}

// What the demo and the screens meet on a real receiver: an IPTV URL with a query, a name with
// "+", headings (second field 64) and a hidden entry (512), in the first bouquet's list.
void TestRoundTrip::listsHoldTheEntriesRealBouquetsHave()
{
    QFETCH(bool, isEnigma2);
    m_sim->setFirmware(isEnigma2 ? sim::Firmware::Enigma2 : sim::Firmware::Enigma1);
    // The Enigma2 request names the bouquet it wants, while the Enigma1 request takes none.
    const std::optional<QByteArray> list = isEnigma2
        ? Http::sendA(Requests::channelList(base(), m_sim->bouquets().first().reference))
        : Http::sendA(Requests::bouquetList(base(), false));
    QVERIFY(list);
    const QStringList references = KelvaroTest::texts(*list, isEnigma2 ? "e2servicereference" : "reference");
    const QStringList names = KelvaroTest::texts(*list, isEnigma2 ? "e2servicename" : "name");
    // Gives false for an empty list, so an answer without entries can't pass.
    auto any = [](const QStringList &texts, auto test) { return std::any_of(texts.begin(), texts.end(), test); };
    // One single entry must meet all four conditions. The URL's colon is written "%3a" because a
    // plain ":" separates the fields of a reference.
    QVERIFY(any(references, [](const QString &r) {
        return r.startsWith("4097:") && r.contains("http%3a//") && r.contains('&') && r.contains('?');
    }));
    // Matches a whole name, so a longer one such as "Canal+ "Live" (IPTV)" doesn't count.
    QVERIFY(names.contains("Canal+"));
    // Fields count from 0, so section 1 is the second one: "1:64:0" gives "64".
    QVERIFY(any(references, [](const QString &r) { return r.section(':', 1, 1) == "64"; }));
    QVERIFY(any(references, [](const QString &r) { return r.section(':', 1, 1) == "512"; }));
}

void TestRoundTrip::channelIsZappedRecordedAndLookedUpAsListed_data()
{
    QTest::addColumn<bool>("isEnigma2");
    QTest::addColumn<QString>("name");
    for (bool e2 : {true, false}) {
        const char *f = e2 ? "e2" : "e1";
        // Rows give the listed name rather than the reference, which the test looks up in the
        // receiver's answer.
        QTest::addRow("%s satellite channel", f) << e2 << "ZDF HD";
        // "&", "?", "+", "#", "%3a", blanks and double quotes in one reference.
        QTest::addRow("%s iptv URL with a query", f) << e2 << "Canal+ \"Live\" (IPTV)";
        QTest::addRow("%s iptv URL with a blank", f) << e2 << "Live News (IPTV)";
    }
}

void TestRoundTrip::channelIsZappedRecordedAndLookedUpAsListed()
{
    QFETCH(bool, isEnigma2);
    QFETCH(QString, name);
    m_sim->setFirmware(isEnigma2 ? sim::Firmware::Enigma2 : sim::Firmware::Enigma1);

    // The reference as the receiver lists it in the first bouquet, decoded by the XML reader.
    const std::optional<QByteArray> list = isEnigma2
        ? Http::sendA(Requests::channelList(base(), m_sim->bouquets().first().reference))
        : Http::sendA(Requests::bouquetList(base(), false));
    QVERIFY(list);
    const QStringList names = KelvaroTest::texts(*list, isEnigma2 ? "e2servicename" : "name");
    const QStringList listed = KelvaroTest::texts(*list, isEnigma2 ? "e2servicereference" : "reference");
    // Enigma1 lists the bouquet's own reference and name before its services.
    const qsizetype at = names.indexOf(name);
    QVERIFY2(at >= 0, qPrintable(name));
    // The two lists are paired by position, which works only while each entry has both a name and
    // a reference. A heading entry at 0 shifts both alike, so the third service is at 3 in each.
    const QString reference = listed.at(at);
    QVERIFY(!reference.isEmpty());

    const Http::StatusAndBody zapped = Http::sendB(Requests::zap(base(), isEnigma2, reference));
    QVERIFY2(Answers::zapSucceeded(isEnigma2, zapped.status, zapped.body), zapped.body.constData());
    QCOMPARE(m_sim->currentServiceReference(), reference);
    // The zap request carries only the reference, so the name must come from the receiver's side.
    QCOMPARE(m_sim->currentServiceName(), name);

    Requests::TimerRequest timer;
    timer.serviceReference = reference;
    timer.begin = 1900000000;
    timer.end = 1900001800;
    timer.name = QStringLiteral("Live");
    QVERIFY(Answers::timerSucceeded(isEnigma2, Http::sendB(Requests::timer(base(), isEnigma2, timer)).body));
    QCOMPARE(m_sim->timerRecords().size(), 1);
    QCOMPARE(m_sim->timerRecords().first().reference, reference);

    // The Enigma1 guide answer names the service it was asked for.
    if (!isEnigma2) {
        const std::optional<QByteArray> guide = Http::sendA(Requests::serviceEPG(base(), false, reference));
        QVERIFY(guide);
        // value(0) gives an empty string when the element is missing, so the comparison fails
        // instead of reading past the end of the list.
        QCOMPARE(KelvaroTest::texts(*guide, "reference").value(0), reference);
        QCOMPARE(KelvaroTest::texts(*guide, "name").value(0), name);
    }
}

void TestRoundTrip::powerRequestsDoWhatTheySay_data()
{
    QTest::addColumn<bool>("isEnigma2");
    QTest::addColumn<bool>("wake"); // false: standby
    QTest::addColumn<bool>("startInStandby");
    for (bool e2 : {true, false}) {
        const char *f = e2 ? "e2" : "e1";
        QTest::addRow("%s standby when awake", f) << e2 << false << false;
        // This row and the "wake up when awake" row start in the state they ask for. A request
        // that merely toggled would turn standby off here and fail.
        QTest::addRow("%s standby when in standby", f) << e2 << false << true;
        QTest::addRow("%s wake up when in standby", f) << e2 << true << true;
        QTest::addRow("%s wake up when awake", f) << e2 << true << false;
    }
}

void TestRoundTrip::powerRequestsDoWhatTheySay()
{
    QFETCH(bool, isEnigma2);
    QFETCH(bool, wake);
    QFETCH(bool, startInStandby);
    m_sim->setFirmware(isEnigma2 ? sim::Firmware::Enigma2 : sim::Firmware::Enigma1);
    m_sim->setStandby(startInStandby);
    const QString url = wake ? Requests::wakeup(base(), isEnigma2) : Requests::standby(base(), isEnigma2);
    // Needs only that an answer arrived; the result is judged by the receiver's state below.
    QVERIFY(Http::sendA(url));
    // The expected state depends on the request alone, not on startInStandby: wake false must end
    // in standby, wake true out of it.
    QCOMPARE(m_sim->inStandby(), !wake);
    // A restart is ruled out separately, since the standby state alone wouldn't reveal one.
    QCOMPARE(m_sim->rebootCount(), 0);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestRoundTrip)
#include "tst_roundtrip.moc"

// The guide screens through their controllers, against the simulated receiver in both firmwares:
// one channel's guide in day sections (filled after the fetch has returned), the error row after
// bad or over-long answers, the event cell's texts, the detail opened from a row, the timer
// request with titles that need escaping, the result alerts, and the zap.
#include "connectionstatus.h"
#include "currenteventviewcontroller.h"
#include "eventtableviewcell.h"
#include "eventviewcontroller.h"
#include "fuzzydateformatter.h"
#include "kelvarotest.h"
#include "myeventcellview.h"
#include "simulatedreceiver.h"
#include "testdata.h"

#include <QTimeZone>
#include <QtTest>
#include <cmath>

using sim::FaultKind;
using sim::Firmware;

// Makes FaultKind known to Qt's meta type system, so that the data tables can hold it in a column
// and QFETCH can read it back. The macro specialises a Qt template and therefore stands at global
// scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(sim::FaultKind)

namespace {

// The tests compare this title exactly, both to find the error row and to show that there is none.
// A new wording in the screen has to be followed here, or the checks for its absence would pass
// whatever the guide shows.
const QString ErrorTitle = QStringLiteral("Error retrieving Data");

// A guide screen on a navigation stack that is on screen, as the channel browser leaves it.
struct GuideStack
{
    // The struct owns the navigation controller. guide is a plain pointer that is handed over with
    // the push and not deleted here, so use it only while the stack exists.
    std::unique_ptr<NavigationController> nav;
    EventViewController *guide = nullptr;

    // An empty clock leaves the controller's own time in place. Tests that need a fixed "today"
    // pass a function that returns seconds since the epoch.
    GuideStack(const QString &reference, const QString &name, std::function<double()> clock = {})
    {
        nav = std::make_unique<NavigationController>(new ViewController(QStringLiteral("MissingInterface"), QUrl()));
        KelvaroTest::appear(nav.get());
        // Reference, name and clock are set before the push, because the push loads the screen and
        // the fetch goes out during it. Set afterwards, they would come too late for the request.
        guide = new EventViewController;
        guide->setServiceReference(reference);
        guide->setServiceName(name);
        if (clock)
            guide->setClock(clock);
        // When this returns the guide has been requested, but its events are not in the sections
        // yet. Tests call waitForIdle() before they look at rows.
        nav->pushViewController(guide, false);
    }

    TableView *table() const { return guide->tableView(); }

    // Taps the row and returns the detail screen then on top.
    CurrentEventViewController *open(int section, int row)
    {
        return KelvaroTest::openRow<CurrentEventViewController>(nav.get(), table(), section, row);
    }
};

// Every event of the screen, sections in order.
QList<std::shared_ptr<Event>> allEvents(EventViewController *guide)
{
    // The order is by section, then by row, and not by time: an event from two days back sits in
    // Later and so comes after tomorrow's. The error record goes to Later as well, which is why
    // badAnswersEndInTheErrorRow can look for it at the very end.
    QList<std::shared_ptr<Event>> all;
    for (int s = 0; s < 4; ++s)
        all += guide->eventsInSection(s);
    return all;
}

// Section of an instant by its distance from the reference midnight, as the day words go.
int sectionOf(double begin, double thisNight)
{
    // Adding 0.9 and cutting towards zero moves the last second before midnight into the coming
    // day. A start 1 s before midnight gives -0.1, cut to 0, hence Today; 2 s before gives -1.1,
    // cut to -1, hence Yesterday. A day counts as 86400 s from the reference midnight.
    const double k = std::trunc(begin - thisNight + 0.9);
    if (k >= 0 && k <= 86399)
        return 1;
    if (k >= 86400 && k <= 172799)
        return 2;
    if (k >= -86400 && k <= -1)
        return 0;
    // Whatever fits none of the three days lands here, in the past as well as in the future. A
    // start 25 h before midnight gives -89999, below -86400, and so counts as Later.
    return 3;
}

// Passing nullopt for begin makes a record without a start, like the error record; nullopt for end
// leaves the event open. Descriptions, event id and time text are not touched, so a test sets
// those it needs.
std::shared_ptr<Event> makeEvent(const QString &title, std::optional<double> begin, std::optional<double> end)
{
    auto event = std::make_shared<Event>();
    event->setTitle(title);
    event->setBegin(begin);
    event->setEnd(end);
    return event;
}

// A QString column cannot tell an absent text from an empty one, and the code under test meets
// both. The word "<absent>" in a data row stands for nullopt; an empty string stays an empty
// string.
std::optional<QString> optionalText(const QString &text)
{
    return text == QLatin1String("<absent>") ? std::nullopt : std::optional<QString>(text);
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, with init() and cleanup()
// around every data row. All rows share one simulated receiver, so a test may change its faults,
// timers and channel freely only because init() resets them.
class TestGuide : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // The helper supplies the isEnigma2 column that guideInDaySections() fetches. The other tests
    // with these rows read m_isEnigma2 instead, which init() derives from the row's name.
    void guideInDaySections_data() { KelvaroTest::addFirmwareRows(); }
    void guideInDaySections();
    void daySectionsAtTheirBoundaries_data();
    void daySectionsAtTheirBoundaries();
    void sectionsKeepTheReceiversOrder();
    void descriptionsFallBack_data();
    void descriptionsFallBack();
    void badAnswersEndInTheErrorRow_data();
    void badAnswersEndInTheErrorRow();
    void misEncodedNameCostsOneLetter_data();
    void misEncodedNameCostsOneLetter();
    void unformableUrlFetchesNothing();
    void tapOpensTheRowsEvent_data();
    void tapOpensTheRowsEvent();
    void timerTitleArrivesWhole_data();
    void timerTitleArrivesWhole();
    void timerFailuresAlert_data();
    void timerFailuresAlert();
    void errorRecordInTheDetail_data() { KelvaroTest::addFirmwareRows(); }
    void errorRecordInTheDetail();
    void zapSwitchesToTheEventsChannel_data() { KelvaroTest::addFirmwareRows(); }
    void zapSwitchesToTheEventsChannel();
    void eventTableViewCellTimeText_data();
    void eventTableViewCellTimeText();
    void timersMarkTheirEvents_data() { KelvaroTest::addFirmwareRows(); }
    void timersMarkTheirEvents();
    void timerMarginsMarkOnlyTheTimedEvent_data();
    void timerMarginsMarkOnlyTheTimedEvent();
    void unreadableTimerListMarksNothing_data();
    void unreadableTimerListMarksNothing();

private:
    sim::SimulatedReceiver::Channel channelNamed(const QString &name) const;
    std::unique_ptr<sim::SimulatedReceiver> m_receiver;
    // Set anew by init() for each row. Test bodies use it to choose between the two firmwares'
    // paths and parameter names.
    bool m_isEnigma2 = true;
};

void TestGuide::initTestCase()
{
    // Started once for the whole run. If the start fails, Qt Test skips all test functions, so
    // none of them has to check the receiver again.
    m_receiver = std::make_unique<sim::SimulatedReceiver>();
    QVERIFY(m_receiver->start());
}

// Only a row whose name begins with "enigma1" runs against the old firmware. Tests without data
// and rows such as "yesterday" run as Enigma2, so a new Enigma1 row has to begin with exactly that
// word.
void TestGuide::init()
{
    // Every data tag names its firmware first.
    m_isEnigma2 = !QTest::currentDataTag() || !QByteArray(QTest::currentDataTag()).startsWith("enigma1");
    m_receiver->clearFaults();
    m_receiver->resetState();
    m_receiver->setFirmware(m_isEnigma2 ? Firmware::Enigma2 : Firmware::Enigma1);
    // The log is emptied after the other resets, so the commands a test counts are those it caused
    // itself.
    m_receiver->clearRequestLog();
    // Set for every row, not once, because unformableUrlFetchesNothing() puts an unusable host
    // here and the tests after it need the simulated receiver back.
    ConnectionStatus::connectionStatus()->setActiveReceiver(m_receiver->hostAndPort(), QStringLiteral("root"),
                                                            QStringLiteral("pw"), m_isEnigma2);
}

void TestGuide::cleanup()
{
    // Runs after a failed row too, so an alert that a broken test left open does not count in the
    // next one. By now the test's GuideStack is gone, and the wait lets remaining work finish
    // before the next init() resets the receiver.
    KelvaroTest::dismissAllPopups();
    KelvaroTest::waitForIdle();
}

sim::SimulatedReceiver::Channel TestGuide::channelNamed(const QString &name) const
{
    // The first match in bouquet order wins when a name occurs twice. An unknown name yields a
    // default-constructed channel, not an error, which is why some callers check the reference
    // first.
    for (const auto &bouquet : m_receiver->bouquets())
        for (const auto &channel : bouquet.channels)
            if (channel.name == name)
                return channel;
    return {};
}

void TestGuide::guideInDaySections()
{
    QFETCH(bool, isEnigma2);
    const auto channel = channelNamed("Das Erste HD");
    QVERIFY(!channel.reference.isEmpty());
    // The simulated guide moves with the clock, so it may change while the screen loads. It is
    // read before and after, and the comparison below takes the reading whose length matches the
    // screen.
    const auto before = m_receiver->guide(channel.reference);
    GuideStack stack(channel.reference, channel.name);
    EventViewController *guide = stack.guide;

    // The fetch is over when the screen has loaded; the window asks for rows before the events
    // are handled, and finds only the four headers.
    QCOMPARE(guide->title(), channel.name);
    QCOMPARE(stack.table()->count(), 4);
    // Only the guide has been requested at this point. The timer list is asked for later: after
    // waitForIdle(), timersMarkTheirEvents() finds two commands in the log.
    QCOMPARE(m_receiver->commandLog(),
             QStringList{(isEnigma2 ? "/web/epgservice?sRef=" : "/xml/serviceepg?ref=") + channel.reference});

    KelvaroTest::waitForIdle();
    const auto after = m_receiver->guide(channel.reference);
    const QList<std::shared_ptr<Event>> events = allEvents(guide);
    QVERIFY(events.size() > 20);
    // Below 99 the guide is complete, since that is the number of events after which an over-long
    // answer is broken off with the error row, as badAnswersEndInTheErrorRow() shows.
    QVERIFY(events.size() < 99);
    // Once the deliveries are handled the table shows every event under its section's header.
    QCOMPARE(stack.table()->count(), 4 + events.size());
    QCOMPARE(stack.table()->numberOfSections(), 4);
    const QStringList headers{"Yesterday", "Today", "Tomorrow", "Later"};
    for (int s = 0; s < 4; ++s) {
        QCOMPARE(stack.table()->headerTitle(s), std::optional<QString>(headers[s]));
        QVERIFY2(!guide->eventsInSection(s).isEmpty(), qPrintable(headers[s]));
    }

    // Every event of the receiver exactly once, in its section, in the receiver's order within it.
    // Just after midnight the guide's first events are two days back, and those are "Later" too.
    const auto &guideData = events.size() == before.size() ? before : after;
    QCOMPARE(events.size(), guideData.size());
    // The midnight comes from the screen's own formatter, so the expected sections are counted
    // from the same instant as the real ones. The check below must stay ahead of the loop, which
    // dereferences the value.
    const std::optional<double> thisNight = guide->formatter()->thisNight();
    QVERIFY(thisNight);
    bool crossesMidnight = false;
    int rowsSeen[4] = {0, 0, 0, 0};
    for (const auto &e : guideData) {
        const int section = sectionOf(double(e.start), *thisNight);
        // The counter turns the receiver's single list into row numbers per section. If two events
        // have already gone to Today, the next one for Today is expected in row 2, whatever was
        // sent to other sections in between.
        const int r = rowsSeen[section]++;
        // value() gives a null pointer when the section has fewer rows than expected, so the next
        // line fails the test, where at() would go out of range.
        const auto &event = guide->eventsInSection(section).value(r);
        QVERIFY(event);
        QCOMPARE(event->title(), std::optional<QString>(e.title));
        QCOMPARE(event->begin(), std::optional<double>(double(e.start)));
        QCOMPARE(stack.table()->cellAt({section, r}).value("height").toDouble(), 48.0);
        QCOMPARE(KelvaroTest::labelText(stack.table(), {section, r}, "titleLabel"), e.title);
        // The start label is the time alone: no day word.
        const QString start = KelvaroTest::labelText(stack.table(), {section, r}, "startLabel");
        QVERIFY(!start.isEmpty());
        QVERIFY2(!start.contains(headers[section]), qPrintable(start));
        // The end must lie strictly after midnight; a programme that stops on the stroke of it
        // does not count as crossing. Without this flag the test could pass on a guide in which no
        // programme spans the day change.
        if (section == 0 && e.start + e.duration > *thisNight)
            crossesMidnight = true;
    }
    for (int s = 0; s < 4; ++s)
        QCOMPARE(rowsSeen[s], int(guide->eventsInSection(s).size()));
    // The late programme that started yesterday and ends today stays in Yesterday.
    QVERIFY(crossesMidnight);

    // The event running now is described as such; the others by their section.
    int running = 0;
    const double now = QDateTime::currentSecsSinceEpoch();
    for (int s = 0; s < 4; ++s) {
        for (int r = 0; r < guide->eventsInSection(s).size(); ++r) {
            const auto &event = guide->eventsInSection(s).at(r);
            const QVariantMap values = stack.table()->cellAt({s, r}).value("values").toMap();
            const QString description = values.value("accessibleDescription").toString();
            // Only the beginning is compared, since the cell may add to the section's name, for
            // instance ", running now" or ", timer set".
            QVERIFY(description.startsWith(headers[s]));
            if (values.value("runningNow").toBool()) {
                ++running;
                // The start belongs to the programme and the end does not. When one programme ends
                // at 20:15 and the next begins at 20:15, only the second runs at that instant,
                // which is how the count below can be exactly one.
                QVERIFY(*event->begin() <= now && now < *event->end());
                QCOMPARE(description, headers[s] + ", running now");
            }
        }
    }
    QCOMPARE(running, 1);
}

void TestGuide::daySectionsAtTheirBoundaries_data()
{
    QTest::addColumn<QDateTime>("begin");
    QTest::addColumn<int>("section");
    const QTimeZone berlin("Europe/Berlin");
    // The 14th is "today" in this table. Berlin does not change its clocks until the end of March,
    // so the days used here all have 24 hours and the fixed 86400 s per day hold.
    auto at = [&](int day, int hour, int minute, int second = 0) {
        return QDateTime(QDate(2024, 3, day), QTime(hour, minute, second), berlin);
    };
    QTest::newRow("today at midnight") << at(14, 0, 0) << 1;
    QTest::newRow("today 23:30, ending tomorrow") << at(14, 23, 30) << 1;
    // Starts within 0.9 s of midnight are worded with the coming day.
    QTest::newRow("yesterday, last second") << at(13, 23, 59, 59) << 1;
    QTest::newRow("yesterday, second to last") << at(13, 23, 59, 58) << 0;
    QTest::newRow("yesterday at midnight") << at(13, 0, 0) << 0;
    QTest::newRow("tomorrow at midnight") << at(15, 0, 0) << 2;
    QTest::newRow("tomorrow 23:59") << at(15, 23, 59) << 2;
    QTest::newRow("two days ahead") << at(16, 0, 0) << 3;
    // The 12th at 23:00 is 25 hours before today's midnight, one hour too early for Yesterday.
    QTest::newRow("two days back") << at(12, 23, 0) << 3;
}

void TestGuide::daySectionsAtTheirBoundaries()
{
    QFETCH(QDateTime, begin);
    QFETCH(int, section);
    // A reference that forms no URL: nothing is fetched, the sections start empty.
    const double noon = QDateTime(QDate(2024, 3, 14), QTime(12, 0), QTimeZone("Europe/Berlin")).toSecsSinceEpoch();
    GuideStack stack("1:0:1 with blanks", "Test", [noon] { return noon; });
    // Zone and locale are fixed before the event is added, because its section depends on where
    // midnight falls and its text on the language and the 24-hour clock. With the machine's own
    // settings the result would differ from place to place.
    stack.guide->formatter()->setTimeZone("Europe/Berlin");
    stack.guide->formatter()->setLocale(QLocale("en_GB"));
    KelvaroTest::waitForIdle();

    const double start = double(begin.toSecsSinceEpoch());
    // The event is handed straight to the screen, without a receiver answer. The wait above has
    // let everything the push set off finish, so the sections hold only this one.
    stack.guide->addEvent(makeEvent("Programme", start, start + 3600));
    for (int s = 0; s < 4; ++s)
        QCOMPARE(stack.guide->eventsInSection(s).size(), s == section ? 1 : 0);
    // The event's time text is the day-worded medium date; the cell shows the time alone.
    stack.table()->reloadData();
    QCOMPARE(KelvaroTest::labelText(stack.table(), {section, 0}, "startLabel"), begin.toString("HH:mm"));
    // Only the day word follows the 0.9 s shift, not the time: the start at 23:59:59 on the 13th
    // reads "Today, 23:59".
    if (section == 1)
        QCOMPARE(stack.guide->eventsInSection(1).at(0)->timeString(),
                 std::optional<QString>("Today, " + begin.toString("HH:mm")));
}

void TestGuide::sectionsKeepTheReceiversOrder()
{
    const QTimeZone berlin("Europe/Berlin");
    const double noon = QDateTime(QDate(2024, 3, 14), QTime(12, 0), berlin).toSecsSinceEpoch();
    GuideStack stack("1:0:1 with blanks", "Test", [noon] { return noon; });
    stack.guide->formatter()->setTimeZone("Europe/Berlin");
    KelvaroTest::waitForIdle();
    // Out of time order, as a receiver may send them; the error record (no start) goes to Later.
    const double h = 3600;
    // Counted from noon on the 14th: +10 h is 22:00 today and -6 h is 06:00 today; +34 h is 22:00
    // tomorrow and +14 h is 02:00 tomorrow. In each pair the later programme arrives first, so
    // sorting by time would show.
    const QList<std::pair<QString, std::optional<double>>> arriving{
        {"Late news", noon + 10 * h}, {"Early news", noon - 6 * h}, {"Next week", noon + 7 * 24 * h},
        {"Tomorrow late", noon + 34 * h}, {"Last week", noon - 7 * 24 * h}, {"Tomorrow early", noon + 14 * h},
        {ErrorTitle, std::nullopt}};
    // Each programme lasts one hour and none of these hours contains noon, which the last check
    // relies on. The record without a start gets no end either.
    for (const auto &[title, begin] : arriving)
        stack.guide->addEvent(makeEvent(title, begin, begin ? std::optional<double>(*begin + h) : std::nullopt));
    stack.guide->addEvent(nullptr); // an absent event changes nothing
    auto titles = [&](int section) {
        QStringList list;
        for (const auto &event : stack.guide->eventsInSection(section))
            list << event->title().value_or(QString());
        return list;
    };
    // "Last week" does not fall into Yesterday: that section reaches back one day only, and older
    // starts go to Later.
    QCOMPARE(titles(0), QStringList());
    QCOMPARE(titles(1), (QStringList{"Late news", "Early news"}));
    QCOMPARE(titles(2), (QStringList{"Tomorrow late", "Tomorrow early"}));
    QCOMPARE(titles(3), (QStringList{"Next week", "Last week", ErrorTitle}));
    stack.table()->reloadData();
    // Four headers and the seven events of the list. The null event has added no row.
    QCOMPARE(stack.table()->count(), 4 + 7);
    // Nothing runs at the injected noon.
    for (int s = 0; s < 4; ++s)
        for (int r = 0; r < stack.guide->eventsInSection(s).size(); ++r)
            QVERIFY(!stack.table()->cellAt({s, r}).value("values").toMap().value("runningNow").toBool());
}

void TestGuide::descriptionsFallBack_data()
{
    // The cell prefers the short text and the detail the extended one. Each falls back to the
    // other when its own is empty or absent, and with neither the text is empty.
    QTest::addColumn<QString>("shortText");
    QTest::addColumn<QString>("extended");
    QTest::addColumn<QString>("inCell");
    QTest::addColumn<QString>("inDetail");
    QTest::newRow("both") << "Daily" << "The whole story" << "Daily" << "The whole story";
    QTest::newRow("short empty") << "" << "The whole story" << "The whole story" << "The whole story";
    QTest::newRow("short absent") << "<absent>" << "The whole story" << "The whole story" << "The whole story";
    QTest::newRow("extended empty") << "Daily" << "" << "Daily" << "Daily";
    QTest::newRow("extended absent") << "Daily" << "<absent>" << "Daily" << "Daily";
    QTest::newRow("both absent") << "<absent>" << "<absent>" << "" << "";
}

void TestGuide::descriptionsFallBack()
{
    QFETCH(QString, shortText);
    QFETCH(QString, extended);
    QFETCH(QString, inCell);
    QFETCH(QString, inDetail);
    GuideStack stack("1:0:1 with blanks", "Test");
    KelvaroTest::waitForIdle();
    // Three days ahead is Later at any time of day, so the real clock will do and the event is
    // expected at section 3, row 0. It has no end, and the row still opens.
    auto event = makeEvent("News", double(QDateTime::currentSecsSinceEpoch()) + 3 * 86400, std::nullopt);
    event->setSdescription(optionalText(shortText));
    event->setEdescription(optionalText(extended));
    stack.guide->addEvent(event);
    stack.table()->reloadData();
    // The label named endLabel carries the description in this cell, not an end time.
    QCOMPARE(KelvaroTest::labelText(stack.table(), {3, 0}, "endLabel"), inCell);
    QCOMPARE(KelvaroTest::labelText(stack.table(), {3, 0}, "titleLabel"), QStringLiteral("News"));
    const QVariantMap title = stack.table()->cellAt({3, 0}).value("labels").toMap().value("titleLabel").toMap();
    QCOMPARE(title.value("bold").toBool(), true);
    QCOMPARE(title.value("size").toDouble(), 13.0);
    const QVariantMap end = stack.table()->cellAt({3, 0}).value("labels").toMap().value("endLabel").toMap();
    QCOMPARE(end.value("bold").toBool(), false);
    QCOMPARE(end.value("size").toDouble(), 11.0);
    QCOMPARE(end.value("color").value<QColor>().name(), QStringLiteral("#6a737d"));

    CurrentEventViewController *detail = stack.open(3, 0);
    QVERIFY(detail);
    QCOMPARE(detail->textView(), inDetail);
    QCOMPARE(detail->eventTitle().text, QStringLiteral("News"));
    QCOMPARE(detail->eventTitle().font, Font::boldSystemFontOfSize(16));
}

void TestGuide::badAnswersEndInTheErrorRow_data()
{
    QTest::addColumn<FaultKind>("fault");
    QTest::addColumn<int>("minEvents");
    QTest::addColumn<int>("maxEvents");
    // The 99 programmes are those kept before the reading stops; the error record comes on top and
    // is not counted in these limits.
    QTest::newRow("enigma2 10,000 events") << FaultKind::Oversized << 99 << 99;
    QTest::newRow("enigma1 10,000 events") << FaultKind::Oversized << 99 << 99;
    QTest::newRow("enigma2 http 500") << FaultKind::Http500 << 0 << 0;
    QTest::newRow("enigma1 http 500") << FaultKind::Http500 << 0 << 0;
    // An answer that breaks in the middle keeps what was read before the break: at least one
    // event, but fewer than the 99 of an over-long answer. For the entity bomb even none is
    // accepted.
    QTest::newRow("enigma2 cut off") << FaultKind::Truncated << 1 << 98;
    QTest::newRow("enigma2 malformed") << FaultKind::Malformed << 1 << 98;
    QTest::newRow("enigma2 entity bomb") << FaultKind::EntityBomb << 0 << 98;
}

void TestGuide::badAnswersEndInTheErrorRow()
{
    QFETCH(FaultKind, fault);
    QFETCH(int, minEvents);
    QFETCH(int, maxEvents);
    // The fault has to be in place before the GuideStack is built, since its constructor already
    // fetches. The two firmwares serve the guide under different paths.
    m_receiver->setFault(m_isEnigma2 ? "/web/epgservice" : "/xml/serviceepg", fault);
    const auto channel = channelNamed("ZDF HD");
    GuideStack stack(channel.reference, channel.name);
    KelvaroTest::waitForIdle();

    const QList<std::shared_ptr<Event>> events = allEvents(stack.guide);
    // Checked first because last() must not be called on an empty list.
    QVERIFY(!events.isEmpty());
    // The error record comes last, in Later, with an empty start and description.
    QCOMPARE(events.last()->title(), std::optional<QString>(ErrorTitle));
    // events() is the list behind section 3, so its last index is also the row of the error record
    // in the table.
    const int later = int(stack.guide->events().size()) - 1;
    QCOMPARE(stack.guide->events().at(later), events.last());
    QCOMPARE(KelvaroTest::labelText(stack.table(), {3, later}, "titleLabel"), ErrorTitle);
    QCOMPARE(KelvaroTest::labelText(stack.table(), {3, later}, "startLabel"), QString());
    QCOMPARE(KelvaroTest::labelText(stack.table(), {3, later}, "endLabel"), QString());
    // One is taken off for the error record, which leaves the programmes that were really read.
    const int read = int(events.size()) - 1;
    QVERIFY2(read >= minEvents && read <= maxEvents, qPrintable(QString::number(read)));
    for (int i = 0; i < read; ++i)
        QVERIFY(events.at(i)->title() != std::optional<QString>(ErrorTitle));
    QCOMPARE(stack.table()->count(), 4 + events.size());
}

void TestGuide::misEncodedNameCostsOneLetter_data()
{
    // Qt Test demands a column before rows can be added. The value is never fetched; only the row
    // names matter, as init() picks the firmware from them.
    QTest::addColumn<int>("unused");
    QTest::newRow("enigma2") << 0;
    QTest::newRow("enigma1") << 0;
}

void TestGuide::misEncodedNameCostsOneLetter()
{
    // One invalid byte in one name: the whole guide is listed, that letter read as U+FFFD.
    const auto channel = channelNamed("ZDF HD");
    int whole = 0;
    {
        // The same channel is first read without a fault to learn how many events it has. The
        // inner scope ends this screen before the fault is set and the second one is built.
        GuideStack stack(channel.reference, channel.name);
        KelvaroTest::waitForIdle();
        whole = int(allEvents(stack.guide).size());
    }
    m_receiver->setFault(m_isEnigma2 ? "/web/epgservice" : "/xml/serviceepg", FaultKind::BadUtf8);
    GuideStack stack(channel.reference, channel.name);
    KelvaroTest::waitForIdle();
    const QList<std::shared_ptr<Event>> events = allEvents(stack.guide);
    QCOMPARE(int(events.size()), whole);
    int replaced = 0;
    for (const auto &event : events) {
        QVERIFY(event->title() != std::optional<QString>(ErrorTitle));
        // The three texts are searched together, so the test does not depend on which of them
        // holds the bad byte. The total must be exactly one: more would mean that intact letters
        // around it were lost too.
        const QString texts = event->title().value_or(QString()) + event->sdescription().value_or(QString())
                              + event->edescription().value_or(QString());
        replaced += int(texts.count(QChar(QChar::ReplacementCharacter)));
    }
    QCOMPARE(replaced, 1);
}

void TestGuide::unformableUrlFetchesNothing()
{
    // References go out escaped, so only a base that forms no URL (a host typed with a blank)
    // leaves the guide unfetched: four empty sections and nothing sent.
    ConnectionStatus::connectionStatus()->setActiveReceiver(QStringLiteral("box with a blank"), QStringLiteral("root"),
                                                            QStringLiteral("pw"), true);
    // The screen is built after the host has been replaced, because the fetch starts with the
    // push. The reference is an ordinary one, so an empty log is owed to the host alone.
    GuideStack stack("1:0:19:283D:3FB:1:C00000:0:0:0:", "Broken");
    KelvaroTest::waitForIdle();
    QCOMPARE(m_receiver->commandLog(), QStringList());
    QCOMPARE(stack.table()->count(), 4);
    QVERIFY(allEvents(stack.guide).isEmpty());
}

void TestGuide::tapOpensTheRowsEvent_data()
{
    QTest::addColumn<int>("section");
    QTest::newRow("yesterday") << 0;
    QTest::newRow("today") << 1;
    QTest::newRow("tomorrow") << 2;
    QTest::newRow("later") << 3;
}

void TestGuide::tapOpensTheRowsEvent()
{
    QFETCH(int, section);
    const auto channel = channelNamed("Das Erste HD");
    GuideStack stack(channel.reference, channel.name);
    KelvaroTest::waitForIdle();
    const auto &list = stack.guide->eventsInSection(section);
    // Yesterday holds a single event late in the day (the guide starts at this time yesterday).
    QVERIFY(!list.isEmpty());
    // The last row but one where there are two: a wrong section or row shows as another event.
    const int row = std::max(0, int(list.size()) - 2);
    // With ten events row 8 is tapped; with a single one, 1 - 2 is negative and the maximum brings
    // it back to row 0.
    CurrentEventViewController *detail = stack.open(section, row);
    QVERIFY(detail);
    QCOMPARE(stack.guide->currentEventViewController(), detail);
    // Shared pointers compare by address, so the detail must hold the very event of the row; a
    // copy with the same texts would fail.
    QCOMPARE(detail->event(), list.at(row));
    QCOMPARE(detail->serviceReference(), std::optional<QString>(channel.reference));
    QVERIFY(detail->isViewLoaded());
    QCOMPARE(detail->eventTitle().text, list.at(row)->title().value_or(QString()));
    QVERIFY(detail->eventStartEnd().text.contains(" - "));
    QCOMPARE(detail->recordTintColor(), QColor(Qt::red));
}

void TestGuide::timerTitleArrivesWhole_data()
{
    QTest::addColumn<QString>("channelName");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("escaped");
    // An unescaped ampersand would end the query value, and the receiver would see a title of just
    // "Tom ".
    QTest::newRow("enigma2 ampersand") << "Das Erste HD" << "Tom & Jerry" << "Tom%20%26%20Jerry";
    QTest::newRow("enigma1 ampersand") << "Das Erste HD" << "Tom & Jerry" << "Tom%20%26%20Jerry";
    // The title is escaped byte by byte from its UTF-8 form: Æ is C3 86, Ø is C3 98, and the blank
    // becomes %20, not a plus sign.
    QTest::newRow("enigma2 non-ascii") << "ZDF HD" << "Æ Østlandet" << "%C3%86%20%C3%98stlandet";
    QTest::newRow("enigma1 non-ascii") << "ZDF HD" << "Æ Østlandet" << "%C3%86%20%C3%98stlandet";
}

void TestGuide::timerTitleArrivesWhole()
{
    QFETCH(QString, channelName);
    QFETCH(QString, title);
    QFETCH(QString, escaped);
    const auto channel = channelNamed(channelName);
    GuideStack stack(channel.reference, channel.name);
    KelvaroTest::waitForIdle();
    // The title is searched for because its section depends on the time of day. Both loop
    // conditions test found, so the search stops at the first match.
    std::optional<IndexPath> found;
    for (int s = 0; s < 4 && !found; ++s)
        for (int r = 0; r < stack.guide->eventsInSection(s).size() && !found; ++r)
            if (stack.guide->eventsInSection(s).at(r)->title() == std::optional<QString>(title))
                found = IndexPath{s, r};
    QVERIFY2(found, qPrintable(title));
    CurrentEventViewController *detail = stack.open(found->section, found->row);
    QVERIFY(detail);
    const std::shared_ptr<Event> event = detail->event();
    // The guide and timer list requests are dropped from the log, so the single entry expected
    // further down is the timer request.
    m_receiver->clearRequestLog();

    // The answer is in when the click returns, so the alert and the receiver's timers can be
    // checked at once, without waitForIdle().
    detail->RecordEventClick();
    const QList<AlertView *> alerts = KelvaroTest::alerts();
    QCOMPARE(alerts.size(), 1);
    QCOMPARE(alerts.first()->title(), QStringLiteral("Timer Successfully added"));
    QCOMPARE(alerts.first()->message(), "Event:" + title + " will be recorded");
    QCOMPARE(alerts.first()->buttonTitles(), QStringList{"OK"});

    const auto timers = m_receiver->timerRecords();
    QCOMPARE(timers.size(), 1);
    QCOMPARE(timers.first().name, title);
    QCOMPARE(timers.first().reference, channel.reference);
    QCOMPARE(timers.first().begin, qint64(*event->begin()));
    QCOMPARE(timers.first().end, qint64(*event->end()));
    QVERIFY(!timers.first().justPlay);
    QCOMPARE(timers.first().afterEvent, 0);
    // Short description and event id are compared for Enigma2 only. The Enigma1 request uses its
    // descr parameter for the title, as the check of the log shows.
    if (m_isEnigma2) {
        QCOMPARE(timers.first().description, event->sdescription().value_or(QString()));
        QCOMPARE(timers.first().eit, event->eit().value_or(QString()));
    }
    // On the wire the title is one escaped query value.
    const QStringList log = m_receiver->commandLog();
    QCOMPARE(log.size(), 1);
    // The ampersands on both sides pin the complete value. A title that was cut short or sent raw
    // would not match, nor would one escaped twice.
    QVERIFY2(log.first().contains((m_isEnigma2 ? "&name=" : "&descr=") + escaped + "&"), qPrintable(log.first()));

    QVERIFY(KelvaroTest::answerAlert(0));
    QVERIFY(KelvaroTest::alerts().isEmpty());
    QCOMPARE(KelvaroTest::top<CurrentEventViewController>(stack.nav.get()), detail);
}

void TestGuide::timerFailuresAlert_data()
{
    // A conflict is no fault of the connection and has no FaultKind, so the column holds words.
    // The other words must be names that faultKindFromName() knows, since its result is
    // dereferenced unchecked.
    QTest::addColumn<QString>("failure");
    QTest::newRow("enigma2 conflict") << "conflict";
    QTest::newRow("enigma1 conflict") << "conflict";
    QTest::newRow("enigma2 http500") << "http500";
    QTest::newRow("enigma1 http500") << "http500";
    QTest::newRow("enigma2 no answer") << "no-answer";
}

void TestGuide::timerFailuresAlert()
{
    QFETCH(QString, failure);
    const auto channel = channelNamed("ZDF HD");
    GuideStack stack(channel.reference, channel.name);
    KelvaroTest::waitForIdle();
    CurrentEventViewController *detail = stack.open(2, 0);
    QVERIFY(detail);
    const QString title = detail->event()->title().value_or(QString());
    const QString path = m_isEnigma2 ? "/web/timeradd" : "/addTimerEvent";
    int expectedTimers = 0;
    if (failure == "conflict") {
        // The receiver takes the first; the same event again overlaps it (Enigma2: e2state False).
        detail->RecordEventClick();
        QCOMPARE(KelvaroTest::lastAlert()->title(), QStringLiteral("Timer Successfully added"));
        QVERIFY(KelvaroTest::answerAlert(0));
        // The timer accepted first stays on the receiver and the refused one adds nothing, so one
        // is expected at the end. With a fault set, none may have been stored.
        expectedTimers = 1;
    } else {
        m_receiver->setFault(path, *sim::faultKindFromName(failure));
    }
    // The click blocks until there is an answer or the time-out has run, so the time around it is
    // the time the user would wait.
    QElapsedTimer clock;
    clock.start();
    detail->RecordEventClick();
    if (failure == "no-answer")
        QVERIFY(clock.elapsed() < 9000); // the short time-out, not the long one
    const QList<AlertView *> alerts = KelvaroTest::alerts();
    QCOMPARE(alerts.size(), 1);
    QCOMPARE(alerts.first()->title(), QStringLiteral("Error adding Timer"));
    QCOMPARE(alerts.first()->message(), "Event:" + title + " could not be recorded");
    QCOMPARE(m_receiver->timerRecords().size(), expectedTimers);
}

void TestGuide::errorRecordInTheDetail()
{
    m_receiver->setFault(m_isEnigma2 ? "/web/epgservice" : "/xml/serviceepg", FaultKind::Http500);
    const auto channel = channelNamed("ZDF HD");
    GuideStack stack(channel.reference, channel.name);
    KelvaroTest::waitForIdle();
    // With the failed fetch the error record is the only event, which makes it row 0 of Later.
    QCOMPARE(stack.guide->events().size(), 1);
    CurrentEventViewController *detail = stack.open(3, 0);
    QVERIFY(detail);
    QCOMPARE(detail->eventTitle().text, ErrorTitle);
    QCOMPARE(detail->eventStartEnd().text, QStringLiteral(" - "));
    QCOMPARE(detail->textView(), QString());

    m_receiver->clearRequestLog();
    detail->RecordEventClick();
    const QStringList log = m_receiver->commandLog();
    QCOMPARE(log.size(), 1);
    // Absent times go out as zeros. Enigma2 is sent begin and end, Enigma1 a start and a duration,
    // so both values are 0 in either form.
    QVERIFY2(log.first().contains(m_isEnigma2 ? "&begin=0&end=0&" : "&start=0&duration=0&"), qPrintable(log.first()));
    QCOMPARE(KelvaroTest::lastAlert()->title(), QStringLiteral("Error adding Timer"));
    QCOMPARE(KelvaroTest::lastAlert()->message(), "Event:" + ErrorTitle + " could not be recorded");
    QVERIFY(m_receiver->timerRecords().isEmpty());
}

void TestGuide::zapSwitchesToTheEventsChannel()
{
    const auto channel = channelNamed("ZDF HD");
    // The receiver must be on another channel beforehand, or the comparison after the zap would
    // hold even if nothing had been sent.
    QVERIFY(m_receiver->currentServiceReference() != channel.reference);
    GuideStack stack(channel.reference, channel.name);
    KelvaroTest::waitForIdle();
    CurrentEventViewController *detail = stack.open(1, 0);
    QVERIFY(detail);
    detail->ZapToClick();
    KelvaroTest::waitForIdle();
    QCOMPARE(m_receiver->currentServiceReference(), channel.reference);
    QVERIFY(KelvaroTest::alerts().isEmpty());
    QCOMPARE(KelvaroTest::top<CurrentEventViewController>(stack.nav.get()), detail);
    // A receiver that does not answer: the zap fails, and still nothing is shown.
    m_receiver->setFault(m_isEnigma2 ? "/web/zap" : "/cgi-bin/zapTo", FaultKind::Http500);
    // The return value is the only sign of the failure, so zapTo() is called directly here. The
    // click that follows goes the user's way and must leave the screen as it was.
    QVERIFY(!detail->zapTo(channel.reference));
    detail->ZapToClick();
    KelvaroTest::waitForIdle();
    QVERIFY(KelvaroTest::alerts().isEmpty());
    QCOMPARE(KelvaroTest::top<CurrentEventViewController>(stack.nav.get()), detail);
}

void TestGuide::eventTableViewCellTimeText_data()
{
    QTest::addColumn<bool>("hasEnd");
    QTest::addColumn<QString>("cached");
    QTest::addColumn<QString>("expected");
    QTest::newRow("begin and end") << true << "<absent>" << "Today, 20:15 - 21:00";
    QTest::newRow("no end") << false << "<absent>" << "";
    QTest::newRow("text already there") << true << "Kept as it is" << "Kept as it is";
}

void TestGuide::eventTableViewCellTimeText()
{
    QFETCH(bool, hasEnd);
    QFETCH(QString, cached);
    QFETCH(QString, expected);
    const QTimeZone berlin("Europe/Berlin");
    const double noon = QDateTime(QDate(2024, 3, 14), QTime(12, 0), berlin).toSecsSinceEpoch();
    // The formatter is declared before the cell, which is given only its address, so it outlives
    // the cell at the end of the test.
    FuzzyDateFormatter formatter;
    formatter.setTimeZone("Europe/Berlin");
    formatter.setLocale(QLocale("en_GB"));
    formatter.setTimeStyle(FuzzyDateFormatter::ShortStyle);
    formatter.setClock([noon] { return noon; });
    // Noon plus 8 h 15 min is 20:15, and 45 minutes more make 21:00, the times expected in the
    // first data row.
    const double begin = noon + 8 * 3600 + 15 * 60;
    auto event = makeEvent("Tatort", begin, hasEnd ? std::optional<double>(begin + 45 * 60) : std::nullopt);
    event->setTimeString(optionalText(cached));

    EventTableViewCell cell;
    // The formatter goes in before the event, because the time text is formed while the event is
    // being set.
    cell.setFormatter(&formatter);
    QCOMPARE(cell.accessoryType(), TableViewCell::DisclosureIndicator);
    cell.setEvent(event);
    QCOMPARE(cell.eventNameLabel().text, QStringLiteral("Tatort"));
    QCOMPARE(cell.eventNameLabel().font, Font::boldSystemFontOfSize(14));
    QCOMPARE(cell.eventTimeLabel().font, Font::systemFontOfSize(10));
    QCOMPARE(cell.eventTimeLabel().text, expected);
    // The cell stores the text it has formed in the event, and leaves a text that is already there
    // as it is. Without an end, an absent text and an empty one both count as right.
    QCOMPARE(event->timeString().value_or(QString()), expected);
    QVERIFY(cell.needsDisplay());

    // The same event again changes nothing, even when the event has changed meanwhile.
    cell.setNeedsDisplay(false);
    event->setTitle(QStringLiteral("Renamed"));
    cell.setEvent(event);
    QCOMPARE(cell.eventNameLabel().text, QStringLiteral("Tatort"));
    QVERIFY(!cell.needsDisplay());
    // Another event is shown.
    cell.setEvent(makeEvent("Sportschau", begin, begin + 60));
    QCOMPARE(cell.eventNameLabel().text, QStringLiteral("Sportschau"));
    // The day word stands only before the start; the end, 60 s later, is given as a bare time.
    QCOMPARE(cell.eventTimeLabel().text, QStringLiteral("Today, 20:15 - 20:16"));

}

namespace {

// The rows of the screen whose cell carries the timer mark, as "section/row".
QStringList markedRows(EventViewController *guide)
{
    // The entries come in section and row order, and the callers compare whole lists, so their
    // expected entries have to be in that order too.
    QStringList marked;
    for (int s = 0; s < 4; ++s)
        for (int r = 0; r < guide->eventsInSection(s).size(); ++r)
            if (guide->tableView()->cellAt({s, r}).value("values").toMap().value("timerSet").toBool())
                marked.append(QStringLiteral("%1/%2").arg(s).arg(r));
    return marked;
}

// The span is exactly the event's, without margins, and no event id is set. Matching then rests on
// the overlap of the spans, unless the caller fills in eit.
sim::SimulatedReceiver::Timer timerOn(const QString &reference, const sim::SimulatedReceiver::Event &event)
{
    sim::SimulatedReceiver::Timer timer;
    timer.reference = reference;
    timer.name = event.title;
    timer.begin = event.start;
    timer.end = event.start + event.duration;
    return timer;
}

} // namespace

void TestGuide::timersMarkTheirEvents()
{
    const auto channel = channelNamed("Das Erste HD");
    const auto other = channelNamed("ZDF HD");
    QVERIFY(!channel.reference.isEmpty() && !other.reference.isEmpty());
    const auto guideData = m_receiver->guide(channel.reference);
    QVERIFY(guideData.size() > 4);
    // A later event (not running now, so its description has one addition only), whose
    // neighbours touch its span at both ends; and a timer at the same hour on another channel.
    const auto &timed = guideData.at(guideData.size() - 3);
    // The timers are on the receiver before the screen is built, since the list is read while the
    // guide loads. The neighbours only touch this span, the one ending where it starts and the
    // other starting where it ends, and touching must not count as overlap.
    QVERIFY(m_receiver->addTimer(timerOn(channel.reference, timed)));
    QVERIFY(m_receiver->addTimer(timerOn(other.reference, guideData.at(guideData.size() - 2))));
    // Same hour as the timer on the guide's own channel. A comparison by time alone would already
    // be satisfied by it, and the timer above would mark the next programme, so both show that the
    // channel counts.
    QVERIFY(m_receiver->addTimer(timerOn(other.reference, timed)));

    GuideStack stack(channel.reference, channel.name);
    KelvaroTest::waitForIdle();
    const QStringList log = m_receiver->commandLog();
    QCOMPARE(log.size(), 2);
    QVERIFY2(log.last().endsWith(m_isEnigma2 ? "/web/timerlist" : "/xml/timers"), qPrintable(log.last()));

    // Exactly the timed event carries the mark, in the cell and in its accessible description.
    std::optional<IndexPath> timedPath;
    // The event is found by its start. Whole seconds fit a double exactly, so comparing with ==
    // holds.
    for (int s = 0; s < 4; ++s)
        for (int r = 0; r < stack.guide->eventsInSection(s).size(); ++r)
            if (stack.guide->eventsInSection(s).at(r)->begin() == std::optional<double>(double(timed.start)))
                timedPath = IndexPath{s, r};
    QVERIFY(timedPath);
    QCOMPARE(markedRows(stack.guide), QStringList{QStringLiteral("%1/%2").arg(timedPath->section).arg(timedPath->row)});
    const QString header = stack.table()->headerTitle(timedPath->section).value_or(QString());
    QCOMPARE(stack.table()->cellAt(*timedPath).value("values").toMap().value("accessibleDescription").toString(),
             header + ", timer set");
    for (int s = 0; s < 4; ++s)
        for (int r = 0; r < stack.guide->eventsInSection(s).size(); ++r)
            if (!(s == timedPath->section && r == timedPath->row))
                QVERIFY(!stack.table()->cellAt({s, r}).value("values").toMap().value("accessibleDescription")
                             .toString().contains("timer set"));
}

void TestGuide::timerMarginsMarkOnlyTheTimedEvent_data()
{
    QTest::addColumn<QString>("eit");       // the timer's event id: "event", "other", or as written
    QTest::addColumn<QStringList>("marked"); // of the events before, at and after the timed one
    const QStringList timedOnly{"timed"};
    const QStringList overlapped{"before", "timed", "after"};
    QTest::newRow("enigma2 timer of the event") << "event" << timedOnly;
    // The timer lies over the timed event but carries the id of a programme two places before its
    // neighbour. Only that programme is marked, although the timer does not overlap it.
    QTest::newRow("enigma2 timer of another event, at this one's hour") << "other" << QStringList{"other"};
    // An id of -1 names no event and is treated like an empty one, so the overlap decides.
    QTest::newRow("enigma2 timer of no event") << "-1" << overlapped;
    QTest::newRow("enigma2 timer without an id") << "" << overlapped;
    QTest::newRow("enigma1 timer (no ids on either side)") << "event" << overlapped;
}

// Real timers start a few minutes early and end late. Where the timer and the event both carry an
// event id, the id decides, so the programmes either side stay unmarked; only without one does
// the overlap of the spans.
void TestGuide::timerMarginsMarkOnlyTheTimedEvent()
{
    QFETCH(QString, eit);
    QFETCH(QStringList, marked);
    const auto channel = channelNamed("Das Erste HD");
    const auto guideData = m_receiver->guide(channel.reference);
    QVERIFY(guideData.size() > 6);
    const auto &before = guideData.at(guideData.size() - 4);
    const auto &timed = guideData.at(guideData.size() - 3);
    const auto &after = guideData.at(guideData.size() - 2);
    const auto &other = guideData.at(guideData.size() - 6);
    // The programmes must follow one another without a gap, or the margins added below might not
    // reach the neighbours and the overlap rows would expect too much.
    QCOMPARE(before.start + before.duration, timed.start);
    QCOMPARE(timed.start + timed.duration, after.start);
    sim::SimulatedReceiver::Timer timer = timerOn(channel.reference, timed);
    // For a programme from 20:15 to 21:00 the timer runs from 20:10 to 21:10. It covers the last 5
    // minutes of the one before and the first 10 of the one after; a follower shorter than 10
    // minutes would let it reach a fourth.
    timer.begin -= 5 * 60;
    timer.end += 10 * 60;
    // The words "event" and "other" are replaced by real ids, which are known only once the guide
    // has been read. Any other text, such as -1 or nothing, goes to the receiver as written.
    timer.eit = eit == QLatin1String("event") ? QString::number(timed.id)
        : eit == QLatin1String("other")       ? QString::number(other.id)
                                              : eit;
    QVERIFY(m_receiver->addTimer(timer));

    GuideStack stack(channel.reference, channel.name);
    KelvaroTest::waitForIdle();
    QVERIFY2(m_receiver->commandLog().last().endsWith(m_isEnigma2 ? "/web/timerlist" : "/xml/timers"),
             qPrintable(m_receiver->commandLog().join(QLatin1Char(' '))));
    const auto pathOf = [&stack](qint64 start) {
        for (int s = 0; s < 4; ++s)
            for (int r = 0; r < stack.guide->eventsInSection(s).size(); ++r)
                if (stack.guide->eventsInSection(s).at(r)->begin() == std::optional<double>(double(start)))
                    return QStringLiteral("%1/%2").arg(s).arg(r);
        return QString();
    };
    const QHash<QString, QString> paths{{"before", pathOf(before.start)}, {"timed", pathOf(timed.start)},
                                        {"after", pathOf(after.start)}, {"other", pathOf(other.start)}};
    // pathOf() returns an empty string for an event it does not find. Caught here, that shows as
    // an event absent from the guide and not as a wrong mark.
    for (const QString &path : paths)
        QVERIFY(!path.isEmpty());
    QStringList expected;
    for (const QString &name : marked)
        expected << paths.value(name);
    QCOMPARE(markedRows(stack.guide), expected);
}

void TestGuide::unreadableTimerListMarksNothing_data()
{
    QTest::addColumn<FaultKind>("fault");
    QTest::newRow("enigma2 http500") << FaultKind::Http500;
    QTest::newRow("enigma2 malformed") << FaultKind::Malformed;
    QTest::newRow("enigma2 truncated") << FaultKind::Truncated;
    QTest::newRow("enigma1 http500") << FaultKind::Http500;
    QTest::newRow("enigma1 malformed") << FaultKind::Malformed;
}

void TestGuide::unreadableTimerListMarksNothing()
{
    QFETCH(FaultKind, fault);
    const auto channel = channelNamed("Das Erste HD");
    const auto guideData = m_receiver->guide(channel.reference);
    QVERIFY(guideData.size() > 4);
    // A timer that would mark its event is really there, so the empty list of marks at the end is
    // owed to the unreadable answer.
    QVERIFY(m_receiver->addTimer(timerOn(channel.reference, guideData.at(guideData.size() - 3))));
    m_receiver->setFault(m_isEnigma2 ? "/web/timerlist" : "/xml/timers", fault);

    GuideStack stack(channel.reference, channel.name);
    KelvaroTest::waitForIdle();
    // Both requests went out. The fault lies on the timer list only, so the guide itself arrives
    // in full.
    QCOMPARE(m_receiver->commandLog().size(), 2);
    // The guide stands as it would without timers: every event, no error row, no alert, no mark.
    const QList<std::shared_ptr<Event>> events = allEvents(stack.guide);
    QCOMPARE(int(events.size()), int(guideData.size()));
    for (const auto &event : events)
        QVERIFY(event->title() != std::optional<QString>(ErrorTitle));
    QCOMPARE(stack.table()->count(), 4 + int(events.size()));
    QVERIFY(KelvaroTest::alerts().isEmpty());
    QCOMPARE(markedRows(stack.guide), QStringList());
}

// QTEST_MAIN supplies main() and runs the class above. That class is declared in a source file and
// uses Q_OBJECT, so the moc output has to be included at the end; without it the program does not
// link.
QTEST_MAIN(TestGuide)

#include "tst_guide.moc"

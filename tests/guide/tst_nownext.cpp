// The now/next and EPG search screens through their controllers, against the simulated Enigma2
// receiver (Enigma1 has neither): the rows in the answer's order with their own service names and
// time texts, "EPG Next" and its button, the detail opened with the row's own service, and what
// failed, cut-off and over-long answers leave on screen.
#include "connectionstatus.h"
#include "currenteventviewcontroller.h"
#include "epgnowandnextviewcontroller.h"
#include "fuzzydateformatter.h"
#include "kelvarotest.h"
#include "navigationitem.h"
#include "searchepgviewcontroller.h"
#include "simulatedreceiver.h"
#include "testdata.h"
#include "testlog.h"

#include <QtTest>

using sim::FaultKind;
using sim::Firmware;

// Lets FaultKind travel inside a QVariant, which the "fault" column of badAnswersEndInTheErrorRow
// needs, since QTest::addColumn and QFETCH work on known metatypes. The macro has to stand at
// global scope, so it comes before the unnamed namespace.
Q_DECLARE_METATYPE(sim::FaultKind)

namespace {

const QString ErrorTitle = QStringLiteral("Error retrieving Data");

double nowSeconds()
{
    // The cast comes before the division, so the milliseconds survive as a fraction: 1500 ms gives
    // 1.5, not 1.
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

// The event a channel shows now (offset 0) or next (1), from the receiver's own guide.
std::optional<sim::SimulatedReceiver::Event> nowOrNext(const sim::SimulatedReceiver &receiver,
                                                       const QString &reference, int offset)
{
    const auto guide = receiver.guide(reference);
    const qint64 now = qint64(nowSeconds());
    for (int i = 0; i < guide.size(); ++i) {
        // The end is exclusive, so back-to-back events never both match: with start 1000 and
        // duration 600, second 1599 still belongs to this event and 1600 to the one after it.
        if (guide[i].start <= now && now < guide[i].start + guide[i].duration) {
            if (i + offset < guide.size())
                return guide[i + offset];
            // The running event is the last in the guide, so it has no successor. Callers leave
            // such a channel out of the expected list.
            return std::nullopt;
        }
    }
    // Reached for an empty guide, or when the present moment falls in a gap between events.
    return std::nullopt;
}

// A stack on screen whose root stands in for the opener; the screen under test is pushed on it.
struct Stack
{
    std::unique_ptr<NavigationController> nav;
    Stack()
    {
        nav = std::make_unique<NavigationController>(new ViewController(QStringLiteral("MissingInterface"), QUrl()));
        KelvaroTest::appear(nav.get());
    }
    template <class T>
    T *push(T *screen)
    {
        nav->pushViewController(screen, false);
        // The push starts the screen's loading. Waiting here lets a test read the table as soon as
        // push returns.
        KelvaroTest::waitForIdle();
        return screen;
    }
    void back() { KelvaroTest::goBack(nav.get()); }
};

} // namespace

// One simulated receiver serves the whole run, while each test gets its own Stack. init clears the
// receiver's faults, state and request log and selects Enigma2 again; a test then sets any fault,
// opens a screen through nowNextScreen or searchScreen, and compares its rows with the receiver's
// own data or request log. The screen helpers need the m_stack that init makes, and useReceiver
// needs the m_log that initTestCase makes.
class TestNowNext : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void nowListsEachServiceInOrder();
    void epgNextReplacesTheListAndTheButton();
    void rowOpensTheDetailWithItsOwnService_data();
    void rowOpensTheDetailWithItsOwnService();
    void searchRowsAndTheirDayWords();
    void searchTextIsEscaped_data();
    void searchTextIsEscaped();
    void searchWithoutHitsShowsNothing();
    void badAnswersEndInTheErrorRow_data();
    void badAnswersEndInTheErrorRow();
    void enigma1SendsNothing();

private:
    void useReceiver(bool isEnigma2);
    sim::SimulatedReceiver::Bouquet favourites() const { return m_receiver->bouquets().at(0); }
    EpgNowAndNextViewController *nowNextScreen(const QString &bouquetReference);
    SearchEPGViewController *searchScreen(const QString &text);

    // Members are destroyed in reverse order, so a stack that is still alive goes before the
    // receiver its screens talk to.
    std::unique_ptr<sim::SimulatedReceiver> m_receiver;
    std::unique_ptr<Stack> m_stack;
    std::optional<KelvaroTest::LogCapture> m_log; // made in initTestCase
};

void TestNowNext::initTestCase()
{
    // Has to happen before the first init, because useReceiver dereferences m_log to clear it.
    m_log.emplace(); // these tests read the diagnostic lines
    m_receiver = std::make_unique<sim::SimulatedReceiver>();
    QVERIFY(m_receiver->start());
}

void TestNowNext::init()
{
    m_receiver->clearFaults();
    m_receiver->resetState();
    // Also undoes enigma1SendsNothing, which leaves the shared receiver and the connection set to
    // Enigma1.
    useReceiver(true);
    m_stack = std::make_unique<Stack>();
}

void TestNowNext::cleanup()
{
    // Work the test started finishes while its screens still exist. The second wait lets whatever
    // the teardown queued run before the next test begins.
    KelvaroTest::waitForIdle();
    m_stack.reset();
    KelvaroTest::waitForIdle();
}

void TestNowNext::useReceiver(bool isEnigma2)
{
    // The simulated firmware and the flag passed to setActiveReceiver must agree, so both come
    // from the same argument.
    m_receiver->setFirmware(isEnigma2 ? Firmware::Enigma2 : Firmware::Enigma1);
    // Tests compare the whole command log, so requests from an earlier test must not remain in it.
    m_receiver->clearRequestLog();
    ConnectionStatus::connectionStatus()->setActiveReceiver(m_receiver->hostAndPort(), QStringLiteral("root"),
                                                            QStringLiteral("pw"), isEnigma2);
    ConnectionStatus::clearCache();
    m_log->clear();
}

EpgNowAndNextViewController *TestNowNext::nowNextScreen(const QString &bouquetReference)
{
    auto *screen = new EpgNowAndNextViewController;
    // Set before the push, because the push makes the screen load and the reference must be known
    // by then.
    screen->set_currentBoquet(bouquetReference);
    return m_stack->push(screen);
}

SearchEPGViewController *TestNowNext::searchScreen(const QString &text)
{
    auto *screen = new SearchEPGViewController;
    screen->set_currentSearchString(text);
    return m_stack->push(screen);
}

void TestNowNext::nowListsEachServiceInOrder()
{
    const auto bouquet = favourites();
    // What the receiver shows now on each service of the bouquet, in the bouquet's order.
    QStringList titles, services;
    QList<sim::SimulatedReceiver::Event> events;
    for (const auto &channel : bouquet.channels) {
        // A service with nothing running adds to none of the three lists, so index r means the
        // same service in titles, services and events.
        if (const auto event = nowOrNext(*m_receiver, channel.reference, 0)) {
            titles << event->title;
            services << channel.name;
            events << *event;
        }
    }
    // Guards against a test that passes on empty lists, and makes the later use of events[0]
    // valid.
    QVERIFY(services.size() >= 3);

    EpgNowAndNextViewController *screen = nowNextScreen(bouquet.reference);
    TableView *table = screen->tableView();
    QCOMPARE(screen->_type(), QStringLiteral("now"));
    QCOMPARE(table->rowTexts(), titles);
    FuzzyDateFormatter times;
    // Only the time style is set, so the expected text carries no date.
    times.setTimeStyle(FuzzyDateFormatter::ShortStyle);
    for (int r = 0; r < services.size(); ++r) {
        QCOMPARE(KelvaroTest::labelText(table, {0, r}, "channelName"), services[r]);
        QCOMPARE(KelvaroTest::labelText(table, {0, r}, "title"), titles[r]);
        QCOMPARE(KelvaroTest::labelText(table, {0, r}, "description"), events[r].description);
        // The times alone, joined by a dash with no blanks around it.
        const QString expected = *times.stringFromDate(double(events[r].start)) + QLatin1Char('-')
            + *times.stringFromDate(double(events[r].start + events[r].duration));
        QCOMPARE(KelvaroTest::labelText(table, {0, r}, "startStop"), expected);
        QCOMPARE(table->cellAt({0, r}).value(QStringLiteral("height")).toDouble(), 60.0);
    }
    const QVariantMap channelLabel = table->cellAt({0, 0}).value("labels").toMap().value("channelName").toMap();
    QCOMPARE(channelLabel.value("bold").toBool(), true);
    QCOMPARE(channelLabel.value("size").toDouble(), 13.0);
    // Each row built leaves its start in the log, in full and as the screen shows it.
    QVERIFY(m_log->lines().contains(*times.stringFromDate(double(events[0].start))));
    // The stamp is in UTC whatever the machine's zone. The "+0000" holds no format letters, so
    // toString copies it as it stands.
    QVERIFY(m_log->lines().contains(QDateTime::fromSecsSinceEpoch(events[0].start, Qt::UTC)
                                  .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"))));
}

void TestNowNext::epgNextReplacesTheListAndTheButton()
{
    const auto bouquet = favourites();
    QStringList nextTitles;
    for (const auto &channel : bouquet.channels)
        if (const auto event = nowOrNext(*m_receiver, channel.reference, 1))
            nextTitles << event->title;

    EpgNowAndNextViewController *screen = nowNextScreen(bouquet.reference);
    // Only the now list is loaded at this point; the next list is not requested until the button
    // is triggered.
    BarButtonItem *next = screen->navigationItem()->rightBarButtonItem();
    QVERIFY(next);
    QCOMPARE(next->title(), QStringLiteral("EPG Next"));
    QCOMPARE(next->style(), BarButtonItem::Plain);
    // Drops the request made on opening, so the log holds only what the button causes.
    m_receiver->clearRequestLog();
    next->trigger();
    KelvaroTest::waitForIdle();
    QCOMPARE(screen->_type(), QStringLiteral("next"));
    QCOMPARE(screen->tableView()->rowTexts(), nextTitles);
    // The button goes once it has been used, and comes back only when the screen reappears after a
    // detail, as checked below.
    QVERIFY(!screen->navigationItem()->rightBarButtonItem());
    // One request covers the whole bouquet, not one for each service.
    QCOMPARE(KelvaroTest::requestsStartingWith(m_receiver->commandLog(), "/web/epgnext?bRef=").size(), 1);

    // A detail and back: the button is there again, the list still the next one.
    screen->tableView()->tapRow(0);
    KelvaroTest::waitForIdle();
    // Makes sure a detail really is on top, so that going back uncovers the list rather than
    // leaving it.
    QVERIFY(KelvaroTest::top<CurrentEventViewController>(m_stack->nav.get()));
    m_stack->back();
    QVERIFY(screen->navigationItem()->rightBarButtonItem());
    QCOMPARE(screen->navigationItem()->rightBarButtonItem()->title(), QStringLiteral("EPG Next"));
    QCOMPARE(screen->tableView()->rowTexts(), nextTitles);
    QCOMPARE(screen->_type(), QStringLiteral("next"));
}

void TestNowNext::rowOpensTheDetailWithItsOwnService_data()
{
    QTest::addColumn<bool>("search");
    QTest::newRow("now/next") << false;
    QTest::newRow("search") << true;
}

void TestNowNext::rowOpensTheDetailWithItsOwnService()
{
    QFETCH(bool, search);
    const auto bouquet = favourites();
    // The two screens are different classes, so one arm is cast to their common base to give the
    // conditional a single type.
    EventListViewController *screen = search ? static_cast<EventListViewController *>(searchScreen("Tom & Jerry"))
                                             : nowNextScreen(bouquet.reference);
    // The last row: with three rows this is 2. An empty table gives -1, which the next check stops
    // before it is used as an index.
    const int row = screen->tableView()->numberOfRowsInSection(0) - 1;
    QVERIFY(row >= 0);
    const std::shared_ptr<Event> event = screen->_events().at(row);
    // Without this, two missing references would compare equal below and prove nothing.
    QVERIFY(event->sref() && !event->sref()->isEmpty());
    screen->tableView()->tapRow(row);
    KelvaroTest::waitForIdle();
    auto *detail = KelvaroTest::top<CurrentEventViewController>(m_stack->nav.get());
    QVERIFY(detail);
    QCOMPARE(screen->currentEventViewController(), detail);
    // Compares shared pointers, so the detail must hold the very event object of the tapped row,
    // not an equal one.
    QCOMPARE(detail->event(), event);
    QCOMPARE(detail->serviceReference(), event->sref());
    // Catches a detail that was handed the bouquet's reference in place of the service's.
    QVERIFY(detail->serviceReference() != std::optional<QString>(bouquet.reference));
}

void TestNowNext::searchRowsAndTheirDayWords()
{
    // A daily programme, from yesterday's (if it is less than a day ago) to later days'.
    SearchEPGViewController *screen = searchScreen(QStringLiteral("Tom & Jerry"));
    TableView *table = screen->tableView();
    const int rows = table->numberOfRowsInSection(0);
    QVERIFY(rows > 0);
    QCOMPARE(table->cellAt({0, 0}).value(QStringLiteral("height")).toDouble(), 65.0);
    FuzzyDateFormatter reference;
    reference.setDateStyle(FuzzyDateFormatter::MediumStyle);
    reference.setTimeStyle(FuzzyDateFormatter::ShortStyle);
    // A set, because several rows may share a day and only the distinct words matter.
    QSet<QString> words;
    for (int r = 0; r < rows; ++r) {
        const std::shared_ptr<Event> event = screen->_events().at(r);
        const QString shown = KelvaroTest::labelText(table, {0, r}, "startStop");
        // The start alone: no end time.
        QCOMPARE(shown, reference.stringFromDate(event->begin()).value_or(QString()));
        QCOMPARE(KelvaroTest::labelText(table, {0, r}, "channelName"), event->sname().value_or(QString()));
        // Keeps the part before the first comma: "Today, 20:15" gives "Today".
        words << shown.section(QLatin1Char(','), 0, 0);
    }
    QVERIFY2(words.contains(QStringLiteral("Today")), qPrintable(QStringList(words.values()).join('|')));
    QVERIFY(words.contains(QStringLiteral("Tomorrow")));
    // Further away: the plain medium date, with no day word.
    words.remove(QStringLiteral("Today"));
    words.remove(QStringLiteral("Tomorrow"));
    words.remove(QStringLiteral("Yesterday"));
    // Something must remain once the day words are gone, which proves that at least one hit lies
    // beyond tomorrow.
    QVERIFY(!words.isEmpty());
}

void TestNowNext::searchTextIsEscaped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("found"); // a title among the results
    // A bare & would end the search parameter and leave only "Tom " as its value, so it must go
    // out as %26.
    QTest::newRow("ampersand") << "Tom & Jerry" << "/web/epgsearch?search=Tom%20%26%20Jerry" << "Tom & Jerry";
    // Each letter is sent as its UTF-8 bytes: Æ is U+00C6, hence %C3%86, and Ø is U+00D8, hence
    // %C3%98.
    QTest::newRow("non-ascii") << QStringLiteral("Æ Østlandet") << "/web/epgsearch?search=%C3%86%20%C3%98stlandet"
                               << QStringLiteral("Æ Østlandet");
}

void TestNowNext::searchTextIsEscaped()
{
    QFETCH(QString, text);
    QFETCH(QString, sent);
    QFETCH(QString, found);
    SearchEPGViewController *screen = searchScreen(text);
    // Compares the complete log, so a second request fails the test just as a wrongly escaped one
    // does.
    QCOMPARE(m_receiver->commandLog(), QStringList{sent});
    QVERIFY(screen->tableView()->rowTexts().contains(found));
    // The title keeps the text as typed; escaping touches the request alone.
    QCOMPARE(screen->title(), text);
}

void TestNowNext::searchWithoutHitsShowsNothing()
{
    SearchEPGViewController *screen = searchScreen(QStringLiteral("no such programme"));
    // Shows that the empty table follows from an answer, not from a search that was never sent.
    QCOMPARE(m_receiver->commandLog().size(), 1);
    QCOMPARE(screen->tableView()->numberOfRowsInSection(0), 0);
    QVERIFY(screen->_events().isEmpty());
}

void TestNowNext::badAnswersEndInTheErrorRow_data()
{
    QTest::addColumn<bool>("search");
    QTest::addColumn<FaultKind>("fault");
    QTest::addColumn<int>("events"); // rows before the error row; -1: some, fewer than the full list
    const QList<QPair<const char *, FaultKind>> kinds = {
        {"http500", FaultKind::Http500}, {"truncated", FaultKind::Truncated}, {"malformed", FaultKind::Malformed},
        {"oversized", FaultKind::Oversized}, {"entity-bomb", FaultKind::EntityBomb}};
    for (bool search : {false, true}) {
        for (const auto &kind : kinds) {
            // A 500 answer yields no events, so the error row stands alone. The oversized answer
            // is cut at 99 events, which makes 100 rows with the error row. The other kinds break
            // off at a point the test leaves open, hence -1.
            const int events = kind.second == FaultKind::Http500 ? 0 : kind.second == FaultKind::Oversized ? 99 : -1;
            QTest::addRow("%s %s", search ? "search" : "now", kind.first) << search << kind.second << events;
        }
    }
}

void TestNowNext::badAnswersEndInTheErrorRow()
{
    QFETCH(bool, search);
    QFETCH(FaultKind, fault);
    QFETCH(int, events);
    // Must come before the screen is opened, since opening it sends the request that the fault is
    // to hit.
    m_receiver->setFault(search ? "/web/epgsearch" : "/web/epgnow", fault);
    EventListViewController *screen = search ? static_cast<EventListViewController *>(searchScreen("Tom & Jerry"))
                                             : nowNextScreen(favourites().reference);
    TableView *table = screen->tableView();
    const QStringList rows = table->rowTexts();
    QVERIFY(!rows.isEmpty());
    QCOMPARE(rows.last(), ErrorTitle);
    if (events >= 0)
        QCOMPARE(rows.size(), events + 1);
    else
        QVERIFY2(rows.size() >= 1 && rows.size() < 100, qPrintable(rows.join('|')));
    // The error row is added once, not also somewhere among the events that were read.
    QCOMPARE(rows.count(ErrorTitle), 1);
    const int last = int(rows.size()) - 1;
    QCOMPARE(KelvaroTest::labelText(table, {0, last}, "channelName"), QString());
    QCOMPARE(KelvaroTest::labelText(table, {0, last}, "description"), QString());
    // The now row joins start and end with a dash, so two empty times leave "-". The search row
    // shows the start alone, so nothing is left.
    QCOMPARE(KelvaroTest::labelText(table, {0, last}, "startStop"), search ? QString() : QStringLiteral("-"));

    // The error row opens a detail with no service.
    table->tapRow(last);
    KelvaroTest::waitForIdle();
    auto *detail = KelvaroTest::top<CurrentEventViewController>(m_stack->nav.get());
    QVERIFY(detail);
    // The reference must be absent; an empty string would not equal nullopt.
    QCOMPARE(detail->serviceReference(), std::nullopt);
}

void TestNowNext::enigma1SendsNothing()
{
    // Replaces the Enigma2 setup from init and empties the request log again, so the final check
    // counts from here.
    useReceiver(false);
    EpgNowAndNextViewController *nowNext = nowNextScreen(QStringLiteral("1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"x\""));
    // Pushed on top of the now/next screen, whose table can still be read while covered.
    SearchEPGViewController *search = searchScreen(QStringLiteral("Tatort"));
    QCOMPARE(nowNext->tableView()->numberOfRowsInSection(0), 0);
    QCOMPARE(search->tableView()->numberOfRowsInSection(0), 0);
    // Both pushes have already waited for idle, so a request from either screen would be in the
    // log by now.
    QVERIFY(m_receiver->commandLog().isEmpty());
}

QTEST_MAIN(TestNowNext)

#include "tst_nownext.moc"

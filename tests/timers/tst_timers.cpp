// The timer list: the reader on fixtures shaped like both firmwares' answers, the requests that
// change a timer, and the Timers screen through its controller against the simulated receiver:
// what a row shows and says, delete behind its confirmation (Enigma1 asking again for a running
// timer), switching a timer off and on by either Enigma2 request, and the receiver's own words
// when it refuses.
#include "connectionstatus.h"
#include "http.h"
#include "kelvarotest.h"
#include "requests.h"
#include "simulatedreceiver.h"
#include "testreceiver.h"
#include "timeranswers.h"
#include "timerlistviewcontroller.h"
#include "timerlistxmlreader.h"
#include "url.h"

#include <QDateTime>
#include <QLocale>
#include <QtTest>

using sim::Firmware;

namespace {

// Only a text prefix for the request builders: the addresses made from it are compared as strings
// and run through Url::toUrl, and nothing is sent to it.
const QString Base = QStringLiteral("http://root:pw@box");
const QString None = QStringLiteral("<none>");

QString text(const std::optional<QString> &value)
{
    return value ? *value : None;
}

// There is no default case, so a compiler that checks switches over enums can point out a status
// added later. Such a value would leave the switch and show up as an empty "status=", which
// matches none of the expected lines.
QString statusName(ListedTimer::Status status)
{
    switch (status) {
    case ListedTimer::Status::Waiting: return QStringLiteral("waiting");
    case ListedTimer::Status::Preparing: return QStringLiteral("preparing");
    case ListedTimer::Status::Recording: return QStringLiteral("recording");
    case ListedTimer::Status::Done: return QStringLiteral("done");
    case ListedTimer::Status::Disabled: return QStringLiteral("disabled");
    }
    return QString();
}

// Every field a row or a request uses, in one line.
QString describe(const ListedTimer &t)
{
    QStringList days;
    // repeatDays() gives day numbers from 1 for Monday to 7 for Sunday, not the bits the receiver
    // sends: a mask of 21 (1 + 4 + 16) has to come out as "1,3,5".
    for (int d : t.repeatDays())
        days << QString::number(d);
    return QStringList{
        QStringLiteral("name=") + text(t.title()),
        QStringLiteral("ref=") + text(t.serviceReference()),
        QStringLiteral("service=") + text(t.serviceName()),
        QStringLiteral("begin=") + t.listedBegin() + QLatin1Char('/') + (t.begin() ? QString::number(*t.begin(), 'f', 0) : None),
        QStringLiteral("end=") + (t.end() ? QString::number(*t.end(), 'f', 0) : None),
        QStringLiteral("eit=") + text(t.eit()),
        QStringLiteral("desc=") + text(t.tdescription()),
        QStringLiteral("loc=") + text(t.location()),
        QStringLiteral("tags=") + text(t.tags()),
        QStringLiteral("days=") + days.join(QLatin1Char(',')),
        QStringLiteral("status=") + statusName(t.status()),
        QStringLiteral("zap=") + (t.justplay() ? QStringLiteral("1") : QStringLiteral("0")),
        QStringLiteral("after=") + QString::number(t.afterevent()),
        QStringLiteral("type=") + text(t.typeData()),
    }.join(QLatin1Char(';'));
}

// Runs the reader over the pieces and collects what it delivers, queue included.
QList<std::shared_ptr<ListedTimer>> read(const QList<QByteArray> &pieces, QString *error = nullptr)
{
    // The context object for the delivery. It is a local of this function, so whatever the reader
    // has queued must arrive before the function returns.
    QObject target;
    QList<std::shared_ptr<ListedTimer>> timers;
    auto reader = TimerListXMLReader::initWithTarget(&target, [&timers](const std::shared_ptr<ListedTimer> &t) { timers << t; });
    QString place;
    reader->parseXMLData(pieces, &place);
    // The callback writes into the local list by reference, and deliveries can still be queued
    // when parseXMLData() is back. Without this wait the list could be returned too short.
    KelvaroTest::waitForIdle();
    if (error)
        *error = place;
    return timers;
}

// Wraps the fields as the one timer of a complete Enigma2 list. The fields are inserted as they
// are, so the caller has to escape them and to add any tabs and new lines the case needs.
QByteArray e2Timer(const QByteArray &fields)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<e2timerlist>\n\t<e2timer>\n" + fields + "\t</e2timer>\n</e2timerlist>\n";
}

// A running recording as the Enigma2 interfaces list it: the Python-printed log, "None" for the
// folder, empty elements, tabs and new lines around everything.
const QByteArray RunningE2 = e2Timer(
    "\t\t<e2servicereference>1:0:19:283D:3FB:1:C00000:0:0:0:</e2servicereference>\n"
    "\t\t<e2servicename>Das Erste HD</e2servicename>\n"
    "\t\t<e2eit>4711</e2eit>\n"
    "\t\t<e2name>Tom &amp; Jerry</e2name>\n"
    "\t\t<e2description>Cartoon \"classics\"</e2description>\n"
    "\t\t<e2descriptionextended></e2descriptionextended>\n"
    "\t\t<e2disabled>0</e2disabled>\n"
    "\t\t<e2timebegin>1700000000</e2timebegin>\n"
    "\t\t<e2timeend>1700001800</e2timeend>\n"
    "\t\t<e2duration>1800</e2duration>\n"
    "\t\t<e2startprepare>1699999980</e2startprepare>\n"
    "\t\t<e2justplay>0</e2justplay>\n"
    "\t\t<e2afterevent>3</e2afterevent>\n"
    "\t\t<e2location>None</e2location>\n"
    "\t\t<e2tags></e2tags>\n"
    "\t\t<e2logentries>[(1699999980, 15, 'record time changed, start prepare is now: Tue Nov 14 22:13:00 2023'), "
    "(1700000000, 0, \"Filename calculated as: '/media/hdd/movie/20231114 2213 - Das Erste HD - Tom &amp; Jerry'\")]</e2logentries>\n"
    "\t\t<e2filename>/media/hdd/movie/20231114 2213 - Das Erste HD - Tom &amp; Jerry.ts</e2filename>\n"
    "\t\t<e2backoff>0</e2backoff>\n"
    "\t\t<e2nextactivation>1700001800</e2nextactivation>\n"
    "\t\t<e2firsttryprepare>True</e2firsttryprepare>\n"
    "\t\t<e2state>2</e2state>\n"
    "\t\t<e2repeated>0</e2repeated>\n"
    "\t\t<e2dontsave>0</e2dontsave>\n"
    "\t\t<e2cancled>False</e2cancled>\n"
    "\t\t<e2toggledisabled>1</e2toggledisabled>\n"
    "\t\t<e2toggledisabledimg>off</e2toggledisabledimg>\n");

} // namespace

// All tests share one simulated receiver, started once in initTestCase() and put back to a known
// state by init() before each data row. The start of the row's tag selects the firmware, so
// renaming a row can change which receiver it runs against. The screen tests then drive the
// controller through taps and button clicks, and compare what the table shows with what the
// receiver holds and which requests it logged.
class TestTimers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void readerFields_data();
    void readerFields();
    void readerKeepsTheReceiversOrderAndEndsBrokenAnswersWithTheErrorRecord_data();
    void readerKeepsTheReceiversOrderAndEndsBrokenAnswersWithTheErrorRecord();
    void requestsEscapeEveryValue_data();
    void requestsEscapeEveryValue();
    void simpleResults_data();
    void simpleResults();

    void rowsShowAndSayEveryTimer_data();
    void rowsShowAndSayEveryTimer();
    // Qt Test finds the rows for a test by the _data suffix, so this forwards to the shared rows.
    // The test fetches no column: the tags alone make it run once per firmware, through init().
    void aNewerReadingReplacesOneUnderWay_data() { rowsShowAndSayEveryTimer_data(); }
    void aNewerReadingReplacesOneUnderWay();
    void deleteOnlyAfterConfirmation_data();
    void deleteOnlyAfterConfirmation();
    void enigma1RunningTimerIsDeletedOnlyWhenAskedAgain_data();
    void enigma1RunningTimerIsDeletedOnlyWhenAskedAgain();
    void disableAndEnable_data();
    void disableAndEnable();
    void refusalsShowTheReceiversWords_data();
    void refusalsShowTheReceiversWords();

private:
    void useFirmware(bool isEnigma2);
    // The Timers screen on a stack, on screen, its first list read.
    struct Screen
    {
        std::unique_ptr<NavigationController> nav;
        // Created in openScreen() and handed to the navigation controller. Nothing here deletes
        // it, so use it only as long as nav is there.
        TimerListViewController *list = nullptr;
        TableView *table() const { return list->tableView(); }
        // Section 0 holds the scheduled timers and section 1 the finished ones. The first match
        // wins, so a test that picks rows by name needs names that are unique within a section.
        int rowOf(const QString &name, int section = 0) const
        {
            for (int r = 0; r < table()->numberOfRowsInSection(section); ++r)
                if (table()->textAt({section, r}) == name)
                    return r;
            return -1;
        }
        // Taps the row and answers the sheet with the button titled so; false when either is missing.
        bool choose(const QString &name, const QString &button, int section = 0)
        {
            const int row = rowOf(name, section);
            if (row < 0)
                return false;
            // Rows are addressed by section and row in the tests, but a tap takes one running
            // index over the whole table, hence the conversion.
            table()->tapRow(table()->flatIndexOf(section, row));
            ActionSheet *sheet = KelvaroTest::lastSheet();
            if (!sheet)
                return false;
            // indexOf() gives -1 for a title that is not on the sheet. That makes a missing entry
            // a plain false for the caller's QVERIFY, not a click on a button that does not exist.
            const int index = int(sheet->buttonTitles().indexOf(button));
            if (index < 0)
                return false;
            sheet->clickButtonAtIndex(index);
            // Lets everything the click set off finish, requests and the reading after them
            // included. Callers can therefore look at the next alert, the receiver's log or the
            // table straight after choose().
            KelvaroTest::waitForIdle();
            return true;
        }
    };
    std::unique_ptr<Screen> openScreen();
    // The channel is an index into m_channels. The tests use 0 to 2, which initTestCase() makes
    // sure exist; a higher one needs the check there raised as well.
    sim::SimulatedReceiver::Timer timer(const QString &name, qint64 begin, qint64 end, int channel = 0) const;
    QStringList namesOnReceiver() const;
    QStringList requestsTo(const QString &prefix) const;

    std::unique_ptr<sim::SimulatedReceiver> m_receiver;
    QStringList m_channels;
    // The time at the start of the current data row, in seconds. All begins and ends in a test are
    // offsets from this one value, so their distances and overlaps stay exact however long the
    // test takes.
    qint64 m_now = 0;
};

void TestTimers::initTestCase()
{
    // Expected texts such as "Mon Wed Fri" are English. With the default locale fixed, text
    // formatted through it does not depend on the machine the tests run on.
    QLocale::setDefault(QLocale::c());
    m_receiver = std::make_unique<sim::SimulatedReceiver>();
    QVERIFY(m_receiver->start());
    m_channels = KelvaroTest::channelReferences(*m_receiver);
    // The tests take channels by at(), which does not allow an index past the end. Failing here
    // gives one clear message before any of them gets that far.
    QVERIFY(m_channels.size() >= 3);
}

void TestTimers::init()
{
    m_now = QDateTime::currentSecsSinceEpoch();
    // A fault set by one row would otherwise reach the next: refusalsShowTheReceiversWords()
    // leaves /deleteTimerEvent answering with an error 500.
    m_receiver->clearFaults();
    m_receiver->resetState();
    // Two tests set this to suit their rows, so it is turned on again here and the others can
    // count on the toggle request being there.
    m_receiver->setHasTimerToggleStatus(true);
    // A test without data rows has no tag and runs as Enigma2, and so does each tag that does not
    // begin with "enigma1". That is why the Enigma1 rows of the screen tests must carry that
    // prefix; a tag such as "as listed" gets Enigma2.
    const bool isEnigma2 = !QTest::currentDataTag() || !QByteArray(QTest::currentDataTag()).startsWith("enigma1");
    useFirmware(isEnigma2);
}

void TestTimers::cleanup()
{
    // Some tests end with a sheet still open, as rowsShowAndSayEveryTimer() does after its last
    // tap. Left there, it could be taken for the next test's own by lastSheet() or by a check that
    // no alert is showing.
    KelvaroTest::dismissAllPopups();
    KelvaroTest::waitForIdle();
}

void TestTimers::useFirmware(bool isEnigma2)
{
    // Both sides have to be told the same firmware: the simulated receiver for the interface it
    // plays, the connection for the requests the app builds. If they differed, the app would ask
    // for /web/timerlist where /xml/timers is expected, or the other way round.
    m_receiver->setFirmware(isEnigma2 ? Firmware::Enigma2 : Firmware::Enigma1);
    m_receiver->clearRequestLog();
    ConnectionStatus::connectionStatus()->setActiveReceiver(m_receiver->hostAndPort(), QStringLiteral("root"),
                                                            QStringLiteral("pw"), isEnigma2);
}

std::unique_ptr<TestTimers::Screen> TestTimers::openScreen()
{
    auto screen = std::make_unique<Screen>();
    screen->list = new TimerListViewController;
    screen->nav = std::make_unique<NavigationController>(screen->list);
    KelvaroTest::appear(screen->nav.get());
    // Appearing starts the first reading of the list. Waiting for it here lets the tests use rows
    // at once, and it also means that the log already holds that reading; a test that counts
    // requests clears the log first.
    KelvaroTest::waitForIdle();
    return screen;
}

sim::SimulatedReceiver::Timer TestTimers::timer(const QString &name, qint64 begin, qint64 end, int channel) const
{
    return KelvaroTest::timerOn(m_channels.at(channel), name, begin, end);
}

QStringList TestTimers::namesOnReceiver() const
{
    QStringList names;
    // The names come in the order of the receiver's records, which is not the order on screen, and
    // a timer present twice would be listed twice.
    for (const auto &t : m_receiver->timerRecords())
        names << t.name;
    return names;
}

QStringList TestTimers::requestsTo(const QString &prefix) const
{
    QStringList found;
    // Logged targets carry their query, so they are matched by their beginning. Pass the whole
    // path: "/web/timer" would match the list, delete, toggle and change requests alike.
    for (const QString &target : m_receiver->commandLog())
        if (target.startsWith(prefix))
            found << target;
    return found;
}

// --- the reader ---------------------------------------------------------------------------------

void TestTimers::readerFields_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("expected");

    // The folder is the word None and has to come out absent, while the empty tags element has to
    // come out as an empty string. State 2 means recording here.
    QTest::newRow("enigma2 running, None folder, Python log")
        << RunningE2
        << "name=Tom & Jerry;ref=1:0:19:283D:3FB:1:C00000:0:0:0:;service=Das Erste HD;begin=1700000000/1700000000;"
           "end=1700001800;eit=4711;desc=Cartoon \"classics\";loc=<none>;tags=;days=;status=recording;zap=0;after=3;type=<none>";
    // An empty element and a self-closed one both count as present and empty, so the service name
    // is "" and not absent. The mask 21 is 1 + 4 + 16, days 1, 3 and 5. There is no afterevent
    // element, which gives 0.
    QTest::newRow("enigma2 empty elements and self-closed ones")
        << e2Timer("<e2servicereference>1:0:1:1:1:1:C00000:0:0:0:</e2servicereference><e2servicename/>"
                   "<e2eit></e2eit><e2name>Late</e2name><e2description/><e2timebegin>100</e2timebegin>"
                   "<e2timeend>200</e2timeend><e2location>/media/hdd/movie/</e2location><e2tags>news late</e2tags>"
                   "<e2state>0</e2state><e2repeated>21</e2repeated>")
        << "name=Late;ref=1:0:1:1:1:1:C00000:0:0:0:;service=;begin=100/100;end=200;eit=;desc=;loc=/media/hdd/movie/;"
           "tags=news late;days=1,3,5;status=waiting;zap=0;after=0;type=<none>";
    // State 0 alone would be waiting; the disabled flag turns it into disabled. The word None for
    // the event id is read as no id, and 127 has all seven day bits set.
    QTest::newRow("enigma2 switched off, no event (None), every day, a switch only")
        << e2Timer("<e2servicereference>1:0:1:1:1:1:C00000:0:0:0:</e2servicereference><e2eit>None</e2eit>"
                   "<e2name>Zap</e2name><e2disabled>1</e2disabled><e2timebegin>100</e2timebegin><e2timeend>160</e2timeend>"
                   "<e2justplay>1</e2justplay><e2state>0</e2state><e2repeated>127</e2repeated>")
        << "name=Zap;ref=1:0:1:1:1:1:C00000:0:0:0:;service=<none>;begin=100/100;end=160;eit=<none>;desc=<none>;loc=<none>;"
           "tags=<none>;days=1,2,3,4,5,6,7;status=disabled;zap=1;after=0;type=<none>";
    // State 3 outranks the disabled flag: a timer that has ended is done even though e2disabled is
    // 1. The mask 64 is the seventh bit alone, which gives day 7.
    QTest::newRow("enigma2 ended, whether switched off or not, and Sunday only")
        << e2Timer("<e2name>Old</e2name><e2disabled>1</e2disabled><e2timebegin>5</e2timebegin><e2timeend>9</e2timeend>"
                   "<e2state>3</e2state><e2repeated>64</e2repeated>")
        << "name=Old;ref=<none>;service=<none>;begin=5/5;end=9;eit=<none>;desc=<none>;loc=<none>;tags=<none>;days=7;"
           "status=done;zap=0;after=0;type=<none>";
    // An empty time and one made of white space must both stay absent. Read as 0 they would put
    // the timer at the start of 1970.
    QTest::newRow("enigma2 preparing, empty times stay absent")
        << e2Timer("<e2name>Soon</e2name><e2timebegin></e2timebegin><e2timeend>\n\t\t</e2timeend><e2state>1</e2state>")
        << "name=Soon;ref=<none>;service=<none>;begin=/<none>;end=<none>;eit=<none>;desc=<none>;loc=<none>;tags=<none>;"
           "days=;status=preparing;zap=0;after=0;type=<none>";
    // Enigma1 sends a start and a duration, so the end is worked out: 1700000000 + 2700 =
    // 1700002700. The event's description serves as the title and leaves the description field
    // absent, and the name inside the service element must not be taken for the title.
    QTest::newRow("enigma1 running recording")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<timers>\n\t<timer>\n\t\t<type>SINGLE</type>\n"
                      "\t\t<days></days>\n\t\t<action>DVR</action>\n\t\t<postaction>NONE</postaction>\n"
                      "\t\t<status>RUNNING</status>\n\t\t<typedata>2</typedata>\n\t\t<service>\n"
                      "\t\t\t<reference>1:0:1:6DCA:44D:1:C00000:0:0:0:</reference>\n\t\t\t<name>ZDF &amp; more</name>\n"
                      "\t\t</service>\n\t\t<event>\n\t\t\t<date>14.11.2023</date>\n\t\t\t<time>22:13</time>\n"
                      "\t\t\t<start>1700000000</start>\n\t\t\t<duration>2700</duration>\n"
                      "\t\t\t<description>heute-journal</description>\n\t\t</event>\n\t</timer>\n</timers>\n")
        << "name=heute-journal;ref=1:0:1:6DCA:44D:1:C00000:0:0:0:;service=ZDF & more;begin=1700000000/1700000000;"
           "end=1700002700;eit=<none>;desc=<none>;loc=<none>;tags=<none>;days=;status=recording;zap=0;after=0;type=2";
    // The duration comes before the start, so the end cannot be worked out while the duration is
    // being read; it still has to be 1000 + 60 = 1060. The mask 3 is 1 + 2, days 1 and 2.
    QTest::newRow("enigma1 switched-off switch, duration before start")
        << QByteArray("<timers><timer><action>ZAP</action><status>DISABLED</status><typedata>4</typedata>"
                      "<days>3</days><service><reference>1:0:1:1:1:1:C00000:0:0:0:</reference><name>Arte</name></service>"
                      "<event><duration>60</duration><start>1000</start><description>Arte</description></event></timer></timers>")
        << "name=Arte;ref=1:0:1:1:1:1:C00000:0:0:0:;service=Arte;begin=1000/1000;end=1060;eit=<none>;desc=<none>;"
           "loc=<none>;tags=<none>;days=1,2;status=disabled;zap=1;after=0;type=4";
}

void TestTimers::readerFields()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, expected);
    QString error;
    const auto timers = read({answer}, &error);
    QCOMPARE(error, QString());
    QCOMPARE(timers.size(), 1);
    QVERIFY(timers.first()->valid());
    QCOMPARE(describe(*timers.first()), expected);
    // Cut anywhere, the answer reads the same.
    for (qsizetype cut : {qsizetype(1), answer.size() / 3, answer.size() / 2, answer.size() - 2}) {
        // The fixtures start with "<", so the first cut leaves that character alone in its piece,
        // and the last one falls two bytes before the end. In both places a tag is split, which a
        // reader that treated each piece as a document of its own would not survive.
        const auto again = read({answer.left(cut), answer.mid(cut)});
        QCOMPARE(again.size(), 1);
        QCOMPARE(describe(*again.first()), expected);
    }
}

void TestTimers::readerKeepsTheReceiversOrderAndEndsBrokenAnswersWithTheErrorRecord_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("failed");

    // B, A, C is in no alphabetical order, so a reader that sorted by name would be noticed.
    const QByteArray three = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<e2timerlist>"
                             "<e2timer><e2name>B</e2name><e2state>0</e2state></e2timer>"
                             "<e2timer><e2name>A</e2name><e2state>2</e2state></e2timer>"
                             "<e2timer><e2name>C</e2name><e2state>3</e2state></e2timer></e2timerlist>\n";
    QTest::newRow("as listed") << three << QStringList{"B", "A", "C"} << false;
    QTest::newRow("empty list") << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<e2timerlist>\n</e2timerlist>\n")
                                << QStringList{} << false;
    QTest::newRow("enigma1 empty list") << QByteArray("<timers></timers>") << QStringList{} << false;
    // The names before and after the timer belong to the list element. Neither may become a timer
    // of its own, nor may the later one overwrite the title B.
    QTest::newRow("fields outside a timer are dropped")
        << QByteArray("<e2timerlist><e2name>early</e2name><e2timer><e2name>B</e2name></e2timer><e2name>late</e2name>"
                      "</e2timerlist>")
        << QStringList{"B"} << false;
    // The text ends right after the third timer's opening tag. The two complete timers stay
    // delivered, the one just begun is dropped, and the error record follows in its place.
    QTest::newRow("cut off") << three.left(three.indexOf("<e2name>C")) << QStringList{"B", "A", "Error retrieving Data"} << true;
    QTest::newRow("mismatched end tag") << QByteArray(three).replace("C</e2name>", "C</e2nam>")
                                        << QStringList{"B", "A", "Error retrieving Data"} << true;
    // This page is not well-formed either, as </htm> does not close <html>. With no timer before
    // the break, the error record is the only thing delivered.
    QTest::newRow("an error page") << QByteArray("<html><body>500</body></htm>") << QStringList{"Error retrieving Data"} << true;
}

void TestTimers::readerKeepsTheReceiversOrderAndEndsBrokenAnswersWithTheErrorRecord()
{
    QFETCH(QByteArray, answer);
    QFETCH(QStringList, names);
    QFETCH(bool, failed);
    QString error;
    const auto timers = read({answer}, &error);
    QStringList got;
    for (const auto &t : timers)
        got << t->title().value_or(QString());
    QCOMPARE(got, names);
    QCOMPARE(!error.isEmpty(), failed);
    // last() needs a list that is not empty. The comparison of names above has already ended the
    // test if the count is wrong, and each failed row expects at least the error record.
    if (failed)
        QVERIFY(!timers.last()->valid());
}

// --- requests and answers -----------------------------------------------------------------------

void TestTimers::requestsEscapeEveryValue_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");

    const Requests::TimerKey key {QStringLiteral("1:0:19:283D:3FB:1:C00000:0:0:0:"), QStringLiteral("1700000000"),
                                  QStringLiteral("1700001800")};
    // A reference that holds an address of its own. Its "%3a" must become "%253a", so that
    // decoding it once gives back "%3a" and not a colon, which separates the fields of a
    // reference. The "&" and "=" would otherwise start a new parameter, and Ö goes out as its two
    // UTF-8 bytes, %C3%96.
    const Requests::TimerKey iptv {QStringLiteral("4097:0:1:0:0:0:0:0:0:0:http%3a//tv.example/a b&c=1:Ö & Co"),
                                   QStringLiteral("5"), QStringLiteral("9")};
    QTest::newRow("list enigma2") << Requests::timerList(Base, true) << Base + "/web/timerlist";
    QTest::newRow("list enigma1") << Requests::timerList(Base, false) << Base + "/xml/timers";
    QTest::newRow("delete") << Requests::timerDelete(Base, key)
                            << Base + "/web/timerdelete?sRef=1%3A0%3A19%3A283D%3A3FB%3A1%3AC00000%3A0%3A0%3A0%3A&begin=1700000000&end=1700001800";
    QTest::newRow("delete iptv") << Requests::timerDelete(Base, iptv)
                                 << Base + "/web/timerdelete?sRef=4097%3A0%3A1%3A0%3A0%3A0%3A0%3A0%3A0%3A0%3Ahttp%253a%2F%2Ftv.example%2Fa%20b%26c%3D1%3A%C3%96%20%26%20Co&begin=5&end=9";
    QTest::newRow("toggle") << Requests::timerToggleStatus(Base, key)
                            << Base + "/web/timertogglestatus?sRef=1%3A0%3A19%3A283D%3A3FB%3A1%3AC00000%3A0%3A0%3A0%3A&begin=1700000000&end=1700001800";
    QTest::newRow("enigma1 delete") << Requests::enigma1TimerDelete(Base, key.serviceReference, key.begin, "2", false)
                                    << Base + "/deleteTimerEvent?ref=1%3A0%3A19%3A283D%3A3FB%3A1%3AC00000%3A0%3A0%3A0%3A&start=1700000000&type=2&force=no";
    // The type goes through as the text it was given, however large the number is, and force is
    // spelled yes or no.
    QTest::newRow("enigma1 delete forced") << Requests::enigma1TimerDelete(Base, key.serviceReference, key.begin, "134217730", true)
                                           << Base + "/deleteTimerEvent?ref=1%3A0%3A19%3A283D%3A3FB%3A1%3AC00000%3A0%3A0%3A0%3A&start=1700000000&type=134217730&force=yes";

    Requests::TimerChange change;
    // The old key is sent a second time as channelOld, beginOld and endOld, which tells the
    // receiver which timer is being changed. The new values may differ from it, although in these
    // rows they are the same.
    change.old = key;
    change.serviceReference = key.serviceReference;
    change.begin = key.begin;
    change.end = key.end;
    // Each of these signs would do harm if left bare: "&" ends the value, "#" begins a fragment
    // and "%" begins an escape. In the description below, "+" has to become %2B because a bare one
    // is often decoded as a blank.
    change.name = QStringLiteral("Tom & Jerry: 100% #1?");
    change.description = QStringLiteral("a+b");
    change.eventId = QStringLiteral("4711");
    change.disabled = true;
    change.afterEvent = 3;
    change.repeated = 21;
    change.tags = QStringLiteral("kids fun");
    // The address is split in two because the optional parameters, dirname and always_zap, go
    // between the tags and the old key.
    const QString head = Base + "/web/timerchange?sRef=1%3A0%3A19%3A283D%3A3FB%3A1%3AC00000%3A0%3A0%3A0%3A&begin=1700000000"
                                "&end=1700001800&name=Tom%20%26%20Jerry%3A%20100%25%20%231%3F&description=a%2Bb&eit=4711"
                                "&disabled=1&justplay=0&afterevent=3&repeated=21&tags=kids%20fun";
    const QString tail = "&channelOld=1%3A0%3A19%3A283D%3A3FB%3A1%3AC00000%3A0%3A0%3A0%3A&beginOld=1700000000"
                         "&endOld=1700001800&deleteOldOnSave=1";
    // The address is built at this call, so setting the folder and the always-zap value afterwards
    // does not touch this row. Without a folder the dirname parameter is left out altogether and
    // not sent empty.
    QTest::newRow("change without a folder") << Requests::timerChange(Base, change) << head + tail;
    change.location = QStringLiteral("/media/hdd/movie/kids & co/");
    change.alwaysZap = QStringLiteral("0");
    QTest::newRow("change with folder and always-zap")
        << Requests::timerChange(Base, change) << head + "&dirname=%2Fmedia%2Fhdd%2Fmovie%2Fkids%20%26%20co%2F&always_zap=0" + tail;
}

void TestTimers::requestsEscapeEveryValue()
{
    QFETCH(QString, url);
    QFETCH(QString, expected);
    QCOMPARE(url, expected);
    // Comparing text does not show that the result can be used as an address, so it is parsed as
    // well.
    QVERIFY(Url::toUrl(url));
}

void TestTimers::simpleResults_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("isResult");
    QTest::addColumn<bool>("state");
    QTest::addColumn<QString>("text");

    QTest::newRow("true") << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<e2simplexmlresult>\n\t<e2state>True</e2state>\n"
                                        "\t<e2statetext>Timer 'A &amp; B' deleted</e2statetext>\n</e2simplexmlresult>\n")
                          << true << true << "Timer 'A & B' deleted";
    // The state is read without the white space around it, and the text is passed on in whatever
    // language the receiver uses.
    QTest::newRow("false, translated") << QByteArray("<e2simplexmlresult><e2state>\n\t\tFalse\n\t</e2state>"
                                                     "<e2statetext>Kein passender Timer gefunden</e2statetext></e2simplexmlresult>")
                                       << true << false << "Kein passender Timer gefunden";
    QTest::newRow("true without text") << QByteArray("<e2simplexmlresult><e2state>True</e2state></e2simplexmlresult>")
                                       << true << true << "";
    QTest::newRow("an error page") << QByteArray("<html><body><h1>Not Found</h1></body></html>") << false << false << "";
    QTest::newRow("nothing") << QByteArray() << false << false << "";
    // The state was already read as True when the text broke off. An incomplete answer must still
    // count as no result, or a broken connection could be reported as a success.
    QTest::newRow("cut off") << QByteArray("<e2simplexmlresult><e2state>True</e2state><e2statetext>Tim") << false << false << "";
    // The answer declares an entity that would expand to True. It must not be taken for a result,
    // so no state can come in by way of a document type.
    QTest::newRow("entities of its own") << QByteArray("<!DOCTYPE r [<!ENTITY a \"True\">]><e2simplexmlresult><e2state>&a;</e2state>"
                                                       "</e2simplexmlresult>")
                                         << false << false << "";
}

void TestTimers::simpleResults()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, isResult);
    QFETCH(bool, state);
    QFETCH(QString, text);
    const auto result = TimerAnswers::simpleXMLResult(body);
    QCOMPARE(result.has_value(), isResult);
    // Rows with isResult false have no result to look into; their state and text columns are only
    // fillers.
    if (result) {
        QCOMPARE(result->state, state);
        QCOMPARE(result->text, text);
    }
}

// --- the screen against the simulated receiver ---------------------------------------------------

void TestTimers::rowsShowAndSayEveryTimer_data()
{
    // The column and the tag say the same thing to different readers: init() sets the firmware by
    // the tag, while the tests choose their expectations by the column. Keep the two in step in
    // each row.
    QTest::addColumn<bool>("isEnigma2");
    QTest::newRow("enigma2") << true;
    QTest::newRow("enigma1") << false;
}

void TestTimers::rowsShowAndSayEveryTimer()
{
    QFETCH(bool, isEnigma2);
    // Added out of order: an ended one first, then a later, a running and a switched-off one.
    QVERIFY(m_receiver->addTimer(timer("Ended", m_now - 7200, m_now - 3600)));
    auto later = timer("Later", m_now + 7200, m_now + 9000, 1);
    later.repeated = 1 | 4 | 16; // Monday, Wednesday, Friday
    QVERIFY(m_receiver->addTimer(later));
    QVERIFY(m_receiver->addTimer(timer("Now on", m_now - 60, m_now + 3600, 2)));
    auto off = timer("Off", m_now + 3600, m_now + 5400);
    off.disabled = true;
    QVERIFY(m_receiver->addTimer(off));

    auto screen = openScreen();
    TableView *table = screen->table();
    QCOMPARE(table->headerTitle(0), std::optional<QString>("Scheduled"));
    QCOMPARE(table->headerTitle(1), std::optional<QString>("Finished"));
    // Pending ones by start, as the receiver lists them, then the ended one.
    QCOMPARE(table->rowTexts(), (QStringList{"Now on", "Off", "Later", "Ended"}));

    // What the state label should say for each name. A name missing here would give an empty
    // string, which the label comparison then reports.
    const QMap<QString, QString> states = {{"Later", "Waiting"}, {"Now on", "Recording"}, {"Off", "Disabled"}, {"Ended", "Done"}};
    for (int s = 0; s < 2; ++s) {
        for (int r = 0; r < table->numberOfRowsInSection(s); ++r) {
            const QVariantMap cell = table->cellAt({s, r});
            const QVariantMap labels = cell.value("labels").toMap();
            const QString name = table->textAt({s, r});
            const std::shared_ptr<ListedTimer> t = screen->list->timerAt({s, r});
            QVERIFY(t);
            QCOMPARE(labels.value("nameLabel").toMap().value("text").toString(), name);
            QCOMPARE(labels.value("stateLabel").toMap().value("text").toString(), states.value(name));
            QCOMPARE(labels.value("channelLabel").toMap().value("text").toString(), t->serviceName().value_or(QString()));
            // The comparison above would also pass if both sides were empty, so the name itself
            // has to be there.
            QVERIFY(!t->serviceName().value_or(QString()).isEmpty());
            const QString span = labels.value("timeLabel").toMap().value("text").toString();
            QVERIFY2(span.contains(QStringLiteral(" – ")), qPrintable(span));
            // What the eye gets, a screen reader gets too.
            const QString description = cell.value("values").toMap().value("accessibleDescription").toString();
            QVERIFY2(description.startsWith(t->serviceName().value_or(QString()) + ", " + span), qPrintable(description));
            QVERIFY2(description.endsWith(", " + states.value(name)), qPrintable(description));
        }
    }
    const QVariantMap laterLabels = table->cellAt({0, 2}).value("labels").toMap();
    QCOMPARE(laterLabels.value("repeatLabel").toMap().value("text").toString(), QStringLiteral("Mon Wed Fri"));
    QVERIFY(table->cellAt({0, 2}).value("values").toMap().value("accessibleDescription").toString().contains("repeats Mon Wed Fri"));
    // Row 1 is "Off", which has no repeat days: its repeat label has to be hidden and not just
    // empty.
    QVERIFY(table->cellAt({0, 1}).value("labels").toMap().value("repeatLabel").toMap().value("hidden").toBool());
    // "Later" starts two hours from now, so from 22:00 on it falls on the next day. Both words are
    // accepted to keep the test independent of the hour it runs at.
    const QString laterSpan = screen->list->timeSpanText(*screen->list->timerAt({0, 2}));
    QVERIFY2(laterSpan.startsWith(QLatin1String("Today, ")) || laterSpan.startsWith(QLatin1String("Tomorrow, ")),
             qPrintable(laterSpan));

    // The switch-off entry is offered where the receiver can do it, on pending timers only.
    table->tapRow(table->flatIndexOf(0, 2));
    QVERIFY(KelvaroTest::lastSheet());
    QCOMPARE(KelvaroTest::lastSheet()->title(), QStringLiteral("Later"));
    QCOMPARE(KelvaroTest::lastSheet()->buttonTitles(),
             isEnigma2 ? QStringList({"Delete Timer", "Disable Timer", "Cancel"}) : QStringList({"Delete Timer", "Cancel"}));
    // Cancel closes this sheet before the next tap, so that lastSheet() below is the one belonging
    // to the ended timer.
    KelvaroTest::answerSheet(KelvaroTest::lastSheet()->cancelButtonIndex());
    table->tapRow(table->flatIndexOf(1, 0));
    // No entry to disable it, on Enigma2 as well, although the receiver has the toggle request:
    // the timer is already over.
    QCOMPARE(KelvaroTest::lastSheet()->buttonTitles(), QStringList({"Delete Timer", "Cancel"}));
}

void TestTimers::aNewerReadingReplacesOneUnderWay()
{
    QVERIFY(m_receiver->addTimer(timer("First", m_now + 3600, m_now + 5400)));
    QVERIFY(m_receiver->addTimer(timer("Second", m_now + 7200, m_now + 9000, 1)));
    auto screen = openScreen();
    // Refresh tapped twice in a row: both readings run, the list shows one of them, once.
    screen->list->fetchTimers();
    screen->list->fetchTimers();
    // Checked before the event loop runs again, so no answer can be in yet: starting a reading
    // empties the table at once. If both readings then added their rows, the comparison after the
    // wait would find four of them.
    QCOMPARE(screen->table()->rowTexts(), QStringList());
    KelvaroTest::waitForIdle();
    QCOMPARE(screen->table()->rowTexts(), (QStringList{"First", "Second"}));
    QCOMPARE(screen->list->pendingTimers().size(), 2);
    QVERIFY(!screen->list->footerText().isEmpty());
}

void TestTimers::deleteOnlyAfterConfirmation_data()
{
    rowsShowAndSayEveryTimer_data();
}

void TestTimers::deleteOnlyAfterConfirmation()
{
    QFETCH(bool, isEnigma2);
    // A name that must reach the receiver whole, on a channel whose reference holds blanks nowhere.
    QVERIFY(m_receiver->addTimer(timer("Tom & Jerry #1", m_now + 3600, m_now + 5400)));
    // It has the same begin and end as the first timer and differs only in its channel. A delete
    // request with the wrong reference would therefore hit this one or none, and the names left on
    // the receiver would show it.
    QVERIFY(m_receiver->addTimer(timer("Keep", m_now + 3600, m_now + 5400, 1)));
    auto screen = openScreen();
    QCOMPARE(screen->table()->rowTexts(), (QStringList{"Tom & Jerry #1", "Keep"}));
    const QString deletePath = isEnigma2 ? QStringLiteral("/web/timerdelete") : QStringLiteral("/deleteTimerEvent");

    // Cancelled at the confirmation: nothing sent.
    QVERIFY(screen->choose("Tom & Jerry #1", "Delete Timer"));
    AlertView *confirm = KelvaroTest::lastAlert();
    QVERIFY(confirm);
    QCOMPARE(confirm->title(), QStringLiteral("Delete this timer?"));
    QVERIFY(confirm->message().startsWith(QLatin1String("Tom & Jerry #1\n")));
    QCOMPARE(confirm->buttonTitles(), (QStringList{"Cancel", "Delete"}));
    // The number is the position in the button titles checked above: 0 is Cancel, 1 is Delete.
    KelvaroTest::answerAlert(0);
    KelvaroTest::waitForIdle();
    QVERIFY(requestsTo(deletePath).isEmpty());
    QCOMPARE(namesOnReceiver(), (QStringList{"Tom & Jerry #1", "Keep"}));

    // Confirmed: that timer goes, the other stays, and the list is read again.
    m_receiver->clearRequestLog();
    QVERIFY(screen->choose("Tom & Jerry #1", "Delete Timer"));
    KelvaroTest::answerAlert(1);
    KelvaroTest::waitForIdle();
    QCOMPARE(namesOnReceiver(), QStringList{"Keep"});
    const QStringList log = m_receiver->commandLog();
    // Exactly two requests: the delete, then one reading of the list. The log was cleared after
    // the cancelled attempt, so the first reading of the screen is not among them.
    QCOMPARE(log.size(), 2);
    QVERIFY(log.at(0).startsWith(deletePath));
    QCOMPARE(log.at(1), isEnigma2 ? QStringLiteral("/web/timerlist") : QStringLiteral("/xml/timers"));
    QCOMPARE(screen->table()->rowTexts(), QStringList{"Keep"});
    QVERIFY(KelvaroTest::alerts().isEmpty());
}

void TestTimers::enigma1RunningTimerIsDeletedOnlyWhenAskedAgain_data()
{
    // There is no firmware column here; the "enigma1" at the start of both tags makes init()
    // choose it.
    QTest::addColumn<bool>("confirmAgain");
    QTest::newRow("enigma1 confirmed") << true;
    QTest::newRow("enigma1 cancelled") << false;
}

void TestTimers::enigma1RunningTimerIsDeletedOnlyWhenAskedAgain()
{
    QFETCH(bool, confirmAgain);
    // Began a minute ago and has an hour to go, so the receiver counts it as running and answers
    // the first delete with a question.
    QVERIFY(m_receiver->addTimer(timer("Running", m_now - 60, m_now + 3600)));
    auto screen = openScreen();
    QVERIFY(screen->choose("Running", "Delete Timer"));
    // This answers the app's own confirmation. The alert looked at further down is a second one,
    // which carries the receiver's question as its message.
    KelvaroTest::answerAlert(1);
    KelvaroTest::waitForIdle();
    // The receiver asked: its question is shown, and the timer is still there.
    QCOMPARE(requestsTo("/deleteTimerEvent").size(), 1);
    QVERIFY(requestsTo("/deleteTimerEvent").first().endsWith("&force=no"));
    QCOMPARE(namesOnReceiver(), QStringList{"Running"});
    AlertView *again = KelvaroTest::lastAlert();
    QVERIFY(again);
    QCOMPARE(again->message(), QStringLiteral("This timer event is running. Do you really want to stop and delete it?"));
    QCOMPARE(again->buttonTitles(), (QStringList{"Cancel", "Delete"}));
    KelvaroTest::answerAlert(confirmAgain ? 1 : 0);
    KelvaroTest::waitForIdle();
    if (confirmAgain) {
        // The first request with force=no and the repeated one with force=yes. Had the first
        // already been forced, the recording would have been stopped without the question.
        QCOMPARE(requestsTo("/deleteTimerEvent").size(), 2);
        QVERIFY(requestsTo("/deleteTimerEvent").last().endsWith("&force=yes"));
        QVERIFY(namesOnReceiver().isEmpty());
        QCOMPARE(screen->table()->rowTexts(), QStringList{});
        QCOMPARE(screen->table()->placeholderText(), QStringLiteral("No timers are set on this receiver."));
        QVERIFY(!screen->table()->hasRows());
        QCOMPARE(screen->list->footerText(), QString());
    } else {
        QCOMPARE(requestsTo("/deleteTimerEvent").size(), 1);
        QCOMPARE(namesOnReceiver(), QStringList{"Running"});
    }
    QVERIFY(KelvaroTest::alerts().isEmpty());
}

void TestTimers::disableAndEnable_data()
{
    QTest::addColumn<bool>("hasToggle");
    QTest::newRow("enigma2 toggle request") << true;
    QTest::newRow("enigma2 change request only") << false;
}

void TestTimers::disableAndEnable()
{
    QFETCH(bool, hasToggle);
    m_receiver->setHasTimerToggleStatus(hasToggle);
    auto t = timer("Series & more", m_now + 3600, m_now + 5400);
    // 2 + 8 is Tuesday and Thursday. The days, folder, tags and after-event are set to values
    // other than the defaults so that one lost on the way is noticed; the "&" and blank in name
    // and folder also test the escaping in the change request.
    t.repeated = 2 | 8;
    t.location = QStringLiteral("/media/hdd/movie/series & more/");
    t.tags = QStringLiteral("kids fun");
    t.afterEvent = 1;
    QVERIFY(m_receiver->addTimer(t));
    auto screen = openScreen();

    // The order matters: the timer starts out enabled, so it has to be disabled first. "Enable
    // Timer" is then found on the sheet only if the list was read again and shows the new state.
    for (bool disable : {true, false}) {
        m_receiver->clearRequestLog();
        QVERIFY(screen->choose("Series & more", disable ? "Disable Timer" : "Enable Timer"));
        // Compares the message with an empty string, not just whether an alert is there, so that a
        // failure prints the words of the refusal.
        QCOMPARE(KelvaroTest::lastAlert() ? KelvaroTest::lastAlert()->message() : QString(), QString());
        // The receiver's timer changed its state and nothing else, and is still the only one.
        const auto records = m_receiver->timerRecords();
        // The change request replaces the old timer by a new one. Two records would mean that the
        // old one was left behind, none that the new one was not saved.
        QCOMPARE(records.size(), 1);
        const auto &now = records.first();
        QCOMPARE(now.disabled, disable);
        QCOMPARE(now.name, t.name);
        QCOMPARE(now.description, t.description);
        QCOMPARE(now.eit, t.eit);
        QCOMPARE(now.begin, t.begin);
        QCOMPARE(now.end, t.end);
        QCOMPARE(now.repeated, t.repeated);
        QCOMPARE(now.location, t.location);
        QCOMPARE(now.tags, t.tags);
        QCOMPARE(now.afterEvent, t.afterEvent);
        // Which request went, and the list read again after it.
        const QStringList log = m_receiver->commandLog();
        QVERIFY(!log.isEmpty());
        QCOMPARE(log.last(), QStringLiteral("/web/timerlist"));
        // Without the toggle request, disabling costs one failed try at it followed by a change.
        // Enabling afterwards must go straight to the change, so the count for the toggle is 1 in
        // the first pass and 0 in the second. With the toggle it is 1 in both passes, and no
        // change is sent.
        QCOMPARE(requestsTo("/web/timertogglestatus").size(), hasToggle || disable ? 1 : 0);
        QCOMPARE(requestsTo("/web/timerchange").size(), hasToggle ? 0 : 1);
        if (!hasToggle)
            QVERIFY(requestsTo("/web/timerchange").first().endsWith("&deleteOldOnSave=1"));
        const std::shared_ptr<ListedTimer> shown = screen->list->timerAt({0, 0});
        QVERIFY(shown);
        QCOMPARE(shown->status(), disable ? ListedTimer::Status::Disabled : ListedTimer::Status::Waiting);
    }
}

void TestTimers::refusalsShowTheReceiversWords_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("hasToggle");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("words");
    // The action column selects the branch in the test below, and title and words are what the
    // alert must show. The toggle column has no bearing on a delete.
    QTest::newRow("enigma2 delete of a timer gone meanwhile") << "delete" << true << "Timer not deleted" << "No matching timer found";
    QTest::newRow("enigma2 enable into a conflict") << "enable" << true << "Timer not changed" << "Conflicting Timer(s) detected! Blocker";
    QTest::newRow("enigma2 enable into a conflict by change") << "enable" << false << "Timer not changed"
                                                              << "Conflicting Timer(s) detected! Blocker";
    // Enigma1 says in a sentence of its own whether it deleted: the list read again decides.
    QTest::newRow("enigma1 delete the receiver fails") << "delete-fails" << true << "Timer not deleted"
                                                       << "Internal Server Error The server encountered an unexpected condition.";
}

void TestTimers::refusalsShowTheReceiversWords()
{
    QFETCH(QString, action);
    QFETCH(bool, hasToggle);
    QFETCH(QString, title);
    QFETCH(QString, words);
    const bool isEnigma2 = QByteArray(QTest::currentDataTag()).startsWith("enigma2");
    m_receiver->setHasTimerToggleStatus(hasToggle);
    // Disabled, so it can lie beside "Blocker" for now. Enabled it would run from 3600 to 5400
    // seconds after m_now and "Blocker" runs from 3000 to 4000, an overlap of 400 seconds that the
    // receiver refuses.
    auto off = timer("Sleeper", m_now + 3600, m_now + 5400);
    off.disabled = true;
    QVERIFY(m_receiver->addTimer(off));
    QVERIFY(m_receiver->addTimer(timer("Blocker", m_now + 3000, m_now + 4000)));
    auto screen = openScreen();
    QCOMPARE(screen->table()->rowTexts(), (QStringList{"Blocker", "Sleeper"}));

    if (action == "delete-fails") {
        // Set for the delete path alone, so that the list can still be read again after the
        // failure.
        m_receiver->setFault(QStringLiteral("/deleteTimerEvent"), sim::FaultKind::Http500);
        QVERIFY(screen->choose("Sleeper", "Delete Timer"));
        KelvaroTest::answerAlert(1);
    } else if (action == "delete") {
        // Gone at the receiver behind the screen's back.
        const QString behind = isEnigma2
            ? Requests::timerDelete(m_receiver->baseUrl(), {off.reference, QString::number(off.begin), QString::number(off.end)})
            : Requests::enigma1TimerDelete(m_receiver->baseUrl(), off.reference, QString::number(off.begin),
                                           screen->list->timerAt({0, 1})->typeData().value_or(QString()), false);
        // Goes straight to the receiver and past the controller, whose table still shows the row.
        // The tap below then asks for the deletion of a timer that is no longer there.
        QCOMPARE(Http::sendB(behind).status, 200);
        QCOMPARE(namesOnReceiver(), QStringList{"Blocker"});
        QVERIFY(screen->choose("Sleeper", "Delete Timer"));
        KelvaroTest::answerAlert(1);
    } else {
        // Enabling has no confirmation to answer, so the first alert to appear is already the
        // refusal.
        QVERIFY(screen->choose("Sleeper", "Enable Timer"));
    }
    KelvaroTest::waitForIdle();
    AlertView *refusal = KelvaroTest::lastAlert();
    QVERIFY(refusal);
    QCOMPARE(refusal->title(), title);
    QCOMPARE(refusal->message(), words);
    QCOMPARE(refusal->buttonTitles(), QStringList{"OK"});
    // The list shows the receiver as it now is.
    QCOMPARE(screen->table()->rowTexts(), action == "delete" ? QStringList{"Blocker"} : (QStringList{"Blocker", "Sleeper"}));
    QCOMPARE(namesOnReceiver().size(), action == "delete" ? 1 : 2);
    if (action == "enable")
        QVERIFY(m_receiver->timerRecords().first().disabled);
}

// Supplies main() with the application object and runs the private slots. The class with Q_OBJECT
// is defined in this source file and not in a header, so the moc output has to be included after
// it.
QTEST_MAIN(TestTimers)

#include "tst_timers.moc"

// The guide readers: fixtures in memory for the parsing cases, the simulated receiver (and a small
// endless server) for the fetch, its faults and the stop at the record limit. The bound on a
// field's text is checked across every reader on the same base (guide, now/next, timers, movies).
#include "epgnownextxmlreader.h"
#include "event.h"
#include "eventxmlreader.h"
#include "http.h"
#include "moviexmlreader.h"
#include "requests.h"
#include "simulatedreceiver.h"
#include "testreaders.h"
#include "testreceiver.h"
#include "threads.h"
#include "timeractions.h"
#include "timerlistxmlreader.h"
#include "url.h"

#include <QtTest>
#include <atomic>
#include <httplib.h>
#include <thread>

namespace {

// One fixed decimal makes the times comparable as text, so 500 shows as 500.0 and 1700007200 is
// not shortened to an exponent. An absent value becomes a dash, which no number can produce.
QString number(const std::optional<double> &v)
{
    return v ? QString::number(*v, 'f', 1) : QStringLiteral("-");
}

// eit|begin|end|title|short|extended|sref|sname, "-" for absent.
QString describe(const Event &e)
{
    using KelvaroTest::quoted;
    // The texts go through quoted, so an empty field shows as two quote marks and an absent one as
    // a bare dash. The rows about empty fields in serviceGuideFields_data depend on that
    // difference. The order of the eight columns is also the one row() and ErrorRow spell out, so
    // a new column has to be added in all three.
    return QStringList {quoted(e.eit()),          number(e.begin()),      number(e.end()), quoted(e.title()),
                        quoted(e.sdescription()), quoted(e.edescription()), quoted(e.sref()),  quoted(e.sname())}
        .join(QLatin1Char('|'));
}

// The error record as describe shows it: an ordinary event with nothing but a title.
// nowNextAndSearchOverHttp cuts the title out of this text between its quote marks, so the quotes
// must stay around that one column.
const QString ErrorRow = QStringLiteral("-|-|-|'Error retrieving Data'|-|-|-|-");

// Gathers what a reader delivers. It is a QObject because the reader binds its deliveries to the
// target's lifetime: they run later from the main queue and are skipped once the target is gone,
// as deliveryOrderAndLifetime checks. The helpers below therefore keep it alive until the queue is
// drained.
class Collector : public QObject
{
    Q_OBJECT
public:
    void addEvent(std::shared_ptr<Event> event) { events.append(std::move(event)); }
    QStringList rows() const
    {
        QStringList out;
        for (const auto &e : events)
            out << describe(*e);
        return out;
    }
    QList<std::shared_ptr<Event>> events;
};

// One Enigma2 event whose times follow from its id: id 3 starts at 1000 + 3 * 100 = 1300 and lasts
// 60 seconds, so it ends at 1360. The title goes in as raw XML without escaping, which lets the
// cases pass entities, comments, control characters and broken UTF-8 through it.
QByteArray e2Event(int id, const QByteArray &title, const QByteArray &extra = {})
{
    return "\t<e2event>\n\t\t<e2eventid>" + QByteArray::number(id) + "</e2eventid>\n\t\t<e2eventstart>"
           + QByteArray::number(1000 + id * 100) + "</e2eventstart>\n\t\t<e2eventduration>60</e2eventduration>\n"
           + "\t\t<e2eventtitle>" + title + "</e2eventtitle>\n" + extra + "\t</e2event>\n";
}

QByteArray e2Doc(const QByteArray &events)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<e2eventlist>\n" + events + "</e2eventlist>\n";
}

// The ids run from 1 without gaps, so the record at index i of a result must have the id i + 1.
// outcomes() uses this to check the order as well as the number.
QByteArray manyEvents(int count)
{
    QByteArray events;
    for (int i = 1; i <= count; ++i)
        events += e2Event(i, "Show " + QByteArray::number(i));
    return e2Doc(events);
}

// The row describe gives for e2Event(id, title), built from the same formula: row(2, "B") has the
// id 2, the times 1200.0 and 1260.0, the title B and four dashes. The formula here and the one in
// e2Event must change together.
QString row(int id, const QString &title)
{
    // The .0 after the second and third place marker is plain text that completes the whole number
    // to the form number() prints. The title is filled in last, so a percent sign in it would not
    // be taken for a marker.
    return QStringLiteral("'%1'|%2.0|%3.0|'%4'|-|-|-|-").arg(id).arg(1000 + id * 100).arg(1000 + id * 100 + 60).arg(title);
}

// Runs a reader over an answer held in memory and returns the delivered rows. Without an error
// place the reader gets a null pointer, the case noErrorPlaceNoErrorRow is about. The place is a
// fresh local string on each call, so a caller can pass the same error variable again without
// clearing it.
template<typename Reader>
QStringList parse(const QList<QByteArray> &pieces, bool withErrorPlace = true, QString *error = nullptr)
{
    Collector collector;
    QString place;
    auto reader = Reader::initWithTarget(&collector, &Collector::addEvent);
    reader->parseXMLData(pieces, withErrorPlace ? &place : nullptr);
    // The reader goes before the queue is drained, so each test built on this helper also requires
    // that the waiting deliveries need nothing from the reader.
    reader.reset();
    // Deliveries have to be queued, not made from within the parse call. If one came early, this
    // text is returned instead of the rows; it equals no expected row, so the caller's comparison
    // fails and shows the reason.
    if (!collector.events.isEmpty())
        return {QStringLiteral("delivered during the parse call")};
    // Until the queued calls have run here the collector is empty. The collector is a local, so
    // they must also run before this function returns.
    KelvaroTest::drainMainQueue();
    if (error)
        *error = place;
    return collector.rows();
}

// The counterpart of parse for an answer fetched over HTTP. The transfer and the parsing both take
// place inside parseXMLFileAtURL, so once it returns the error place is final and the events only
// wait in the main queue.
template<typename Reader>
QStringList fetch(const QString &url, QString *error = nullptr)
{
    Collector collector;
    QString place;
    auto reader = Reader::initWithTarget(&collector, &Collector::addEvent);
    reader->parseXMLFileAtURL(url, &place);
    if (!collector.events.isEmpty())
        return {QStringLiteral("delivered during the parse call")};
    KelvaroTest::drainMainQueue();
    if (error)
        *error = place;
    return collector.rows();
}

// Answers /endless with a guide that never ends, a little at a time, and counts what it sent.
class EndlessServer
{
public:
    // The port is bound before the thread starts, so url() is right as soon as the constructor is
    // done. The accept loop blocks, hence the thread of its own.
    EndlessServer()
    {
        m_server.Get("/endless", [this](const httplib::Request &, httplib::Response &res) {
            // httplib calls the provider again and again as long as it returns true, and it never
            // reports the end of the answer, so the client is the one who has to stop. The second
            // function runs when httplib lets go of the provider and is how a test learns that the
            // transfer is over.
            res.set_chunked_content_provider(
                "text/xml",
                [this](size_t, httplib::DataSink &sink) {
                    QByteArray chunk;
                    // Nothing sent yet marks the first call, so the XML declaration and the root's
                    // start tag go out once. The root is never closed.
                    if (m_sent == 0)
                        chunk = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<e2eventlist>\n";
                    for (int i = 0; i < 20; ++i)
                        chunk += e2Event(++m_events, "Endless");
                    // The write fails once the client has closed the connection. Returning false
                    // then ends the answer, and the failed chunk is not counted as sent.
                    if (!sink.write(chunk.constData(), size_t(chunk.size())))
                        return false;
                    m_sent += chunk.size();
                    // The short pause keeps the server from running far ahead of the reader.
                    // Without it the bytes counted in m_sent would say more about the sockets'
                    // buffers than about when the reader stopped.
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    return true;
                },
                [this](bool) { m_released = true; });
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // Waits for the accept loop, so that the destructor's stop() finds a running server even
        // when a test ends at once.
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~EndlessServer()
    {
        // The order matters: stop() makes listen_after_bind return, and join() waits for exactly
        // that.
        m_server.stop();
        m_thread.join();
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/endless").arg(m_port); }
    qint64 sent() const { return m_sent; }
    bool released() const { return m_released; }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    // The three counters are written by the server's threads while the test's thread reads them,
    // hence the atomics.
    std::atomic<qint64> m_sent {0};
    std::atomic<int> m_events {0};
    std::atomic<bool> m_released {false};
};

// Finds the first channel in bouquet order that has guide entries. The result refers to one static
// object that the next hit overwrites, so copy what you need before asking about another receiver.
// If nothing matches, the object stays as it was, with an empty reference before the first hit;
// guideOverHttp checks for that.
const sim::SimulatedReceiver::Channel &channelWithGuide(const sim::SimulatedReceiver &receiver)
{
    static sim::SimulatedReceiver::Channel found;
    for (const auto &bouquet : receiver.bouquets()) {
        for (const auto &channel : bouquet.channels) {
            // References with a blank are passed over, because these tests put the reference into
            // a URL; unreachableAndNoUrl shows that a URL with an unescaped blank is not requested
            // at all.
            if (!receiver.guide(channel.reference).isEmpty() && !channel.reference.contains(QLatin1Char(' '))) {
                found = channel;
                return found;
            }
        }
    }
    return found;
}

// The readers on BaseXMLReader, each with the list it reads.
enum class ListReader { Guide, NowNext, Timers, Movies };

const char *readerName(ListReader reader)
{
    switch (reader) {
    case ListReader::Guide: return "guide";
    case ListReader::NowNext: return "now/next";
    case ListReader::Timers: return "timers";
    case ListReader::Movies: return "movies";
    }
    return "";
}

// A record's title as a row: a long one by its length (all the long titles here are one letter
// repeated), an absent one as "-".
QString titleRow(const std::optional<QString> &title)
{
    // Keeps a failure message readable when a title is as long as the field bound. The error title
    // has 21 characters and so stays below the limit of 40 and is shown in full, which the
    // comparisons with BaseXMLReader::errorTitle() need.
    if (!title)
        return QStringLiteral("-");
    if (title->size() > 40)
        return QStringLiteral("%1 characters").arg(title->size());
    return *title;
}

// An answer of the reader's kind: one record per title (raw XML text), `between` after the first.
QByteArray listWithTitles(ListReader reader, const QList<QByteArray> &titles, const QByteArray &between = {})
{
    // Each kind has its own record element and title element, but all of them end up in title() of
    // the record, so one set of expected titles serves the four readers. The records hold nothing
    // but the title; the other fields are absent.
    QByteArray records;
    for (qsizetype i = 0; i < titles.size(); ++i) {
        switch (reader) {
        case ListReader::Guide:
        case ListReader::NowNext:
            records += "\t<e2event>\n\t\t<e2eventtitle>" + titles.at(i) + "</e2eventtitle>\n\t</e2event>\n";
            break;
        case ListReader::Timers:
            records += "\t<e2timer>\n\t\t<e2name>" + titles.at(i) + "</e2name>\n\t</e2timer>\n";
            break;
        case ListReader::Movies:
            records += "\t\t<e2movie>\n\t\t\t<e2title>" + titles.at(i) + "</e2title>\n\t\t</e2movie>\n";
            break;
        }
        // Goes between the first and the second record, outside both, so whatever is put here
        // belongs to no field.
        if (i == 0)
            records += between;
    }
    // The root must match the reader's kind. The guide and now/next share a vocabulary, so they
    // share a root too.
    const QByteArray root = reader == ListReader::Timers   ? "e2timerlist"
                            : reader == ListReader::Movies ? "e2movielist"
                                                           : "e2eventlist";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + ">\n" + records + "</" + root + ">\n";
}

// The part that is the same for the four readers: make one, let the caller's function start the
// parsing in its own way, drop the reader, then drain the queue. The target is an empty QObject
// that only provides the lifetime for the deliveries; the titles are gathered by the lambda, whose
// list must still exist while the queue drains.
template<typename Reader>
QStringList titlesRead(const std::function<void(Reader &, QString *)> &read, QString *error)
{
    QObject target;
    QStringList titles;
    auto reader = Reader::initWithTarget(&target, [&titles](const auto &record) { titles << titleRow(record->title()); });
    QString place;
    read(*reader, &place);
    reader.reset();
    KelvaroTest::drainMainQueue();
    if (error)
        *error = place;
    return titles;
}

// The titles the reader hands over for the answer in these pieces (the error record's included).
QStringList titlesRead(ListReader reader, const QList<QByteArray> &pieces, QString *error)
{
    // The readers are separate types with different record classes, so the kind chosen at run time
    // has to be turned into a template argument here. A new reader needs a case here, in
    // titlesFetched, in readerName and in listWithTitles.
    switch (reader) {
    case ListReader::Guide:
        return titlesRead<EnigmaEventXMLReader>([&](auto &r, QString *e) { r.parseXMLData(pieces, e); }, error);
    case ListReader::NowNext:
        return titlesRead<EpgNowNextXMLReader>([&](auto &r, QString *e) { r.parseXMLData(pieces, e); }, error);
    case ListReader::Timers:
        return titlesRead<TimerListXMLReader>([&](auto &r, QString *e) { r.parseXMLData(pieces, e); }, error);
    case ListReader::Movies:
        return titlesRead<MovieXMLReader>([&](auto &r, QString *e) { r.parseXMLData(pieces, e); }, error);
    }
    return {};
}

// The same for the list fetched from `url`, the way its screen fetches it.
QStringList titlesFetched(ListReader reader, const QString &base, bool isEnigma2, const QString &url, QString *error)
{
    switch (reader) {
    case ListReader::Guide:
        return titlesRead<EnigmaEventXMLReader>([&](auto &r, QString *e) { r.parseXMLFileAtURL(url, e); }, error);
    case ListReader::NowNext:
        return titlesRead<EpgNowNextXMLReader>([&](auto &r, QString *e) { r.parseXMLFileAtURL(url, e); }, error);
    case ListReader::Timers: {
        // As the timer list screen asks: the error place stays inside; the error record tells.
        QObject target;
        QStringList titles;
        TimerActions::fetchTimerlist(base, isEnigma2, &target, [&titles](const std::shared_ptr<ListedTimer> &timer) {
            titles << titleRow(timer->title());
        });
        KelvaroTest::drainMainQueue();
        // There is no error place to read here, so the error record's title stands in for it. The
        // text is arbitrary: the caller only looks at whether it is empty.
        if (error)
            *error = titles.contains(BaseXMLReader::errorTitle()) ? QStringLiteral("failed") : QString();
        return titles;
    }
    case ListReader::Movies:
        return titlesRead<MovieXMLReader>([&](auto &r, QString *e) { r.parseXMLFileAtURL(url, e); }, error);
    }
    return {};
}

// A size of 0 or less means one piece. Otherwise the last piece holds the rest: 2500 bytes at 1000
// a piece give 1000, 1000 and 500. Pieces are cut by bytes, so a letter of several bytes can end
// up in two of them.
QList<QByteArray> inPieces(const QByteArray &data, qsizetype size)
{
    if (size <= 0)
        return {data};
    QList<QByteArray> pieces;
    for (qsizetype at = 0; at < data.size(); at += size)
        pieces << data.mid(at, size);
    return pieces;
}

} // namespace

// The test table stores its values through the meta-type system, which addColumn and QFETCH rely
// on for these enums. The macro has to stand at global scope, outside the namespace above.
Q_DECLARE_METATYPE(sim::Firmware)
Q_DECLARE_METATYPE(sim::FaultKind)
Q_DECLARE_METATYPE(ListReader)

class TestEpgReaders : public QObject
{
    Q_OBJECT

private slots:
    void serviceGuideFields_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QStringList>("expected");
        const QByteArray full = "<e2event><e2eventid>123</e2eventid><e2eventstart>500</e2eventstart>"
                                "<e2eventduration>1800</e2eventduration><e2eventtitle>T</e2eventtitle>"
                                "<e2eventdescription>D1</e2eventdescription>"
                                "<e2eventdescriptionextended>D2</e2eventdescriptionextended>"
                                "<e2eventservicereference>R</e2eventservicereference>"
                                "<e2eventservicename>S</e2eventservicename></e2event>";
        // The event carries a service reference and a name, yet the last two columns are dashes:
        // the guide reader leaves them alone, while nowNextFields expects them from the other
        // reader. The end is start plus duration, 500 + 1800 = 2300.
        QTest::newRow("enigma2 event, service elements ignored")
            << e2Doc(full) << QStringList {"'123'|500.0|2300.0|'T'|'D1'|'D2'|-|-"};
        // The duration comes before the start, so the end can only be worked out once both are
        // known. In this vocabulary description is the title and details the extended text; the id
        // attribute, the date and the genre show up nowhere.
        QTest::newRow("enigma1 event, duration first")
            << QByteArray("<service_epg><service><reference>1:0:1</reference><name>Ch</name></service>"
                          "<event id=\"9\"><date>01.01.1970</date><duration>1800</duration><description>Title</description>"
                          "<genre>News</genre><start>500</start><details>Long</details></event></service_epg>")
            << QStringList {"-|500.0|2300.0|'Title'|-|'Long'|-|-"};
        QTest::newRow("entity splits the text; references decoded")
            << e2Doc("<e2event><e2eventtitle>News &amp; Weather &#228;&#x20AC;</e2eventtitle></e2event>")
            << QStringList {QStringLiteral("-|-|-|'News & Weather ä€'|-|-|-|-")};
        // The whole field is lost, not just the inner part: neither ab nor d survives, and the
        // title is absent instead of empty. The event itself is still delivered.
        QTest::newRow("child element inside a field loses the field")
            << e2Doc("<e2event><e2eventtitle>ab<b>c</b>d</e2eventtitle></e2event>") << QStringList {"-|-|-|-|-|-|-|-"};
        QTest::newRow("empty field is empty, not absent")
            << e2Doc("<e2event><e2eventtitle/><e2eventdescription></e2eventdescription></e2event>")
            << QStringList {"-|-|-|''|''|-|-|-"};
        // The CDATA section's text is left out, and the text around it is joined to ab with its
        // line break, tab and trailing blank untouched.
        QTest::newRow("white space kept, CDATA adds nothing")
            << e2Doc("<e2event><e2eventtitle>\n\ta<![CDATA[zz]]>b </e2eventtitle></e2event>")
            << QStringList {"-|-|-|'\n\tab '|-|-|-|-"};
        // A duration alone gives no end: without a start the 60 seconds have nothing to be added
        // to.
        QTest::newRow("no start: begin and end absent")
            << e2Doc("<e2event><e2eventduration>60</e2eventduration></e2event>") << QStringList {"-|-|-|-|-|-|-|-"};
        // Stray fields must not leak into a neighbour. The start of 9 between the events would
        // otherwise give B a begin, and the title after the last event would replace B's.
        QTest::newRow("field outside an event is dropped, before the first and between two")
            << e2Doc("<e2eventtitle>lost</e2eventtitle><e2event><e2eventtitle>A</e2eventtitle></e2event>"
                     "<e2eventtitle>late</e2eventtitle><e2eventstart>9</e2eventstart>"
                     "<e2event><e2eventtitle>B</e2eventtitle></e2event><e2eventtitle>last</e2eventtitle>")
            << QStringList {"-|-|-|'A'|-|-|-|-", "-|-|-|'B'|-|-|-|-"};
        // The stray duration must not reach back either: added to A's start it would give an end
        // of 560. The event has been handed over at its end tag, so A keeps a begin without an
        // end.
        QTest::newRow("enigma1 fields after an event's end are dropped")
            << QByteArray("<service_epg><event><description>A</description><start>500</start></event>"
                          "<details>stray</details><duration>60</duration><description>B</description></service_epg>")
            << QStringList {"-|500.0|-|'A'|-|-|-|-"};
        QTest::newRow("both vocabularies in one answer")
            << e2Doc("<e2event><e2eventtitle>A</e2eventtitle></e2event><event><description>B</description>"
                     "<details>X</details></event>")
            << QStringList {"-|-|-|'A'|-|-|-|-", "-|-|-|'B'|-|'X'|-|-"};
        // Names are compared with their prefix, so x:e2event opens no event and the title inside
        // it counts as a field outside an event. The answer is still read without an error.
        QTest::newRow("prefixed names are other names")
            << QByteArray("<x:list><x:e2event><e2eventtitle>A</e2eventtitle></x:e2event></x:list>") << QStringList {};
        // The literal is split before the e because a hex escape swallows each hex digit that
        // follows, and e is one. The emphasis marks U+0086 and U+0087 and the outer blanks are
        // passed on unchanged.
        QTest::newRow("blanks, non-ASCII and DVB emphasis marks")
            << e2Doc("<e2event><e2eventtitle>  Gr\xc3\xb6\xc3\x9f" "e \xc2\x86Tom\xc2\x87  </e2eventtitle></e2event>")
            << QStringList {QStringLiteral("-|-|-|'  Größe \u0086Tom\u0087  '|-|-|-|-")};
        QTest::newRow("event started yesterday, ends today")
            << e2Doc("<e2event><e2eventstart>1700000000</e2eventstart><e2eventduration>7200</e2eventduration></e2event>")
            << QStringList {"-|1700000000.0|1700007200.0|-|-|-|-|-"};
    }
    void serviceGuideFields()
    {
        // None of these answers may count as an error, not even those that yield no event or lose
        // a field, so the error place must stay empty in each row.
        QFETCH(QByteArray, xml);
        QFETCH(QStringList, expected);
        QString error;
        QCOMPARE(parse<EnigmaEventXMLReader>({xml}, true, &error), expected);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void nowNextFields_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("service elements after the times")
            << e2Doc("<e2event><e2eventid>123</e2eventid><e2eventstart>500</e2eventstart>"
                     "<e2eventduration>1800</e2eventduration><e2eventcurrenttime>1</e2eventcurrenttime>"
                     "<e2eventtitle>T</e2eventtitle><e2eventdescription>D1</e2eventdescription>"
                     "<e2eventdescriptionextended>D2</e2eventdescriptionextended>"
                     "<e2eventservicereference>R</e2eventservicereference>"
                     "<e2eventservicename>S</e2eventservicename></e2event>")
            << QStringList {"'123'|500.0|2300.0|'T'|'D1'|'D2'|'R'|'S'"};
        // The fields may come in a different order: here the services come before the times and
        // the duration before the start, and the end is still 2300.
        QTest::newRow("service elements first")
            << e2Doc("<e2event><e2eventservicereference>R</e2eventservicereference>"
                     "<e2eventservicename>S</e2eventservicename><e2eventduration>1800</e2eventduration>"
                     "<e2eventstart>500</e2eventstart></e2event>")
            << QStringList {"-|500.0|2300.0|-|-|-|'R'|'S'"};
        // The empty first event is delivered with all its fields absent. The stray reference and
        // name after it must not show up in the second event, which only has the name S of its
        // own.
        QTest::newRow("service elements outside an event are dropped")
            << e2Doc("<e2eventservicereference>lost</e2eventservicereference><e2event></e2event>"
                     "<e2eventservicereference>late</e2eventservicereference><e2eventservicename>N</e2eventservicename>"
                     "<e2event><e2eventservicename>S</e2eventservicename></e2event>"
                     "<e2eventservicereference>last</e2eventservicereference>")
            << QStringList {"-|-|-|-|-|-|-|-", "-|-|-|-|-|-|-|'S'"};
        // An empty list is a valid answer. parse passes an error place here, so a reader that took
        // it for a failure would add the error row and fail the comparison.
        QTest::newRow("search without results") << e2Doc("") << QStringList {};
    }
    void nowNextFields()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QStringList, expected);
        QCOMPARE(parse<EpgNowNextXMLReader>({xml}), expected);
    }

    // What reaches the screen for answers of each kind: the records read, then the error row.
    void outcomes_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<int>("records");
        QTest::addColumn<bool>("errorRow");
        // The edge of the record limit: 99 events pass untouched, while the hundredth is replaced
        // by the error record. 100 events therefore give 99 records and the error row, and 10,000
        // give the same.
        QTest::newRow("99 events") << QList<QByteArray> {manyEvents(99)} << 99 << false;
        QTest::newRow("100 events") << QList<QByteArray> {manyEvents(100)} << 99 << true;
        QTest::newRow("120 events") << QList<QByteArray> {manyEvents(120)} << 99 << true;
        QTest::newRow("10,000 events") << QList<QByteArray> {manyEvents(10000)} << 99 << true;
        // An answer without a root is a failure, whether it comes as one empty piece or as no
        // piece at all. This differs from a root without events, which nowNextFields_data has as a
        // good answer.
        QTest::newRow("empty answer") << QList<QByteArray> {QByteArray()} << 0 << true;
        QTest::newRow("no pieces at all") << QList<QByteArray> {} << 0 << true;
        const QByteArray two = e2Doc(e2Event(1, "A") + e2Event(2, "B") + e2Event(3, "C"));
        // The search starts at the B, so it finds the third event's start tag. That tag has 9
        // characters and the 12 kept ones also take in the line break and two tabs, so the answer
        // ends inside the third event, which must not be delivered half read.
        QTest::newRow("cut off after two") << QList<QByteArray> {two.left(two.indexOf("<e2event>", two.indexOf("B")) + 12)}
                                           << 2 << true;
        QTest::newRow("mismatched end tag") << QList<QByteArray> {e2Doc(e2Event(1, "A") + e2Event(2, "B") + "<x></y>")}
                                            << 2 << true;
        // The br element is never closed, so the p end tag does not match and the page fails as
        // XML. It holds no event either, which leaves the error row alone.
        QTest::newRow("HTML error page") << QList<QByteArray> {"<html><body><p>Error<br></p></body></html>"} << 0 << true;
        // nbsp is known in HTML, but XML itself defines only amp, lt, gt, quot and apos. The
        // failure lies inside the second event, so that event is dropped as a whole and only the
        // first remains.
        QTest::newRow("undeclared entity") << QList<QByteArray> {e2Doc(e2Event(1, "A") + e2Event(2, "&nbsp;"))} << 1 << true;
        QTest::newRow("control character") << QList<QByteArray> {e2Doc(e2Event(1, "A") + e2Event(2, "\x01"))} << 1 << true;
        QTest::newRow("junk after the root") << QList<QByteArray> {manyEvents(2) + "<more/>"} << 2 << true;
        // Past the first 16 KiB, in letters of two to four bytes: the root's end is found there too.
        QByteArray wide;
        // 90 events stay under the limit of 99, so the verdict depends only on what comes after
        // the root.
        for (int i = 1; i <= 90; ++i)
            wide += e2Event(i, "Gr\xc3\xb6\xc3\x9f" "e \xe2\x82\xac \xf0\x9f\x93\xba");
        QTest::newRow("long answer, a letter after the root") << QList<QByteArray> {e2Doc(wide) + "x"} << 90 << true;
        QTest::newRow("long answer, a comment after the root") << QList<QByteArray> {e2Doc(wide) + "<!-- -->"} << 90 << false;
        QTest::newRow("line break after the root in its own piece") << QList<QByteArray> {manyEvents(2), "\n", "\n"}
                                                                     << 2 << false;
        // The 17 MiB title belongs to the second event, so the failure comes before that event is
        // complete and only the first one is kept.
        QTest::newRow("over-long answer")
            << QList<QByteArray> {e2Doc(e2Event(1, "A") + e2Event(2, QByteArray(17 * 1024 * 1024, 'x')))} << 1 << true;
    }
    void outcomes()
    {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(int, records);
        QFETCH(bool, errorRow);
        QString error;
        const QStringList rows = parse<EnigmaEventXMLReader>(pieces, true, &error);
        // The number is checked first because the loop below reads rows by index.
        QCOMPARE(rows.size(), records + (errorRow ? 1 : 0));
        for (int i = 0; i < records; ++i)
            QVERIFY2(rows.at(i).startsWith(QStringLiteral("'%1'|").arg(i + 1)), qPrintable(rows.at(i)));
        QCOMPARE(rows.contains(ErrorRow), errorRow);
        if (errorRow)
            QCOMPARE(rows.last(), ErrorRow);
        // The error place and the error row must agree: both are set or neither is.
        QCOMPARE(error.isEmpty(), !errorRow);
    }

    void noErrorPlaceNoErrorRow()
    {
        // Without an error place a failure is silent: the records read so far still arrive, 99 of
        // the 120, but no error row is added. Cut-off XML then gives the same empty list as an
        // answer without events.
        QCOMPARE(parse<EnigmaEventXMLReader>({manyEvents(120)}, false).size(), 99);
        QCOMPARE(parse<EpgNowNextXMLReader>({"<cut"}, false), QStringList {});
    }

    // Entities declared by the answer itself are refused before they can expand.
    void entityBombs_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QByteArray laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE e2eventlist [\n<!ENTITY lol \"lol\">\n";
        // Each level refers ten times to the one below, and the first level refers to lol itself.
        // Fully expanded, lol9 would be ten to the ninth power times three letters, about 3 GB,
        // from a document of well under 2 KB.
        for (int level = 1; level <= 9; ++level) {
            laughs += "<!ENTITY lol" + QByteArray::number(level) + " \"";
            for (int i = 0; i < 10; ++i)
                laughs += "&lol" + (level > 1 ? QByteArray::number(level - 1) : QByteArray()) + ";";
            laughs += "\">\n";
        }
        laughs += "]>\n<e2eventlist><e2event><e2eventtitle>&lol9;</e2eventtitle></e2event></e2eventlist>";
        QTest::newRow("billion laughs") << laughs;
        // The same growth without nesting: 100,000 references to 4000 letters would make 400
        // million characters out of some 300 KB. A check on the nesting depth alone would let this
        // one pass.
        QByteArray quadratic = "<!DOCTYPE e2eventlist [<!ENTITY a \"" + QByteArray(4000, 'a') + "\">]><e2eventlist><e2event><e2eventtitle>";
        for (int i = 0; i < 100000; ++i)
            quadratic += "&a;";
        quadratic += "</e2eventtitle></e2event></e2eventlist>";
        QTest::newRow("one long entity, many references") << quadratic;
        QTest::newRow("external entity")
            << QByteArray("<!DOCTYPE e2eventlist [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                          "<e2eventlist><e2event><e2eventtitle>&x;</e2eventtitle></e2event></e2eventlist>");
    }
    void entityBombs()
    {
        QFETCH(QByteArray, xml);
        // The error row must be the only row: no event may arrive with an expanded title, nor with
        // an empty one.
        QCOMPARE(parse<EnigmaEventXMLReader>({xml}), QStringList {ErrorRow});
    }

    // However the transfer cuts the answer, the same records come out: a letter split between two
    // pieces arrives whole, and a mis-encoded byte becomes U+FFFD in its own record, the list read
    // to its end.
    void splitPoints_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("valid UTF-8")
            << e2Doc(e2Event(1, "Gr\xc3\xb6\xc3\x9f" "e \xe2\x82\xac") + e2Event(2, "\xf0\x9f\x93\xba"))
            << QStringList {row(1, QStringLiteral("Größe €")), row(2, QStringLiteral("\U0001F4FA"))};
        // The byte ff never occurs in UTF-8. It costs one replacement character in the third
        // title, and the fourth event shows that reading goes on after it.
        QTest::newRow("invalid UTF-8 in the third event")
            << e2Doc(e2Event(1, "\xc3\xa4") + e2Event(2, "B") + e2Event(3, "bad \xff byte") + e2Event(4, "D"))
            << QStringList {row(1, QStringLiteral("ä")), row(2, QStringLiteral("B")),
                            row(3, QStringLiteral("bad \uFFFD byte")), row(4, QStringLiteral("D"))};
        // These three bytes would spell U+D800, which UTF-8 does not allow. After ed the byte a0
        // cannot follow, so no part of the sequence counts as the start of a letter and each byte
        // gets a replacement character of its own.
        QTest::newRow("surrogate in UTF-8")
            << e2Doc(e2Event(1, "A") + e2Event(2, "\xed\xa0\x80") + e2Event(3, "C"))
            << QStringList {row(1, QStringLiteral("A")), row(2, QStringLiteral("\uFFFD\uFFFD\uFFFD")), row(3, QStringLiteral("C"))};
        // Here the bytes are a correct start of a longer letter, so the whole start becomes one
        // replacement character, however many bytes it has: two bytes in the second title, three
        // in the third. The end tag or the x that follows must not be swallowed.
        QTest::newRow("letter cut short before the end tag")
            << e2Doc(e2Event(1, "Caf\xc3") + e2Event(2, "\xe2\x82") + e2Event(3, "\xf0\x9f\x93x"))
            << QStringList {row(1, QStringLiteral("Caf\uFFFD")), row(2, QStringLiteral("\uFFFD")),
                            row(3, QStringLiteral("\uFFFDx"))};
        // A single byte fc is a letter in Latin-1 but invalid in UTF-8. The expected letter only
        // comes out if the declared encoding is followed, also when the declaration itself is cut
        // in two.
        QTest::newRow("declared Latin-1")
            << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><e2eventlist>" + e2Event(1, "\xfc") + "</e2eventlist>")
            << QStringList {row(1, QStringLiteral("ü"))};
        // The underscore spelling has to be treated as UTF-8 with the same repair of broken
        // letters: c3 before an o becomes a replacement character and the o stays.
        QTest::newRow("UTF-8 spelled otherwise, a letter cut short")
            << QByteArray("<?xml version=\"1.0\" encoding=\"utf_8\"?><e2eventlist>" + e2Event(1, "Caf\xc3o \xc3\xa4")
                          + "</e2eventlist>")
            << QStringList {row(1, QStringLiteral("Caf\uFFFDo ä"))};
    }
    void splitPoints()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QStringList, expected);
        QCOMPARE(parse<EnigmaEventXMLReader>({xml}), expected);
        // Tries each place to cut the answer in two, both ends included, where one piece is empty.
        // The answer is parsed once per byte, so the documents for this test should stay short.
        for (qsizetype at = 0; at <= xml.size(); ++at) {
            const QStringList rows = parse<EnigmaEventXMLReader>({xml.left(at), xml.mid(at)});
            // The failure text names the byte where the cut was made, which a plain comparison
            // would not show.
            if (rows != expected)
                QFAIL(qPrintable(QStringLiteral("split at %1: %2").arg(at).arg(rows.join(QLatin1String(" / ")))));
        }
        // Single-byte pieces are the hardest case: each letter of several bytes, each tag and the
        // encoding declaration arrive in parts.
        QList<QByteArray> bytes;
        for (char c : xml)
            bytes << QByteArray(1, c);
        QCOMPARE(parse<EnigmaEventXMLReader>(bytes), expected);
    }

    // What follows the root element gets one verdict, wherever the transfer cut the answer: blanks,
    // comments and processing instructions are fine, anything else fails the answer after the
    // events of the root.
    void whatFollowsTheRoot_data()
    {
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<bool>("errorRow");
        QTest::newRow("nothing") << QByteArray() << false;
        QTest::newRow("line breaks and tabs") << QByteArray("\n\t\n") << false;
        QTest::newRow("a comment") << QByteArray("\n<!-- generated -->\n") << false;
        QTest::newRow("a processing instruction") << QByteArray("<?done yes?>") << false;
        QTest::newRow("an element") << QByteArray("<more/>") << true;
        QTest::newRow("an element after a line break") << QByteArray("\n<more/>\n") << true;
        // The event in the second root is well formed, yet it must not be delivered: its row is
        // missing from the expected ones and the error row stands in its place.
        QTest::newRow("a second root with an event") << QByteArray("\n<e2eventlist>" + e2Event(3, "C") + "</e2eventlist>") << true;
        QTest::newRow("text") << QByteArray("x") << true;
        QTest::newRow("text after a comment") << QByteArray("<!-- c -->x") << true;
        // Nothing is wrong with this comment until the answer ends, so the verdict cannot be given
        // before the last piece has been read.
        QTest::newRow("a comment left open") << QByteArray("\n<!-- c") << true;
        QTest::newRow("an end tag") << QByteArray("</e2eventlist>") << true;
    }
    void whatFollowsTheRoot()
    {
        QFETCH(QByteArray, after);
        QFETCH(bool, errorRow);
        const QByteArray xml = e2Doc(e2Event(1, "A") + e2Event(2, "Gr\xc3\xb6\xc3\x9f" "e \xf0\x9f\x93\xba")) + after;
        QStringList expected {row(1, QStringLiteral("A")), row(2, QStringLiteral("Größe \U0001F4FA"))};
        if (errorRow)
            expected << ErrorRow;
        QString error;
        QCOMPARE(parse<EnigmaEventXMLReader>({xml}, true, &error), expected);
        QCOMPARE(error.isEmpty(), !errorRow);
        // Some cuts fall inside the root's end tag, some right after it and some inside what
        // follows, and the verdict must be the same for all of them. The error place is compared
        // too, since it could disagree with the rows.
        for (qsizetype at = 0; at <= xml.size(); ++at) {
            const QStringList rows = parse<EnigmaEventXMLReader>({xml.left(at), xml.mid(at)}, true, &error);
            if (rows != expected || error.isEmpty() == errorRow)
                QFAIL(qPrintable(QStringLiteral("split at %1: %2 (%3)").arg(at).arg(rows.join(QLatin1String(" / ")), error)));
        }
        QList<QByteArray> bytes;
        for (char c : xml)
            bytes << QByteArray(1, c);
        QCOMPARE(parse<EnigmaEventXMLReader>(bytes), expected);
    }

    // What follows the root is kept for its verdict with each run of blanks as one blank, so an
    // answer padded with megabytes of blanks reads as it did; anything else there past the bound
    // fails the answer.
    void whatFollowsTheRootIsBounded_data()
    {
        QTest::addColumn<QList<QByteArray>>("after"); // the pieces after the root's own
        QTest::addColumn<bool>("errorRow");
        const qsizetype max = BaseXMLReader::MaxFieldCharacters;
        // 128 pieces of 16 KiB make 2 MiB. Line breaks and blanks alternate from piece to piece,
        // so a run of blanks goes on across the pieces and mixes two kinds of white space.
        QList<QByteArray> blanks; // 2 MiB of them in 16 KiB pieces
        for (int i = 0; i < 128; ++i)
            blanks << QByteArray(16 * 1024, i % 2 ? ' ' : '\n');
        QTest::newRow("2 MiB of blanks in pieces") << blanks << false;
        QTest::newRow("2 MiB of blanks in one piece") << QList<QByteArray> {blanks.join()} << false;
        // The letter comes after all the blanks, so it is only noticed if reading goes on to the
        // end of them.
        QTest::newRow("2 MiB of blanks, then a letter") << blanks + QList<QByteArray> {"x"} << true;
        // One blank is left of the run, not none. The opening mark therefore stays broken in the
        // middle and does not join up into the start of a comment.
        QTest::newRow("a comment cut by 2 MiB of blanks") << QList<QByteArray> {"<!-"} + blanks + QList<QByteArray> {"-->"}
                                                           << true;
        QTest::newRow("comments between the blanks")
            << QList<QByteArray> {"<!-- a -->"} + blanks + QList<QByteArray> {"<!-- b -->"} + blanks << false;
        QTest::newRow("a comment within the bound")
            << QList<QByteArray> {"<!--" + QByteArray(max / 2, 'c') + "-->"} << false;
        QList<QByteArray> longComment {"<!--"};
        // The loop runs until more than the bound has been sent: for a bound of n times 16 KiB it
        // adds n + 1 pieces. The comment is closed properly, so its length is the only reason to
        // fail.
        for (qsizetype sent = 0; sent <= max; sent += 16 * 1024)
            longComment << QByteArray(16 * 1024, 'c');
        longComment << "-->";
        QTest::newRow("a comment past the bound") << longComment << true;
    }
    void whatFollowsTheRootIsBounded()
    {
        QFETCH(QList<QByteArray>, after);
        QFETCH(bool, errorRow);
        QStringList expected {row(1, QStringLiteral("Show 1")), row(2, QStringLiteral("Show 2"))};
        if (errorRow)
            expected << ErrorRow;
        QString error;
        // The root is complete in the first piece, so everything in the later pieces is read as
        // text after the root.
        QCOMPARE(parse<EnigmaEventXMLReader>(QList<QByteArray> {manyEvents(2)} + after, true, &error), expected);
        QCOMPARE(error.isEmpty(), !errorRow);
    }

    void deliveryOrderAndLifetime()
    {
        // In document order, each its own queued call, none before the parse call returned.
        Collector collector;
        QList<int> seen;
        auto reader = EnigmaEventXMLReader::initWithTarget(&collector, [&](const std::shared_ptr<Event> &e) {
            seen << e->eit()->toInt();
            collector.addEvent(e);
        });
        QString error;
        reader->parseXMLData({manyEvents(5)}, &error);
        QVERIFY(seen.isEmpty());
        // One queued call for each of the five events. The count takes in the whole main queue, so
        // nothing from an earlier test may still be waiting there.
        QCOMPARE(MainQueue::pending(), 5);
        reader.reset(); // the deliveries outlive the reader
        QCoreApplication::processEvents();
        QCOMPARE(seen, (QList<int> {1, 2, 3, 4, 5}));

        // A target deleted before its deliveries ran is skipped, not called.
        auto *gone = new Collector;
        int calls = 0;
        auto second = EpgNowNextXMLReader::initWithTarget(gone, [&calls](const std::shared_ptr<Event> &) { ++calls; });
        // 120 events leave 99 records and the error record in the queue, all for a target that is
        // deleted before they run. Not one of these calls may reach the lambda.
        second->parseXMLData({manyEvents(120)}, &error);
        delete gone;
        KelvaroTest::drainMainQueue();
        QCOMPARE(calls, 0);

        // One reader used twice counts each document from zero.
        Collector again;
        auto reused = EnigmaEventXMLReader::initWithTarget(&again, &Collector::addEvent);
        // Two documents of 60 events make 120, more than the limit of 99. All of them arrive
        // because the count starts again with each document, and the counter ends at 60, the
        // number of the last one.
        reused->parseXMLData({manyEvents(60)}, &error);
        reused->parseXMLData({manyEvents(60)}, &error);
        KelvaroTest::drainMainQueue();
        QCOMPARE(again.events.size(), 120);
        QCOMPARE(reused->parsedEventsCounter(), 60);
    }

    void guideOverHttp_data()
    {
        QTest::addColumn<sim::Firmware>("firmware");
        QTest::newRow("enigma2") << sim::Firmware::Enigma2;
        QTest::newRow("enigma1") << sim::Firmware::Enigma1;
    }
    void guideOverHttp()
    {
        QFETCH(sim::Firmware, firmware);
        sim::SimulatedReceiver receiver(sim::Options{.firmware = firmware});
        QVERIFY(receiver.start());
        const bool e2 = firmware == sim::Firmware::Enigma2;
        const auto &channel = channelWithGuide(receiver);
        QVERIFY(!channel.reference.isEmpty());
        const QList<sim::SimulatedReceiver::Event> guide = receiver.guide(channel.reference);
        QStringList expected;
        // The expected rows come straight from the simulator's own guide, cut at the reader's
        // limit of 99. The simulator's Enigma1 answer yields neither an id nor a short
        // description, so those two columns are dashes there.
        for (const auto &e : guide.mid(0, 99)) {
            expected << QStringList {e2 ? KelvaroTest::quoted(QString::number(e.id)) : QStringLiteral("-"),
                                     number(double(e.start)),
                                     number(double(e.start + e.duration)),
                                     KelvaroTest::quoted(e.title),
                                     e2 ? KelvaroTest::quoted(e.description) : QStringLiteral("-"),
                                     KelvaroTest::quoted(e.extendedDescription),
                                     QStringLiteral("-"),
                                     QStringLiteral("-")}
                            .join(QLatin1Char('|'));
        }
        if (guide.size() > 99)
            expected << ErrorRow;
        QString error;
        const QString url = Requests::serviceEPG(receiver.baseUrl(), e2, channel.reference);
        QCOMPARE(fetch<EnigmaEventXMLReader>(url, &error), expected);
        QVERIFY2(error.isEmpty() == (guide.size() <= 99), qPrintable(error));
        // One request must be enough; a guide longer than the limit must not make the reader ask
        // again.
        QCOMPARE(receiver.requestLog().size(), 1);
    }

    void faultsOverHttp_data()
    {
        QTest::addColumn<sim::Firmware>("firmware");
        QTest::addColumn<sim::FaultKind>("fault");
        for (auto firmware : {sim::Firmware::Enigma2, sim::Firmware::Enigma1}) {
            const char *name = firmware == sim::Firmware::Enigma2 ? "enigma2" : "enigma1";
            QTest::addRow("%s http500", name) << firmware << sim::FaultKind::Http500;
            QTest::addRow("%s truncated", name) << firmware << sim::FaultKind::Truncated;
            QTest::addRow("%s malformed", name) << firmware << sim::FaultKind::Malformed;
            QTest::addRow("%s oversized", name) << firmware << sim::FaultKind::Oversized;
            QTest::addRow("%s reset halfway", name) << firmware << sim::FaultKind::Reset;
            QTest::addRow("%s endless element text", name) << firmware << sim::FaultKind::Endless;
            QTest::addRow("%s bad UTF-8", name) << firmware << sim::FaultKind::BadUtf8;
        }
    }
    void faultsOverHttp()
    {
        QFETCH(sim::Firmware, firmware);
        QFETCH(sim::FaultKind, fault);
        sim::SimulatedReceiver receiver(sim::Options{.firmware = firmware});
        QVERIFY(receiver.start());
        const bool e2 = firmware == sim::Firmware::Enigma2;
        const QString url = Requests::serviceEPG(receiver.baseUrl(), e2, channelWithGuide(receiver).reference);
        // The undamaged answer is fetched before the fault is set, and the damaged one is compared
        // with it below. Swapping these two steps would compare the fault with itself.
        const QStringList whole = fetch<EnigmaEventXMLReader>(url);
        receiver.setFault(e2 ? QStringLiteral("/web/epgservice") : QStringLiteral("/xml/serviceepg"), fault);
        QString error;
        const QStringList rows = fetch<EnigmaEventXMLReader>(url, &error);
        if (fault == sim::FaultKind::BadUtf8) {
            // Read whole; the one bad byte is a U+FFFD in one title.
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QCOMPARE(rows.size(), whole.size());
            int changed = 0;
            for (int i = 0; i < rows.size(); ++i) {
                // The damaged row must turn back into the good one when the replacement character
                // is taken out, so no letter of the title was lost to the bad byte.
                if (rows.at(i) != whole.at(i)) {
                    ++changed;
                    QCOMPARE(rows.at(i).count(QChar(0xFFFD)), 1);
                    QCOMPARE(QString(rows.at(i)).remove(QChar(0xFFFD)), whole.at(i));
                }
            }
            QCOMPARE(changed, 1);
            return;
        }
        QVERIFY(!rows.isEmpty());
        QCOMPARE(rows.last(), ErrorRow);
        QVERIFY(!error.isEmpty());
        // Leaves out the error row, so that only the real records are compared with the good
        // answer.
        const QStringList records = rows.mid(0, rows.size() - 1);
        switch (fault) {
        case sim::FaultKind::Http500:
            QCOMPARE(records, QStringList {});
            break;
        // The answer holds more events than the limit, so the reader stops at 99 records before
        // the size of the answer matters.
        case sim::FaultKind::Oversized:
            QCOMPARE(records.size(), 99);
            break;
        // Truncated, malformed, reset and endless answers end up here. How many records arrive
        // depends on where the damage lies, so the test only asks for an unchanged beginning of
        // the good list that is shorter than the whole.
        default: // the records before the damage, as the whole answer has them
            QVERIFY(records.size() < whole.size());
            QCOMPARE(records, whole.mid(0, records.size()));
            break;
        }
    }

    void unreachableAndNoUrl()
    {
        QString error;
        // A refused connection counts as a failure like a bad answer: the error row alone, and the
        // error place set.
        const QString refused = Requests::serviceEPG(KelvaroTest::refusingBase(), true, QStringLiteral("1:0:19:283D:3FB:1:C00000:0:0:0:"));
        QCOMPARE(fetch<EnigmaEventXMLReader>(refused, &error), QStringList {ErrorRow});
        QVERIFY(!error.isEmpty());

        // A text that forms no URL (an unescaped blank): nothing sent, nothing delivered, no error.
        sim::SimulatedReceiver receiver;
        QVERIFY(receiver.start());
        error.clear();
        const QString url = receiver.baseUrl() + QStringLiteral("/web/epgservice?sRef=1:0:1:0:0:0:0:0:0:0:a b");
        QCOMPARE(fetch<EnigmaEventXMLReader>(url, &error), QStringList {});
        QVERIFY(error.isEmpty());
        QCOMPARE(receiver.requestLog(), QStringList {});
    }

    void nowNextAndSearchOverHttp()
    {
        sim::SimulatedReceiver receiver;
        QVERIFY(receiver.start());
        const auto bouquet = receiver.bouquets().constFirst();
        // Maps each service of the bouquet to its name, so that each event can be checked for
        // belonging to the bouquet and for carrying the name of its own service, not of another.
        QHash<QString, QString> names;
        for (const auto &c : bouquet.channels)
            names.insert(c.reference, c.name);
        Collector collector;
        QString error;
        auto reader = EpgNowNextXMLReader::initWithTarget(&collector, &Collector::addEvent);
        reader->parseXMLFileAtURL(*Requests::nowNext(receiver.baseUrl(), true, QStringLiteral("now"), bouquet.reference), &error);
        KelvaroTest::drainMainQueue();
        QVERIFY(!collector.events.isEmpty());
        QVERIFY(error.isEmpty());
        for (const auto &e : collector.events) {
            QVERIFY(e->sref() && names.contains(*e->sref()));
            QCOMPARE(*e->sname(), names.value(*e->sref()));
        }

        // A search: every result's title holds the text, each result names its service.
        const QString word = receiver.guide(channelWithGuide(receiver).reference).constFirst().title.section(QLatin1Char(' '), 0, 0);
        Collector found;
        auto search = EpgNowNextXMLReader::initWithTarget(&found, &Collector::addEvent);
        search->parseXMLFileAtURL(*Requests::epgSearch(receiver.baseUrl(), true, word), &error);
        KelvaroTest::drainMainQueue();
        QVERIFY(!found.events.isEmpty());
        for (const auto &e : found.events) {
            // Takes the text between the first two quote marks of ErrorRow, the error title. That
            // record has no service and does not contain the word, so the checks below do not
            // apply to it.
            if (e->title() == ErrorRow.section(QLatin1Char('\''), 1, 1))
                continue; // more than 99 results
            QVERIFY2(e->title()->contains(word, Qt::CaseInsensitive), qPrintable(*e->title()));
            QVERIFY(e->sref() && e->sname());
        }
    }

    // A field's text is read up to MaxFieldCharacters, counted in characters however many bytes
    // they take and however the text is split (pieces of the transfer, a comment inside it); one
    // character more fails the answer, as does anything else the parser would have to hold whole
    // for longer. The records before it are kept, then comes the error record.
    void fieldBound_data()
    {
        QTest::addColumn<ListReader>("reader");
        QTest::addColumn<QByteArray>("title");
        QTest::addColumn<QByteArray>("between"); // after the first record
        QTest::addColumn<qsizetype>("pieceBytes"); // 0: the answer in one piece
        QTest::addColumn<QStringList>("expected");
        const qsizetype max = BaseXMLReader::MaxFieldCharacters;
        // Two halves make exactly the bound. Joined by a comment they show that the count goes on
        // across the interruption; with one more letter they fail although neither half is too
        // long by itself.
        const QByteArray half = QByteArray(max / 2, 'x');
        const QString atBound = QStringLiteral("%1 characters").arg(max);
        const QString failed = BaseXMLReader::errorTitle();
        // The bound counts characters, so this text is within it with twice as many bytes. A count
        // of bytes would fail it halfway.
        QByteArray wide; // two bytes a letter
        for (qsizetype i = 0; i < max; ++i)
            wide += "\xc3\xa4";
        for (ListReader reader : {ListReader::Guide, ListReader::NowNext, ListReader::Timers, ListReader::Movies}) {
            const char *name = readerName(reader);
            // The record after the long one tells the two outcomes apart: C arrives when the long
            // title was accepted, while after a failure the error title takes the place of the
            // long record and nothing follows.
            const QStringList whole {"A", atBound, "C"};
            const QStringList cut {"A", failed};
            QTest::addRow("%s: at the bound", name) << reader << QByteArray(max, 'x') << QByteArray() << qsizetype(0) << whole;
            QTest::addRow("%s: at the bound, 1000-byte pieces", name)
                << reader << QByteArray(max, 'x') << QByteArray() << qsizetype(1000) << whole;
            QTest::addRow("%s: at the bound in two-byte letters, 64 KiB pieces", name)
                << reader << wide << QByteArray() << qsizetype(64 * 1024) << whole;
            QTest::addRow("%s: at the bound, a comment between two halves", name)
                << reader << half + "<!-- -->" + half << QByteArray() << qsizetype(4096) << whole;
            QTest::addRow("%s: one past", name) << reader << QByteArray(max + 1, 'x') << QByteArray() << qsizetype(0) << cut;
            QTest::addRow("%s: one past, 1000-byte pieces", name)
                << reader << QByteArray(max + 1, 'x') << QByteArray() << qsizetype(1000) << cut;
            QTest::addRow("%s: one past, two halves each within it", name)
                << reader << half + "<!-- -->" + half + "x" << QByteArray() << qsizetype(0) << cut;
            // The title here is only B and in order. It is the comment before it that the parser
            // would have to hold whole, so the answer fails between the records and B is never
            // reached.
            QTest::addRow("%s: a comment far past it between two records", name)
                << reader << QByteArray("B") << "<!--" + QByteArray(max + 64 * 1024, 'c') + "-->"
                << qsizetype(0) << cut;
        }
    }
    void fieldBound()
    {
        QFETCH(ListReader, reader);
        QFETCH(QByteArray, title);
        QFETCH(QByteArray, between);
        QFETCH(qsizetype, pieceBytes);
        QFETCH(QStringList, expected);
        const QByteArray xml = listWithTitles(reader, {"A", title, "C"}, between);
        QString error;
        QCOMPARE(titlesRead(reader, inPieces(xml, pieceBytes), &error), expected);
        // The error title among the expected ones decides whether the error place must be set, so
        // the table needs no column of its own for it.
        QCOMPARE(error.isEmpty(), !expected.contains(BaseXMLReader::errorTitle()));
    }

    // An element text that never ends (the simulator's endless fault) fails the list once the text
    // passes the bound: the reader stops the transfer long before the answer's size limit.
    void endlessFieldOverHttp_data()
    {
        QTest::addColumn<ListReader>("reader");
        QTest::addColumn<sim::Firmware>("firmware");
        QTest::newRow("guide, enigma2") << ListReader::Guide << sim::Firmware::Enigma2;
        QTest::newRow("guide, enigma1") << ListReader::Guide << sim::Firmware::Enigma1;
        QTest::newRow("now/next") << ListReader::NowNext << sim::Firmware::Enigma2;
        QTest::newRow("timers, enigma2") << ListReader::Timers << sim::Firmware::Enigma2;
        QTest::newRow("timers, enigma1") << ListReader::Timers << sim::Firmware::Enigma1;
        QTest::newRow("movies, enigma2") << ListReader::Movies << sim::Firmware::Enigma2;
        QTest::newRow("movies, enigma1") << ListReader::Movies << sim::Firmware::Enigma1;
    }
    void endlessFieldOverHttp()
    {
        QFETCH(ListReader, reader);
        QFETCH(sim::Firmware, firmware);
        sim::Options options;
        options.firmware = firmware;
        sim::SimulatedReceiver receiver(options);
        // Makes sure the timer list has more than one record. The timers start a day from now and
        // are two hours apart but only 15 minutes long, so they do not overlap.
        for (int i = 0; i < 8; ++i) {
            sim::SimulatedReceiver::Timer timer;
            timer.reference = channelWithGuide(receiver).reference;
            timer.name = QStringLiteral("Timer %1").arg(i);
            timer.begin = QDateTime::currentSecsSinceEpoch() + 86400 + i * 7200;
            timer.end = timer.begin + 900;
            QVERIFY(receiver.addTimer(timer));
        }
        QVERIFY(receiver.start());
        const bool e2 = firmware == sim::Firmware::Enigma2;
        const QString base = receiver.baseUrl();
        QString url;
        switch (reader) {
        case ListReader::Guide: url = Requests::serviceEPG(base, e2, channelWithGuide(receiver).reference); break;
        case ListReader::NowNext:
            url = *Requests::nowNext(base, e2, QStringLiteral("now"), receiver.bouquets().constFirst().reference);
            break;
        case ListReader::Timers: url = Requests::timerList(base, e2); break;
        case ListReader::Movies: url = Requests::movieList(base, e2); break;
        }
        QString error;
        // The list without the fault comes first. It must be read without an error and have more
        // than one record, or the comparison of the leading records below would say little.
        const QStringList whole = titlesFetched(reader, base, e2, url, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(whole.size() > 1);

        receiver.setFault(QStringLiteral("/"), sim::FaultKind::Endless);
        const QStringList rows = titlesFetched(reader, base, e2, url, &error);
        QVERIFY(!error.isEmpty());
        // The error record must be the last one: nothing from the endless answer may be delivered
        // after it.
        QCOMPARE(rows.last(), BaseXMLReader::errorTitle());
        // The records before the endless one, as the whole list has them.
        QCOMPARE(rows.mid(0, rows.size() - 1), whole.mid(0, rows.size() - 1));
        // Stopped soon after the text passed the bound, not at the answer's limit; what the
        // sockets' buffers took in besides (a few MiB on loopback) counts as sent too.
        QTRY_VERIFY(receiver.endlessTextSent() > 0);
        // The simulator counts while it sends, on its own side of the connection, so the test
        // first waits for a count above zero. The upper limit shows that the reader gave up before
        // the answer's size limit; the lower one shows that it took in a long text first and did
        // not fail at the start.
        const qint64 sent = receiver.endlessTextSent();
        QVERIFY2(sent < Http::MaxBytesD * 3 / 4, qPrintable(QString::number(sent)));
        QVERIFY2(sent >= BaseXMLReader::MaxFieldCharacters / 2, qPrintable(QString::number(sent)));
    }

    // The limit also ends the transfer: an answer that never ends costs about 100 events.
    void stopsTheTransfer()
    {
        EndlessServer server;
        QString error;
        const QStringList rows = fetch<EnigmaEventXMLReader>(server.url(), &error);
        // 99 records and the error row make 100. The server's events are numbered without end, so
        // only the reader's limit can have stopped the list.
        QCOMPARE(rows.size(), 100);
        QCOMPARE(rows.last(), ErrorRow);
        // The server notices the closed connection at its next write, a little after the fetch has
        // returned, hence the wait.
        QTRY_VERIFY_WITH_TIMEOUT(server.released(), 10000);
        // 100 of these events come to about 17 KB; the rest of the 4 MiB leaves room for what the
        // sockets' buffers took in before the connection closed.
        QVERIFY2(server.sent() < 4 * 1024 * 1024, qPrintable(QString::number(server.sent())));
    }
};

// The tests need an event loop for the queued deliveries but no window, so this main function
// makes a plain QCoreApplication. The moc include after it is needed because classes with Q_OBJECT
// are defined in this source file.
QTEST_GUILESS_MAIN(TestEpgReaders)
#include "tst_epgreaders.moc"

// The movie record and the movie-list reader, in both firmware vocabularies.
#include "movie.h"
#include "moviexmlreader.h"
#include "requests.h"
#include "simulatedreceiver.h"
#include "testreaders.h"
#include "threads.h"

#include <QTranslator>
#include <QtTest>

namespace {

// sref|sname|time|title|short|extended|length|size|tags
QString describe(const Movie &m)
{
    // Absent tags print as "-" and an empty list as "[]", so a row tells the two apart. A list
    // holding one empty tag also joins to "[]" and cannot be told from an empty one here.
    const QString tags = m.tags() ? QStringLiteral("[%1]").arg(m.tags()->join(QLatin1Char(','))) : QStringLiteral("-");
    using KelvaroTest::quoted;
    // QString::number on a double keeps six significant digits: 500 prints as "500", but
    // 1700000000 would print as "1.7e+09". Rows therefore suit small times only; larger ones are
    // compared as doubles.
    return QStringList {quoted(m.sref()),         quoted(m.sname()),        m.time() ? QString::number(*m.time()) : QStringLiteral("-"),
                        quoted(m.title()),        quoted(m.sdescription()), quoted(m.edescription()),
                        QString::number(m.length()), QString::number(m.size()), tags}
        .join(QLatin1Char('|'));
}

// The row of a fresh record on which only the title was set. It relies on no translator being
// installed, since the two descriptions show the untranslated "N/A".
const QString ErrorRow = QStringLiteral("-|-|-|'Error retrieving Data'|'N/A'|'N/A'|-1|-1|[]");

// The target the reader hands its records to. It shares ownership of them, so they can still be
// examined once the reader is gone.
class Collector : public QObject
{
    Q_OBJECT
public:
    void addMovie(std::shared_ptr<Movie> movie) { movies.append(std::move(movie)); }
    QStringList rows() const
    {
        QStringList out;
        for (const auto &m : movies)
            out << describe(*m);
        return out;
    }
    QList<std::shared_ptr<Movie>> movies;
};

// Runs one document through a reader and returns a row for each delivered record, in order of
// arrival. The place the parser reports is copied to the caller only after the queue has been
// drained.
QStringList parse(const QByteArray &xml, QString *error = nullptr)
{
    Collector collector;
    QString place;
    auto reader = MovieXMLReader::initWithTarget(&collector, &Collector::addMovie);
    reader->parseXMLData({xml}, &place);
    // Records have to arrive through the main queue, not from inside the parse call. If one is
    // here already, this text replaces the rows, so the caller's comparison fails and shows why.
    if (!collector.movies.isEmpty())
        return {QStringLiteral("delivered during the parse call")};
    // Runs the queued deliveries while the reader and the collector are both still in scope.
    KelvaroTest::drainMainQueue();
    if (error)
        *error = place;
    return collector.rows();
}

// The locations block follows the movies on purpose: the reader has to get past elements that are
// no movies after the last record without adding a row or an error.
QByteArray e2List(const QByteArray &movies)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<e2movielist>\n" + movies
           + "\t<e2locations>\n\t\t<e2location>/media/hdd/movie/</e2location>\n\t</e2locations>\n</e2movielist>\n";
}

// Numbering starts at 1, so the record at row i names file i + 1; limitAndErrors relies on this to
// check the order.
QByteArray e2Movies(int count)
{
    QByteArray out;
    for (int i = 1; i <= count; ++i)
        out += "<e2movie><e2servicereference>1:0:0:0:0:0:0:0:0:0:/m/" + QByteArray::number(i) + ".ts</e2servicereference></e2movie>\n";
    return e2List(out);
}

class NotAvailableTable : public QTranslator
{
public:
    QString translate(const char *, const char *sourceText, const char *, int) const override
    {
        // A null string means "no entry here", which makes Qt fall back to the source text for
        // everything but "N/A".
        return QString::fromUtf8(sourceText) == QLatin1String("N/A") ? QStringLiteral("k. A.") : QString();
    }
    // A translator that has loaded no file counts as empty, and installTranslator() returns false
    // for such a one. This table answers from code, so it has to say that it has entries.
    bool isEmpty() const override { return false; }
};

} // namespace

// Lets overHttp carry the firmware in a test data column. The macro specializes a Qt template and
// so has to stand at file scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(sim::Firmware)

class TestMovies : public QObject
{
    Q_OBJECT

private slots:
    void newRecord()
    {
        Movie movie;
        QCOMPARE(describe(movie), QStringLiteral("-|-|-|-|'N/A'|'N/A'|-1|-1|[]"));
        QVERIFY(!movie.isValid());
        // Validity depends on the reference having been set, not on its content: even a null
        // string is enough.
        movie.setSref(QString());
        QVERIFY(movie.isValid());

        // The translator is gone again before the texts are read, so "k. A." can only have been
        // looked up while the record was constructed. A later change of language leaves existing
        // records as they are.
        NotAvailableTable table;
        QCoreApplication::installTranslator(&table);
        Movie translated;
        QCoreApplication::removeTranslator(&table);
        QCOMPARE(translated.sdescription(), std::optional<QString>("k. A."));
        QCOMPARE(translated.edescription(), std::optional<QString>("k. A."));
    }

    void tagsAndTime_data()
    {
        QTest::addColumn<QVariant>("tags");
        QTest::addColumn<QVariant>("expected"); // invalid: absent
        QTest::newRow("two tags") << QVariant("news sport") << QVariant(QStringList {"news", "sport"});
        QTest::newRow("two blanks keep an empty tag") << QVariant("a  b") << QVariant(QStringList {"a", "", "b"});
        QTest::newRow("leading blank") << QVariant(" a") << QVariant(QStringList {"", "a"});
        // A plain split of an empty string would give one empty tag; the record has to give no
        // tags at all.
        QTest::newRow("empty") << QVariant("") << QVariant(QStringList {});
        // A new record starts with an empty list, so absent text has to clear it rather than leave
        // it alone.
        QTest::newRow("absent") << QVariant() << QVariant();
    }
    void tagsAndTime()
    {
        QFETCH(QVariant, tags);
        QFETCH(QVariant, expected);
        Movie movie;
        movie.setTagsFromString(tags.isValid() ? std::optional<QString>(tags.toString()) : std::nullopt);
        QCOMPARE(movie.tags().has_value(), expected.isValid());
        if (expected.isValid())
            QCOMPARE(*movie.tags(), expected.toStringList());
        movie.setTimeFromString(QStringLiteral(" 1700000000.5x"));
        QCOMPARE(movie.time(), std::optional<double>(1700000000.5));
    }

    void reader_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QStringList>("expected");
        // "disabled" gives the length -1, the same as no length at all. The file size is above
        // 4294967295, so it would not survive a 32-bit integer.
        QTest::newRow("enigma2 movie")
            << e2List("<e2movie><e2servicereference>R</e2servicereference><e2title>T</e2title>"
                      "<e2description>D1</e2description><e2descriptionextended>D2</e2descriptionextended>"
                      "<e2servicename>S</e2servicename><e2time>500</e2time><e2length>disabled</e2length>"
                      "<e2tags>news sport</e2tags><e2filename>/m/a.ts</e2filename>"
                      "<e2filesize>4831838208</e2filesize></e2movie>")
            << QStringList {"'R'|'S'|500|'T'|'D1'|'D2'|-1|4831838208|[news,sport]"};
        QTest::newRow("lengths and no description")
            << e2List("<e2movie><e2length>45:30</e2length></e2movie><e2movie><e2length>?:?" "?</e2length><e2tags/></e2movie>"
                      "<e2movie><e2length>abc</e2length><e2filesize>99999999999999999999</e2filesize></e2movie>")
            << QStringList {"-|-|-|-|'N/A'|'N/A'|45|-1|[]", "-|-|-|-|'N/A'|'N/A'|0|-1|[]",
                            "-|-|-|-|'N/A'|'N/A'|0|9223372036854775807|[]"};
        // The XML parser decodes once, turning "&amp;amp;" into "&amp;" and "&amp;" into "&".
        // Nothing is decoded a second time for this vocabulary.
        QTest::newRow("enigma2 titles keep &amp;")
            << e2List("<e2movie><e2title>Tom &amp;amp; Jerry &amp; Co</e2title></e2movie>")
            << QStringList {"-|-|-|'Tom &amp; Jerry & Co'|'N/A'|'N/A'|-1|-1|[]"};
        // Here the name is decoded once more after the parser: "&amp;amp;" becomes "&amp;" and
        // then "&". The name ends up as the title, while the service name stays absent.
        QTest::newRow("enigma1 recordings, bouquet fields dropped, &amp; replaced in names")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><bouquets><bouquet>"
                          "<reference>4097:7:0:1:0:0:0:0:0:0:/media/hdd/movie/</reference><name>recorded movies</name>"
                          "<service><reference>1:0:1:/m/Tom &amp; Jerry.ts</reference><name>Tom &amp;amp; Jerry</name>"
                          "<provider>ZDF</provider><orbital_position>192</orbital_position></service>"
                          "</bouquet></bouquets>")
            << QStringList {"'1:0:1:/m/Tom & Jerry.ts'|-|-|'Tom & Jerry'|'N/A'|'N/A'|-1|-1|[]"};
        QTest::newRow("enigma1 field outside a service is dropped")
            << QByteArray("<bouquets><service><reference>A</reference><name>a</name></service><name>late</name>"
                          "<reference>late</reference></bouquets>")
            << QStringList {"'A'|-|-|'a'|'N/A'|'N/A'|-1|-1|[]"};
        // Each bouquet opens with its own reference and name; neither belongs to the recording
        // listed last before it, which Play and Delete would then send.
        QTest::newRow("enigma1 recordings in several bouquets")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<bouquets>\n<bouquet>\n"
                          "\t<reference>4097:7:0:1:0:0:0:0:0:0:/media/hdd/movie/</reference>\n\t<name>recorded movies</name>\n"
                          "\t<service><reference>1:0:1:/m/a.ts</reference><name>A</name></service>\n"
                          "\t<service><reference>1:0:1:/m/b.ts</reference><name>B</name></service>\n"
                          "</bouquet>\n<bouquet>\n"
                          "\t<reference>4097:7:0:1:0:0:0:0:0:0:/media/hdd/movie/series/</reference>\n\t<name>series</name>\n"
                          "\t<service><reference>1:0:1:/m/series/c.ts</reference><name>C</name></service>\n"
                          "</bouquet>\n<bouquet>\n"
                          "\t<reference>4097:7:0:1:0:0:0:0:0:0:/media/usb/</reference>\n\t<name>empty folder</name>\n"
                          "</bouquet>\n</bouquets>\n")
            << QStringList {"'1:0:1:/m/a.ts'|-|-|'A'|'N/A'|'N/A'|-1|-1|[]", "'1:0:1:/m/b.ts'|-|-|'B'|'N/A'|'N/A'|-1|-1|[]",
                            "'1:0:1:/m/series/c.ts'|-|-|'C'|'N/A'|'N/A'|-1|-1|[]"};
        QTest::newRow("enigma2 fields outside a movie are dropped")
            << e2List("<e2movie><e2title>A</e2title></e2movie><e2title>late</e2title><e2filesize>5</e2filesize>")
            << QStringList {"-|-|-|'A'|'N/A'|'N/A'|-1|-1|[]"};
        // An element with a child has no usable text, and its setter still runs with an absent
        // value: the numbers become 0 instead of 1, 5 and 7, and title, tags and short description
        // become absent. The extended description has no element and keeps its "N/A".
        QTest::newRow("child element hands on absent text")
            << e2List("<e2movie><e2title>x<i>y</i></e2title><e2length>1<i/></e2length><e2filesize>5<i/></e2filesize>"
                      "<e2time>7<i/></e2time><e2tags>a<i/></e2tags><e2description><i/></e2description></e2movie>")
            << QStringList {"-|-|0|-|-|'N/A'|0|0|-"};
        // The reader does not settle on one vocabulary per document; both kinds of record arrive,
        // in document order.
        QTest::newRow("both vocabularies")
            << e2List("<e2movie><e2title>A</e2title></e2movie><service><reference>B</reference></service>")
            << QStringList {"-|-|-|'A'|'N/A'|'N/A'|-1|-1|[]", "'B'|-|-|-|'N/A'|'N/A'|-1|-1|[]"};
    }
    void reader()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QStringList, expected);
        QString error;
        QCOMPARE(parse(xml, &error), expected);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void limitAndErrors_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<int>("records");
        QTest::addColumn<bool>("errorRow");
        QTest::newRow("99 movies, locations after them") << e2Movies(99) << 99 << false;
        // The limit is 99 records. The 100th is not delivered; the error row takes its place, so a
        // longer list also ends at 100 rows.
        QTest::newRow("100 movies") << e2Movies(100) << 99 << true;
        QTest::newRow("10,000 movies") << e2Movies(10000) << 99 << true;
        const QByteArray three = e2Movies(3);
        // Twenty bytes reach past the third opening tag into the tag after it. The unfinished
        // third movie is not delivered, while the two complete ones are kept ahead of the error
        // row.
        QTest::newRow("cut off") << three.left(three.lastIndexOf("<e2movie>") + 20) << 2 << true;
        QTest::newRow("malformed") << three.left(three.lastIndexOf("<e2movie>")) + "</e2movi>" << 2 << true;
        QTest::newRow("empty") << QByteArray() << 0 << true;
    }
    void limitAndErrors()
    {
        QFETCH(QByteArray, xml);
        QFETCH(int, records);
        QFETCH(bool, errorRow);
        const QStringList rows = parse(xml);
        // Has to come before the loop: a failed comparison leaves the function, so the row
        // accesses below stay within the list.
        QCOMPARE(rows.size(), records + (errorRow ? 1 : 0));
        for (int i = 0; i < records; ++i)
            QVERIFY(rows.at(i).startsWith(QStringLiteral("'1:0:0:0:0:0:0:0:0:0:/m/%1.ts'").arg(i + 1)));
        if (errorRow)
            QCOMPARE(rows.last(), ErrorRow);
    }

    void overHttp_data()
    {
        QTest::addColumn<sim::Firmware>("firmware");
        QTest::newRow("enigma2") << sim::Firmware::Enigma2;
        QTest::newRow("enigma1") << sim::Firmware::Enigma1;
    }
    void overHttp()
    {
        QFETCH(sim::Firmware, firmware);
        sim::SimulatedReceiver receiver(sim::Options{.firmware = firmware});
        QVERIFY(receiver.start());
        const bool e2 = firmware == sim::Firmware::Enigma2;
        const QString url = Requests::movieList(receiver.baseUrl(), e2);

        Collector collector;
        QString error;
        auto reader = MovieXMLReader::initWithTarget(&collector, &Collector::addMovie);
        reader->parseXMLFileAtURL(url, &error);
        QVERIFY(collector.movies.isEmpty());
        KelvaroTest::drainMainQueue();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QList<sim::SimulatedReceiver::Movie> movies = receiver.movies();
        QCOMPARE(collector.movies.size(), movies.size());
        for (qsizetype i = 0; i < movies.size(); ++i) {
            const Movie &m = *collector.movies.at(i);
            QCOMPARE(*m.sref(), movies.at(i).reference);
            QCOMPARE(*m.title(), movies.at(i).title);
            if (e2) {
                QCOMPARE(m.size(), movies.at(i).fileSize);
                QCOMPARE(*m.time(), double(movies.at(i).time));
                QCOMPARE(*m.sname(), movies.at(i).channel);
                QCOMPARE(*m.tags(), movies.at(i).tags);
                // The receiver counts seconds and the record whole minutes, so 2730 s becomes 45.
                // A negative, unknown length arrives as 0, not as the -1 of an untouched record.
                QCOMPARE(m.length(), movies.at(i).lengthSeconds < 0 ? 0 : movies.at(i).lengthSeconds / 60);
            } else {
                // Enigma1 lists carry only reference and name, so the other fields keep the values
                // of a new record.
                QVERIFY(!m.sname() && !m.time());
                QCOMPARE(m.size(), qint64(-1));
            }
        }

        receiver.setFault(e2 ? QStringLiteral("/web/movielist") : QStringLiteral("/xml/services"), sim::FaultKind::Oversized);
        Collector many;
        auto oversized = MovieXMLReader::initWithTarget(&many, &Collector::addMovie);
        oversized->parseXMLFileAtURL(url, &error);
        KelvaroTest::drainMainQueue();
        // The 99 records of the limit plus the error row. Index 98 below is therefore the last
        // real record, and it has to be filled in completely although the list was broken off
        // after it.
        QCOMPARE(many.movies.size(), 100);
        QCOMPARE(describe(*many.movies.last()), ErrorRow);
        QVERIFY(many.movies.at(98)->sref().has_value());
        if (e2)
            QVERIFY(many.movies.at(98)->size() > 1000000000LL);

        receiver.setFault(e2 ? QStringLiteral("/web/movielist") : QStringLiteral("/xml/services"), sim::FaultKind::Http500);
        Collector failed;
        auto broken = MovieXMLReader::initWithTarget(&failed, &Collector::addMovie);
        broken->parseXMLFileAtURL(url, &error);
        KelvaroTest::drainMainQueue();
        // A failed request yields no records but still delivers the error row, so the target
        // always learns that the list has ended badly.
        QCOMPARE(failed.rows(), QStringList {ErrorRow});
    }
};

// Supplies a QCoreApplication, enough for the event queue, the network and the translator, without
// needing a display.
QTEST_GUILESS_MAIN(TestMovies)
#include "tst_movies.moc"

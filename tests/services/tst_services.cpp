// Records, the XML-to-record reader on small documents, and the Enigma1 text cutting: everything
// of the channel lists that needs no receiver.
#include "connectionstatus.h"
#include "e2service.h"
#include "record.h"
#include "service.h"
#include "serviceentry.h"
#include "servicelists.h"
#include "xmltoobjectparser.h"

#include <QTemporaryFile>
#include <QtTest>

// Runs the records, the reader, the ServiceLists functions and ServiceEntry on tables of inputs
// and compares what comes out, mostly as text. A slot ending in _data fills the rows, and the slot
// of the same name without that ending runs once per row and fetches the columns by name.
// describe() prints a record while e1() and e2() build the expected text in the same form, so a
// change to one needs the others changed too. The reader is used whole through parseXMLAtData()
// and in pieces through beginParse(), addData() and endParse(), and the two ways have to agree.
// Tests of cached lists share the state held by ConnectionStatus, which init() clears before each
// test and row.
Q_DECLARE_METATYPE(ServiceEntry::Kind)

namespace {

// The order of the names here is the order in the printed text, so it has to match the templates
// in e2() and e1(). The same names serve as keys for valueForKey() and setValueForKey().
const QStringList e2Fields{QStringLiteral("e2servicereference"), QStringLiteral("e2servicename")};
const QStringList e1Fields{QStringLiteral("reference"), QStringLiteral("name"),
                           QStringLiteral("orbital_position"), QStringLiteral("provider")};

// One record as "field=value" pairs in field order; "-" stands for none, so absent and empty differ.
QString describe(const Record &record, const QStringList &fields)
{
    QStringList parts;
    for (const QString &field : fields) {
        // A name the record does not have also reads as none, so a misspelt field in the lists
        // above would print "-" instead of failing here.
        const std::optional<QString> value = record.valueForKey(field);
        parts << field + QLatin1Char('=') + (value ? QLatin1Char('[') + *value + QLatin1Char(']') : QStringLiteral("-"));
    }
    return parts.join(QLatin1Char(' '));
}

// Keeps the order of the items, so comparing the result with an expected list checks the number
// and order of the records as well as their fields.
QStringList describeAll(const XMLToObjectParser::Items &items, const QStringList &fields)
{
    QStringList out;
    for (const std::shared_ptr<Record> &record : items)
        out << describe(*record, fields);
    return out;
}

// Counterpart of describeAll() for lists already typed as Enigma1 records, which is what
// ServiceLists hands back.
QStringList describeServices(const ServiceList &services)
{
    QStringList out;
    for (const std::shared_ptr<service> &record : services)
        out << describe(*record, e1Fields);
    return out;
}

// Builds the text describe() gives for an Enigma1 record: a null pointer means none, "" means an
// empty value. e1("R", nullptr, "192", "") gives "reference=[R] name=- orbital_position=[192]
// provider=[]". Mind the order of the arguments: the orbital position comes before the provider.
QString e1(const char *reference, const char *name, const char *orbital, const char *provider)
{
    auto field = [](const char *value) {
        return value ? QLatin1Char('[') + QString::fromUtf8(value) + QLatin1Char(']') : QStringLiteral("-");
    };
    // All four values go into one arg() call, which replaces the markers in a single pass. Chained
    // calls would also replace a "%1" or "%3" that happens to stand inside a value already
    // inserted.
    return QStringLiteral("reference=%1 name=%2 orbital_position=%3 provider=%4")
        .arg(field(reference), field(name), field(orbital), field(provider));
}

// The same for an Enigma2 record, in the order of e2Fields: e2(nullptr, "A") gives
// "e2servicereference=- e2servicename=[A]".
QString e2(const char *reference, const char *name)
{
    auto field = [](const char *value) {
        return value ? QLatin1Char('[') + QString::fromUtf8(value) + QLatin1Char(']') : QStringLiteral("-");
    };
    return QStringLiteral("e2servicereference=%1 e2servicename=%2").arg(field(reference), field(name));
}

// Several tests rely on this text holding exactly two records, the second named "News & Sport"
// once its reference is decoded, and on it being a complete document whose root is closed. The
// last newline already lies after the root.
const char *const enigma2Bouquets =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<e2servicelist>\n"
    "\t<e2service>\n"
    "\t\t<e2servicereference>1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.favourites.tv\" ORDER BY bouquet</e2servicereference>\n"
    "\t\t<e2servicename>Favourites (TV)</e2servicename>\n"
    "\t</e2service>\n"
    "\t<e2service>\n"
    "\t\t<e2servicereference>1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.news.tv\" ORDER BY bouquet</e2servicereference>\n"
    "\t\t<e2servicename>News &amp; Sport</e2servicename>\n"
    "\t</e2service>\n"
    "</e2servicelist>\n";

} // namespace

// Qt Test finds the tests through the private slots, so a new test has to be declared there, and
// its table needs the test's exact name plus "_data" to be found.
class TestServices : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void recordsByTypeName_data();
    void recordsByTypeName();
    void recordFieldsByName();

    void parse_data();
    void parse();
    void parseReportsErrorOnlyWhenThereIsOne();
    void parseKeepsNoStateBetweenParses();
    void externalEntityIsNotLoaded();
    void whatFollowsTheRootIsJudgedAfterMultiByteText_data();
    void whatFollowsTheRootIsJudgedAfterMultiByteText();
    void pieceByPieceEqualsWhole_data();
    void pieceByPieceEqualsWhole();
    void brokenPieceStopsTheReading();
    void fieldBound_data();
    void fieldBound();
    void whatFollowsTheRootIsBounded_data();
    void whatFollowsTheRootIsBounded();
    void fieldTextsOutliveTheReaderAndChangeAlone();
    void misEncodedNameIsReadWhole_data();
    void misEncodedNameIsReadWhole();

    void splitServiceList_data();
    void splitServiceList();
    void wholeServiceList_data();
    void wholeServiceList();
    void bouquetName_data();
    void bouquetName();
    void cutChannels_data();
    void cutChannels();

    void sameNamedEnigma1BouquetsShareOneEntry();
    void cachedEnigma1ListIsServedWithoutCutting();
    void enigma2BouquetWithoutReferenceIsNeverCached();
    void bouquetAndChannelListRows();

    void entryKinds_data();
    void entryKinds();
    void hiddenEntriesLeaveTheChannelList_data();
    void hiddenEntriesLeaveTheChannelList();
    void filterNarrowsToMatchingChannels_data();
    void filterNarrowsToMatchingChannels();
};

// Qt Test calls this before each test function and again before each data row, so no cached list
// passes from one to the next. The stores are set to none, not to an empty hash; a test that
// inspects a store which may stay untouched puts an empty hash there first.
void TestServices::init()
{
    ConnectionStatus *status = ConnectionStatus::connectionStatus();
    status->setEnigma1Services(std::nullopt);
    status->setEnigma2Services(std::nullopt);
    status->setEnigma1Channels(std::nullopt);
    status->setEnigma2Channels(std::nullopt);
}

// The rows with exists set to false leave the field list empty, since recordsByTypeName() returns
// before it would use it.
void TestServices::recordsByTypeName_data()
{
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<bool>("exists");
    QTest::newRow("e2service") << "e2service" << e2Fields << true;
    QTest::newRow("service") << "service" << e1Fields << true;
    QTest::newRow("item element of the Enigma1 wrapper") << "e1service" << QStringList() << false;
    QTest::newRow("case matters") << "Service" << QStringList() << false;
    QTest::newRow("empty") << "" << QStringList() << false;
}

void TestServices::recordsByTypeName()
{
    QFETCH(QString, typeName);
    QFETCH(QStringList, fields);
    QFETCH(bool, exists);
    const std::shared_ptr<Record> record = createRecord(typeName);
    QCOMPARE(bool(record), exists);
    // For a type name without a record the null pointer is the expected result, already checked by
    // the comparison above, and there is nothing left to read.
    if (!record)
        return;
    for (const QString &field : fields) {
        QVERIFY2(!record->valueForKey(field), qPrintable(field)); // a new record has no values
        QVERIFY(record->setValueForKey(field, field + QLatin1String(" value")));
        QCOMPARE(record->valueForKey(field), std::optional<QString>(field + QLatin1String(" value")));
    }
    // The factory returns the base type, and the casts make sure the object behind it is the right
    // class. The other branch can stand for "service" alone because the names without a record
    // have left the function by now.
    if (typeName == QLatin1String("e2service"))
        QVERIFY(std::dynamic_pointer_cast<e2service>(record));
    else
        QVERIFY(std::dynamic_pointer_cast<service>(record));
}

void TestServices::recordFieldsByName()
{
    service channel;
    // A null QString is still a value: the field changes from none to empty, and the call reports
    // success because the name is a known field.
    QVERIFY(channel.setValueForKey(QStringLiteral("name"), QString()));
    QCOMPARE(channel.name(), std::optional<QString>(QString())); // empty, not none
    QVERIFY(!channel.reference());
    // A name that is no field of the record changes nothing.
    QVERIFY(!channel.setValueForKey(QStringLiteral("e2servicename"), QStringLiteral("x")));
    // Field names are compared with their case, so "Name" is refused although "name" exists.
    QVERIFY(!channel.setValueForKey(QStringLiteral("Name"), QStringLiteral("x")));
    // The printed form shows the whole record at once: the name is still the empty text set above
    // and the other three are still none, so the two refused calls left no trace.
    QCOMPARE(describe(channel, e1Fields), e1(nullptr, "", nullptr, nullptr));
    QVERIFY(!channel.valueForKey(QStringLiteral("e2servicename")));

    e2service bouquet;
    // The value goes in by field name and comes out through the accessor, then the other way
    // round, which shows that both reach the same field. Setting none through the accessor takes
    // the field back to its first state.
    bouquet.setValueForKey(QStringLiteral("e2servicename"), QStringLiteral("Favourites"));
    QCOMPARE(bouquet.e2servicename(), std::optional<QString>(QStringLiteral("Favourites")));
    bouquet.setE2servicename(std::nullopt);
    QVERIFY(!bouquet.valueForKey(QStringLiteral("e2servicename")));
}

// Each row gives a document, the item type to collect, the printed records expected and whether an
// error text must be set. Rows with an error may still expect records, since those completed
// before the fault are kept.
void TestServices::parse_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("error");

    QTest::newRow("Enigma2 bouquet list")
        << QByteArray(enigma2Bouquets) << "e2service"
        << QStringList{e2("1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.favourites.tv\" ORDER BY bouquet", "Favourites (TV)"),
                       e2("1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.news.tv\" ORDER BY bouquet", "News & Sport")}
        << false;
    // The two items list their children in different orders, and the second is not in the order of
    // e1Fields either. Values are placed by element name, so the position of a child must not
    // matter.
    QTest::newRow("children in any order")
        << QByteArray("<l><service><provider>P</provider><orbital_position>192</orbital_position>"
                      "<name>N</name><reference>R</reference></service>"
                      "<service><name>M</name><provider>Q</provider><reference>S</reference>"
                      "<orbital_position>130</orbital_position></service></l>")
        << "service" << QStringList{e1("R", "N", "192", "P"), e1("S", "M", "130", "Q")} << false;
    // An item counts by its element alone: self-closed, empty or holding just blanks, it gives a
    // record with all four fields none. The blanks in the third one must not be taken for a value.
    QTest::newRow("empty items")
        << QByteArray("<l><service/><service></service><service>\n\t</service></l>") << "service"
        << QStringList{e1(nullptr, nullptr, nullptr, nullptr), e1(nullptr, nullptr, nullptr, nullptr),
                       e1(nullptr, nullptr, nullptr, nullptr)}
        << false;
    // An element that is there but has no text sets its field to empty, whether written as a pair
    // or self-closed. The reference and orbital position, which do not appear at all, stay none.
    QTest::newRow("empty leaf is empty, not none")
        << QByteArray("<l><service><name></name><provider/></service></l>") << "service"
        << QStringList{e1(nullptr, "", nullptr, "")} << false;
    // The indentation around the elements vanishes, but the two leading blanks and the trailing
    // newline of the name, and the tab before the reference, come through untouched. Trimming is
    // not the reader's job.
    QTest::newRow("blanks between elements dropped, leaf text unchanged")
        << QByteArray("<l>\n  <service>\n    <name>  Das Erste HD \n</name>\n    <reference>\t1:0:19:283D:3FB:1:C00000:0:0:0:</reference>\n"
                      "  </service>\n</l>\n")
        << "service" << QStringList{e1("\t1:0:19:283D:3FB:1:C00000:0:0:0:", "  Das Erste HD \n", nullptr, nullptr)}
        << false;
    // A reader may deliver this name in several runs of text, which have to be appended in order.
    // &#38; is decimal and &#x26; hexadecimal for the same "&", and the "<raw>" inside CDATA is
    // text, not an element.
    QTest::newRow("text split by references and CDATA joined")
        << QByteArray("<l><service><name>Sky &amp; Co &#38;&#x26;&lt;1&gt; <![CDATA[<raw> & ]]>end</name></service></l>")
        << "service" << QStringList{e1(nullptr, "Sky & Co &&<1> <raw> & end", nullptr, nullptr)} << false;
    // C2 86, C2 87 and C3 A9 are the UTF-8 forms of U+0086, U+0087 and U+00E9. The expected text
    // is put together from the code points, so the control characters must arrive as one character
    // each and not be filtered out.
    QTest::newRow("non-ASCII and emphasis characters kept")
        << QByteArray("<l><e2service><e2servicename>\xc2\x86ZDF\xc2\x87 Info \xc3\xa9</e2servicename></e2service></l>")
        << "e2service" << QStringList{QStringLiteral("e2servicereference=- e2servicename=[") + QChar(0x86) + "ZDF"
                                      + QChar(0x87) + " Info " + QChar(0xe9) + "]"}
        << false;
    // Having a child makes the name no leaf, so neither "outer" nor "tail" is stored, and "inner"
    // belongs to an element that is no field. The reference that follows is still read, so the
    // state is right again after the nested element.
    QTest::newRow("element with children loses its text")
        << QByteArray("<l><service><name>outer<b>inner</b>tail</name><reference>R</reference></service></l>")
        << "service" << QStringList{e1("R", nullptr, nullptr, nullptr)} << false;
    // One stray field stands before the item and one after it. Had the first been kept it could
    // slip into the next record, and the last could change a record already finished.
    QTest::newRow("elements outside items set nothing")
        << QByteArray("<l><name>stray</name><service><name>a</name></service><reference>late</reference></l>")
        << "service" << QStringList{e1(nullptr, "a", nullptr, nullptr)} << false;
    QTest::newRow("unknown child ignored")
        << QByteArray("<l><e2service><e2servicereference>R</e2servicereference><e2extra>x</e2extra>"
                      "<e2servicename>N</e2servicename></e2service></l>")
        << "e2service" << QStringList{e2("R", "N")} << false;
    // The item carries a name as an attribute and its child another as text: the text wins, and
    // the attribute must not even serve as a first value.
    QTest::newRow("attributes play no part")
        << QByteArray("<l><service name=\"attr\"><name id=\"1\">N</name></service></l>") << "service"
        << QStringList{e1(nullptr, "N", nullptr, nullptr)} << false;
    QTest::newRow("a default namespace changes nothing")
        << QByteArray("<l xmlns=\"urn:x\"><service><name>N</name></service></l>") << "service"
        << QStringList{e1(nullptr, "N", nullptr, nullptr)} << false;
    // The prefix is part of the compared name, so "x:service" is not "service" and just the second
    // item becomes a record.
    QTest::newRow("prefixed names are compared as written")
        << QByteArray("<x:l xmlns:x=\"urn:x\"><x:service><x:name>N</x:name></x:service><service><name>M</name></service></x:l>")
        << "service" << QStringList{e1(nullptr, "M", nullptr, nullptr)} << false;
    QTest::newRow("a declared internal entity is decoded")
        << QByteArray("<!DOCTYPE l [<!ENTITY co \"Company\">]><l><service><name>A &co;</name></service></l>")
        << "service" << QStringList{e1(nullptr, "A Company", nullptr, nullptr)} << false;
    // The document itself is sound, so an item type the factory does not know leads to an empty
    // list without an error.
    QTest::newRow("item type that names no record")
        << QByteArray("<l><e1service><name>N</name></e1service></l>") << "e1service" << QStringList() << false;

    // The third item fails at "</nam>" while it is still open, so it is not in the list. The
    // fourth is well formed but comes after the fault and is never reached.
    QTest::newRow("mismatched end tag halfway keeps earlier records")
        << QByteArray("<l><service><name>1</name></service><service><name>2</name></service>"
                      "<service><name>3</nam></service><service><name>4</name></service></l>")
        << "service" << QStringList{e1(nullptr, "1", nullptr, nullptr), e1(nullptr, "2", nullptr, nullptr)} << true;
    // The name "B" has been read in part when the data ends. A record joins the list when its item
    // closes, so this one is left out rather than delivered half filled.
    QTest::newRow("cut off inside a record")
        << QByteArray("<l><e2service><e2servicename>A</e2servicename></e2service><e2service><e2servicename>B")
        << "e2service" << QStringList{e2(nullptr, "A")} << true;
    // No record is damaged here, yet the root never closes. The error is what tells a caller that
    // more items may have followed.
    QTest::newRow("cut off after the last record")
        << QByteArray("<l><e2service><e2servicename>A</e2servicename></e2service>") << "e2service"
        << QStringList{e2(nullptr, "A")} << true;
    // XML itself predefines just amp, lt, gt, quot and apos, so the HTML name nbsp is an error
    // unless the document declares it.
    QTest::newRow("undeclared entity ends the parse")
        << QByteArray("<l><service><name>A</name></service><service><name>&nbsp;</name></service></l>")
        << "service" << QStringList{e1(nullptr, "A", nullptr, nullptr)} << true;
    // Each level repeats the one before sixteen times: 16 characters for a, then 256, 4096, 65536
    // and 1048576 for e. The reader has to give up on the second item instead of building that
    // text, and the first record stays.
    QTest::newRow("expanding entities beyond the limit end the parse")
        << QByteArray("<!DOCTYPE l [<!ENTITY a \"aaaaaaaaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                      "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
                      "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">]>"
                      "<l><service><name>A</name></service><service><name>&e;</name></service></l>")
        << "service" << QStringList{e1(nullptr, "A", nullptr, nullptr)} << true;
    // The first root is complete and its record is kept, but a document may have one root, so the
    // second one makes it an error.
    QTest::newRow("two root elements") << QByteArray("<l><service/></l><l><service/></l>") << "service"
                                       << QStringList{e1(nullptr, nullptr, nullptr, nullptr)} << true;
    // An answer without any bytes is an error, not an empty list, so the two can be told apart.
    QTest::newRow("empty document") << QByteArray() << "service" << QStringList() << true;
    // The unclosed "br" meets the end tag of "h1", so the page is not well formed. No element in
    // it is an item, hence no records.
    QTest::newRow("an HTML error page")
        << QByteArray("<html><body><h1>500 Internal Server Error<br></h1></body></html>") << "service"
        << QStringList() << true;
    QTest::newRow("plain text") << QByteArray("-1") << "service" << QStringList() << true;
}

void TestServices::parse()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, className);
    QFETCH(QStringList, expected);
    QFETCH(bool, error);

    QString parseError;
    XMLToObjectParser parser;
    // The parser has a name and lives to the end of the function, so the list may be held by
    // reference. Where the tests parse with a temporary they either use the list within the same
    // statement or copy it.
    const XMLToObjectParser::Items &items = parser.parseXMLAtData(xml, className, &parseError).items();
    // Every row whose class is not "e2service" uses the Enigma1 names. That also does for the
    // unknown class, which has no records to print.
    QCOMPARE(describeAll(items, className == QLatin1String("e2service") ? e2Fields : e1Fields), expected);
    // The row says just whether there is an error; its wording comes from the reader and is left
    // open.
    QCOMPARE(!parseError.isEmpty(), error);
}

void TestServices::parseReportsErrorOnlyWhenThereIsOne()
{
    QString untouched; // a null text stays null when the document is sound
    XMLToObjectParser().parseXMLAtData(enigma2Bouquets, QStringLiteral("e2service"), &untouched);
    // Testing for null is stricter than testing for empty: a reader that cleared the slot with an
    // empty text at the start would pass the latter and fail here.
    QVERIFY(untouched.isNull());
    // Without an error slot a broken document still gives its records and nothing else happens.
    const auto items = XMLToObjectParser()
                           .parseXMLAtData("<l><service><name>1</name></service><service>", QStringLiteral("service"))
                           .items();
    // The first item is complete and counts; the second was open when the document ended and does
    // not.
    QCOMPARE(items.size(), 1);
}

void TestServices::parseKeepsNoStateBetweenParses()
{
    XMLToObjectParser parser;
    // Stops in the middle of a name, so at this point the reader holds an open item and the text
    // "half", just what must not reach the next parse.
    parser.parseXMLAtData("<l><service><name>half", QStringLiteral("service"));
    const auto first = parser.items();
    // A second parse with the same reader starts from nothing: the open record and the text of the
    // first do not leak into it, and the first list is left as it was.
    parser.parseXMLAtData("<l><e2service><e2servicename>B</e2servicename></e2service></l>", QStringLiteral("e2service"));
    // A leaking text would show as "halfB", a leaking item as a second record.
    QCOMPARE(describeAll(parser.items(), e2Fields), QStringList{e2(nullptr, "B")});
    // The copy was taken while no item had closed. The second parse must put its record into a
    // list of its own, not into the one handed out before.
    QVERIFY(first.isEmpty());
}

void TestServices::externalEntityIsNotLoaded()
{
    QTemporaryFile secret;
    QVERIFY(secret.open());
    secret.write("SECRET");
    // Without the flush the bytes could still sit in the buffer, the file would look empty to the
    // reader, and the test would pass even if the entity were loaded.
    secret.flush();
    // The path becomes an encoded file URL, so characters in the name of the temporary directory
    // cannot end the quoted entity declaration early.
    const QByteArray xml = "<!DOCTYPE l [<!ENTITY x SYSTEM \"" + QUrl::fromLocalFile(secret.fileName()).toEncoded()
                           + "\">]><l><service><name>a&x;b</name></service></l>";
    QString parseError;
    const auto items = XMLToObjectParser().parseXMLAtData(xml, QStringLiteral("service"), &parseError).items();
    QCOMPARE(items.size(), 1);
    const std::optional<QString> name = items.first()->valueForKey(QStringLiteral("name"));
    QVERIFY(name);
    // What stands in the entity's place is left open; the name must merely not hold the file's
    // content. The name is printed on failure so that the loaded text can be seen.
    QVERIFY2(!name->contains(QLatin1String("SECRET")), qPrintable(*name));
}

void TestServices::whatFollowsTheRootIsJudgedAfterMultiByteText_data()
{
    QTest::addColumn<QByteArray>("name"); // the one name's bytes
    QTest::addColumn<QByteArray>("after"); // what follows the root
    QTest::addColumn<bool>("error");
    // The name takes 15 bytes, 10 UTF-16 units and 9 code points. An offset measured in one of
    // these and applied in another would therefore land in the wrong place and change what counts
    // as standing after the root.
    const QByteArray letters = "Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80!"; // two, three and four bytes
    QTest::newRow("a comment") << letters << QByteArray("\n<!-- end -->\n") << false;
    QTest::newRow("one letter") << letters << QByteArray("x") << true;
    QTest::newRow("a second root") << letters << QByteArray("<l/>") << true;
    // The comparison case: bytes and characters agree here, so if this row fails too, the fault is
    // not in the counting of long letters.
    QTest::newRow("plain name, a letter") << QByteArray("Cafe") << QByteArray("x") << true;
}

// Where the root ends is found in characters; names with letters of several bytes (and one that
// takes two UTF-16 units) before it must not move the verdict on what follows.
void TestServices::whatFollowsTheRootIsJudgedAfterMultiByteText()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, after);
    QFETCH(bool, error);
    // Nothing separates the root's end tag from what follows, so being off by a single position is
    // enough to lose or gain a character.
    const QByteArray xml = "<l><service><name>" + name + "</name></service></l>" + after;
    QString parseError;
    const auto items = XMLToObjectParser().parseXMLAtData(xml, QStringLiteral("service"), &parseError).items();
    // The record was complete before the root closed, so it is there even in the rows where the
    // rest makes the document an error.
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first()->valueForKey(QStringLiteral("name")), std::optional(QString::fromUtf8(name)));
    QCOMPARE(!parseError.isEmpty(), error);
}

// There is no expected column: the result of the whole parse is the measure for the pieces, so any
// document can be added here, broken ones included.
void TestServices::pieceByPieceEqualsWhole_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("className");
    QTest::newRow("Enigma2 bouquets") << QByteArray(enigma2Bouquets) << "e2service";
    QTest::newRow("references and CDATA")
        << QByteArray("<l><service><name>A &amp; B &#x26; <![CDATA[c]]>\xc3\xa9</name><reference>R</reference></service></l>")
        << "service";
    QTest::newRow("broken halfway")
        << QByteArray("<l><service><name>1</name></service><service><name>2</nam></service></l>") << "service";
    // Found by fuzzing: an encoding Qt does not know, bytes that are no UTF-8, content after a
    // self-closed root; whole, the reader called it an error, piece by piece it did not.
    QTest::newRow("unknown encoding, bad bytes, content after the root")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UT-F8\"?>\n<bouquet/>\n\t<bouq\t\n<u>\tetieference>1:7:1::na\x93" "\x93" "\x93" "\x93" "e)>\n\t\t<se2vice>\n\t\t\t<reference>1:0:1\xff" "\xff" "\xff" "\xff" "TF-8\"?>\n<e2servic\xff" "\xff" "\xff" "\xff" "\xff" "\xff" "\xff" "eml v.0\" encodi>1:\n=\"Uetoriteses.t</bouquetvs\" >\n") << "service";
    // The byte FC is a letter in ISO-8859-1 and invalid in UTF-8. The declaration has to be
    // honoured even though it arrives one byte at a time.
    QTest::newRow("declared Latin-1") << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><l><service><name>M\xfc" "nchen</name></service></l>")
                                      << "service";
    // The length is given because the zero bytes would otherwise end the text at the first
    // character. It is 2 bytes for the mark plus 40 characters of 2 bytes, so 82; a change to the
    // text has to change it too. Fed byte by byte, every character is split in half.
    QTest::newRow("UTF-16 with its byte-order mark")
        << QByteArray("\xff\xfe<\0l\0>\0<\0s\0e\0r\0v\0i\0c\0e\0>\0<\0n\0a\0m\0e\0>\0\xe4\0<\0/\0n\0a\0m\0e\0>\0<\0/\0s\0e\0r\0v\0i\0c\0e\0>\0<\0/\0l\0>\0", 82)
        << "service";
    // The comment is allowed after the root and the second root is not, so the pieces must not
    // settle the verdict at the first thing that follows.
    QTest::newRow("a comment after the root, a second root after that")
        << QByteArray("<l><service><name>1</name></service></l>\n<!-- end -->\n<l><service/></l>") << "service";
}

void TestServices::pieceByPieceEqualsWhole()
{
    // Answers arrive in pieces that split names, references and multi-byte characters anywhere.
    QFETCH(QByteArray, xml);
    QFETCH(QString, className);
    const QStringList &fields = className == QLatin1String("e2service") ? e2Fields : e1Fields;

    QString wholeError;
    const QStringList whole = describeAll(XMLToObjectParser().parseXMLAtData(xml, className, &wholeError).items(), fields);

    // A parse in pieces always runs beginParse(), then addData() any number of times, then
    // endParse(). The result of addData() is not looked at here, so bytes keep coming after a
    // fault, and that must not change the records either.
    XMLToObjectParser parser;
    parser.beginParse(className);
    for (qsizetype i = 0; i < xml.size(); ++i)
        parser.addData(xml.mid(i, 1));
    QString pieceError;
    // The first argument says that the transfer itself ended well, so any error reported now has
    // to come from the document.
    parser.endParse(true, QString(), &pieceError);
    QCOMPARE(describeAll(parser.items(), fields), whole);
    // Whether there is an error has to agree; the two texts may differ.
    QCOMPARE(pieceError.isEmpty(), wholeError.isEmpty());
}

void TestServices::misEncodedNameIsReadWhole_data()
{
    QTest::addColumn<QByteArray>("names"); // the names' bytes, one per line
    QTest::addColumn<QStringList>("expected");
    // The byte FF occurs nowhere in valid UTF-8. It becomes one U+FFFD, and the letters around it
    // and the names before and after are unharmed.
    QTest::newRow("one 0xFF byte") << QByteArray("ARD\nDas \xff Erste\nZDF") << QStringList {"ARD", "Das \uFFFD Erste", "ZDF"};
    // The FC byte is replaced, while the second name, correctly encoded as C3 A4, still reads as
    // its letter. One bad name must not switch the whole list to another encoding.
    QTest::newRow("Latin-1 letter in a UTF-8 list") << QByteArray("M\xfcnchen\n\xc3\xa4") << QStringList {"M\uFFFDnchen", "\u00e4"};
    // The byte after each cut letter is the "<" of the end tag. It must not be swallowed as part
    // of the letter, or the element would never close. E2 82 is a beginning of a valid letter and
    // counts as one fault, so one U+FFFD and not two.
    QTest::newRow("letter cut short") << QByteArray("Caf\xc3\nx\xe2\x82") << QStringList {"Caf\uFFFD", "x\uFFFD"};
    // ED A0 80 would encode a surrogate and C0 AF is a longer form of "/"; UTF-8 allows neither.
    // No byte here begins a valid letter, so each is replaced by itself, three for the first name
    // and two for the second.
    QTest::newRow("surrogate, overlong form") << QByteArray("\xed\xa0\x80\n\xc0\xaf") << QStringList {"\uFFFD\uFFFD\uFFFD", "\uFFFD\uFFFD"};
}

// A mis-encoded channel name costs that one name a letter, never the list; and the records are
// the same however the answer was cut into pieces.
void TestServices::misEncodedNameIsReadWhole()
{
    QFETCH(QByteArray, names);
    QFETCH(QStringList, expected);
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<e2servicelist>\n";
    // The newline separates names in the column, so a row cannot test a name that contains one.
    for (const QByteArray &name : names.split('\n'))
        xml += "\t<e2service>\n\t\t<e2servicereference>1:0:1</e2servicereference>\n\t\t<e2servicename>" + name
             + "</e2servicename>\n\t</e2service>\n";
    xml += "</e2servicelist>\n";
    // Gives "-" for a record without a name, so that a lost name shows up in the comparison and
    // does not look like an empty one.
    const auto namesOf = [](const XMLToObjectParser::Items &items) {
        QStringList out;
        for (const auto &item : items)
            out << item->valueForKey(QStringLiteral("e2servicename")).value_or(QStringLiteral("-"));
        return out;
    };
    QString error;
    QCOMPARE(namesOf(XMLToObjectParser().parseXMLAtData(xml, "e2service", &error).items()), expected);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Tries every place to cut in two, the ends included, where one of the pieces is empty. That
    // covers cuts inside tags, inside the declaration and between the bytes of a damaged letter.
    for (qsizetype at = 0; at <= xml.size(); ++at) {
        XMLToObjectParser parser;
        parser.beginParse("e2service");
        parser.addData(xml.left(at));
        parser.addData(xml.mid(at));
        QString pieceError;
        parser.endParse(true, QString(), &pieceError);
        // Compared by hand because the failure message has to name the position of the cut; a
        // plain comparison would show two lists and not say which of the many splits gave them.
        if (namesOf(parser.items()) != expected || !pieceError.isEmpty())
            QFAIL(qPrintable(QStringLiteral("split at %1: %2 %3").arg(at).arg(namesOf(parser.items()).join('|'), pieceError)));
    }
}

void TestServices::brokenPieceStopsTheReading()
{
    XMLToObjectParser parser;
    parser.beginParse(QStringLiteral("service"));
    // The piece ends inside the start tag "<service>", which the next one completes. Running out
    // of data in mid-tag is normal between pieces and becomes an error at the end at the earliest.
    QVERIFY(parser.addData("<l><service><name>1</name></service><serv")); // more is needed: go on
    QVERIFY(!parser.addData("ice><name>2</nome>"));                       // broken: stop reading
    // Once broken, the parse stays broken: text that would look fine by itself does not make the
    // answer true again.
    QVERIFY(!parser.addData("</service></l>"));
    QString error;
    // Here the transfer is reported as failed, with its own text. A caller that stops reading on a
    // false result may well end up with such an abort, which must not hide the cause.
    parser.endParse(false, QStringLiteral("aborted"), &error);
    // The record finished before the fault is still delivered.
    QCOMPARE(parser.items().size(), 1);
    QVERIFY(!error.isEmpty());
    QVERIFY(error != QLatin1String("aborted")); // the parser's own error is the one reported

    // A transfer that failed while the document looked sound so far reports the transfer's error.
    parser.beginParse(QStringLiteral("service"));
    QVERIFY(parser.addData("<l><service><name>1</name></service>"));
    // Empties the slot first, since the text left from the first half would satisfy the check
    // below by itself.
    error.clear();
    // The one complete record is kept, and the error is set although nothing read so far was
    // malformed.
    parser.endParse(false, QStringLiteral("Connection refused"), &error);
    QCOMPARE(parser.items().size(), 1);
    QVERIFY(!error.isEmpty());
}

void TestServices::fieldBound_data()
{
    QTest::addColumn<QByteArray>("name");    // the middle service's name, as written
    QTest::addColumn<QByteArray>("between"); // after the first service
    QTest::addColumn<qsizetype>("pieceBytes"); // 0: the answer in one piece
    QTest::addColumn<QStringList>("expected"); // the names read, long ones by their length
    QTest::addColumn<bool>("failed");
    QTest::addColumn<bool>("stopsEarly"); // the reader asks to stop well before the answer's end
    // Taken from the reader, so the rows follow when the bound is changed there.
    const qsizetype max = XMLToObjectParser::MaxFieldCharacters;
    // The rows built from two halves need an even bound: with an odd one the halves would add up
    // to one character less than the length that "whole" expects.
    const QByteArray half(max / 2, 'x');
    // Long names appear as their length, in the form fieldBound() produces, so that the tables and
    // failure messages stay short.
    const QStringList whole {"A", QStringLiteral("%1 characters").arg(max), "C"};
    QByteArray wide; // two bytes a letter
    for (qsizetype i = 0; i < max; ++i)
        wide += "\xc3\xa4";
    // The bound itself is still allowed, so the full name and the service after it are read.
    QTest::newRow("at the bound") << QByteArray(max, 'x') << QByteArray() << qsizetype(0) << whole << false << false;
    QTest::newRow("at the bound, 1000-byte pieces")
        << QByteArray(max, 'x') << QByteArray() << qsizetype(1000) << whole << false << false;
    // This name is twice as many bytes as the bound but exactly as many characters, so a reader
    // counting bytes would refuse it.
    QTest::newRow("at the bound in two-byte letters, 64 KiB pieces")
        << wide << QByteArray() << qsizetype(64 * 1024) << whole << false << false;
    // The comment splits the text into two runs that belong to one field. They add up to exactly
    // the bound, and the comment's own characters must not count.
    QTest::newRow("at the bound, a comment between two halves")
        << half + "<!-- -->" + half << QByteArray() << qsizetype(4096) << whole << false << false;
    // One character more ends the parse: the long name is not cut to fit, its record is missing
    // and so is the "C" after it. The last column is false because an early stop is not asked for
    // in this row, not because it is ruled out.
    QTest::newRow("one past") << QByteArray(max + 1, 'x') << QByteArray() << qsizetype(0) << QStringList {"A"} << true << false;
    QTest::newRow("one past, 1000-byte pieces")
        << QByteArray(max + 1, 'x') << QByteArray() << qsizetype(1000) << QStringList {"A"} << true << false;
    // Neither run is too long by itself, so this fails only if the count goes on across the
    // comment and is not started anew with each run.
    QTest::newRow("one past, two halves each within it")
        << half + "<!-- -->" + half + "x" << QByteArray() << qsizetype(0) << QStringList {"A"} << true << false;
    // With 100000 characters beyond the bound there is enough left to see that the reader stops
    // during the name and does not wait for its end.
    QTest::newRow("far past, 1000-byte pieces")
        << QByteArray(max + 100000, 'x') << QByteArray() << qsizetype(1000) << QStringList {"A"} << true << true;
    // The long part lies between services, outside any field, and is nonetheless held to the
    // bound. "B" and "C" are ordinary names that are never reached.
    QTest::newRow("a comment far past it between two services, 1000-byte pieces")
        << QByteArray("B") << "<!--" + QByteArray(max + 100000, 'c') + "-->" << qsizetype(1000) << QStringList {"A"}
        << true << true;
}

// A name is read up to MaxFieldCharacters, counted in characters however many bytes they take
// and however it is split; one more fails the parse (the services before it kept), as does a
// comment or text arriving for longer than that, which also stops the reading at once.
void TestServices::fieldBound()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, between);
    QFETCH(qsizetype, pieceBytes);
    QFETCH(QStringList, expected);
    QFETCH(bool, failed);
    QFETCH(bool, stopsEarly);
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<e2servicelist>\n";
    for (const QByteArray &n : {QByteArray("A"), name, QByteArray("C")}) {
        xml += "\t<e2service>\n\t\t<e2servicereference>1:0:1</e2servicereference>\n\t\t<e2servicename>" + n
             + "</e2servicename>\n\t</e2service>\n";
        // The text between goes in after the service named "A", so no row may use that as its
        // middle name, or it would go in twice.
        if (n == "A")
            xml += between;
    }
    xml += "</e2servicelist>\n";

    XMLToObjectParser parser;
    parser.beginParse(QStringLiteral("e2service"));
    qsizetype handed = 0;
    // Zero means one piece with the whole answer, in which case the loop below runs once.
    const qsizetype size = pieceBytes > 0 ? pieceBytes : xml.size();
    while (handed < xml.size()) {
        const QByteArray piece = xml.mid(handed, size);
        // Counted before the piece is handed over, so the piece that made the reader ask to stop
        // is included in the number checked later.
        handed += piece.size();
        if (!parser.addData(piece))
            break;
    }
    QString error;
    parser.endParse(true, QString(), &error);
    QStringList names;
    for (const auto &item : parser.items()) {
        const QString n = item->valueForKey(QStringLiteral("e2servicename")).value_or(QStringLiteral("-"));
        // Forty lies well above the short names of the table and tells them from the long ones.
        names << (n.size() > 40 ? QStringLiteral("%1 characters").arg(n.size()) : n);
    }
    QCOMPARE(names, expected);
    QCOMPARE(!error.isEmpty(), failed);
    // In these rows about 100000 bytes lie beyond the bound. Asking for at least 50000 of them to
    // be left unsent allows for some delay in noticing, but not for reading to the end.
    if (stopsEarly)
        QVERIFY2(handed < xml.size() - 50000, qPrintable(QString::number(handed)));

    // In memory, in one piece, the same verdict on the name.
    if (between.isEmpty()) {
        // The same document now goes through parseXMLAtData(), which gets it all at once. The slot
        // has to be emptied, since it may still hold the error from the pieces.
        error.clear();
        const XMLToObjectParser::Items items = XMLToObjectParser().parseXMLAtData(xml, QStringLiteral("e2service"), &error).items();
        QCOMPARE(items.size(), expected.size());
        QCOMPARE(!error.isEmpty(), failed);
    }
}

void TestServices::whatFollowsTheRootIsBounded_data()
{
    QTest::addColumn<QList<QByteArray>>("after"); // the pieces after the root's own
    QTest::addColumn<bool>("failed");
    QTest::addColumn<bool>("stopsEarly"); // the parser asks to stop before the answer's end
    const qsizetype max = XMLToObjectParser::MaxFieldCharacters;
    QList<QByteArray> blanks; // 2 MiB of them in 16 KiB pieces
    // 128 pieces of 16 KiB make the 2 MiB. Newlines and tabs alternate from piece to piece, so a
    // run of blanks goes on across pieces and across different blank characters.
    for (int i = 0; i < 128; ++i)
        blanks << QByteArray(16 * 1024, i % 2 ? '\t' : '\n');
    QTest::newRow("2 MiB of blanks in pieces") << blanks << false << false;
    // The letter makes the document an error, but after the root that is judged at the end, so the
    // parser does not ask to stop.
    QTest::newRow("2 MiB of blanks, then a letter") << blanks + QList<QByteArray> {"x"} << true << false;
    // The blanks break up the opening "<!--", so this is no comment, and the "-->" at the end does
    // not make it one. Joining what stands on both sides of the blanks must not repair it.
    QTest::newRow("a comment cut by 2 MiB of blanks")
        << QList<QByteArray> {"<!-"} + blanks + QList<QByteArray> {"-->"} << true << false;
    // A comment and a processing instruction may both follow the root. The two runs of blanks are
    // separate and together 4 MiB, and the answer is still sound.
    QTest::newRow("comments between the blanks")
        << QList<QByteArray> {"<!-- a -->"} + blanks + QList<QByteArray> {"<?pi b?>"} + blanks << false << false;
    QTest::newRow("a comment within the bound")
        << QList<QByteArray> {"<!--" + QByteArray(max / 2, 'c') + "-->"} << false << false;
    QList<QByteArray> longComment {"<!--"};
    // The loop also runs for sent equal to the bound, so the comment always ends up longer than
    // it: one piece more than fit into it whole. The closing "-->" makes the comment well formed,
    // so its length is the sole reason to fail.
    for (qsizetype sent = 0; sent <= max; sent += 16 * 1024)
        longComment << QByteArray(16 * 1024, 'c');
    longComment << "-->";
    QTest::newRow("a comment past the bound") << longComment << true << true;
}

// What follows the root is kept for its verdict with each run of blanks as one blank, so an
// answer padded with megabytes of blanks reads as it did; anything else there past the bound
// fails the parse, and the reading stops on the spot (blanks and comments are otherwise judged
// once the answer is over).
void TestServices::whatFollowsTheRootIsBounded()
{
    QFETCH(QList<QByteArray>, after);
    QFETCH(bool, failed);
    QFETCH(bool, stopsEarly);
    XMLToObjectParser parser;
    parser.beginParse(QStringLiteral("e2service"));
    // The whole root arrives in this first piece; reaching its end is no reason for the parser to
    // stop, as what follows still has to be judged.
    QVERIFY(parser.addData(enigma2Bouquets));
    bool readOn = true;
    // After the first false result the remaining pieces are not handed over, as a caller that
    // heeds the request would do.
    for (const QByteArray &piece : after)
        readOn = readOn && parser.addData(piece);
    QString error;
    parser.endParse(true, QString(), &error);
    QCOMPARE(parser.items().size(), 2);
    QCOMPARE(!error.isEmpty(), failed);
    // Checked in both directions, unlike in fieldBound(): a row that should read on fails if the
    // parser asks to stop too soon.
    QCOMPARE(!readOn, stopsEarly);
}

// A long list's texts are packed together: each must still read, end in a null, outlive the
// reader and the other records, and change without changing any other.
void TestServices::fieldTextsOutliveTheReaderAndChangeAlone()
{
    // Number 700 gets a text of 3000 characters in the middle of otherwise short ones, so the
    // packing also has to cope with one far longer than its neighbours.
    const auto nameOf = [](int i) {
        return i == 700 ? QString(3000, QChar(u'\u00e9')) : QStringLiteral("Kanal \u00e4 %1").arg(i);
    };
    QByteArray xml = "<e2servicelist>";
    for (int i = 0; i < 2000; ++i)
        xml += "<e2service><e2servicereference>1:0:1:" + QByteArray::number(i) + ":</e2servicereference><e2servicename>"
             + nameOf(i).toUtf8() + "</e2servicename></e2service>";
    xml += "</e2servicelist>";
    // The parser is a temporary and gone after this statement, so from here on the records and
    // their texts have to stand on their own.
    E2ServiceList channels = XMLToObjectParser().parseXMLAtData(xml, QStringLiteral("e2service")).itemsAs<e2service>();
    QCOMPARE(channels.size(), 2000);
    for (int i = 0; i < channels.size(); ++i) {
        const QString name = channels.at(i)->e2servicename().value_or(QString());
        QCOMPARE(name, nameOf(i));
        QCOMPARE(name.utf16()[name.size()], u'\0');
        QCOMPARE(channels.at(i)->e2servicereference(), std::optional(QStringLiteral("1:0:1:%1:").arg(i)));
    }

    QString changed = *channels.at(5)->e2servicename();
    // Writing to the copy has to detach it from the record's text. If it wrote in place, record 5
    // would change, and growing the text would run into whatever is packed behind it, which is why
    // record 6 is looked at as well.
    changed[0] = QLatin1Char('Z');
    changed += QStringLiteral(" HD");
    QCOMPARE(changed, QStringLiteral("Zanal \u00e4 5 HD"));
    QCOMPARE(channels.at(5)->e2servicename(), std::optional(nameOf(5)));
    QCOMPARE(channels.at(6)->e2servicename(), std::optional(nameOf(6)));

    // Two neighbours kept alone: the one that grows leaves the other as it was.
    QString kept = *channels.at(11)->e2servicename();
    QString grown = *channels.at(10)->e2servicename();
    // Drops the records, so the two strings are now what keeps their texts alive.
    channels.clear();
    grown += QStringLiteral(" and a much longer tail than the text had");
    QCOMPARE(grown, nameOf(10) + QStringLiteral(" and a much longer tail than the text had"));
    QCOMPARE(kept, nameOf(11));
    kept.append(QLatin1Char('!')); // now the last holder of its text
    QCOMPARE(kept, nameOf(11) + QLatin1Char('!'));
    // Far more than could fit behind the text where it lay, so the string has to move to new
    // memory and take along what it held.
    kept.append(QString(20000, QLatin1Char('x'))); // past the end of its block
    QCOMPARE(kept, nameOf(11) + QLatin1Char('!') + QString(20000, QLatin1Char('x')));
}

// The rules the rows fix: the text is cut at each "<bouquet>", the marker itself is removed, and
// what comes before the first one is dropped. End tags stay in the chunks, so the last chunk also
// carries the end of the root.
void TestServices::splitServiceList_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("chunks");
    QTest::newRow("answer as the receiver sends it")
        << "<?xml version=\"1.0\"?>\n<bouquets><bouquet><name>A</name></bouquet><bouquet><name>B</name></bouquet></bouquets>"
        << QStringList{"<name>A</name></bouquet>", "<name>B</name></bouquet></bouquets>"};
    QTest::newRow("leading marker: the empty first piece is dropped")
        << "<bouquet>one</bouquet><bouquet>two" << QStringList{"one</bouquet>", "two"};
    // Without a marker nothing is dropped, so a caller gets at least one chunk, even an empty one
    // for an empty answer, and never an empty list.
    QTest::newRow("no marker: the whole text is the only chunk")
        << "<bouquets></bouquets>" << QStringList{"<bouquets></bouquets>"};
    QTest::newRow("empty answer") << "" << QStringList{""};
    // Nothing stands between the markers, but the chunk is still counted. Skipping it would shift
    // the positions of the bouquets after it. The "x" before the first marker is gone.
    QTest::newRow("adjacent markers give an empty chunk") << "x<bouquet><bouquet>y" << QStringList{"", "y"};
    QTest::newRow("trailing marker") << "x<bouquet>y<bouquet>" << QStringList{"y", ""};
    // Neither the capital letter nor the blank before ">" is accepted. These are not markers, so
    // the text stays in one piece.
    QTest::newRow("markers are matched as written") << "<Bouquet>a<bouquet >b" << QStringList{"<Bouquet>a<bouquet >b"};
}

void TestServices::splitServiceList()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, chunks);
    QCOMPARE(ServiceLists::splitEnigma1ServiceList(answer), chunks);
}

void TestServices::wholeServiceList_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<QStringList>("wholeBouquets"); // the chunks' names whose bouquet ends in them
    // The cut-off rows are made by cutting this list at a piece of text found in it. Their
    // expectations depend on "<name>y" and "</bouquets>" occurring once each.
    const QString two = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<bouquets>\n<bouquet><reference>a</reference><name>A</name>"
                        "<service><reference>1</reference><name>x</name></service></bouquet>\n"
                        "<bouquet><reference>b</reference><name>B</name>"
                        "<service><reference>2</reference><name>y</name></service></bouquet>\n</bouquets>\n";
    QTest::newRow("as the receiver sends it") << two << true << QStringList{"A", "B"};
    QTest::newRow("a comment and blanks after the root")
        << QString(two + "<!-- 2 bouquets -->\r\n") << true << QStringList{"A", "B"};
    // Instructions and comments may come before the root without being taken for it, and a blank
    // inside the end tag still closes it.
    QTest::newRow("a stylesheet line before the root, blanks in the end tag")
        << "<?xml version=\"1.0\"?>\n<?xml-stylesheet type=\"text/xsl\" href=\"/xml.xsl\"?>\n<!-- list -->"
           "<bouquets><bouquet><name>A</name></bouquet></bouquets >"
        << true << QStringList{"A"};
    QTest::newRow("no bouquets") << "<bouquets></bouquets>" << true << QStringList{};
    QTest::newRow("no bouquets, self-closed") << "<bouquets/>\n" << true << QStringList{};
    // The cut leaves the first bouquet closed and the second open, so the list is not whole and
    // "A" is the one name that can be relied on.
    QTest::newRow("cut inside the second bouquet's services")
        << two.left(two.indexOf("<name>y")) << false << QStringList{"A"};
    // Five characters of the tag remain, "</bou". A partly received end tag does not end the
    // bouquet.
    QTest::newRow("cut inside the second bouquet's end tag")
        << two.left(two.lastIndexOf("</bouquet>") + 5) << false << QStringList{"A"};
    // Both bouquets are complete, yet the list is not: without the root's end tag nothing says
    // that a third did not follow. The two results answer different questions.
    QTest::newRow("cut after the last bouquet") << two.left(two.indexOf("</bouquets>")) << false << QStringList{"A", "B"};
    QTest::newRow("cut inside the root's end tag") << two.left(two.indexOf("</bouquets>") + 6) << false << QStringList{"A", "B"};
    QTest::newRow("cut inside the first bouquet's name") << two.left(two.indexOf("<name>A") + 7) << false << QStringList{};
    QTest::newRow("the declaration only") << "<?xml version=\"1.0\"?>\n" << false << QStringList{};
    QTest::newRow("empty answer") << "" << false << QStringList{};
    QTest::newRow("plain text") << "-1" << false << QStringList{};
    // The text ends in a proper end tag, but it is the bouquet's. Looking for just any closing tag
    // at the end would take this list for whole.
    QTest::newRow("an element of another name closes") << "<bouquets><bouquet><name>A</name></bouquet>" << false << QStringList{"A"};
    // The names have to match in full: "</bouquets>" closes neither a root called "bouquet" nor
    // the bouquet in the chunk, although it begins with the same letters.
    QTest::newRow("a longer name does not close the root")
        << "<bouquet><name>A</name></bouquets>" << false << QStringList{};
    // Text after the root spoils the list as a document, while the bouquets inside it are
    // unaffected.
    QTest::newRow("text after the root") << QString(two + "x") << false << QStringList{"A", "B"};
}

// A list whose root never closes was cut short, though the transfer ended well; the bouquets that
// end before the cut are the ones read whole.
void TestServices::wholeServiceList()
{
    QFETCH(QString, answer);
    QFETCH(bool, whole);
    QFETCH(QStringList, wholeBouquets);
    QCOMPARE(ServiceLists::enigma1ServiceListIsWhole(answer), whole);
    QStringList names;
    // Follows the path of an answer: split into chunks, drop those that do not reach their end
    // tag, then read the names of the rest.
    for (const QString &chunk : ServiceLists::wholeEnigma1Bouquets(ServiceLists::splitEnigma1ServiceList(answer)))
        names << ServiceLists::enigma1BouquetName(chunk);
    QCOMPARE(names, wholeBouquets);
}

void TestServices::bouquetName_data()
{
    QTest::addColumn<QString>("chunk");
    QTest::addColumn<QString>("name");
    // The bouquet's own name stands before its services, so the first "<name>" in the chunk is the
    // right one; the channels have elements of the same name further on.
    QTest::newRow("bouquet name, not the first channel's")
        << "<reference>4097:7:0:33fc5:0:0:0:0:0:0:/var/tuxbox/config/enigma/userbouquet.33fc5.tv</reference>"
           "<name>Favourites</name><service><reference>1:0:1:6dca:44d:1:c00000:0:0:0:</reference><name>Das Erste</name></service></bouquet>"
        << "Favourites";
    QTest::newRow("entity reference decoded") << "<name>News &amp; Sport</name>" << "News & Sport";
    QTest::newRow("numeric and named references") << "<name>&lt;A&gt; &#38; &#x2B;&quot;</name>" << "<A> & +\"";
    // Strictly this is not well-formed XML. The name is cut out of the text, so a stray "&" is
    // passed through and does not cost the whole name.
    QTest::newRow("a lone ampersand stays") << "<name>A & B</name>" << "A & B";
    QTest::newRow("blanks kept") << "<name> Radio \n</name>" << " Radio \n";
    QTest::newRow("empty name") << "<name></name><service/>" << "";
    QTest::newRow("no <name>") << "<reference>x</reference></bouquet>" << "";
    // The end tag has to be looked for behind the start tag. The one before it must not be used,
    // and as no other follows the name is empty, the same answer as for a chunk without any name.
    QTest::newRow("<name> without </name> after it") << "</name><name>cut off" << "";
    QTest::newRow("the first </name> after <name>") << "<name>A</name>B</name>" << "A";
}

void TestServices::bouquetName()
{
    QFETCH(QString, chunk);
    QFETCH(QString, name);
    QCOMPARE(ServiceLists::enigma1BouquetName(chunk), name);
}

void TestServices::cutChannels_data()
{
    QTest::addColumn<QString>("chunk");
    QTest::addColumn<QStringList>("channels");
    // The bouquet's own reference and name come before the services and must not become a channel
    // or leak into the first one. The second service has its children in another order and
    // references in two of its fields.
    QTest::newRow("bouquet of the answer")
        << "<reference>4097:7:0:1:0:0:0:0:0:0:</reference><name>Fav &amp; more</name>\n"
           "<service><reference>1:0:1:6dca:44d:1:c00000:0:0:0:</reference><name>Das Erste</name>"
           "<provider>ARD</provider><orbital_position>192</orbital_position></service>\n"
           "<service><orbital_position>192</orbital_position><name>Sat &amp; Kabel</name>"
           "<reference>1:0:1:2:3:1:c00000:0:0:0:</reference><provider>P &amp; Q</provider></service>\n"
           "</bouquet>\n"
        << QStringList{e1("1:0:1:6dca:44d:1:c00000:0:0:0:", "Das Erste", "192", "ARD"),
                       e1("1:0:1:2:3:1:c00000:0:0:0:", "Sat & Kabel", "192", "P & Q")};
    // The last chunk of a split answer still carries the root's end tag, which has no start tag
    // here. It must not turn the complete channels before it into a failure.
    QTest::newRow("last chunk with the list's end")
        << "<name>B</name><service><name>x</name></service></bouquet></bouquets>\n"
        << QStringList{e1(nullptr, "x", nullptr, nullptr)};
    QTest::newRow("empty bouquet") << "<reference>r</reference><name>Empty</name></bouquet>" << QStringList();
    // Reading stops at the bouquet's end tag, so a well-formed service behind it does not join
    // this bouquet.
    QTest::newRow("text after </bouquet> is not read")
        << "<name>B</name><service><name>in</name></service></bouquet><service><name>out</name></service>"
        << QStringList{e1(nullptr, "in", nullptr, nullptr)};
    QTest::newRow("no </bouquet>: a cut-off answer keeps completed channels")
        << "<name>B</name><service><name>1</name></service><service><name>2</name></service><service><na"
        << QStringList{e1(nullptr, "1", nullptr, nullptr), e1(nullptr, "2", nullptr, nullptr)};
    // The bouquet's reference is then part of what is read, but it stands outside a service and
    // sets nothing. The channel gets "1" and not "r".
    QTest::newRow("no </name> anywhere: read from the chunk's start")
        << "<reference>r</reference><service><reference>1</reference></service></bouquet>"
        << QStringList{e1("1", nullptr, nullptr, nullptr)};
    // The name never ends, so there is no service to find, and the half name does not become one.
    QTest::newRow("cut off inside the bouquet name") << "<reference>r</reference><name>Favou" << QStringList();
    QTest::newRow("whole answer without markers")
        << "<?xml version=\"1.0\"?>\n<bouquets></bouquets>" << QStringList();
    // The second service breaks at "</provider>" while still open. The channels follow the same
    // rule as the reader: what was complete before the fault stays.
    QTest::newRow("malformed halfway keeps earlier channels")
        << "<name>B</name><service><name>1</name></service><service><name>2</provider></service></bouquet>"
        << QStringList{e1(nullptr, "1", nullptr, nullptr)};
    QTest::newRow("non-ASCII survives the re-encoding")
        << QString::fromUtf8("<name>B</name><service><name>Télé 5 – \xc2\x86HD\xc2\x87</name></service></bouquet>")
        << QStringList{QStringLiteral("reference=- name=[") + QString::fromUtf8("Télé 5 – \xc2\x86HD\xc2\x87")
                       + "] orbital_position=- provider=-"};
}

void TestServices::cutChannels()
{
    QFETCH(QString, chunk);
    QFETCH(QStringList, channels);
    QCOMPARE(describeServices(ServiceLists::cutEnigma1Channels(chunk)), channels);
}

void TestServices::sameNamedEnigma1BouquetsShareOneEntry()
{
    // Starts with an empty store in place of the none left by init(), so the number of entries can
    // be read at the end.
    ConnectionStatus::connectionStatus()->setEnigma1Channels(QHash<QString, ServiceList>());
    const QString first = QStringLiteral("<name>Same</name><service><name>first</name></service></bouquet>");
    const QString second = QStringLiteral("<name>Same</name><service><name>second</name></service></bouquet>");
    const QString other = QStringLiteral("<name>Other</name><service><name>third</name></service></bouquet>");

    // A lookup by itself neither cuts the chunk nor stores anything, so before the first load
    // there is none.
    QVERIFY(!ServiceLists::cachedChannels(second));
    // This is the call that cuts the chunk and stores the result under the bouquet's name. The
    // base address can stay empty because the channels of an Enigma1 bouquet are already in its
    // chunk.
    QCOMPARE(describeServices(ServiceLists::channels(QString(), first).enigma1()),
             QStringList{e1(nullptr, "first", nullptr, nullptr)});
    // The second bouquet of that name finds the first one's list under the shared key.
    const std::optional<ServiceLists::ChannelList> cached = ServiceLists::cachedChannels(second);
    QVERIFY(cached);
    QCOMPARE(describeServices(cached->enigma1()), QStringList{e1(nullptr, "first", nullptr, nullptr)});
    // The second chunk holds a different channel, but its name decides: "Same" is already there,
    // so the stored list is returned and this chunk is not cut.
    QCOMPARE(describeServices(ServiceLists::channels(QString(), second).enigma1()),
             QStringList{e1(nullptr, "first", nullptr, nullptr)});
    QCOMPARE(describeServices(ServiceLists::channels(QString(), other).enigma1()),
             QStringList{e1(nullptr, "third", nullptr, nullptr)});
    // Three bouquets were asked for and two entries exist, "Same" and "Other".
    QCOMPARE(ConnectionStatus::connectionStatus()->enigma1Channels()->keys().size(), 2);
}

void TestServices::cachedEnigma1ListIsServedWithoutCutting()
{
    // An entry stored under a bouquet's name is what later choices get, whatever its chunk holds
    // now, and an empty list is a hit like any other.
    auto channel = std::make_shared<service>();
    channel->setName(QStringLiteral("stored"));
    ConnectionStatus *status = ConnectionStatus::connectionStatus();
    status->addEnigma1Channels(QStringLiteral("B"), ServiceList{channel});
    status->addEnigma1Channels(QStringLiteral("Empty"), ServiceList());
    const ServiceLists::ChannelList hit =
        ServiceLists::channels(QString(), QStringLiteral("<name>B</name><service><name>fresh</name></service>"));
    QCOMPARE(hit.count(), 1);
    // Compares the pointers: the record handed back is the very one that was stored, not another
    // with the same text.
    QCOMPARE(hit.enigma1().first(), channel);
    // Cutting this chunk would give one channel, from its "<service/>". Zero rows therefore show
    // that the empty entry was used and not mistaken for a missing one.
    QCOMPARE(ServiceLists::channels(QString(), QStringLiteral("<name>Empty</name><service/></bouquet>")).count(), 0);

    // loadChannels always cuts and replaces the entry.
    QCOMPARE(describeServices(ServiceLists::loadChannels(QString(), QStringLiteral("<name>B</name><service><name>fresh</name></service>")).enigma1()),
             QStringList{e1(nullptr, "fresh", nullptr, nullptr)});
    // Reads the store directly to see that the freshly cut list took the place of the one put in
    // above, and was not just returned.
    QCOMPARE(describeServices(*status->enigma1ChannelsFor(QStringLiteral("B"))),
             QStringList{e1(nullptr, "fresh", nullptr, nullptr)});
}

void TestServices::enigma2BouquetWithoutReferenceIsNeverCached()
{
    ConnectionStatus *status = ConnectionStatus::connectionStatus();
    // Gives the store an empty hash so that the check for no entry has something to look at; after
    // init() there would be none to read.
    status->setEnigma2Channels(QHash<QString, E2ServiceList>());
    auto bouquet = std::make_shared<e2service>();
    bouquet->setE2servicename(QStringLiteral("no reference"));
    // Nothing to ask for: no request (the base would refuse none anyway) and no entry.
    QCOMPARE(ServiceLists::channels(QStringLiteral("http://127.0.0.1:1"), bouquet).count(), 0);
    QVERIFY(status->enigma2Channels()->isEmpty());
    // Neither a bouquet without a reference nor a null pointer has a key to look under. Both give
    // none.
    QVERIFY(!ServiceLists::cachedChannels(bouquet));
    QVERIFY(!ServiceLists::cachedChannels(std::shared_ptr<e2service>()));
}

void TestServices::bouquetAndChannelListRows()
{
    const E2ServiceList bouquets = XMLToObjectParser()
                                       .parseXMLAtData(enigma2Bouquets, QStringLiteral("e2service"))
                                       .itemsAs<e2service>();
    // The kind of list follows from what it is built from: records make it Enigma2, text chunks
    // make it Enigma1. The accessor for the other kind then gives an empty list.
    const ServiceLists::BouquetList e2List(bouquets);
    QVERIFY(e2List.isEnigma2());
    QCOMPARE(e2List.count(), 2);
    QCOMPARE(e2List.title(1), QStringLiteral("News & Sport"));
    // at() returns a variant holding either a record or a chunk, so a caller has to ask for the
    // type that fits isEnigma2(). The record is shared with the source list, not copied.
    QCOMPARE(std::get<std::shared_ptr<e2service>>(e2List.at(0)), bouquets.first());
    QVERIFY(e2List.enigma1().isEmpty());

    // The second chunk is empty. It stays a row of its own with an empty title, so row numbers
    // still match the chunks.
    const ServiceLists::BouquetList e1List(QStringList{QStringLiteral("<name>A &amp; B</name></bouquet>"), QString()});
    QVERIFY(!e1List.isEnigma2());
    QCOMPARE(e1List.title(0), QStringLiteral("A & B"));
    QCOMPARE(e1List.title(1), QString());
    QCOMPARE(std::get<QString>(e1List.at(1)), QString());
    QVERIFY(e1List.enigma2().isEmpty());

    const ServiceLists::ChannelList channels(
        ServiceLists::cutEnigma1Channels(QStringLiteral("<name>B</name><service><reference>R</reference><name>N</name></service>"
                                                        "<service/></bouquet>")));
    QVERIFY(!channels.isEnigma2());
    QCOMPARE(channels.count(), 2);
    QCOMPARE(channels.name(0), std::optional<QString>(QStringLiteral("N")));
    QCOMPARE(channels.reference(0), std::optional<QString>(QStringLiteral("R")));
    // The second service was empty: it is a row, and its name is none, which a caller has to allow
    // for.
    QVERIFY(!channels.name(1));
    QVERIFY(channels.enigma2().isEmpty());
    // A list built from nothing counts as Enigma2, so that answer alone does not mean that
    // anything was read.
    QVERIFY(ServiceLists::ChannelList().isEnigma2());
    QCOMPARE(ServiceLists::ChannelList().count(), 0);
}

void TestServices::entryKinds_data()
{
    QTest::addColumn<std::optional<QString>>("reference");
    QTest::addColumn<ServiceEntry::Kind>("kind");
    using K = ServiceEntry::Kind;
    // The kind depends on the second field, read as a decimal number. With 64 in it the entry is a
    // heading, with 512 it is hidden, and without either it is a channel, as with the 0 here.
    QTest::newRow("satellite channel") << std::optional<QString>("1:0:19:283D:3FB:1:C00000:0:0:0:") << K::Channel;
    QTest::newRow("heading") << std::optional<QString>("1:64:1:0:0:0:0:0:0:0::--- News ---") << K::Separator;
    // 320 is 256 + 64, so the 64 has to be tested as a bit and not by comparing the whole number.
    QTest::newRow("numbered heading") << std::optional<QString>("1:320:2:0:0:0:0:0:0:0::Sport") << K::Separator;
    QTest::newRow("hidden channel") << std::optional<QString>("1:512:1:2F21:441:1:C00000:0:0:0:") << K::Hidden;
    // 832 is 512 + 256 + 64 and so has both bits. Hidden wins, and the heading is not shown.
    QTest::newRow("hidden heading") << std::optional<QString>("1:832:0:0:0:0:0:0:0:0::") << K::Hidden;
    QTest::newRow("heading, nothing after the flags") << std::optional<QString>("1:64") << K::Separator;
    // A URL after the flags may hold ":64" or ":512" itself: only the second field counts.
    QTest::newRow("IPTV with flag-like URL") << std::optional<QString>("4097:0:1:0:0:0:0:0:0:0:http%3a//h/x?a=:64:512:Live")
                                             << K::Channel;
    // 7 is 4 + 2 + 1, which contains neither 64 nor 512.
    QTest::newRow("bouquet") << std::optional<QString>("1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.tv\" ORDER BY bouquet")
                             << K::Channel;
    // What cannot be read as a decimal number falls back to a channel, so an odd reference stays
    // visible in the list.
    QTest::newRow("flags not a number") << std::optional<QString>("1:x64:1:0:0:0:0:0:0:0:") << K::Channel;
    // 0x40 would be 64, but hexadecimal is not accepted in this field, so there is no flag.
    QTest::newRow("flags in hex") << std::optional<QString>("1:0x40:1:0:0:0:0:0:0:0:") << K::Channel;
    // The 64 stands in the first field here. Without a colon there is no second one to look at.
    QTest::newRow("no second field") << std::optional<QString>("64") << K::Channel;
    QTest::newRow("empty") << std::optional<QString>("") << K::Channel;
    QTest::newRow("none") << std::optional<QString>() << K::Channel;
}

void TestServices::entryKinds()
{
    QFETCH(std::optional<QString>, reference);
    QFETCH(ServiceEntry::Kind, kind);
    QCOMPARE(ServiceEntry::kindOf(reference), kind);
    // The same reference goes into a record of each type, none included, to hold both overloads of
    // isSeparator() and isHidden() to the answer of kindOf().
    e2service e2;
    e2.setE2servicereference(reference);
    service e1;
    e1.setReference(reference);
    QCOMPARE(ServiceEntry::isSeparator(e2), kind == ServiceEntry::Kind::Separator);
    QCOMPARE(ServiceEntry::isSeparator(e1), kind == ServiceEntry::Kind::Separator);
    QCOMPARE(ServiceEntry::isHidden(e2), kind == ServiceEntry::Kind::Hidden);
    QCOMPARE(ServiceEntry::isHidden(e1), kind == ServiceEntry::Kind::Hidden);
}

void TestServices::hiddenEntriesLeaveTheChannelList_data()
{
    QTest::addColumn<bool>("isEnigma2");
    QTest::addColumn<bool>("readFailed");
    QTest::newRow("enigma2") << true << false;
    QTest::newRow("enigma2 cut-off list") << true << true;
    // There is no Enigma1 row with a failed read: the branch that builds such a list ignores
    // readFailed, so the comparison at the end could not hold.
    QTest::newRow("enigma1") << false << false;
}

void TestServices::hiddenEntriesLeaveTheChannelList()
{
    QFETCH(bool, isEnigma2);
    QFETCH(bool, readFailed);
    // Two of the five have the 512 bit, the third entry and the last, whose 832 also has the
    // heading bit. Three entries have to remain, with the visible heading still first.
    const QList<QPair<QString, QString>> entries = {
        {"1:64:1:0:0:0:0:0:0:0::News", "News"}, {"1:0:1:1:1:1:C00000:0:0:0:", "One"},
        {"1:512:1:2:1:1:C00000:0:0:0:", "Hidden"}, {"1:0:1:3:1:1:C00000:0:0:0:", "Three"},
        {"1:832:0:0:0:0:0:0:0:0::Hidden heading", "Hidden heading"}};
    ServiceLists::ChannelList list;
    if (isEnigma2) {
        E2ServiceList records;
        for (const auto &[reference, name] : entries) {
            auto record = std::make_shared<e2service>();
            record->setE2servicereference(reference);
            record->setE2servicename(name);
            records << record;
        }
        // failure() also takes records: a list cut short keeps what was read and remembers that
        // the reading failed.
        list = readFailed ? ServiceLists::ChannelList::failure(records) : ServiceLists::ChannelList(records);
    } else {
        ServiceList records;
        for (const auto &[reference, name] : entries) {
            auto record = std::make_shared<service>();
            record->setReference(reference);
            record->setName(name);
            records << record;
        }
        list = ServiceLists::ChannelList(records);
    }
    const ServiceLists::ChannelList shown = list.withoutHidden();
    QStringList names;
    QList<bool> separators;
    for (qsizetype row = 0; row < shown.count(); ++row) {
        names << shown.name(row).value_or(QString());
        // Asked by row of the new list, so this also shows that the rows moved up together with
        // their names.
        separators << shown.isSeparator(row);
    }
    QCOMPARE(names, (QStringList{"News", "One", "Three"}));
    QCOMPARE(separators, (QList<bool>{true, false, false}));
    // Leaving out entries builds a new list, and the mark of a failed read has to be carried over
    // to it, or a cut-off list would look complete.
    QCOMPARE(shown.readFailed(), readFailed);
    QCOMPARE(shown.isEnigma2(), isEnigma2);
    QCOMPARE(list.count(), qsizetype(entries.size())); // the cached list itself is left whole
}

// The rows are positions in the list as it was before filtering, not in the narrowed one, so a
// caller can use them on the original list.
void TestServices::filterNarrowsToMatchingChannels_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QList<qsizetype>>("rows");
    QTest::newRow("empty: everything, headings too") << QString() << QList<qsizetype>{0, 1, 2, 3, 4, 5};
    // Blanks alone count as no filter, so the headings in rows 0 and 2 stay in as well.
    QTest::newRow("blank: everything") << QStringLiteral("  ") << QList<qsizetype>{0, 1, 2, 3, 4, 5};
    QTest::newRow("any case") << QStringLiteral("ERSTE") << QList<qsizetype>{1};
    // Found anywhere in a name and in any case: row 1 is "Das Erste HD", row 3 "arte HD".
    QTest::newRow("inside a name, several") << QStringLiteral("hd") << QList<qsizetype>{1, 3};
    // Row 0 is a heading called "News" and is left out, while row 4, the channel "n-tv News",
    // matches.
    QTest::newRow("a heading's name matches no heading") << QStringLiteral("news") << QList<qsizetype>{4};
    QTest::newRow("blanks around the filter") << QStringLiteral(" arte ") << QList<qsizetype>{3};
    // The stored name has U+0086 before "Kabel" and U+0087 after it. The second one stands just
    // before the blank and would break the match if it were compared too.
    QTest::newRow("control characters in a name") << QStringLiteral("kabel eins") << QList<qsizetype>{5};
    QTest::newRow("nothing") << QStringLiteral("zzz") << QList<qsizetype>{};
}

// The order of the entries matters, since the expected numbers in the table are indices into this
// list.
void TestServices::filterNarrowsToMatchingChannels()
{
    QFETCH(QString, filter);
    QFETCH(QList<qsizetype>, rows);
    const QList<QPair<QString, QString>> entries = {
        {"1:64:1:0:0:0:0:0:0:0::News", "News"},
        {"1:0:19:283D:3FB:1:C00000:0:0:0:", "Das Erste HD"},
        {"1:64:2:0:0:0:0:0:0:0::Culture", "Culture"},
        {"1:0:19:283E:3FB:1:C00000:0:0:0:", "arte HD"},
        {"1:0:1:2F3A:441:1:C00000:0:0:0:", "n-tv News"},
        {"1:0:1:2F1C:441:1:C00000:0:0:0:", QString(QChar(0x86)) + "Kabel" + QChar(0x87) + " eins"}};
    E2ServiceList records;
    for (const auto &[reference, name] : entries) {
        auto record = std::make_shared<e2service>();
        record->setE2servicereference(reference);
        record->setE2servicename(name);
        records << record;
    }
    QCOMPARE(ServiceLists::filteredRows(ServiceLists::ChannelList(records), filter), rows);
}

// Provides main() with a core application and no GUI, so the tests run without a display. The
// class is declared in this source file, so its moc output has to be included here for the slots
// to be known.
QTEST_GUILESS_MAIN(TestServices)
#include "tst_services.moc"

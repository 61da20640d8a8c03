// URL forming, escaping, the request catalogue and answer judging: everything that decides what
// goes out on the wire before anything is sent.
#include "activereceiver.h"
#include "answers.h"
#include "connectionstatus.h"
#include "requests.h"
#include "threads.h"
#include "url.h"

#include <QtTest>
#include <thread>

class TestRequests : public QObject
{
    Q_OBJECT

private slots:
    // Session probes started by the receiver switches in these tests end before the application.
    void cleanupTestCase() { Background::waitForAll(); }
    void whatIsAskedNamesTheRequest_data();
    void whatIsAskedNamesTheRequest();
    void escapeUrl_data();
    void escapeUrl();
    void escapeQueryValue_data();
    void escapeQueryValue();
    void escapeReferenceValue_data();
    void escapeReferenceValue();
    void referencesStayOneQueryValue_data();
    void referencesStayOneQueryValue();
    void hostValidation_data();
    void hostValidation();
    void validity_data();
    void validity();
    void baseUrl_data();
    void baseUrl();
    void baseUrlKeepsCredentialsOnTheirHost_data();
    void baseUrlKeepsCredentialsOnTheirHost();
    void withoutUserInfo_data();
    void withoutUserInfo();
    void fillInsertsInOrder();
    void catalogue_data();
    void catalogue();
    void escapedRequestsKeepEncodedCredentials();
    void timerEscapesFreeText();
    void timerCutsFractions();
    void enigma1OnlyRowsHaveNoEnigma2Request();
    void zapJudging_data();
    void zapJudging();
    void zapJudgingReadsTheState_data();
    void zapJudgingReadsTheState();
    void timerJudging_data();
    void timerJudging();
    void enigma2ChannelName_data();
    void enigma2ChannelName();
    void enigma1ChannelName();
    void connectionStatusIsOneInstance();
    void clearCacheLeavesNoneAsNone();
    void clearCacheEmptiesBouquetsAndEnigma2Channels();
    void activeReceiverSignalsEachChange_data();
    void activeReceiverSignalsEachChange();
    void activeReceiverSignalsReachTheGuiThread();
};

void TestRequests::escapeUrl_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("bouquet reference")
        << "1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.favourites.tv\" ORDER BY bouquet"
        << "1:7:1:0:0:0:0:0:0:0:FROM%20BOUQUET%20%22userbouquet.favourites.tv%22%20ORDER%20BY%20bouquet";
    QTest::newRow("reserved and marks stay") << "a;/?:@&=+$,-_.!~*'()b" << "a;/?:@&=+$,-_.!~*'()b";
    QTest::newRow("percent is escaped") << "http%3a//x" << "http%253a//x";
    QTest::newRow("hash and angle brackets") << "#<>" << "%23%3C%3E";
    QTest::newRow("non-ASCII per UTF-8 byte") << QString::fromUtf8("Télé") << "T%C3%A9l%C3%A9";
    QTest::newRow("braces, backslash, caret") << "{|}\\^`[]" << "%7B%7C%7D%5C%5E%60%5B%5D";
    QTest::newRow("empty") << "" << "";
}

void TestRequests::escapeUrl()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(Url::escapeUrl(text), expected);
}

void TestRequests::escapeQueryValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ampersand between words") << "Rock & Roll" << "Rock%20%26%20Roll";
    QTest::newRow("delimiters") << "a=b+c#d?e/f" << "a%3Db%2Bc%23d%3Fe%2Ff";
    QTest::newRow("unreserved stay") << "AZaz09-._~" << "AZaz09-._~";
    QTest::newRow("marks are escaped") << "!*'()" << "%21%2A%27%28%29";
    QTest::newRow("non-ASCII") << QString::fromUtf8("Tatort – Köln") << "Tatort%20%E2%80%93%20K%C3%B6ln";
}

void TestRequests::escapeQueryValue()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const QString escaped = Url::escapeQueryValue(text);
    QCOMPARE(escaped, expected);
    // The receiver decodes the parameter back to the very text.
    QCOMPARE(QUrl::fromPercentEncoding(escaped.toUtf8()), text);
}

void TestRequests::escapeReferenceValue_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("expected");
    QTest::newRow("satellite channel as listed") << "1:0:19:283D:3FB:1:C00000:0:0:0:" << "1:0:19:283D:3FB:1:C00000:0:0:0:";
    QTest::newRow("bouquet: blanks and quotes")
        << "1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.favourites.tv\" ORDER BY bouquet"
        << "1:7:1:0:0:0:0:0:0:0:FROM%20BOUQUET%20%22userbouquet.favourites.tv%22%20ORDER%20BY%20bouquet";
    QTest::newRow("iptv URL with a query")
        << "4097:0:1:3E9:0:0:0:0:0:0:http%3a//h/live.php?user=u&pass=a+b#hd:Canal+ \"Live\""
        << "4097:0:1:3E9:0:0:0:0:0:0:http%253a//h/live.php%3Fuser%3Du%26pass%3Da%2Bb%23hd:Canal%2B%20%22Live%22";
    QTest::newRow("semicolon ends a value on some receivers") << "a;b" << "a%3Bb";
    QTest::newRow("non-ASCII") << QString::fromUtf8("1:0:1::Télé") << "1:0:1::T%C3%A9l%C3%A9";
}

void TestRequests::escapeReferenceValue()
{
    QFETCH(QString, reference);
    QFETCH(QString, expected);
    const QString escaped = Url::escapeReferenceValue(reference);
    QCOMPARE(escaped, expected);
    QVERIFY(Url::toUrl(QStringLiteral("http://box/web/zap?sRef=") + escaped));
    // Decoded as a form field ("+" is a blank, then %XX), the receiver gets the very reference.
    QCOMPARE(QUrl::fromPercentEncoding(QString(escaped).replace('+', ' ').toUtf8()), reference);
}

// Every request that carries a reference keeps it as one whole value, in both firmware forms:
// nothing of it becomes another parameter or a fragment.
void TestRequests::referencesStayOneQueryValue_data()
{
    const QString b = "http://root:pw@box";
    const QString ref = "4097:0:1:3E9:0:0:0:0:0:0:http%3a//h/live.php?user=u&pass=a+b#hd:Canal+ \"Live\"";
    Requests::TimerRequest timer;
    timer.serviceReference = ref;
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("parameters");
    QTest::addColumn<QString>("reference");
    QTest::newRow("channels e2") << Requests::channelList(b, ref) << "sRef" << 1 << ref;
    QTest::newRow("zap e2") << Requests::zap(b, true, ref) << "sRef" << 1 << ref;
    QTest::newRow("zap e1") << Requests::zap(b, false, ref) << "path" << 2 << ref;
    QTest::newRow("epg e2") << Requests::serviceEPG(b, true, ref) << "sRef" << 1 << ref;
    QTest::newRow("epg e1") << Requests::serviceEPG(b, false, ref) << "ref" << 1 << ref;
    QTest::newRow("now") << *Requests::nowNext(b, true, "now", ref) << "bRef" << 1 << ref;
    QTest::newRow("timer e2") << Requests::timer(b, true, timer) << "sRef" << 9 << ref;
    QTest::newRow("timer e1") << Requests::timer(b, false, timer) << "ref" << 7 << ref;
    QTest::newRow("delete e2") << Requests::movieDelete(b, true, ref) << "sRef" << 1 << ref;
    QTest::newRow("delete e1") << Requests::movieDelete(b, false, ref) << "ref" << 1 << ref;
    QTest::newRow("zap recording e1") << Requests::zapRecording(b, false, ref) << "path" << 2 << ref;
    QTest::newRow("search") << *Requests::epgSearch(b, true, "C++ & \"Co\" #1?") << "search" << 1 << "C++ & \"Co\" #1?";
}

void TestRequests::referencesStayOneQueryValue()
{
    QFETCH(QString, url);
    QFETCH(QString, key);
    QFETCH(int, parameters);
    QFETCH(QString, reference);
    const std::optional<QUrl> formed = Url::toUrl(url);
    QVERIFY2(formed, qPrintable(url));
    QVERIFY(!formed->hasFragment());
    const QUrlQuery query(*formed);
    QCOMPARE(query.queryItems().size(), parameters);
    // No "+" goes out raw, so no receiver can read one as a blank.
    QVERIFY(!query.queryItemValue(key, QUrl::FullyEncoded).contains('+'));
    QCOMPARE(query.queryItemValue(key, QUrl::FullyDecoded), reference);
}

void TestRequests::hostValidation_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("valid");
    QTest::newRow("name") << "dreambox" << true;
    QTest::newRow("dotted name") << "box.local" << true;
    QTest::newRow("absolute name") << "box.local." << true;
    QTest::newRow("hyphen and underscore") << "vu-duo2_living.fritz.box" << true;
    QTest::newRow("international name") << QString::fromUtf8("empfänger.local") << true;
    QTest::newRow("name with port") << "box.local:8080" << true;
    QTest::newRow("IPv4") << "192.168.1.20" << true;
    QTest::newRow("IPv4 with port") << "127.0.0.1:80" << true;
    QTest::newRow("IPv6") << "[fe80::1]" << true;
    QTest::newRow("IPv6 with port") << "[2001:db8::7]:8001" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("fragment") << "box.local/#" << false;
    QTest::newRow("query") << "box?x=1" << false;
    QTest::newRow("path") << "box/web" << false;
    QTest::newRow("login for another host") << "evil.example/#" << false;
    QTest::newRow("user information") << "root@box" << false;
    QTest::newRow("blank") << "my box" << false;
    QTest::newRow("scheme") << "http://box" << false;
    QTest::newRow("empty port") << "box:" << false;
    QTest::newRow("port 0") << "box:0" << false;
    QTest::newRow("port too big") << "box:65536" << false;
    QTest::newRow("port not a number") << "box:80a" << false;
    QTest::newRow("IPv4 part too big") << "192.168.1.300" << false;
    QTest::newRow("IPv4 with three parts") << "192.168.1" << false;
    QTest::newRow("IPv4 with a leading zero") << "192.168.01.2" << false;
    QTest::newRow("IPv6 without brackets") << "fe80::1" << false;
    QTest::newRow("IPv6 not an address") << "[box]" << false;
    QTest::newRow("IPv6 with a scope") << "[fe80::1%eth0]" << false;
    QTest::newRow("empty label") << "box..local" << false;
    QTest::newRow("label starts with hyphen") << "-box.local" << false;
    QTest::newRow("label too long") << QString(64, 'a') + ".local" << false;
    // White space and control characters, wherever they stand.
    QTest::newRow("IPv4 then a line end") << "6.6.1.1\n" << false;
    QTest::newRow("IPv4 then a carriage return") << "6.6.1.1\r" << false;
    QTest::newRow("IPv4 with a tab inside") << "6.6.\t1.1" << false;
    QTest::newRow("IPv6 with a tab inside") << "[fe80::\t1]" << false;
    QTest::newRow("IPv6 with a line end inside") << "[fe80::1\n]:80" << false;
    QTest::newRow("IPv6 after a blank") << "[ fe80::1]" << false;
    QTest::newRow("name then a line end") << "dreambox\n" << false;
    QTest::newRow("name after a blank") << " dreambox" << false;
    QTest::newRow("name with a tab inside") << "box\t.local" << false;
    QTest::newRow("name with a NUL") << QString("box") + QChar(0) + QString(".local") << false;
    QTest::newRow("name with DEL") << "box\x7f.local" << false;
    QTest::newRow("name with a C1 line end") << QString::fromUtf8("box\u0085") << false;
    QTest::newRow("name with a no-break space") << QString::fromUtf8("box\u00a0.local") << false;
    QTest::newRow("name with a line separator") << QString::fromUtf8("box\u2028") << false;
    QTest::newRow("port then a line end") << "box.local:8080\n" << false;
}

void TestRequests::hostValidation()
{
    QFETCH(QString, host);
    QFETCH(bool, valid);
    QCOMPARE(Url::isValidHost(host), valid);
    // A host that passes gives a URL that goes to exactly that host, with an empty path.
    if (valid) {
        const std::optional<QUrl> url = Url::toUrl(Url::baseUrl(QStringLiteral("root"), QStringLiteral("pw"), host));
        QVERIFY(url);
        QVERIFY(url->path().isEmpty() && !url->hasQuery() && !url->hasFragment());
        QCOMPARE(url->userName(), QStringLiteral("root"));
    }
}

void TestRequests::validity_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "http://root:pw@box/web/zap?sRef=1:0:19:283D:3FB:1:C00000:0:0:0:" << true;
    QTest::newRow("escaped blanks") << "http://root:pw@box/web/getservices?sRef=a%20b%22c%22" << true;
    QTest::newRow("unescaped blank") << "http://root:pw@box/web/epgservice?sRef=a b" << false;
    QTest::newRow("unescaped double quote") << "http://root:pw@box/x?sRef=\"a\"" << false;
    QTest::newRow("no host") << "http://root:pw@/web/subservices" << false;
    QTest::newRow("not a URL at all") << "box" << false;
}

void TestRequests::validity()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(Url::toUrl(text).has_value(), valid);
}

void TestRequests::baseUrl_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "root" << "dreambox" << "192.168.0.10" << "http://root:dreambox@192.168.0.10";
    QTest::newRow("trailing slash kept") << "root" << "pw" << "box.local/" << "http://root:pw@box.local/";
    QTest::newRow("port kept") << "root" << "pw" << "127.0.0.1:8080" << "http://root:pw@127.0.0.1:8080";
    QTest::newRow("empty parts") << "" << "" << "" << "http://:@";
    QTest::newRow("sub-delimiters stay") << "root" << "a$b&c" << "box" << "http://root:a$b&c@box";
    QTest::newRow("at sign") << "root" << "p@ss" << "box" << "http://root:p%40ss@box";
    QTest::newRow("slash question hash") << "root" << "a/b?c#d" << "box" << "http://root:a%2Fb%3Fc%23d@box";
    QTest::newRow("blank and percent") << "my user" << "50%" << "box" << "http://my%20user:50%25@box";
    QTest::newRow("colon in user, not in password") << "a:b" << "c:d" << "box" << "http://a%3Ab:c:d@box";
}

void TestRequests::baseUrl()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, host);
    QFETCH(QString, expected);
    QCOMPARE(Url::baseUrl(user, password, host), expected);
}

void TestRequests::baseUrlKeepsCredentialsOnTheirHost_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("at") << "x@evil.example";
    QTest::newRow("slash") << "x/evil.example";
    QTest::newRow("hash") << "x#@evil.example";
    QTest::newRow("question") << "x?@evil.example";
    QTest::newRow("blank") << "two words";
}

void TestRequests::baseUrlKeepsCredentialsOnTheirHost()
{
    QFETCH(QString, password);
    const std::optional<QUrl> url = Url::toUrl(Url::baseUrl("root", password, "box.local") + "/web/subservices");
    QVERIFY(url);
    QCOMPARE(url->host(), QString("box.local"));
    QCOMPARE(url->userName(), QString("root"));
    QCOMPARE(url->password(), password);
    QCOMPARE(url->path(), QString("/web/subservices"));
}

void TestRequests::withoutUserInfo_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zap") << "http://root:secret@box/cgi-bin/zapTo?mode=zap&path=1:0:1"
                         << "http://box/cgi-bin/zapTo?mode=zap&path=1:0:1";
    QTest::newRow("at in query stays") << "http://root:secret@box/x?mail=a@b" << "http://box/x?mail=a@b";
    QTest::newRow("encoded at in password") << "http://root:p%40ss@box/x" << "http://box/x";
    QTest::newRow("no user info") << "http://box/x?a=b@c" << "http://box/x?a=b@c";
    QTest::newRow("unescaped blank") << "http://root:secret@box/x?path=a b" << "http://box/x?path=a b";
}

void TestRequests::withoutUserInfo()
{
    QFETCH(QString, url);
    QFETCH(QString, expected);
    QCOMPARE(Url::withoutUserInfo(url), expected);
}

void TestRequests::fillInsertsInOrder()
{
    QCOMPARE(Url::fill("%@/a?x=%@&n=%d&m=%@", {"B", "1", "7"}), QString("B/a?x=1&n=7&m="));
    QCOMPARE(Url::fill("%@/100%", {"B"}), QString("B/100%"));
}

void TestRequests::catalogue_data()
{
    const QString b = "http://root:pw@box";
    const QString bouquet = "1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.favourites.tv\" ORDER BY bouquet";
    const QString channel = "1:0:19:283D:3FB:1:C00000:0:0:0:";
    const QString movie = "1:0:0:0:0:0:0:0:0:0:/media/hdd/movie/20261218 2015 - Das Erste - Tatort.ts";
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");
    QTest::newRow("key e2") << Requests::remoteControl(b, true, "352") << b + "/web/remotecontrol?command=352";
    QTest::newRow("key e1") << Requests::remoteControl(b, false, "352") << b + "/cgi-bin/rc?352";
    QTest::newRow("video") << Requests::videoControl(b, "rewind") << b + "/cgi-bin/videocontrol?command=rewind";
    QTest::newRow("current e2") << Requests::currentChannel(b, true) << b + "/web/subservices";
    QTest::newRow("current e1") << Requests::currentChannel(b, false) << b + "/channels/getcurrent";
    QTest::newRow("standby e2") << Requests::standby(b, true) << b + "/web/powerstate?newstate=5";
    QTest::newRow("standby e1") << Requests::standby(b, false) << b + "/cgi-bin/admin?command=standby";
    QTest::newRow("reboot e2") << Requests::reboot(b, true) << b + "/web/powerstate?newstate=2";
    QTest::newRow("reboot e1") << Requests::reboot(b, false) << b + "/cgi-bin/admin?command=reboot";
    QTest::newRow("wakeup e2") << Requests::wakeup(b, true) << b + "/web/powerstate?newstate=4";
    QTest::newRow("wakeup e1") << Requests::wakeup(b, false) << b + "/cgi-bin/admin?command=wakeup";
    QTest::newRow("screenshot e2") << Requests::screenshotPage(b, true) << b + "/grab?";
    QTest::newRow("screenshot e1") << Requests::screenshotPage(b, false) << b + "/body?mode=controlScreenShot";
    QTest::newRow("satfinder") << Requests::satFinderPage(b) << b + "/satFinder";
    QTest::newRow("bouquets e2") << Requests::bouquetList(b, true) << b + "/web/getservices";
    QTest::newRow("bouquets e1") << Requests::bouquetList(b, false) << b + "/xml/services?mode=0&submode=4";
    QTest::newRow("channels e2")
        << Requests::channelList(b, bouquet)
        << b + "/web/getservices?sRef=1:7:1:0:0:0:0:0:0:0:FROM%20BOUQUET%20%22userbouquet.favourites.tv%22%20ORDER%20BY%20bouquet";
    QTest::newRow("zap e2") << Requests::zap(b, true, channel) << b + "/web/zap?sRef=" + channel;
    QTest::newRow("zap e2 iptv") << Requests::zap(b, true, "4097:0:1:0:0:0:0:0:0:0:http%3a//h/s:IPTV Demo")
                                 << b + "/web/zap?sRef=4097:0:1:0:0:0:0:0:0:0:http%253a//h/s:IPTV%20Demo";
    QTest::newRow("zap e1 plain") << Requests::zap(b, false, channel) << b + "/cgi-bin/zapTo?mode=zap&path=" + channel;
    QTest::newRow("zap e1 blank escaped") << Requests::zap(b, false, "1:0:1:6D66:437:1:C00000:0:0:0: x")
                                          << b + "/cgi-bin/zapTo?mode=zap&path=1:0:1:6D66:437:1:C00000:0:0:0:%20x";
    QTest::newRow("zap recording e2")
        << Requests::zapRecording(b, true, movie)
        << b + "/web/zap?sRef=1%3A0%3A0%3A0%3A0%3A0%3A0%3A0%3A0%3A0%3A%2Fmedia%2Fhdd%2Fmovie%2F20261218%202015%20-%20Das%20Erste%20-%20Tatort.ts";
    QTest::newRow("zap recording e1")
        << Requests::zapRecording(b, false, movie)
        << b + "/cgi-bin/zapTo?mode=zap&path=1%3A0%3A0%3A0%3A0%3A0%3A0%3A0%3A0%3A0%3A%2Fmedia%2Fhdd%2Fmovie%2F20261218%202015%20-%20Das%20Erste%20-%20Tatort.ts";
    QTest::newRow("epg e2") << Requests::serviceEPG(b, true, channel) << b + "/web/epgservice?sRef=" + channel;
    QTest::newRow("epg e1") << Requests::serviceEPG(b, false, channel) << b + "/xml/serviceepg?ref=" + channel;
    QTest::newRow("now") << *Requests::nowNext(b, true, "now", bouquet)
                         << b + "/web/epgnow?bRef=1:7:1:0:0:0:0:0:0:0:FROM%20BOUQUET%20%22userbouquet.favourites.tv%22%20ORDER%20BY%20bouquet";
    QTest::newRow("next") << *Requests::nowNext(b, true, "next", "1:7:1:x")
                          << b + "/web/epgnext?bRef=1:7:1:x";
    QTest::newRow("search") << *Requests::epgSearch(b, true, "Tom & Jerry=1") << b + "/web/epgsearch?search=Tom%20%26%20Jerry%3D1";
    QTest::newRow("movies e2") << Requests::movieList(b, true) << b + "/web/movielist";
    QTest::newRow("movies e1") << Requests::movieList(b, false) << b + "/xml/services?mode=3&submode=4";
    QTest::newRow("delete e2") << Requests::movieDelete(b, true, "1:0:0:/m/a b.ts") << b + "/web/moviedelete?sRef=1%3A0%3A0%3A%2Fm%2Fa%20b.ts";
    QTest::newRow("delete e1") << Requests::movieDelete(b, false, "1:0:0:/m/a b.ts") << b + "/cgi-bin/deleteMovie?ref=1%3A0%3A0%3A%2Fm%2Fa%20b.ts";
    QTest::newRow("delete e2, title delimiters") << Requests::movieDelete(b, true, "1:0:0:/m/Tom & Jerry+#1?.ts")
                                                 << b + "/web/moviedelete?sRef=1%3A0%3A0%3A%2Fm%2FTom%20%26%20Jerry%2B%231%3F.ts";
    QTest::newRow("zap recording e1, title delimiters") << Requests::zapRecording(b, false, "1:0:0:/m/a&b=c.ts")
                                                        << b + "/cgi-bin/zapTo?mode=zap&path=1%3A0%3A0%3A%2Fm%2Fa%26b%3Dc.ts";
    QTest::newRow("keypad") << Requests::keypad("http://root:quillfen@dreambox", "2") << QString("http://root:quillfen@dreambox/cgi-bin/rc?2");
}

void TestRequests::catalogue()
{
    QFETCH(QString, url);
    QFETCH(QString, expected);
    QCOMPARE(url, expected);
}

void TestRequests::escapedRequestsKeepEncodedCredentials()
{
    // The whole-URL escape must not encode the base's percent-encoded password a second time.
    const QString base = Url::baseUrl("root", "p@ss word", "box");
    const std::optional<QUrl> url = Url::toUrl(Requests::channelList(base, "1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"b\""));
    QVERIFY(url);
    QCOMPARE(url->password(), QString("p@ss word"));
    QCOMPARE(url->host(), QString("box"));
}

void TestRequests::timerEscapesFreeText()
{
    Requests::TimerRequest t;
    t.serviceReference = "1:0:19:283D:3FB:1:C00000:0:0:0:";
    t.begin = 1797600000;
    t.end = 1797603600;
    t.name = "Tom & Jerry";
    t.description = "Cat=Mouse?";
    t.eventId = "4711";
    t.justplay = true;
    t.afterEvent = 3;
    t.enigma1AfterEvent = 4;
    QCOMPARE(Requests::timer("http://u:p@b", true, t),
             QString("http://u:p@b/web/timeradd?sRef=1:0:19:283D:3FB:1:C00000:0:0:0:&begin=1797600000&end=1797603600"
                     "&name=Tom%20%26%20Jerry&description=Cat%3DMouse%3F&eit=4711&disabled=0&justplay=1&afterevent=3"));
    QCOMPARE(Requests::timer("http://u:p@b", false, t),
             QString("http://u:p@b/addTimerEvent?timer=regular&ref=1:0:19:283D:3FB:1:C00000:0:0:0:&start=1797600000"
                     "&duration=3600&descr=Tom%20%26%20Jerry&after_event=4&action=zap"));
    // The request keeps exactly its listed parameters.
    const QUrlQuery query(*Url::toUrl(Requests::timer("http://u:p@b", true, t)));
    QCOMPARE(query.queryItems().size(), 9);
    QCOMPARE(query.queryItemValue("name", QUrl::FullyDecoded), QString("Tom & Jerry"));
}

void TestRequests::timerCutsFractions()
{
    Requests::TimerRequest t;
    t.begin = 100.9;
    t.end = 200.2;
    const QUrlQuery e2(*Url::toUrl(Requests::timer("http://u:p@b", true, t)));
    QCOMPARE(e2.queryItemValue("begin"), QString("100"));
    QCOMPARE(e2.queryItemValue("end"), QString("200"));
    QCOMPARE(e2.queryItemValue("disabled"), QString("0"));
    QCOMPARE(e2.queryItemValue("justplay"), QString("0"));
    const QUrlQuery e1(*Url::toUrl(Requests::timer("http://u:p@b", false, t)));
    QCOMPARE(e1.queryItemValue("start"), QString("100"));
    QCOMPARE(e1.queryItemValue("duration"), QString("99")); // 99.3 after the subtraction
    QCOMPARE(e1.queryItemValue("action"), QString("record"));
}

void TestRequests::enigma1OnlyRowsHaveNoEnigma2Request()
{
    QVERIFY(!Requests::nowNext("http://u:p@b", false, "now", "x").has_value());
    QVERIFY(!Requests::epgSearch("http://u:p@b", false, "x").has_value());
}

void TestRequests::zapJudging_data()
{
    QTest::addColumn<bool>("isEnigma2");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("success");
    QTest::newRow("e2 200") << true << 200 << true;
    QTest::newRow("e2 204") << true << 204 << false;
    QTest::newRow("e2 no response") << true << 0 << false;
    QTest::newRow("e1 204") << false << 204 << true;
    QTest::newRow("e1 200") << false << 200 << false;
    QTest::newRow("e1 500") << false << 500 << false;
}

void TestRequests::zapJudging()
{
    QFETCH(bool, isEnigma2);
    QFETCH(int, status);
    QFETCH(bool, success);
    QCOMPARE(Answers::zapSucceeded(isEnigma2, status), success);
}

void TestRequests::zapJudgingReadsTheState_data()
{
    QTest::addColumn<bool>("isEnigma2");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("success");
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<e2simplexmlresult>\n\t<e2state>";
    const QByteArray tail = "</e2state>\n\t<e2statetext>Active service is now 'ZDF HD'</e2statetext>\n</e2simplexmlresult>\n";
    QTest::newRow("e2 True") << true << 200 << head + "True" + tail << true;
    QTest::newRow("e2 False: refused with 200") << true << 200 << head + "False" + tail << false;
    QTest::newRow("e2 True on its own indented line") << true << 200 << head + "\n\t\tTrue\n\t" + tail << true;
    QTest::newRow("e2 empty state") << true << 200 << head + tail << false;
    QTest::newRow("e2 no state at all: older interfaces") << true << 200 << QByteArray("<html>ok</html>") << true;
    QTest::newRow("e2 empty body") << true << 200 << QByteArray() << true;
    QTest::newRow("e2 True but status 500") << true << 500 << head + "True" + tail << false;
    QTest::newRow("e1 body not read") << false << 204 << head + "False" + tail << true;
}

void TestRequests::zapJudgingReadsTheState()
{
    QFETCH(bool, isEnigma2);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, success);
    QCOMPARE(Answers::zapSucceeded(isEnigma2, status, body), success);
}

void TestRequests::timerJudging_data()
{
    QTest::addColumn<bool>("isEnigma2");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("success");
    QTest::newRow("e2 true") << true
                             << QByteArray("<?xml version=\"1.0\"?>\n<e2simplexmlresult>\n\t<e2state>True</e2state>\n"
                                           "\t<e2statetext>Timer added</e2statetext>\n</e2simplexmlresult>")
                             << true;
    QTest::newRow("e2 false") << true << QByteArray("<e2state>False</e2state>") << false;
    QTest::newRow("e2 state with blanks") << true << QByteArray("<e2state> True </e2state>") << false;
    QTest::newRow("e1 success") << false << QByteArray("<html>Timer event was created successfully.</html>") << true;
    QTest::newRow("e1 overlap") << false << QByteArray("Timer event could not be created because it overlaps") << false;
    QTest::newRow("e1 text from e2") << false << QByteArray("<e2state>True</e2state>") << false;
    QTest::newRow("empty") << true << QByteArray() << false;
}

void TestRequests::timerJudging()
{
    QFETCH(bool, isEnigma2);
    QFETCH(QByteArray, body);
    QFETCH(bool, success);
    QCOMPARE(Answers::timerSucceeded(isEnigma2, body), success);
}

void TestRequests::enigma2ChannelName_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("name");
    const QString head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<e2servicelist>\n\t<e2service>\n"
                         "\t\t<e2servicereference>1:0:19:283D:3FB:1:C00000:0:0:0:</e2servicereference>\n";
    QTest::newRow("name") << head + "\t\t<e2servicename>Das Erste HD</e2servicename>\n\t</e2service>\n</e2servicelist>"
                          << true << "Das Erste HD";
    QTest::newRow("ampersand decoded") << head + "\t\t<e2servicename>Sport &amp; News</e2servicename>" << true << "Sport & News";
    QTest::newRow("numeric references") << head + "\t\t<e2servicename>A&#38;B &#x26; &lt;C&gt; &quot;&apos;</e2servicename>"
                                        << true << "A&B & <C> \"'";
    QTest::newRow("unknown entity stays") << head + "<e2servicename>A &nbsp; B & C</e2servicename>" << true << "A &nbsp; B & C";
    QTest::newRow("first of several") << "<e2servicename>One</e2servicename><e2servicename>Two</e2servicename>" << true << "One";
    QTest::newRow("empty name") << head + "\t\t<e2servicename></e2servicename>" << true << "";
    QTest::newRow("nothing plays") << "<e2servicename>N/A</e2servicename>" << true << "N/A";
    QTest::newRow("missing end tag") << head + "\t\t<e2servicename>Das Erste" << false << "";
    QTest::newRow("missing start tag") << head << false << "";
    QTest::newRow("empty answer") << "" << false << "";
}

void TestRequests::enigma2ChannelName()
{
    QFETCH(QString, answer);
    QFETCH(bool, found);
    QFETCH(QString, name);
    const std::optional<QString> result = Answers::enigma2ChannelName(answer);
    QCOMPARE(result.has_value(), found);
    if (found)
        QCOMPARE(*result, name);
}

void TestRequests::enigma1ChannelName()
{
    QCOMPARE(Answers::enigma1ChannelName("Sport &amp; News"), std::optional<QString>("Sport &amp; News"));
    QCOMPARE(Answers::enigma1ChannelName(QString::fromUtf8("ČT1").toUtf8()), std::optional<QString>(QString::fromUtf8("ČT1")));
    QCOMPARE(Answers::enigma1ChannelName(QByteArray()), std::optional<QString>(QString()));
    QVERIFY(!Answers::enigma1ChannelName(QByteArray("Caf\xe9", 4)).has_value());
}

void TestRequests::connectionStatusIsOneInstance()
{
    ConnectionStatus *a = ConnectionStatus::connectionStatus();
    ConnectionStatus *b = ConnectionStatus::connectionStatus();
    QCOMPARE(a, b);
    a->setCurrentChannel(QString("ZDF"));
    QCOMPARE(b->currentChannel(), std::optional<QString>("ZDF"));
    b->setActiveReceiver("box/", "root", "p@ss", true);
    QCOMPARE(a->hostNameDNS(), std::optional<QString>("http://root:p%40ss@box/"));
    QCOMPARE(a->password(), std::optional<QString>("p@ss"));
    QCOMPARE(a->ipAddress(), std::optional<QString>("box/"));
    QVERIFY(a->isEnigma2());
}

void TestRequests::clearCacheLeavesNoneAsNone()
{
    ConnectionStatus *status = ConnectionStatus::connectionStatus();
    status->setEnigma1Services(std::nullopt);
    status->setEnigma2Services(std::nullopt);
    status->setEnigma2Channels(std::nullopt);
    status->setEnigma1Channels(std::nullopt);
    ConnectionStatus::clearCache();
    QVERIFY(!status->enigma1Services());
    QVERIFY(!status->enigma2Services());
    QVERIFY(!status->enigma2Channels());
    QVERIFY(!status->enigma1Channels());
}

void TestRequests::clearCacheEmptiesBouquetsAndEnigma2Channels()
{
    ConnectionStatus *status = ConnectionStatus::connectionStatus();
    status->setEnigma1Services(QStringList{"<name>A</name>"});
    status->setEnigma2Services(E2ServiceList{});
    status->setEnigma2Channels(QHash<QString, E2ServiceList>{});
    status->addEnigma2Channels("bouquet", E2ServiceList{});
    status->setEnigma1Channels(QHash<QString, ServiceList>{});
    status->addEnigma1Channels("A", ServiceList{});
    ConnectionStatus::clearCache();
    QVERIFY(!status->enigma1Services());
    QVERIFY(!status->enigma2Services());
    QVERIFY(status->enigma2Channels());
    QVERIFY(status->enigma2Channels()->isEmpty());
    QVERIFY(status->enigma1ChannelsFor("A").has_value());
}

namespace {

// "user=root", "password=", "channel=none", "enigma2=1", "connected=0",
// "receiver=HOST|USER|PASSWORD|ENIGMA2": one write on the active receiver ("none": absent).
void write(ActiveReceiver &receiver, const QString &step)
{
    const qsizetype eq = step.indexOf('=');
    const QString key = step.left(eq);
    const QString text = step.mid(eq + 1);
    const std::optional<QString> value = text == "none" ? std::nullopt : std::optional<QString>(text);
    if (key == "user")
        receiver.setUserName(value);
    else if (key == "password")
        receiver.setPassword(value);
    else if (key == "host")
        receiver.setIpAddress(value);
    else if (key == "base")
        receiver.setHostNameDNS(value);
    else if (key == "channel")
        receiver.setCurrentChannel(value);
    else if (key == "enigma2")
        receiver.setIsEnigma2(text == "1");
    else if (key == "connected")
        receiver.setIsConnected(text == "1");
    else if (key == "receiver") {
        const QStringList parts = text.split('|');
        const auto part = [&parts](int i) {
            return parts.at(i) == "none" ? std::nullopt : std::optional<QString>(parts.at(i));
        };
        receiver.setActiveReceiver(part(0), part(1), part(2), parts.at(3) == "1");
    } else
        QFAIL(qPrintable("unknown step " + step));
}

// Each change signal as "name=value", the value read inside the handler: a handler that reads
// the receiver again must find the lock free and the new value in place.
std::shared_ptr<QStringList> recordChanges(ActiveReceiver &receiver, QObject *context)
{
    auto seen = std::make_shared<QStringList>();
    const auto text = [](const std::optional<QString> &value) { return value.value_or("none"); };
    const auto on = [&](auto signal, const char *name, auto read) {
        QObject::connect(&receiver, signal, context, [seen, name, read] { *seen << QString(name) + "=" + read(); });
    };
    ActiveReceiver *r = &receiver;
    on(&ActiveReceiver::hostNameDNSChanged, "base", [r, text] { return text(r->hostNameDNS()); });
    on(&ActiveReceiver::userNameChanged, "user", [r, text] { return text(r->userName()); });
    on(&ActiveReceiver::passwordChanged, "password", [r, text] { return text(r->password()); });
    on(&ActiveReceiver::ipAddressChanged, "host", [r, text] { return text(r->ipAddress()); });
    on(&ActiveReceiver::currentChannelChanged, "channel", [r, text] { return text(r->currentChannel()); });
    on(&ActiveReceiver::isEnigma2Changed, "enigma2", [r] { return QString::number(r->isEnigma2()); });
    on(&ActiveReceiver::isConnectedChanged, "connected", [r] { return QString::number(r->isConnected()); });
    return seen;
}

} // namespace

void TestRequests::activeReceiverSignalsEachChange_data()
{
    QTest::addColumn<QStringList>("before"); // written before recording starts
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("emitted");
    QTest::newRow("a new value") << QStringList() << QStringList{"user=root"} << QStringList{"user=root"};
    QTest::newRow("the same value again") << QStringList{"user=root"} << QStringList{"user=root"} << QStringList();
    QTest::newRow("none on a fresh receiver") << QStringList() << QStringList{"channel=none", "connected=0", "enigma2=0"}
                                              << QStringList();
    QTest::newRow("empty is not none") << QStringList() << QStringList{"channel="} << QStringList{"channel="};
    QTest::newRow("back to none") << QStringList{"channel=ZDF"} << QStringList{"channel=none"}
                                  << QStringList{"channel=none"};
    QTest::newRow("flags") << QStringList() << QStringList{"connected=1", "enigma2=1", "connected=0"}
                           << QStringList{"connected=1", "enigma2=1", "connected=0"};
    QTest::newRow("a whole receiver, in the order written")
        << QStringList() << QStringList{"receiver=box|root|pw|1"}
        << QStringList{"enigma2=1", "user=root", "password=pw", "host=box", "base=http://root:pw@box"};
    QTest::newRow("the same receiver again") << QStringList{"receiver=box|root|pw|1"}
                                             << QStringList{"receiver=box|root|pw|1"} << QStringList();
    QTest::newRow("only its password changed")
        << QStringList{"receiver=box|root|pw|1"} << QStringList{"receiver=box|root|new|1"}
        << QStringList{"password=new", "base=http://root:new@box"};
    QTest::newRow("a receiver leaves the channel and the flag alone")
        << QStringList{"channel=ZDF", "connected=1"} << QStringList{"receiver=box|root|pw|0"}
        << QStringList{"user=root", "password=pw", "host=box", "base=http://root:pw@box"};
    QTest::newRow("a receiver of no stored texts keeps them none")
        << QStringList() << QStringList{"receiver=none|none|none|0"} << QStringList{"base=http://:@"};
    QTest::newRow("a receiver forgotten: none again, not empty")
        << QStringList{"receiver=box|root|pw|1"} << QStringList{"receiver=none|none|none|1"}
        << QStringList{"user=none", "password=none", "host=none", "base=http://:@"};
    QTest::newRow("a receiver of empty texts is not none")
        << QStringList() << QStringList{"receiver=|||0"} << QStringList{"user=", "password=", "host=", "base=http://:@"};
}

void TestRequests::activeReceiverSignalsEachChange()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, emitted);
    ActiveReceiver receiver;
    for (const QString &step : before)
        write(receiver, step);
    QObject context;
    const std::shared_ptr<QStringList> seen = recordChanges(receiver, &context);
    for (const QString &step : steps)
        write(receiver, step);
    QCOMPARE(*seen, emitted);
}

void TestRequests::activeReceiverSignalsReachTheGuiThread()
{
    // A worker writes (as a current-channel query does); a receiver object on the GUI thread gets
    // the signal there, once its events run.
    ActiveReceiver receiver;
    QObject context;
    QThread *handledOn = nullptr;
    std::optional<QString> seen;
    connect(&receiver, &ActiveReceiver::currentChannelChanged, &context, [&] {
        handledOn = QThread::currentThread();
        seen = receiver.currentChannel();
    });
    std::thread worker([&] { receiver.setCurrentChannel(QStringLiteral("Das Erste HD")); });
    worker.join();
    QVERIFY(!handledOn); // queued, not run on the worker
    QTRY_COMPARE(handledOn, QThread::currentThread());
    QCOMPARE(seen, std::optional<QString>("Das Erste HD"));
}

void TestRequests::whatIsAskedNamesTheRequest_data()
{
    const QString base = QStringLiteral("http://root:pw@box:80");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("what");
    for (bool e2 : {true, false}) {
        const char *fw = e2 ? "enigma2" : "enigma1";
        QTest::addRow("%s bouquets", fw) << Requests::bouquetList(base, e2) << "the bouquet list";
        QTest::addRow("%s recordings", fw) << Requests::movieList(base, e2) << "the recordings";
        QTest::addRow("%s guide", fw) << Requests::serviceEPG(base, e2, "1:0:19:283D:3FB:1:C00000:0:0:0:") << "the programme guide";
        QTest::addRow("%s zap", fw) << Requests::zap(base, e2, "1:0:19:283D:3FB:1:C00000:0:0:0:") << "the channel switch";
        QTest::addRow("%s standby", fw) << Requests::standby(base, e2) << "the power command";
        QTest::addRow("%s timers", fw) << Requests::timerList(base, e2) << "the timers";
        QTest::addRow("%s current channel", fw) << Requests::currentChannel(base, e2) << "the current channel";
    }
    QTest::newRow("channels") << Requests::channelList(base, "1:7:1:0:0:0:0:0:0:0:FROM BOUQUET") << "the channel list";
    // The watch check waits on the stream itself, on the stream server or the web interface.
    QTest::newRow("live stream") << QStringLiteral("http://box:8001/1:0:19:283D:3FB:1:C00000:0:0:0:") << "the stream";
    QTest::newRow("recording file") << QStringLiteral("http://box/file?file=/media/hdd/movie/a.ts") << "the stream";
    QTest::newRow("playlist") << QStringLiteral("http://box/web/stream.m3u?ref=1:0:1") << "the stream";
    QTest::newRow("unknown") << QStringLiteral("http://box/other") << "an answer";
}

void TestRequests::whatIsAskedNamesTheRequest()
{
    QFETCH(QString, url);
    QFETCH(QString, what);
    QCOMPARE(Requests::whatIsAsked(url), what);
}

QTEST_GUILESS_MAIN(TestRequests)
#include "tst_requests.moc"

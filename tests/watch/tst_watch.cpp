// Watch: the stream address rules of both firmwares, the addresses asked of the simulated
// receiver and checked at its stream server, and the hand-over to a stand-in player.
#include "movie.h"
#include "player.h"
#include "simulatedreceiver.h"
#include "standinplayer.h"
#include "streamaddress.h"
#include "streamprobe.h"
#include "streamrequests.h"
#include "testlog.h"
#include "thirdpartyserver.h"
#include "url.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <QtTest>

using StreamAddress::Stream;

namespace {

const QString Base = QStringLiteral("http://root:pw@192.168.1.5:8080");
const QString Channel = QStringLiteral("1:0:19:283D:3FB:1:C00000:0:0:0:");
// An IPTV reference: a URL with "%3a", a blank and "&", and a name after the last colon.
const QString Iptv = QStringLiteral("4097:0:1:0:0:0:0:0:0:0:http%3a//tv.example/live a&b.m3u8:Live & Co");

// The address line of a playlist a player was given.
QString playlistAddress(const QString &content)
{
    return StreamRequests::firstAddress(content).value_or(QString());
}

// What a player's request for the address gets: its user information goes out as a Basic login.
int openAsAPlayerWould(const QString &address)
{
    const QUrl url(address);
    std::optional<StreamProbe::Login> login;
    if (!url.userName().isEmpty())
        login = StreamProbe::Login {url.userName(), url.password()};
    return StreamProbe::status(Url::withoutUserInfo(address), login);
}

} // namespace

class TestWatch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void addressRules_data();
    void addressRules();
    void firstAddress_data();
    void firstAddress();
    void recordingFileName_data();
    void recordingFileName();
    void canStream_data();
    void canStream();
    void withLogin_data();
    void withLogin();
    void receiverAddress_data();
    void receiverAddress();
    void onHost_data();
    void onHost();

    void enigma2Channel_data();
    void enigma2Channel();
    void streamLogin_data();
    void streamLogin();
    void loginOnlyToTheReceiver_data();
    void loginOnlyToTheReceiver();
    void playlistForms_data();
    void playlistForms();
    void currentChannel_data();
    void currentChannel();
    void recordings_data();
    void recordings();
    void enigma1ChannelZapsFirst();
    void noAnswer();

    void handOver_data();
    void handOver();
    void noPlayer();
    void desktopHandler();

private:
    StreamAddress::Receiver receiverFor(const sim::SimulatedReceiver &sim, const QString &user = QStringLiteral("root"),
                                        const QString &password = QStringLiteral("pw")) const;
    sim::SimulatedReceiver m_e2;
    sim::SimulatedReceiver m_e1 {sim::Options {.firmware = sim::Firmware::Enigma1}};
    sim::ThirdPartyServer m_thirdParty; // an IPTV channel's own server
};

void TestWatch::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("KelvaroTest"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_watch"));
    QVERIFY(m_e2.start());
    QVERIFY(m_e1.start());
    QVERIFY(m_e2.streamPort() != 0 && m_e2.streamPort() != m_e2.port());
    QVERIFY(m_thirdParty.start());
}

void TestWatch::init()
{
    QSettings().remove(Player::settingsKey());
    for (sim::SimulatedReceiver *r : {&m_e2, &m_e1}) {
        r->resetState();
        r->setNoFreeTuner(false);
        r->setHasStreamPlaylist(true);
        r->setStreamCredentials({}, {});
        r->setCredentials({}, {});
        r->setPlaylistForm(sim::SimulatedReceiver::PlaylistForm::OwnAddress);
        r->setIptvHost({});
    }
    m_thirdParty.setAsksForLogin(false);
    m_thirdParty.clearLogs();
    Player::setDesktopOpener({});
    Player::setPlaylistLifetimeMs(60000);
}

StreamAddress::Receiver TestWatch::receiverFor(const sim::SimulatedReceiver &sim, const QString &user,
                                               const QString &password) const
{
    StreamAddress::Receiver r;
    r.host = sim.hostAndPort();
    r.user = user;
    r.password = password;
    r.isEnigma2 = sim.firmware() == sim::Firmware::Enigma2;
    r.streamPort = sim.streamPort();
    return r;
}

// --- the rules --------------------------------------------------------------------------------

void TestWatch::addressRules_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("expected");

    using namespace StreamRequests;
    QTest::newRow("enigma2 playlist")
        << streamPlaylist(Base, Channel, QStringLiteral("Das Erste HD"))
        << Base + "/web/stream.m3u?ref=1:0:19:283D:3FB:1:C00000:0:0:0:&name=Das%20Erste%20HD";
    QTest::newRow("enigma2 playlist, IPTV reference with %3a, blank and &")
        << streamPlaylist(Base, Iptv, QStringLiteral("Live & Co"))
        << Base + "/web/stream.m3u?ref=4097:0:1:0:0:0:0:0:0:0:http%253a//tv.example/live%20a%26b.m3u8:Live%20%26%20Co"
                  "&name=Live%20%26%20Co";
    QTest::newRow("enigma2 playlist, non-ASCII name")
        << streamPlaylist(Base, Channel, QStringLiteral("Æ Østlandet"))
        << Base + "/web/stream.m3u?ref=1:0:19:283D:3FB:1:C00000:0:0:0:&name=%C3%86%20%C3%98stlandet";
    QTest::newRow("stream port, web port replaced")
        << streamPortAddress(QStringLiteral("192.168.1.5:8080"), Channel)
        << QStringLiteral("http://192.168.1.5:8001/1:0:19:283D:3FB:1:C00000:0:0:0:");
    QTest::newRow("stream port, host without port")
        << streamPortAddress(QStringLiteral("dreambox.local"), Channel)
        << QStringLiteral("http://dreambox.local:8001/1:0:19:283D:3FB:1:C00000:0:0:0:");
    QTest::newRow("stream port, bracketed IPv6 with port")
        << streamPortAddress(QStringLiteral("[fd00::5]:80"), Channel)
        << QStringLiteral("http://[fd00::5]:8001/1:0:19:283D:3FB:1:C00000:0:0:0:");
    QTest::newRow("stream port, IPTV reference")
        << streamPortAddress(QStringLiteral("192.168.1.5"), Iptv)
        << QStringLiteral("http://192.168.1.5:8001/4097:0:1:0:0:0:0:0:0:0:http%253a//tv.example/live%20a%26b.m3u8:Live%20%26%20Co");
    QTest::newRow("stream port, a reference with ? and #")
        << streamPortAddress(QStringLiteral("box"), QStringLiteral("1:0:1:0:0:0:0:0:0:0:a?b#c"))
        << QStringLiteral("http://box:8001/1:0:1:0:0:0:0:0:0:0:a%3Fb%23c");
    QTest::newRow("enigma2 recording file")
        << recordingFile(Base, QStringLiteral("/media/hdd/movie/20240101 2015 - Das Erste HD - Tom & Jerry.ts"))
        << Base + "/file?file=%2Fmedia%2Fhdd%2Fmovie%2F20240101%202015%20-%20Das%20Erste%20HD%20-%20Tom%20%26%20Jerry.ts";
    QTest::newRow("enigma2 recording file with + and #")
        << recordingFile(Base, QStringLiteral("/media/hdd/movie/C++ #1.ts"))
        << Base + "/file?file=%2Fmedia%2Fhdd%2Fmovie%2FC%2B%2B%20%231.ts";
    QTest::newRow("enigma1 live") << enigma1LiveStream(Base) << Base + "/video.m3u";
    QTest::newRow("enigma1 recording")
        << enigma1RecordingStream(Base, QStringLiteral("1:0:1:0:0:0:0:0:0:0:/hdd/movie/a b&c%3a.ts"))
        << Base + "/movie.m3u?ref=1%3A0%3A1%3A0%3A0%3A0%3A0%3A0%3A0%3A0%3A%2Fhdd%2Fmovie%2Fa%20b%26c%253a.ts";
}

void TestWatch::addressRules()
{
    QFETCH(QString, address);
    QFETCH(QString, expected);
    QCOMPARE(address, expected);
    QVERIFY2(QUrl(address, QUrl::StrictMode).isValid(), qPrintable(address));
}

void TestWatch::firstAddress_data()
{
    QTest::addColumn<QString>("playlist");
    QTest::addColumn<QString>("expected"); // empty: none

    QTest::newRow("enigma2 playlist")
        << QStringLiteral("#EXTM3U\n#EXTVLCOPT:program=10302\n#EXTINF:-1,Das Erste HD\nhttp://box:8001/1:0:19:283D:3FB:1:C00000:0:0:0:\n")
        << QStringLiteral("http://box:8001/1:0:19:283D:3FB:1:C00000:0:0:0:");
    QTest::newRow("CRLF line ends and a blank line first")
        << QStringLiteral("\r\n#EXTM3U\r\n\r\nhttp://box:8001/x\r\nhttp://box:8001/y\r\n") << QStringLiteral("http://box:8001/x");
    QTest::newRow("enigma1: one line, no header") << QStringLiteral("http://box:31339/0,0x1ff,0x200") << QStringLiteral("http://box:31339/0,0x1ff,0x200");
    QTest::newRow("blanks around the address") << QStringLiteral("#EXTM3U\n   http://box/x  \n") << QStringLiteral("http://box/x");
    QTest::newRow("only # lines") << QStringLiteral("#EXTM3U\n#EXTINF:-1,x\n") << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestWatch::firstAddress()
{
    QFETCH(QString, playlist);
    QFETCH(QString, expected);
    QCOMPARE(StreamRequests::firstAddress(playlist).value_or(QString()), expected);
    QCOMPARE(StreamRequests::firstAddress(playlist).has_value(), !expected.isEmpty());
}

void TestWatch::recordingFileName_data()
{
    QTest::addColumn<std::optional<QString>>("fileName");
    QTest::addColumn<std::optional<QString>>("reference");
    QTest::addColumn<std::optional<QString>>("expected");

    const std::optional<QString> none;
    const QString path = QStringLiteral("/media/hdd/movie/a: b & c.ts");
    QTest::newRow("listed file name") << std::optional<QString>(path) << std::optional<QString>(QStringLiteral("1:0:0:0:0:0:0:0:0:0:/other.ts")) << std::optional<QString>(path);
    QTest::newRow("from the reference, a colon in the path") << none << std::optional<QString>("1:0:0:0:0:0:0:0:0:0:" + path) << std::optional<QString>(path);
    QTest::newRow("empty file name: the reference") << std::optional<QString>(QString()) << std::optional<QString>("1:0:0:0:0:0:0:0:0:0:" + path) << std::optional<QString>(path);
    QTest::newRow("reference without a path") << none << std::optional<QString>(QStringLiteral("1:0:0:0:0:0:0:0:0:0:")) << none;
    QTest::newRow("short reference") << none << std::optional<QString>(QStringLiteral("1:0:0")) << none;
    QTest::newRow("neither") << none << none << none;
}

void TestWatch::recordingFileName()
{
    QFETCH(std::optional<QString>, fileName);
    QFETCH(std::optional<QString>, reference);
    QFETCH(std::optional<QString>, expected);
    QCOMPARE(StreamRequests::recordingFileName(fileName, reference), expected);
}

void TestWatch::canStream_data()
{
    QTest::addColumn<std::optional<QString>>("reference");
    QTest::addColumn<bool>("expected");
    QTest::newRow("channel") << std::optional<QString>(Channel) << true;
    QTest::newRow("IPTV") << std::optional<QString>(Iptv) << true;
    QTest::newRow("heading") << std::optional<QString>(QStringLiteral("1:64:1:0:0:0:0:0:0:0::News")) << false;
    QTest::newRow("hidden heading") << std::optional<QString>(QStringLiteral("1:576:1:0:0:0:0:0:0:0::x")) << false;
    QTest::newRow("empty") << std::optional<QString>(QString()) << false;
    QTest::newRow("none") << std::optional<QString>() << false;
}

void TestWatch::canStream()
{
    QFETCH(std::optional<QString>, reference);
    QFETCH(bool, expected);
    QCOMPARE(StreamRequests::canStream(reference), expected);
}

void TestWatch::withLogin_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "http://box:8001/1:0:1:" << "root" << "pw" << "http://root:pw@box:8001/1:0:1:";
    QTest::newRow("escaped login") << "http://box:8001/x" << "r@ot" << "p:w/#?" << "http://r%40ot:p:w%2F%23%3F@box:8001/x";
    QTest::newRow("already has one") << "http://a:b@box/x" << "root" << "pw" << "http://a:b@box/x";
    QTest::newRow("not an address") << "box/x" << "root" << "pw" << "box/x";
}

void TestWatch::withLogin()
{
    QFETCH(QString, address);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, expected);
    const QString withLogin = StreamRequests::withLogin(address, user, password);
    QCOMPARE(withLogin, expected);
    if (withLogin != address) {
        const QUrl url(withLogin, QUrl::StrictMode);
        QCOMPARE(url.userName(), user);
        QCOMPARE(url.password(), password);
        QCOMPARE(url.host(), QStringLiteral("box"));
    }
}

void TestWatch::receiverAddress_data()
{
    QTest::addColumn<QString>("host"); // as typed in the profile
    QTest::addColumn<bool>("isEnigma2");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("expected");
    QTest::newRow("typed host, stream port") << "192.168.1.5:8080" << true << "http://192.168.1.5:8001/1:0:1:" << true;
    QTest::newRow("typed host, web port (a recording)") << "192.168.1.5:8080" << true << "http://192.168.1.5:8080/file?file=a" << true;
    QTest::newRow("no port typed: the web port is 80") << "192.168.1.5" << true << "http://192.168.1.5/file?file=a" << true;
    QTest::newRow("typed host, another port") << "192.168.1.5:8080" << true << "http://192.168.1.5:9000/x" << false;
    QTest::newRow("another host, stream port") << "192.168.1.5" << true << "http://tv.example:8001/x" << false;
    QTest::newRow("another address, stream port") << "192.168.1.5" << true << "http://192.168.1.6:8001/x" << false;
    QTest::newRow("the typed name in another case") << "DreamBox.Local:80" << true << "http://dreambox.local:8001/x" << true;
    QTest::newRow("an address the typed name resolves to") << "localhost:8080" << true << "http://127.0.0.1:8001/x" << true;
    QTest::newRow("an address the typed name does not resolve to") << "localhost" << true << "http://192.0.2.7:8001/x" << false;
    QTest::newRow("a name for the typed address is not looked up") << "127.0.0.1" << true << "http://localhost:8001/x" << false;
    QTest::newRow("the receiver only in the user information")
        << "192.168.1.5" << true << "http://192.168.1.5:8001@tv.example:8001/x" << false;
    QTest::newRow("user information on the receiver") << "192.168.1.5" << true << "http://-sid:1@192.168.1.5:8001/x" << false;
    QTest::newRow("https") << "192.168.1.5" << true << "https://192.168.1.5:8001/x" << false;
    QTest::newRow("enigma1 live stream port") << "192.168.1.5" << false << "http://192.168.1.5:31339/0,0x1ff" << true;
    QTest::newRow("enigma1 recording stream port") << "192.168.1.5" << false << "http://192.168.1.5:31342/a.ts" << true;
    QTest::newRow("enigma1's port on enigma2") << "192.168.1.5" << true << "http://192.168.1.5:31339/0,0x1ff" << false;
    QTest::newRow("bracketed IPv6") << "[fd00::5]:80" << true << "http://[fd00::5]:8001/x" << true;
    QTest::newRow("not an address") << "192.168.1.5" << true << "192.168.1.5:8001/x" << false;
}

void TestWatch::receiverAddress()
{
    QFETCH(QString, host);
    QFETCH(bool, isEnigma2);
    QFETCH(QString, address);
    QFETCH(bool, expected);
    StreamAddress::Receiver receiver;
    receiver.host = host;
    receiver.isEnigma2 = isEnigma2;
    QCOMPARE(StreamAddress::isReceiverAddress(receiver, address), expected);
}

void TestWatch::onHost_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("expected");
    QTest::newRow("session token and host replaced")
        << "http://-sid:3f2a@dreambox:8001/1:0:19:283D:3FB:1:C00000:0:0:0:" << "192.168.1.5:80"
        << "http://192.168.1.5:8001/1:0:19:283D:3FB:1:C00000:0:0:0:";
    QTest::newRow("path and query as they stand")
        << "http://10.0.0.2:8080/file?file=%2Fa%20b%26c.ts" << "box" << "http://box:8080/file?file=%2Fa%20b%26c.ts";
    QTest::newRow("no port in the address") << "http://10.0.0.2/x" << "box:8080" << "http://box/x";
    QTest::newRow("bracketed IPv6") << "http://root:pw@[fe80::1]:8001/x" << "[fd00::5]:80" << "http://[fd00::5]:8001/x";
    QTest::newRow("not an address") << "box/x" << "other" << "box/x";
}

void TestWatch::onHost()
{
    QFETCH(QString, address);
    QFETCH(QString, host);
    QFETCH(QString, expected);
    QCOMPARE(StreamRequests::onHost(address, host), expected);
}

// --- against the simulated receiver -----------------------------------------------------------

void TestWatch::enigma2Channel_data()
{
    QTest::addColumn<bool>("hasPlaylist");
    QTest::addColumn<bool>("noFreeTuner");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("requested"); // the web interface request, empty: none
    QTest::newRow("playlist") << true << false << int(Stream::Ready) << "/web/stream.m3u?ref=";
    QTest::newRow("no playlist request: the stream port") << false << false << int(Stream::Ready) << "/web/stream.m3u?ref=";
    QTest::newRow("no free tuner") << true << true << int(Stream::NoFreeTuner) << "/web/stream.m3u?ref=";
    QTest::newRow("no free tuner, no playlist request") << false << true << int(Stream::NoFreeTuner) << "/web/stream.m3u?ref=";
}

void TestWatch::enigma2Channel()
{
    QFETCH(bool, hasPlaylist);
    QFETCH(bool, noFreeTuner);
    QFETCH(int, status);
    QFETCH(QString, requested);
    m_e2.setHasStreamPlaylist(hasPlaylist);
    m_e2.setNoFreeTuner(noFreeTuner);
    m_e2.clearRequestLog();
    // "Canal+" and an ampersand elsewhere in the data: pick a channel whose name needs escaping.
    const sim::SimulatedReceiver::Channel channel = [&] {
        for (const auto &b : m_e2.bouquets())
            for (const auto &c : b.channels)
                if (c.name.contains(QLatin1Char('&')) && StreamRequests::canStream(c.reference))
                    return c;
        return m_e2.bouquets().first().channels.first();
    }();
    const int streamsBefore = int(m_e2.streamRequestLog().size());
    const Stream s = StreamAddress::channel(receiverFor(m_e2), channel.reference, channel.name);

    QCOMPARE(int(s.status), status);
    QCOMPARE(s.title, channel.name);
    const QString expected = QStringLiteral("http://127.0.0.1:%1/").arg(m_e2.streamPort()) + channel.reference;
    QCOMPARE(s.address, expected);
    QVERIFY(!s.needsLogin);
    QVERIFY(m_e2.commandLog().first().startsWith(requested + channel.reference));
    // The stream server was asked for exactly that service, once.
    const QStringList streams = m_e2.streamRequestLog().mid(streamsBefore);
    QCOMPARE(streams, QStringList {"/" + channel.reference});
    if (noFreeTuner) {
        QCOMPARE(s.httpStatus, 400);
        QVERIFY(s.message().contains(QStringLiteral("could not start the stream")));
    } else {
        QVERIFY(s.message().isEmpty());
    }
}

void TestWatch::streamLogin_data()
{
    QTest::addColumn<QString>("password"); // the stored one; the stream server wants "secret"
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("needsLogin");
    QTest::newRow("right login") << "secret" << int(Stream::Ready) << true;
    QTest::newRow("wrong login") << "nope" << int(Stream::LoginRefused) << true;
}

void TestWatch::streamLogin()
{
    QFETCH(QString, password);
    QFETCH(int, status);
    QFETCH(bool, needsLogin);
    m_e2.setStreamCredentials(QStringLiteral("root"), QStringLiteral("secret"));
    const QString reference = m_e2.currentServiceReference();
    const StreamAddress::Receiver receiver = receiverFor(m_e2, QStringLiteral("root"), password);
    const Stream s = StreamAddress::channel(receiver, reference, m_e2.currentServiceName());
    QCOMPARE(int(s.status), status);
    QCOMPARE(s.needsLogin, needsLogin);
    QVERIFY(!s.address.contains(password)); // the address shown carries no login
    QCOMPARE(s.playerAddress(receiver),
             QStringLiteral("http://root:%1@127.0.0.1:%2/").arg(password).arg(m_e2.streamPort()) + reference);
}

// An IPTV channel's playlist names its own server, another host: no login reaches it, neither in
// the look at the stream nor in the player's playlist.
void TestWatch::loginOnlyToTheReceiver_data()
{
    QTest::addColumn<bool>("asksForLogin"); // the other server
    QTest::addColumn<bool>("webLogin");     // the receiver's web interface asks for one too
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("channelLogin"); // what the channel's own address names for that server
    QTest::newRow("the other server asks for a login") << true << false << int(Stream::OtherServerLogin) << QString();
    QTest::newRow("it asks, behind the web login") << true << true << int(Stream::OtherServerLogin) << QString();
    QTest::newRow("the other server asks for none") << false << true << int(Stream::Ready) << QString();
    // The channel's own login for its server is the channel's, not the receiver's: it stays.
    QTest::newRow("the channel names its own login") << true << true << int(Stream::Ready) << QStringLiteral("prov:tv");
    // The receiver's login or a session token named for another host is dropped all the same.
    QTest::newRow("the channel names the receiver's login") << true << false << int(Stream::OtherServerLogin)
                                                            << QStringLiteral("root:pw");
    QTest::newRow("the channel names a session token") << true << false << int(Stream::OtherServerLogin)
                                                       << QStringLiteral("-sid:4711");
}

void TestWatch::loginOnlyToTheReceiver()
{
    QFETCH(bool, asksForLogin);
    QFETCH(bool, webLogin);
    QFETCH(int, status);
    QFETCH(QString, channelLogin);
    const bool keepsChannelLogin = channelLogin == QLatin1String("prov:tv");
    m_thirdParty.setAsksForLogin(asksForLogin);
    m_e2.setIptvHost((channelLogin.isEmpty() ? QString() : channelLogin + QLatin1Char('@')) + m_thirdParty.hostAndPort());
    m_e2.setStreamCredentials(QStringLiteral("root"), QStringLiteral("pw"));
    if (webLogin)
        m_e2.setCredentials(QStringLiteral("root"), QStringLiteral("pw"));
    const sim::SimulatedReceiver::Channel channel = [&] {
        for (const auto &b : m_e2.bouquets())
            for (const auto &c : b.channels)
                if (c.reference.startsWith(QLatin1String("4097:")))
                    return c;
        return sim::SimulatedReceiver::Channel {};
    }();
    QVERIFY(!channel.reference.isEmpty());
    const StreamAddress::Receiver receiver = receiverFor(m_e2);

    StandInPlayers players;
    QVERIFY(players.isValid());
    QVERIFY(players.install(QStringLiteral("mpv")));
    const Stream s = StreamAddress::channel(receiver, channel.reference, channel.name);
    // The look reached the other server, without a login.
    QVERIFY(!m_thirdParty.requestLog().isEmpty());
    QCOMPARE(m_thirdParty.logins(), keepsChannelLogin ? QStringList {channelLogin} : QStringList());
    const QString address = s.playerAddress(receiver);
    const QString login = keepsChannelLogin ? channelLogin + QLatin1Char('@') : QString();
    QVERIFY2(address.startsWith(QStringLiteral("http://%1%2/").arg(login, m_thirdParty.hostAndPort())), qPrintable(address));
    QCOMPARE(int(s.status), status);
    QVERIFY(!s.onReceiver);
    QVERIFY(!s.needsLogin);
    if (s.isReady()) {
        const Player::HandOver h = Player::play(s.title, address);
        QVERIFY(h.handedOver());
        QVERIFY(players.waitForRun());
        QCOMPARE(playlistAddress(players.content()), address);
        QVERIFY(!players.content().contains(QStringLiteral("pw")));
    } else {
        QVERIFY(s.message().contains(QStringLiteral("asks for a login")));
    }
}

// The playlist in each web interface's shape: the player gets the receiver's own address on the
// typed host, with the user's login only where the stream server asked for one, and never a
// token the web interface wrote into it; the receiver's stream server lets that player in.
void TestWatch::playlistForms_data()
{
    using Form = sim::SimulatedReceiver::PlaylistForm;
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("typedHost"); // the simulator's port added
    QTest::addColumn<bool>("streamLogin");

    const struct
    {
        const char *name;
        Form form;
    } forms[] = {{"own address", Form::OwnAddress},
                 {"Host header", Form::HostHeader},
                 {"Host header with the request's login", Form::HostHeaderLogin},
                 {"Host header with a session token", Form::HostHeaderSessionId}};
    for (const auto &f : forms) {
        for (const char *host : {"127.0.0.1", "localhost"}) {
            for (const bool login : {false, true})
                QTest::addRow("%s, %s, stream login %s", f.name, host, login ? "on" : "off")
                    << int(f.form) << QString::fromLatin1(host) << login;
        }
    }
}

void TestWatch::playlistForms()
{
    QFETCH(int, form);
    QFETCH(QString, typedHost);
    QFETCH(bool, streamLogin);
    m_e2.setPlaylistForm(sim::SimulatedReceiver::PlaylistForm(form));
    m_e2.setCredentials(QStringLiteral("root"), QStringLiteral("pw"));
    if (streamLogin)
        m_e2.setStreamCredentials(QStringLiteral("root"), QStringLiteral("pw"));
    StreamAddress::Receiver receiver = receiverFor(m_e2);
    receiver.host = typedHost + QStringLiteral(":%1").arg(m_e2.port());
    const QString reference = m_e2.currentServiceReference();

    StandInPlayers players;
    QVERIFY(players.isValid());
    QVERIFY(players.install(QStringLiteral("vlc")));
    KelvaroTest::LogCapture log;
    const Stream s = StreamAddress::channel(receiver, reference, m_e2.currentServiceName());
    QCOMPARE(int(s.status), int(Stream::Ready));
    QVERIFY(s.onReceiver);
    QCOMPARE(s.needsLogin, streamLogin);
    const QString expected = QStringLiteral("http://%1%2:%3/")
                                 .arg(streamLogin ? QStringLiteral("root:pw@") : QString(), typedHost)
                                 .arg(m_e2.streamPort())
                             + reference;
    QCOMPARE(s.playerAddress(receiver), expected);

    const Player::HandOver h = Player::play(s.title, s.playerAddress(receiver));
    QVERIFY(h.handedOver());
    QVERIFY(players.waitForRun());
    const QString content = players.content();
    QCOMPARE(playlistAddress(content), expected);
    QVERIFY2(!content.contains(QStringLiteral("-sid:")), qPrintable(content));
    const QStringList lines = log.lines();
    QVERIFY(lines.contains(QStringLiteral("Stream %1: 200").arg(Url::withoutUserInfo(expected))));
    for (const QString &line : lines)
        QVERIFY2(!line.contains(QStringLiteral("-sid:")) && !line.contains(QStringLiteral(":pw@")), qPrintable(line));
    // The receiver's stream server lets the player in with what its playlist holds.
    QCOMPARE(openAsAPlayerWould(playlistAddress(content)), 200);
}

void TestWatch::currentChannel_data()
{
    QTest::addColumn<bool>("playing");
    QTest::addColumn<int>("status");
    QTest::newRow("a channel") << true << int(Stream::Ready);
    QTest::newRow("nothing playing") << false << int(Stream::NothingPlaying);
}

void TestWatch::currentChannel()
{
    QFETCH(bool, playing);
    QFETCH(int, status);
    const QString reference = m_e2.bouquets().first().channels.at(2).reference;
    QVERIFY(m_e2.setCurrent(reference));
    if (!playing)
        m_e2.setNothingPlaying();
    const Stream s = StreamAddress::current(receiverFor(m_e2));
    QCOMPARE(int(s.status), status);
    if (playing) {
        QCOMPARE(s.address, QStringLiteral("http://127.0.0.1:%1/").arg(m_e2.streamPort()) + reference);
        QCOMPARE(s.title, m_e2.currentServiceName());
    } else {
        QVERIFY(s.address.isEmpty());
    }
}

void TestWatch::recordings_data()
{
    QTest::addColumn<bool>("isEnigma2");
    QTest::addColumn<bool>("known");
    QTest::addColumn<bool>("webLogin");
    QTest::addColumn<int>("status");
    QTest::newRow("enigma2 file") << true << true << false << int(Stream::Ready);
    QTest::newRow("enigma2 file behind the web login") << true << true << true << int(Stream::Ready);
    QTest::newRow("enigma2 file gone") << true << false << false << int(Stream::NotOffered);
    QTest::newRow("enigma1 playlist") << false << true << false << int(Stream::Ready);
    QTest::newRow("enigma1 recording gone") << false << false << false << int(Stream::NotOffered);
}

void TestWatch::recordings()
{
    QFETCH(bool, isEnigma2);
    QFETCH(bool, known);
    QFETCH(bool, webLogin);
    QFETCH(int, status);
    sim::SimulatedReceiver &sim = isEnigma2 ? m_e2 : m_e1;
    if (webLogin)
        sim.setCredentials(QStringLiteral("root"), QStringLiteral("pw"));
    // A file name with "&" (and blanks) from the title.
    sim::SimulatedReceiver::Movie recording = sim.movies().first();
    for (const auto &m : sim.movies())
        if (m.fileName.contains(QLatin1Char('&')))
            recording = m;
    Movie movie;
    movie.setSref(known ? recording.reference : recording.reference + QStringLiteral("x"));
    if (isEnigma2)
        movie.setFilename(known ? recording.fileName : recording.fileName + QStringLiteral("x"));
    movie.setTitle(recording.title);

    const StreamAddress::Receiver receiver = receiverFor(sim);
    const Stream s = StreamAddress::recording(receiver, movie);
    QCOMPARE(int(s.status), status);
    if (status != Stream::Ready)
        return;
    QCOMPARE(s.title, recording.title);
    QCOMPARE(s.needsLogin, webLogin);
    if (isEnigma2) {
        QCOMPARE(s.address, sim.baseUrl() + "/file?file=" + QUrl::toPercentEncoding(recording.fileName));
        QCOMPARE(QUrl(s.playerAddress(receiver)).userInfo(), webLogin ? QStringLiteral("root:pw") : QString());
    } else {
        QCOMPARE(s.address, QStringLiteral("http://127.0.0.1:%1/movie?ref=").arg(sim.streamPort())
                                + QUrl::toPercentEncoding(recording.reference));
    }
}

void TestWatch::enigma1ChannelZapsFirst()
{
    const auto channel = m_e1.bouquets().first().channels.at(3);
    QVERIFY(channel.reference != m_e1.currentServiceReference());
    m_e1.clearRequestLog();
    const Stream s = StreamAddress::channel(receiverFor(m_e1), channel.reference, channel.name);
    QCOMPARE(int(s.status), int(Stream::Ready));
    QCOMPARE(m_e1.currentServiceReference(), channel.reference);
    const QStringList log = m_e1.commandLog();
    QCOMPARE(log.size(), 2);
    QVERIFY(log.at(0).startsWith(QStringLiteral("/cgi-bin/zapTo?mode=zap&path=")));
    QCOMPARE(log.at(1), QStringLiteral("/video.m3u"));
    QCOMPARE(s.address, QStringLiteral("http://127.0.0.1:%1/video").arg(m_e1.streamPort()));

    // The current channel: no zap, the playlist alone.
    m_e1.clearRequestLog();
    QCOMPARE(int(StreamAddress::current(receiverFor(m_e1)).status), int(Stream::Ready));
    QCOMPARE(m_e1.commandLog(), QStringList {"/video.m3u"});
}

void TestWatch::noAnswer()
{
    sim::SimulatedReceiver gone;
    QVERIFY(gone.start());
    StreamAddress::Receiver receiver = receiverFor(gone);
    gone.stop();
    QCOMPARE(int(StreamAddress::channel(receiver, Channel, QStringLiteral("x")).status), int(Stream::NoAnswer));
    QCOMPARE(int(StreamAddress::current(receiver).status), int(Stream::NoAnswer));
    receiver.isEnigma2 = false;
    QCOMPARE(int(StreamAddress::channel(receiver, Channel, QStringLiteral("x")).status), int(Stream::NoAnswer));

    // A web interface without the playlist request and nothing on the stream port.
    m_e2.setHasStreamPlaylist(false);
    StreamAddress::Receiver noStreamServer = receiverFor(m_e2);
    noStreamServer.streamPort = gone.port(); // closed now
    const Stream s = StreamAddress::channel(noStreamServer, m_e2.currentServiceReference(), QStringLiteral("x"));
    QCOMPARE(int(s.status), int(Stream::NotOffered));
    QVERIFY(!s.message().isEmpty());
}

// --- the hand-over ----------------------------------------------------------------------------

void TestWatch::handOver_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("expected");
    QTest::newRow("mpv first") << QStringList {"celluloid", "vlc", "mpv"} << QString() << "mpv";
    QTest::newRow("vlc before celluloid") << QStringList {"celluloid", "vlc"} << QString() << "vlc";
    QTest::newRow("celluloid alone") << QStringList {"celluloid"} << QString() << "celluloid";
    QTest::newRow("the setting wins") << QStringList {"mpv", "myplayer"} << "myplayer" << "myplayer";
    QTest::newRow("a setting that names nothing") << QStringList {"vlc"} << "notthere" << "vlc";
}

void TestWatch::handOver()
{
    QFETCH(QStringList, installed);
    QFETCH(QString, setting);
    QFETCH(QString, expected);
    StandInPlayers players;
    QVERIFY(players.isValid());
    for (const QString &name : installed)
        QVERIFY(players.install(name));
    if (!setting.isEmpty())
        QSettings().setValue(Player::settingsKey(), setting);
    Player::setPlaylistLifetimeMs(1500);

    const QString address = QStringLiteral("http://root:secret@127.0.0.1:8001/1:0:19:283D:3FB:1:C00000:0:0:0:");
    const Player::HandOver h = Player::play(QStringLiteral("Das Erste HD\nsecond line"), address);
    QCOMPARE(int(h.how), int(Player::HandOver::Started));
    QCOMPARE(QFileInfo(h.program).fileName(), expected);
    QVERIFY(players.waitForRun());
    QCOMPARE(QFileInfo(players.program()).fileName(), expected);
    // One argument, the playlist; the login only inside it, readable by the user alone.
    QCOMPARE(players.arguments(), QStringList {h.playlist});
    QVERIFY(!players.arguments().join(' ').contains(QStringLiteral("secret")));
    QCOMPARE(players.fileMode(), QStringLiteral("600"));
    QCOMPARE(players.folderMode(), QStringLiteral("700"));
    QCOMPARE(players.content(), QStringLiteral("#EXTM3U\n#EXTINF:-1,Das Erste HD second line\n") + address + "\n");
    // Removed after use.
    QVERIFY(QTest::qWaitFor([&] { return !QFileInfo::exists(h.playlist); }, 5000));
    QVERIFY(!QFileInfo::exists(QFileInfo(h.playlist).path()));
}

void TestWatch::noPlayer()
{
    StandInPlayers players; // an empty PATH
    QVERIFY(players.isValid());
    QVERIFY(Player::findPlayer().isEmpty());
    const Player::HandOver h = Player::play(QStringLiteral("x"), QStringLiteral("http://box:8001/x"));
    QCOMPARE(int(h.how), int(Player::HandOver::NoPlayer));
    QVERIFY(!h.handedOver());
    QVERIFY(h.playlist.isEmpty());
}

void TestWatch::desktopHandler()
{
    StandInPlayers players; // no player on PATH
    QVERIFY(players.isValid());
    QUrl given;
    QString mode, text;
    Player::setDesktopOpener([&](const QUrl &url) {
        given = url;
        const QFileInfo info(url.toLocalFile());
        mode = QString::number(int(info.permissions() & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                          | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                                                          | QFileDevice::WriteOther)), 16);
        QFile file(url.toLocalFile());
        if (file.open(QIODevice::ReadOnly))
            text = QString::fromUtf8(file.readAll());
        return true;
    });
    const Player::HandOver h = Player::play(QStringLiteral("Rec"), QStringLiteral("http://root:pw@box/file?file=%2Fa.ts"));
    QCOMPARE(int(h.how), int(Player::HandOver::Desktop));
    QVERIFY(given.isLocalFile());
    QVERIFY(given.toLocalFile().endsWith(QStringLiteral(".m3u")));
    QCOMPARE(mode, QStringLiteral("6000")); // ReadOwner | WriteOwner, nothing for others
    QVERIFY(text.contains(QStringLiteral("\nhttp://root:pw@box/file?file=%2Fa.ts\n")));

    // A handler that refuses: nothing plays, and no playlist stays behind.
    Player::setDesktopOpener([&](const QUrl &url) { given = url; return false; });
    const Player::HandOver refused = Player::play(QStringLiteral("Rec"), QStringLiteral("http://box/x"));
    QCOMPARE(int(refused.how), int(Player::HandOver::NoPlayer));
    QVERIFY(!QFileInfo::exists(given.toLocalFile()));
}

QTEST_GUILESS_MAIN(TestWatch)

#include "tst_watch.moc"

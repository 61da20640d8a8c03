// Watch in the real QML window (offscreen), Enigma2 against the simulated receiver: a channel row's
// Watch hands a stand-in player the simulator's stream address; with no player the alert says so
// and shows the address. Saves screenshots under the build folder.
#include "appwindow.h"
#include "boquetzapviewcontroller.h"
#include "channelzapviewcontroller.h"
#include "connectionstatus.h"
#include "currentmovieviewcontroller.h"
#include "movie.h"
#include "simulatedreceiver.h"
#include "standinplayer.h"
#include "testchannellists.h"
#include "watching.h"
#include "windowtestmain.h"

#include <QQuickItem>
#include <QSettings>
#include <QtTest>

KELVARO_IMPORT_QML_PLUGINS

class TestWatchWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void watchFromTheZapList();
    void watchARecording();
    void watchWithASessionTokenPlaylist();

private:
    sim::SimulatedReceiver m_receiver;
};

void TestWatchWindow::initTestCase()
{
    QVERIFY(m_receiver.start());
    // The simulator's stream server is not on 8001.
    QSettings().setValue(StreamAddress::streamPortKey(), m_receiver.streamPort());
    KelvaroTest::useAsActiveAtStartUp(m_receiver);
}

void TestWatchWindow::watchFromTheZapList()
{
    StandInPlayers players;
    QVERIFY(players.isValid());
    QVERIFY(players.install(QStringLiteral("mpv")));

    auto *bouquets = new BoquetZapViewController;
    auto *zapStack = KelvaroTest::tabStack(bouquets, QStringLiteral("Zap"), QStringLiteral("zap"));
    KelvaroTest::TabsWindow window({zapStack});
    AppWindow &w = window.w;
    QVERIFY(w.show());
    QVERIFY(KelvaroTest::settle(w));

    QVERIFY(KelvaroTest::click(w, "row_0_0"));
    QVERIFY(KelvaroTest::settle(w));
    auto *channels = KelvaroTest::top<ChannelZapViewController>(zapStack);
    QVERIFY(channels);
    const int row = int(channels->tableView()->rowTexts().indexOf("Travel & Living HD"));
    QVERIFY(row > 0);
    const auto channel = m_receiver.bouquets().first().channels.at(row);
    QCOMPARE(channel.name, QStringLiteral("Travel & Living HD"));
    const QString before = m_receiver.currentServiceReference();
    QVERIFY(w.saveScreenshot(KelvaroTest::shot("watch-zap-list")));

    // Watch on the row: the stand-in player gets a playlist with the simulator's stream address;
    // the receiver is not switched.
    QVERIFY(KelvaroTest::click(w, QStringLiteral("rowAction_0_%1").arg(row)));
    QVERIFY(players.waitForRun());
    QVERIFY(KelvaroTest::settle(w));
    const QString address = QStringLiteral("http://127.0.0.1:%1/").arg(m_receiver.streamPort()) + channel.reference;
    QVERIFY2(players.content().contains(QStringLiteral("\n") + address + QStringLiteral("\n")), qPrintable(players.content()));
    QCOMPARE(players.fileMode(), QStringLiteral("600"));
    QVERIFY(m_receiver.commandLog().contains(QStringLiteral("/web/stream.m3u?ref=") + channel.reference
                                             + QStringLiteral("&name=Travel%20%26%20Living%20HD")));
    QCOMPARE(m_receiver.currentServiceReference(), before);
    QVERIFY(KelvaroTest::alerts().isEmpty());

    // No player: the alert says so and shows the address to copy, without a login.
    qputenv("PATH", QByteArray());
    m_receiver.setStreamCredentials(QStringLiteral("root"), QStringLiteral("pw"));
    QVERIFY(KelvaroTest::click(w, QStringLiteral("rowAction_0_%1").arg(row)));
    QVERIFY(KelvaroTest::settle(w));
    AlertView *alert = KelvaroTest::lastAlert();
    QVERIFY(alert);
    QCOMPARE(alert->title(), Watching::noPlayerTitle());
    QVERIFY(alert->message().contains(address));
    QVERIFY(!alert->message().contains(QStringLiteral("pw")));
    QVERIFY(w.saveScreenshot(KelvaroTest::shot("watch-no-player")));
    QVERIFY(KelvaroTest::answerAlert(0));

    // No free tuner: the alert says the receiver could not start the stream.
    m_receiver.setNoFreeTuner(true);
    QVERIFY(KelvaroTest::click(w, QStringLiteral("rowAction_0_%1").arg(row)));
    QVERIFY(KelvaroTest::settle(w));
    alert = KelvaroTest::lastAlert();
    QVERIFY(alert);
    QCOMPARE(alert->title(), Watching::cannotWatchTitle());
    QVERIFY(alert->message().contains(QStringLiteral("could not start the stream")));
    QVERIFY(w.saveScreenshot(KelvaroTest::shot("watch-no-tuner")));
    QVERIFY(KelvaroTest::answerAlert(0));
    m_receiver.setNoFreeTuner(false);
}

// The recording's detail: Watch hands the player the recording's file on the web interface, with
// the web interface's login only inside the playlist.
void TestWatchWindow::watchARecording()
{
    StandInPlayers players;
    QVERIFY(players.isValid());
    QVERIFY(players.install(QStringLiteral("vlc")));
    m_receiver.setCredentials(QStringLiteral("root"), QStringLiteral("pw"));
    sim::SimulatedReceiver::Movie recording = m_receiver.movies().first();
    for (const auto &m : m_receiver.movies())
        if (m.fileName.contains(QLatin1Char('&')))
            recording = m;
    auto movie = std::make_shared<Movie>();
    movie->setSref(recording.reference);
    movie->setFilename(recording.fileName);
    movie->setTitle(recording.title);
    CurrentMovieViewController detail;
    detail.showResult(movie);
    const QString before = m_receiver.currentServiceReference();
    detail.watchButtonAction();
    QVERIFY(players.waitForRun());
    m_receiver.setCredentials({}, {});
    const QString address = QStringLiteral("http://root:pw@") + m_receiver.hostAndPort() + QStringLiteral("/file?file=")
                            + QString::fromLatin1(QUrl::toPercentEncoding(recording.fileName));
    QVERIFY2(players.content().contains(QStringLiteral("\n") + address + QStringLiteral("\n")), qPrintable(players.content()));
    QVERIFY(!players.arguments().join(QLatin1Char(' ')).contains(QStringLiteral("pw")));
    QCOMPARE(m_receiver.currentServiceReference(), before); // not played on the receiver
    QVERIFY(KelvaroTest::alerts().isEmpty());
}

// A web interface that writes a session token into the playlist, and a stream server that lets
// in only the system user: the player gets the typed host with the user's own login instead.
void TestWatchWindow::watchWithASessionTokenPlaylist()
{
    StandInPlayers players;
    QVERIFY(players.isValid());
    QVERIFY(players.install(QStringLiteral("mpv")));
    m_receiver.setPlaylistForm(sim::SimulatedReceiver::PlaylistForm::HostHeaderSessionId);
    m_receiver.setStreamCredentials(QStringLiteral("root"), QStringLiteral("pw"));
    const QString reference = m_receiver.currentServiceReference();
    const Watching::Outcome outcome = Watching::watchCurrent();
    m_receiver.setPlaylistForm(sim::SimulatedReceiver::PlaylistForm::OwnAddress);
    m_receiver.setStreamCredentials({}, {});
    QVERIFY(outcome.playing());
    QVERIFY(players.waitForRun());
    const QString address = QStringLiteral("http://root:pw@%1:%2/").arg(QStringLiteral("127.0.0.1")).arg(m_receiver.streamPort()) + reference;
    QVERIFY2(players.content().endsWith(QStringLiteral("\n") + address + QStringLiteral("\n")), qPrintable(players.content()));
    QVERIFY(!players.content().contains(QStringLiteral("-sid:")));
    QVERIFY(KelvaroTest::alerts().isEmpty());
}

KELVARO_WINDOW_TEST_MAIN(TestWatchWindow)

#include "tst_watchwindow.moc"

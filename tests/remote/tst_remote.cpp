// The main remote screen through its controller, against the simulated receiver's request log:
// the key table in both firmwares, the menu state, the connected flag and the reconnect alert, the
// current-channel answers, the media keys, the first run and the screens it opens.
#include "application.h"
#include "connectionstatus.h"
#include "credentialstore.h"
#include "kelvarotest.h"
#include "morefunctionsviewcontroller.h"
#include "profilestore.h"
#include "rootviewcontroller.h"
#include "screenshotwebviewcontroller.h"
#include "settingsviewcontroller.h"
#include "simulatedreceiver.h"
#include "testlog.h"
#include "threads.h"
#include "url.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

QString keyPath(bool isEnigma2, const QString &code)
{
    return isEnigma2 ? QStringLiteral("/web/remotecontrol?command=") + code : QStringLiteral("/cgi-bin/rc?") + code;
}

QString queryPath(bool isEnigma2)
{
    return isEnigma2 ? QStringLiteral("/web/subservices") : QStringLiteral("/channels/getcurrent");
}

} // namespace

class TestRemote : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void activeReceiverLoaded();
    void keyTable_data();
    void keyTable();
    void menuState_data();
    void menuState();
    void disconnectedKeys_data();
    void disconnectedKeys();
    void currentChannelAnswers_data();
    void currentChannelAnswers();
    void reconnectAlert_data();
    void reconnectAlert();
    void mediaKeys_data();
    void mediaKeys();
    void mediaButtonsFollowFirmware();
    void firstRun();
    void openedScreens();
    void memoryWarningEmptiesCaches();
    void terminationWritesList();
    void keysGoOutInOrder_data();
    void keysGoOutInOrder();
    void keyNotHeldBehindHungQueries();

private:
    // A main screen on its own navigation stack, on screen, with its first query answered.
    RootViewController *openRemote(bool isEnigma2, const QString &host = QString());
    void storeActiveReceiver(bool isEnigma2, const QString &host = QString());
    // Puts the screen off and on screen again, as returning to it from another screen does.
    void reappear();

    QTemporaryDir m_prefs;
    sim::SimulatedReceiver m_receiver;
    std::unique_ptr<ProfileStore> m_store;
    std::unique_ptr<NavigationController> m_nav;
    QString m_deadHost; // where nothing listens: the query fails at once
    int m_run = 0;
    std::optional<KelvaroTest::LogCapture> m_log; // made in initTestCase
};

void TestRemote::initTestCase()
{
    QVERIFY(m_prefs.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_prefs.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_prefs.path());
    m_log.emplace(); // these tests read the diagnostic lines
    QVERIFY(m_receiver.start());
    sim::SimulatedReceiver gone;
    QVERIFY(gone.start());
    m_deadHost = gone.hostAndPort();
}

void TestRemote::init()
{
    // A preferences scope of its own per case: an empty store, as on a first run.
    m_store = std::make_unique<ProfileStore>(QStringLiteral("remote-test-%1").arg(++m_run),
                                             std::make_shared<MemoryCredentialStore>());
    ProfileStore::setShared(m_store.get());
    m_receiver.resetState();
    m_receiver.clearFaults();
    m_receiver.setFirmware(sim::Firmware::Enigma2);
    m_receiver.clearRequestLog();
    ConnectionStatus::connectionStatus()->setCurrentChannel(std::nullopt);
    m_log->clear();
}

void TestRemote::cleanup()
{
    KelvaroTest::waitForIdle();
    KelvaroTest::dismissAllPopups();
    KelvaroTest::waitForIdle();
    m_nav.reset();
    ProfileStore::setShared(nullptr);
    m_store.reset();
}

void TestRemote::storeActiveReceiver(bool isEnigma2, const QString &host)
{
    m_receiver.setFirmware(isEnigma2 ? sim::Firmware::Enigma2 : sim::Firmware::Enigma1);
    m_store->writeActiveProfile(host.isEmpty() ? m_receiver.hostAndPort() : host, QStringLiteral("root"),
                                QStringLiteral("s3cret@/x"), isEnigma2);
}

void TestRemote::reappear()
{
    KelvaroTest::disappear(m_nav.get());
    KelvaroTest::appear(m_nav.get());
    KelvaroTest::waitForIdle();
}

RootViewController *TestRemote::openRemote(bool isEnigma2, const QString &host)
{
    storeActiveReceiver(isEnigma2, host);
    auto *root = new RootViewController;
    m_nav = std::make_unique<NavigationController>(root);
    KelvaroTest::appear(m_nav.get());
    KelvaroTest::waitForIdle();
    m_receiver.clearRequestLog();
    m_log->clear();
    return root;
}

void TestRemote::activeReceiverLoaded()
{
    RootViewController *root = openRemote(true);
    const QString base = Url::baseUrl(QStringLiteral("root"), QStringLiteral("s3cret@/x"), m_receiver.hostAndPort());
    QCOMPARE(root->hostNameDNS(), base);
    ConnectionStatus *status = ConnectionStatus::connectionStatus();
    QCOMPARE(status->hostNameDNS(), std::optional<QString>(base));
    QCOMPARE(status->ipAddress(), std::optional<QString>(m_receiver.hostAndPort()));
    QCOMPARE(status->userName(), std::optional<QString>(QStringLiteral("root")));
    QCOMPARE(status->password(), std::optional<QString>(QStringLiteral("s3cret@/x")));
    QVERIFY(status->isEnigma2());
    // The query answers on a worker; its result is waited for, never read at once.
    QTRY_VERIFY(root->isConnected());
    QVERIFY(status->isConnected());
    QTRY_COMPARE(root->title(), m_receiver.currentServiceName());
    QVERIFY(KelvaroTest::alerts().isEmpty());

    // A profile change made elsewhere reaches the screen when it appears again: the flag drops,
    // the new receiver is asked.
    m_store->writeActiveProfile(m_receiver.hostAndPort(), QStringLiteral("admin"), QString(), false);
    m_receiver.setFirmware(sim::Firmware::Enigma1);
    // The answer waits a little, so the query's worker cannot set the flag again before it is read.
    m_receiver.setDelayMs(300);
    KelvaroTest::disappear(m_nav.get());
    m_nav->beginAppearanceTransition(true, false);
    QVERIFY(!status->isConnected());
    QVERIFY(!status->isEnigma2());
    m_nav->endAppearanceTransition();
    QVERIFY(!root->isConnected());
    KelvaroTest::waitForIdle();
    m_receiver.setDelayMs(0);
    QCOMPARE(m_receiver.commandLog(), QStringList{QStringLiteral("/channels/getcurrent")});
    QTRY_VERIFY(root->isConnected());
    QCOMPARE(root->hostNameDNS(), Url::baseUrl(QStringLiteral("admin"), QString(), m_receiver.hostAndPort()));
}

void TestRemote::keyTable_data()
{
    QTest::addColumn<bool>("isEnigma2");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("menu"); // what the key does to the menu state: set, cleared, unchanged
    QTest::addColumn<QString>("logLine");

    struct Key { const char *op, *e2, *e1, *menu, *log; };
    const Key keys[] = {
        {"btn103up", "103", "103", "set", "UP"},
        {"btn108down", "108", "108", "unchanged", "DOWN"},
        {"btn105left", "105", "105", "unchanged", ""},
        {"btn106right", "106", "106", "unchanged", ""},
        {"btn352ok", "352", "352", "cleared", "OK"},
        {"btn141menu", "139", "141", "set", ""},
        {"btn1exit", "174", "1", "cleared", ""},
        {"btnInfo", "358", "358", "set", ""},
        {"btn398red", "398", "398", "set", ""},
        {"btn399green", "399", "399", "set", ""},
        {"btn400yellow", "400", "400", "set", ""},
        {"btn401blue", "401", "401", "set", ""},
        {"btn113mute", "113", "113", "unchanged", ""},
        {"btn114volDown", "114", "114", "unchanged", ""},
        {"btn115volUp", "115", "115", "unchanged", ""},
    };
    for (bool e2 : {true, false}) {
        for (const Key &k : keys) {
            QTest::addRow("%s %s", e2 ? "enigma2" : "enigma1", k.op)
                << e2 << QString::fromLatin1(k.op) << QString::fromLatin1(e2 ? k.e2 : k.e1)
                << QString::fromLatin1(k.menu) << QString::fromLatin1(k.log);
        }
    }
}

// Each key sends its code of the firmware, does its part to the menu state, and the channel is
// read again only after left, right and OK outside a menu. Every key is tried from the menu state
// it would change (or, for the others, from an open menu and from none).
void TestRemote::keyTable()
{
    QFETCH(bool, isEnigma2);
    QFETCH(QString, operation);
    QFETCH(QString, code);
    QFETCH(QString, menu);
    QFETCH(QString, logLine);

    RootViewController *root = openRemote(isEnigma2);
    const QList<bool> startStates = menu == QLatin1String("set") ? QList<bool>{false}
                                    : menu == QLatin1String("cleared") ? QList<bool>{true}
                                                                       : QList<bool>{false, true};
    for (bool menuOpen : startStates) {
        QVERIFY(QMetaObject::invokeMethod(root, menuOpen ? "btn103up" : "btn352ok"));
        KelvaroTest::waitForIdle();
        QCOMPARE(root->isMenu(), menuOpen);
        m_receiver.clearRequestLog();
        m_log->clear();

        QVERIFY(QMetaObject::invokeMethod(root, operation.toLatin1().constData()));
        const bool menuAfter = menu == QLatin1String("set") ? true : menu == QLatin1String("cleared") ? false : menuOpen;
        QCOMPARE(root->isMenu(), menuAfter); // decided at the press, before the key is sent
        if (!logLine.isEmpty())
            QCOMPARE(m_log->lines().value(0), logLine);
        else
            for (const char *word : {"UP", "DOWN", "OK"})
                QVERIFY(!m_log->lines().contains(QString::fromLatin1(word)));
        KelvaroTest::waitForIdle();

        QStringList expected{keyPath(isEnigma2, code)};
        const bool channelKey = code == QLatin1String("105") || code == QLatin1String("106") || code == QLatin1String("352");
        if (channelKey && !menuAfter)
            expected << queryPath(isEnigma2);
        QCOMPARE(m_receiver.commandLog(), expected);
        QCOMPARE(m_receiver.keysPressed().value(m_receiver.keysPressed().size() - 1), code);
        QVERIFY(KelvaroTest::alerts().isEmpty());
    }
}

void TestRemote::menuState_data()
{
    QTest::addColumn<QStringList>("operations");
    QTest::addColumn<QStringList>("expected");
    const QString query = queryPath(true);
    QTest::newRow("menu then left: no query") << QStringList{"btn141menu", "btn105left"}
        << QStringList{keyPath(true, "139"), keyPath(true, "105")};
    QTest::newRow("OK then left: query") << QStringList{"btn352ok", "btn105left"}
        << QStringList{keyPath(true, "352"), query, keyPath(true, "105"), query};
    QTest::newRow("up, down, left: three keys, no query") << QStringList{"btn103up", "btn108down", "btn105left"}
        << QStringList{keyPath(true, "103"), keyPath(true, "108"), keyPath(true, "105")};
    QTest::newRow("exit closes the menu") << QStringList{"btn398red", "btn106right", "btn1exit", "btn106right"}
        << QStringList{keyPath(true, "398"), keyPath(true, "106"), keyPath(true, "174"), keyPath(true, "106"), query};
    QTest::newRow("fresh screen: left queries") << QStringList{"btn105left"}
        << QStringList{keyPath(true, "105"), query};
}

void TestRemote::menuState()
{
    QFETCH(QStringList, operations);
    QFETCH(QStringList, expected);
    RootViewController *root = openRemote(true);
    for (const QString &op : operations) {
        QVERIFY(QMetaObject::invokeMethod(root, op.toLatin1().constData()));
        KelvaroTest::waitForIdle(); // one key at a time, so the log order is the press order
    }
    QCOMPARE(m_receiver.commandLog(), expected);
}

void TestRemote::disconnectedKeys_data()
{
    QTest::addColumn<bool>("isEnigma2");
    QTest::newRow("enigma2") << true;
    QTest::newRow("enigma1") << false;
}

// A receiver that did not answer the channel query: each key shows its own alert, nothing is sent.
void TestRemote::disconnectedKeys()
{
    QFETCH(bool, isEnigma2);
    RootViewController *root = openRemote(isEnigma2, m_deadHost);
    QVERIFY(!root->isConnected());
    QVERIFY(!ConnectionStatus::connectionStatus()->isConnected());
    QCOMPARE(KelvaroTest::alerts().size(), 1); // the failed query's
    KelvaroTest::dismissAllPopups();
    KelvaroTest::waitForIdle();

    for (const char *op : {"btn352ok", "btn103up", "btn115volUp"})
        QVERIFY(QMetaObject::invokeMethod(root, op));
    KelvaroTest::waitForIdle();
    QCOMPARE(KelvaroTest::alerts().size(), 3);
    for (AlertView *alert : KelvaroTest::alerts()) {
        QCOMPARE(alert->title(), QStringLiteral("Can't connect to Dreambox"));
        // The receiver by its host (this profile has no name of its own), and this device.
        QVERIFY2(alert->message().contains(root->receiverHost()), qPrintable(alert->message()));
        QVERIFY(alert->message().contains(QStringLiteral("this device")));
        QVERIFY(!alert->message().contains(QStringLiteral("iPhone")));
        QCOMPARE(alert->buttonTitles(), (QStringList{QStringLiteral("Cancel"), QStringLiteral("Reconnect")}));
        QCOMPARE(alert->cancelButtonIndex(), 0);
    }
    QVERIFY(m_receiver.commandLog().isEmpty());
    QVERIFY(m_receiver.keysPressed().isEmpty());
    // The log lines belong to the press, sent or not.
    QVERIFY(m_log->lines().contains(QStringLiteral("OK")));
    QVERIFY(m_log->lines().contains(QStringLiteral("UP")));
}

void TestRemote::currentChannelAnswers_data()
{
    QTest::addColumn<bool>("isEnigma2");
    QTest::addColumn<QString>("setup"); // "", "nothing", "fault:<kind>", "zap:<channel name>"
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("title"); // a text ending in "..." is compared as a beginning

    for (bool e2 : {true, false}) {
        const char *fw = e2 ? "enigma2" : "enigma1";
        QTest::addRow("%s playing", fw) << e2 << QString() << true << QStringLiteral("Das Erste HD");
        // The simulator says "N/A" (Enigma2) and "-1" (Enigma1) when nothing plays, as receivers do.
        QTest::addRow("%s nothing playing", fw) << e2 << QStringLiteral("nothing") << true
                                                << (e2 ? QStringLiteral("N/A") : QStringLiteral("-1"));
        QTest::addRow("%s nobody listening", fw) << e2 << QStringLiteral("dead") << false << QStringLiteral("Kelvaro");
        QTest::addRow("%s name with &", fw) << e2 << QStringLiteral("zap:Food & Drink") << true << QStringLiteral("Food & Drink");
        // A service without a name: an empty e2servicename element, an empty Enigma1 body.
        QTest::addRow("%s empty name", fw) << e2 << QStringLiteral("zap:") << true << QString();
    }
    // Cut inside the answer, before the name's end tag: no name, as with no answer.
    QTest::addRow("enigma2 truncated") << true << QStringLiteral("fault:truncated") << false << QStringLiteral("Kelvaro");
    // The name is cut out by text search, so a broken end tag elsewhere does not matter.
    QTest::addRow("enigma2 malformed end tag later") << true << QStringLiteral("fault:malformed") << true
                                                     << QStringLiteral("Das Erste HD");
    // An error page is no answer in either firmware (for Enigma1 its HTML would become the title).
    QTest::addRow("enigma2 http 500") << true << QStringLiteral("fault:http500") << false << QStringLiteral("Kelvaro");
    QTest::addRow("enigma1 http 500") << false << QStringLiteral("fault:http500") << false << QStringLiteral("Kelvaro");
}

void TestRemote::currentChannelAnswers()
{
    QFETCH(bool, isEnigma2);
    QFETCH(QString, setup);
    QFETCH(bool, connected);
    QFETCH(QString, title);

    m_receiver.setFirmware(isEnigma2 ? sim::Firmware::Enigma2 : sim::Firmware::Enigma1);
    if (setup == QLatin1String("nothing")) {
        m_receiver.setNothingPlaying();
    } else if (setup.startsWith(QLatin1String("fault:"))) {
        m_receiver.setFault(queryPath(isEnigma2), *sim::faultKindFromName(setup.mid(6)));
    } else if (setup.startsWith(QLatin1String("zap:"))) {
        bool zapped = false;
        for (const auto &bouquet : m_receiver.bouquets()) {
            for (const auto &channel : bouquet.channels) {
                if (!zapped && channel.name == setup.mid(4))
                    zapped = m_receiver.setCurrent(channel.reference);
            }
        }
        QVERIFY(zapped);
    }
    ConnectionStatus::connectionStatus()->setCurrentChannel(QStringLiteral("before"));

    RootViewController *root = openRemote(isEnigma2, setup == QLatin1String("dead") ? m_deadHost : QString());

    if (title.endsWith(QLatin1String("...")))
        QVERIFY2(root->title().startsWith(title.chopped(3)), qPrintable(root->title()));
    else
        QCOMPARE(root->title(), title);
    QCOMPARE(root->isConnected(), connected);
    QCOMPARE(ConnectionStatus::connectionStatus()->isConnected(), connected);
    QCOMPARE(ConnectionStatus::connectionStatus()->currentChannel(),
             std::optional<QString>(connected ? root->title() : QStringLiteral("before")));
    QCOMPARE(KelvaroTest::alerts().size(), connected ? 0 : 1);
    if (!connected)
        QCOMPARE(KelvaroTest::lastAlert()->title(), QStringLiteral("Can't connect to Dreambox"));
}

void TestRemote::reconnectAlert_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("Reconnect") << 1;
    QTest::newRow("Cancel") << 0;
}

void TestRemote::reconnectAlert()
{
    QFETCH(int, answer);
    m_receiver.setFault(queryPath(true), sim::FaultKind::Http500);
    RootViewController *root = openRemote(true);
    QCOMPARE(root->title(), QStringLiteral("Kelvaro"));
    QCOMPARE(KelvaroTest::alerts().size(), 1);

    m_receiver.clearFaults();
    QVERIFY(KelvaroTest::answerAlert(answer));
    KelvaroTest::waitForIdle();
    const bool reconnect = answer == 1;
    QCOMPARE(m_receiver.commandLog(), reconnect ? QStringList{queryPath(true)} : QStringList());
    QCOMPARE(root->isConnected(), reconnect);
    QCOMPARE(root->title(), reconnect ? m_receiver.currentServiceName() : QStringLiteral("Kelvaro"));
    QVERIFY(KelvaroTest::alerts().isEmpty());
}

void TestRemote::mediaKeys_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("command");
    QTest::newRow("play") << "play" << "play";
    QTest::newRow("pause") << "pause" << "pause";
    QTest::newRow("stop") << "stop" << "stop";
    QTest::newRow("record") << "record" << "record";
    QTest::newRow("backward") << "backward" << "rewind";
    QTest::newRow("forward") << "forward" << "forward";
}

// Enigma1: sent on the GUI thread, logged after; disconnected: the alert and nothing sent.
void TestRemote::mediaKeys()
{
    QFETCH(QString, operation);
    QFETCH(QString, command);
    RootViewController *root = openRemote(false);
    QVERIFY(!root->mediaButtonsHidden());

    QVERIFY(QMetaObject::invokeMethod(root, operation.toLatin1().constData()));
    // No waiting: the request has been answered before the operation returns.
    QCOMPARE(m_receiver.commandLog(), QStringList{QStringLiteral("/cgi-bin/videocontrol?command=") + command});
    QCOMPARE(m_receiver.videoCommands(), QStringList{command});
    const QStringList lines = m_log->lines();
    QCOMPARE(lines.value(lines.size() - 1), command);

    storeActiveReceiver(false, m_deadHost);
    reappear();
    KelvaroTest::dismissAllPopups();
    m_receiver.clearRequestLog();
    QVERIFY(!root->isConnected());
    QVERIFY(QMetaObject::invokeMethod(root, operation.toLatin1().constData()));
    QCOMPARE(KelvaroTest::alerts().size(), 1);
    QVERIFY(m_receiver.commandLog().isEmpty());
}

void TestRemote::mediaButtonsFollowFirmware()
{
    RootViewController *root = openRemote(true);
    QVERIFY(root->mediaButtonsHidden());
    QVERIFY(root->isEnigma2());
    storeActiveReceiver(false);
    reappear();
    QVERIFY(!root->mediaButtonsHidden());
    QVERIFY(!root->isEnigma2());
}

// No host stored: the settings screen on the seed profile, and no request at all.
void TestRemote::firstRun()
{
    auto *root = new RootViewController;
    m_nav = std::make_unique<NavigationController>(root);
    KelvaroTest::appear(m_nav.get());
    KelvaroTest::waitForIdle();

    auto *settings = KelvaroTest::top<SettingsViewController>(m_nav.get());
    QVERIFY(settings);
    QCOMPARE(settings, root->settingsViewController());
    QCOMPARE(settings->DreamboxListIndexInt(), 0);
    QCOMPARE(m_nav->depth(), 2);
    QCOMPARE(root->title(), QStringLiteral("Kelvaro"));
    QVERIFY(!root->isConnected());
    QVERIFY(m_receiver.commandLog().isEmpty());
    QVERIFY(KelvaroTest::alerts().isEmpty());

    const QVariantList list = ConnectionStatus::connectionStatus()->myDreamBoxList().value_or(QVariantList());
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().toMap().value(ProfileKey::Name).toString(), QStringLiteral("Dreambox #1"));
    QCOMPARE(list.first().toMap().value(ProfileKey::Username).toString(), QStringLiteral("root"));
    QCOMPARE(list.first().toMap().value(ProfileKey::IsEnigma2).toString(), QStringLiteral("N"));
    QCOMPARE(settings->usernameOutlet(), QStringLiteral("root"));
    QVERIFY(m_log->lines().contains(QStringLiteral("Antall myDreamboxList er 0 ")));
    QVERIFY(m_log->lines().contains(QStringLiteral("Antall myDreamboxList er 1 ")));
    QVERIFY(!m_store->readActiveProfile().host);
    // What is not stored is none in the connection status too, not an empty text.
    ConnectionStatus *status = ConnectionStatus::connectionStatus();
    QCOMPARE(status->ipAddress(), std::nullopt);
    QCOMPARE(status->userName(), std::nullopt);
    QCOMPARE(status->password(), std::nullopt);
    QCOMPARE(status->hostNameDNS(), std::optional<QString>(QStringLiteral("http://:@")));

    // Back on the main screen, still without a host: the same settings screen opens again.
    m_nav->popViewControllerAnimated(false);
    QCOMPARE(KelvaroTest::top<SettingsViewController>(m_nav.get()), settings);
    QVERIFY(m_receiver.commandLog().isEmpty());
}

// Tools get the screen's copies before every push; the screenshot needs a connected receiver.
void TestRemote::openedScreens()
{
    RootViewController *root = openRemote(true, m_deadHost);
    KelvaroTest::dismissAllPopups();
    KelvaroTest::waitForIdle();

    root->moreFunctions();
    auto *tools = KelvaroTest::top<MoreFunctionsViewController>(m_nav.get());
    QVERIFY(tools);
    QCOMPARE(tools->hostName(), root->hostNameDNS());
    QVERIFY(tools->isEnigma2());
    QVERIFY(!tools->isConnected());

    m_nav->popViewControllerAnimated(false);
    root->loadScreenShot();
    QCOMPARE(m_nav->depth(), 1);
    QCOMPARE(KelvaroTest::alerts().size(), 1);
    QCOMPARE(KelvaroTest::lastAlert()->title(), QStringLiteral("Can't connect to Dreambox"));
    KelvaroTest::dismissAllPopups();

    storeActiveReceiver(true);
    reappear();
    QTRY_VERIFY(root->isConnected());

    root->moreFunctions();
    QCOMPARE(KelvaroTest::top<MoreFunctionsViewController>(m_nav.get()), tools); // made once
    QVERIFY(tools->isConnected());
    m_nav->popViewControllerAnimated(false);
    KelvaroTest::waitForIdle();

    root->loadScreenShot();
    auto *shot = KelvaroTest::top<ScreenShotWebViewController>(m_nav.get());
    QVERIFY(shot);
    QCOMPARE(shot->hostName(), root->hostNameDNS());
    QVERIFY(shot->isEngima2());

    m_nav->popViewControllerAnimated(false);
    KelvaroTest::waitForIdle();
    root->showSettings();
    auto *settings = KelvaroTest::top<SettingsViewController>(m_nav.get());
    QVERIFY(settings);
    QCOMPARE(settings->DreamboxListIndexInt(), 0);
}

void TestRemote::memoryWarningEmptiesCaches()
{
    openRemote(true);
    ConnectionStatus *status = ConnectionStatus::connectionStatus();
    status->setEnigma2Services(E2ServiceList());
    status->setEnigma1Services(QStringList{QStringLiteral("#SERVICE 1:7:1:0:0:0:0:0:0:0:")});
    status->addEnigma2Channels(QStringLiteral("1:7:1:0:0:0:0:0:0:0:"), E2ServiceList());
    QVERIFY(status->enigma2Services());

    Application::instance()->simulateMemoryWarning();
    QVERIFY(!status->enigma2Services());
    QVERIFY(!status->enigma1Services());
    QVERIFY(status->enigma2Channels().value_or(QHash<QString, E2ServiceList>()).isEmpty());
}

// The in-memory list reaches the preferences at the termination notice (and is read next run).
void TestRemote::terminationWritesList()
{
    openRemote(true);
    ConnectionStatus *status = ConnectionStatus::connectionStatus();
    QVariantList list = status->myDreamBoxList().value_or(QVariantList());
    list.append(makeProfile(QStringLiteral("vu.local"), QStringLiteral("root"), QStringLiteral("pw"),
                            QStringLiteral("Cabin"), true));
    status->setMyDreamBoxList(list);

    Application::instance()->notifyWillTerminate();
    status->setMyDreamBoxList(QVariantList());
    m_store->loadList();
    const QVariantList stored = status->myDreamBoxList().value_or(QVariantList());
    QCOMPARE(stored.size(), list.size());
    QCOMPARE(stored.last().toMap().value(ProfileKey::Name).toString(), QStringLiteral("Cabin"));
    QCOMPARE(stored.last().toMap().value(ProfileKey::Password).toString(), QStringLiteral("pw"));
}

void TestRemote::keysGoOutInOrder_data()
{
    QTest::addColumn<bool>("isEnigma2");
    QTest::newRow("enigma2") << true;
    QTest::newRow("enigma1") << false;
}

// A quick run of presses against a receiver slow to answer: each key goes out after the one
// before has its answer, so the receiver gets them in the order pressed, one at a time.
void TestRemote::keysGoOutInOrder()
{
    QFETCH(bool, isEnigma2);
    RootViewController *root = openRemote(isEnigma2);
    const QList<QPair<const char *, QString>> presses{
        {"btn108down", "108"}, {"btn113mute", "113"}, {"btn114volDown", "114"}, {"btn115volUp", "115"},
        {"btn113mute", "113"}, {"btn103up", "103"}, {"btn108down", "108"}, {"btnInfo", "358"},
        {"btn398red", "398"}, {"btn399green", "399"}, {"btn400yellow", "400"}, {"btn401blue", "401"},
    };
    m_receiver.setDelayMs(30);
    QStringList expected;
    for (const auto &[operation, code] : presses) {
        QVERIFY(QMetaObject::invokeMethod(root, operation));
        expected << keyPath(isEnigma2, code);
    }
    KelvaroTest::waitForIdle();
    m_receiver.setDelayMs(0);
    QCOMPARE(m_receiver.commandLog(), expected);
    QCOMPARE(m_receiver.mostAnsweredAtOnce(), 1);
}

// Current-channel queries hung on a receiver that does not answer them fill every worker their
// kind may hold, and more wait behind them; a key press still goes out at once.
void TestRemote::keyNotHeldBehindHungQueries()
{
    sim::SimulatedReceiver hung;
    QVERIFY(hung.start());
    RootViewController *root = openRemote(true, hung.hostAndPort());
    QVERIFY(root->isConnected());
    hung.clearRequestLog();
    hung.setFault(queryPath(true), sim::FaultKind::NoAnswer);
    const int queries = Background::MaxWorkers + 4;
    for (int i = 0; i < queries; ++i)
        root->clickedButtonAtIndex(nullptr, 1); // "Reconnect"
    QVERIFY(hung.waitForRequests(Background::MaxSideBySide, 20000));

    root->btn108down();
    QTRY_VERIFY_WITH_TIMEOUT(hung.keysPressed().contains(QStringLiteral("108")), 20000);
    QCOMPARE(hung.requestLog().count(queryPath(true)), Background::MaxSideBySide);

    // The receiver goes away: the hung queries fail, and those that waited fail after them.
    hung.stop();
    KelvaroTest::waitForIdle();
    QVERIFY(!root->isConnected());
}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    TestRemote test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_remote.moc"

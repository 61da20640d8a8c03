// The receiver tools through their controllers: power commands in both firmwares against the
// simulated receiver, the connection check with its single-button alert, the two web views'
// pages, the activity indicator and the link rule.
#include "connectionstatus.h"
#include "credentialstore.h"
#include "kelvarotest.h"
#include "morefunctionsviewcontroller.h"
#include "navigationcontroller.h"
#include "navigationitem.h"
#include "networkactivity.h"
#include "profilestore.h"
#include "satfinderviewcontroller.h"
#include "screenshotwebviewcontroller.h"
#include "settingsviewcontroller.h"
#include "simulatedreceiver.h"
#include "testlog.h"
#include "toast.h"
#include "application.h"
#include "url.h"

#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString User = QStringLiteral("root");
const QString Password = QStringLiteral("dream:box@1");

QSet<QString> distinct(const QStringList &list) { return QSet<QString>(list.begin(), list.end()); }

} // namespace

class TestTools : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void powerCommandsReachTheReceiver_data();
    void powerCommandsReachTheReceiver();
    void rebootAsksFirst_data();
    void rebootAsksFirst();
    void powerNoteWhenNothingAnswers_data();
    void powerNoteWhenNothingAnswers();
    void powerCommandRefusedIsNotReportedAsSent_data();
    void powerCommandRefusedIsNotReportedAsSent();
    void disconnectedShowsTheAlertAndSendsNothing_data();
    void disconnectedShowsTheAlertAndSendsNothing();
    void satfinderAndSettingsAreMadeOnceAndReused();
    void screenshotPageFollowsTheFirmware_data();
    void screenshotPageFollowsTheFirmware();
    void satfinderPageComesFromTheConnectionStatus();
    void screenshotActivityIndicator();
    void linkRule_data();
    void linkRule();

private:
    QString base() const { return Url::baseUrl(User, Password, m_sim->hostAndPort()); }
    // The tools screen as the main screen hands it over, on a stack that is on screen.
    MoreFunctionsViewController *openTools(bool isEnigma2, bool isConnected);

    QTemporaryDir m_dir;
    std::unique_ptr<ProfileStore> m_store;
    std::unique_ptr<sim::SimulatedReceiver> m_sim;
    std::unique_ptr<NavigationController> m_nav;
    MoreFunctionsViewController *m_tools = nullptr;
    std::optional<KelvaroTest::LogCapture> m_log; // made in initTestCase
};

void TestTools::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    m_store = std::make_unique<ProfileStore>(QStringLiteral("Kelvaro-tools-test"),
                                             std::make_shared<MemoryCredentialStore>());
    ProfileStore::setShared(m_store.get());
    m_log.emplace(); // these tests read the diagnostic lines
    Application::instance()->setUrlOpener([](const QUrl &) { return true; });
}

void TestTools::init()
{
    m_sim = std::make_unique<sim::SimulatedReceiver>();
    m_sim->setCredentials(User, Password);
    QVERIFY(m_sim->start());
    ConnectionStatus::connectionStatus()->setActiveReceiver(m_sim->hostAndPort(), User, Password, true);
    Application::instance()->clearOpenedUrls();
    Toast::instance()->dismiss();
    m_log->clear();
}

void TestTools::cleanup()
{
    KelvaroTest::dismissAllPopups();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_nav.reset(); // deletes the tools screen and what it made
    m_tools = nullptr;
    m_sim.reset();
}

MoreFunctionsViewController *TestTools::openTools(bool isEnigma2, bool isConnected)
{
    auto *root = new ViewController(QStringLiteral("RootViewController"), QUrl());
    m_nav = std::make_unique<NavigationController>(root);
    KelvaroTest::appear(m_nav.get());
    m_tools = new MoreFunctionsViewController(root);
    m_tools->setHostName(base());
    m_tools->setIsEnigma2(isEnigma2);
    m_tools->setIsConnected(isConnected);
    m_nav->pushViewController(m_tools, false);
    return m_tools;
}

void TestTools::powerCommandsReachTheReceiver_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("isEnigma2");
    QTest::addColumn<bool>("startInStandby");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("inStandby");
    QTest::addColumn<int>("reboots");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("logged");
    QTest::addColumn<QString>("note"); // what the brief note says was sent

    QTest::newRow("Enigma2 standby") << "shutdown" << true << false << "/web/powerstate?newstate=5"
                                     << true << 0 << QStringList() << QStringList {"0"}
                                     << "Standby";
    QTest::newRow("Enigma2 reboot") << "reboot" << true << false << "/web/powerstate?newstate=2"
                                    << false << 1 << QStringList() << QStringList {"2"}
                                     << "Reboot";
    QTest::newRow("Enigma2 wake-up") << "wakeup" << true << true << "/web/powerstate?newstate=4"
                                     << false << 0 << QStringList() << QStringList()
                                     << "Wake up";
    // The power key would toggle an awake receiver into standby; wake-up leaves it awake.
    QTest::newRow("Enigma2 wake-up, awake") << "wakeup" << true << false << "/web/powerstate?newstate=4"
                                            << false << 0 << QStringList() << QStringList()
                                     << "Wake up";
    QTest::newRow("Enigma1 standby") << "shutdown" << false << false << "/cgi-bin/admin?command=standby"
                                     << true << 0 << QStringList() << QStringList {"standby"}
                                     << "Standby";
    QTest::newRow("Enigma1 reboot") << "reboot" << false << false << "/cgi-bin/admin?command=reboot"
                                    << false << 1 << QStringList() << QStringList {"reboot"}
                                     << "Reboot";
    QTest::newRow("Enigma1 wake-up") << "wakeup" << false << true << "/cgi-bin/admin?command=wakeup"
                                     << false << 0 << QStringList() << QStringList {"wakeup"}
                                     << "Wake up";
}

void TestTools::powerCommandsReachTheReceiver()
{
    QFETCH(QString, action);
    QFETCH(bool, isEnigma2);
    QFETCH(bool, startInStandby);
    QFETCH(QString, target);
    QFETCH(bool, inStandby);
    QFETCH(int, reboots);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, logged);
    QFETCH(QString, note);

    m_sim->setFirmware(isEnigma2 ? sim::Firmware::Enigma2 : sim::Firmware::Enigma1);
    m_sim->setStandby(startInStandby);
    MoreFunctionsViewController *tools = openTools(isEnigma2, true);
    m_log->clear();

    // The request is sent inside the handler: it has reached the receiver when the call returns.
    QVERIFY(QMetaObject::invokeMethod(tools, action.toLatin1().constData()));
    if (action == QLatin1String("reboot")) { // asked first; sent on the answer
        QVERIFY(m_sim->requestLog().isEmpty());
        ActionSheet *sheet = KelvaroTest::lastSheet();
        QVERIFY(sheet);
        QVERIFY(KelvaroTest::answerSheet(sheet->destructiveButtonIndex()));
    }

    QCOMPARE(distinct(m_sim->commandLog()), QSet<QString> {target});
    QCOMPARE(m_sim->inStandby(), inStandby);
    QCOMPARE(m_sim->rebootCount(), reboots);
    QCOMPARE(m_sim->keysPressed(), keys);
    const QStringList lines = m_log->take();
    QCOMPARE(lines, logged);
    for (const QString &line : lines)
        QVERIFY2(!line.contains(Password) && !line.contains(QStringLiteral("dream")), qPrintable(line));
    QVERIFY(KelvaroTest::alerts().isEmpty());
    QCOMPARE(m_nav->topViewController(), tools);
    // No profile names this host: the note names it by its address.
    QCOMPARE(Toast::instance()->text(), QStringLiteral("%1 sent to %2.").arg(note, m_sim->hostAndPort()));
}

void TestTools::rebootAsksFirst_data()
{
    QTest::addColumn<bool>("isEnigma2");
    QTest::addColumn<QString>("answer"); // "Reboot", "Cancel" or "Escape"
    QTest::addColumn<int>("reboots");
    for (bool e2 : {true, false}) {
        const char *fw = e2 ? "Enigma2" : "Enigma1";
        QTest::addRow("%s Reboot", fw) << e2 << "Reboot" << 1;
        QTest::addRow("%s Cancel", fw) << e2 << "Cancel" << 0;
        QTest::addRow("%s Escape", fw) << e2 << "Escape" << 0;
    }
}

void TestTools::rebootAsksFirst()
{
    QFETCH(bool, isEnigma2);
    QFETCH(QString, answer);
    QFETCH(int, reboots);
    m_sim->setFirmware(isEnigma2 ? sim::Firmware::Enigma2 : sim::Firmware::Enigma1);
    MoreFunctionsViewController *tools = openTools(isEnigma2, true);
    tools->reboot();
    QCOMPARE(KelvaroTest::sheets().size(), 1);
    ActionSheet *sheet = KelvaroTest::lastSheet();
    QCOMPARE(sheet->title(), QStringLiteral("Are you sure?"));
    QCOMPARE(sheet->buttonTitles(), (QStringList{"Reboot", "Cancel"}));
    QCOMPARE(sheet->buttonTitleAtIndex(sheet->destructiveButtonIndex()), QStringLiteral("Reboot"));
    QVERIFY(m_sim->requestLog().isEmpty());
    QVERIFY(!Toast::instance()->isShown());

    if (answer == QLatin1String("Escape"))
        sheet->answerCancel();
    else
        QVERIFY(KelvaroTest::answerSheet(int(sheet->buttonTitles().indexOf(answer))));
    QVERIFY(KelvaroTest::sheets().isEmpty());
    QCOMPARE(m_sim->rebootCount(), reboots);
    QCOMPARE(m_sim->requestLog().isEmpty(), reboots == 0);
    QCOMPARE(Toast::instance()->isShown(), reboots > 0);
    QCOMPARE(m_nav->topViewController(), tools);
}

void TestTools::powerNoteWhenNothingAnswers_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("isEnigma2");
    QTest::addColumn<QString>("note");
    QTest::newRow("Enigma2 standby") << "shutdown" << true << "Standby";
    QTest::newRow("Enigma2 wake-up") << "wakeup" << true << "Wake up";
    QTest::newRow("Enigma1 standby") << "shutdown" << false << "Standby";
}

void TestTools::powerNoteWhenNothingAnswers()
{
    QFETCH(QString, action);
    QFETCH(bool, isEnigma2);
    QFETCH(QString, note);
    // The profile names the receiver; it has gone away since the screen was opened.
    ConnectionStatus *status = ConnectionStatus::connectionStatus();
    const std::optional<QVariantList> profiles = status->myDreamBoxList();
    status->setMyDreamBoxList(QVariantList{
        makeProfile(m_sim->hostAndPort(), User, Password, QStringLiteral("Living room"), isEnigma2)});
    MoreFunctionsViewController *tools = openTools(isEnigma2, true);
    m_sim->stop();
    QVERIFY(QMetaObject::invokeMethod(tools, action.toLatin1().constData()));
    QCOMPARE(Toast::instance()->text(), QStringLiteral("%1 sent to Living room, but it did not answer.").arg(note));
    status->setMyDreamBoxList(profiles);
}

void TestTools::powerCommandRefusedIsNotReportedAsSent_data()
{
    QTest::addColumn<QString>("fault");  // empty: none
    QTest::addColumn<bool>("needsPost"); // GET with parameters refused (405, Allow: POST)
    QTest::addColumn<int>("requests");
    QTest::addColumn<bool>("inStandby");
    QTest::addColumn<QString>("note");
    const QString sent = QStringLiteral("Standby sent to %1.");
    QTest::newRow("refused as GET, taken as a form") << QString() << true << 2 << true << sent;
    QTest::newRow("refused as GET and as a form") << "http405" << false << 2 << false
                                                  << QStringLiteral("Standby was not taken: %1 refused it (HTTP 405).");
    QTest::newRow("server error") << "http500" << false << 1 << false
                                  << QStringLiteral("Standby was not taken: %1 refused it (HTTP 500).");
}

// The note tells what became of the command: an error status is no command sent.
void TestTools::powerCommandRefusedIsNotReportedAsSent()
{
    QFETCH(QString, fault);
    QFETCH(bool, needsPost);
    QFETCH(int, requests);
    QFETCH(bool, inStandby);
    QFETCH(QString, note);
    m_sim->setCommandsNeedPost(needsPost);
    if (!fault.isEmpty())
        m_sim->setFault(QStringLiteral("/web/powerstate"), *sim::faultKindFromName(fault));
    MoreFunctionsViewController *tools = openTools(true, true);
    tools->shutdown();
    QCOMPARE(m_sim->commandLog().size(), requests);
    QCOMPARE(m_sim->inStandby(), inStandby);
    QCOMPARE(Toast::instance()->text(), note.arg(m_sim->hostAndPort()));
}

void TestTools::disconnectedShowsTheAlertAndSendsNothing_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("isEnigma2");
    QTest::addColumn<bool>("alert");
    QTest::addColumn<QString>("target"); // empty: nothing sent

    for (bool e2 : {true, false}) {
        const char *fw = e2 ? "Enigma2" : "Enigma1";
        QTest::addRow("%s standby", fw) << "shutdown" << e2 << true << QString();
        QTest::addRow("%s reboot", fw) << "reboot" << e2 << true << QString();
        QTest::addRow("%s satfinder", fw) << "satfinder" << e2 << true << QString();
        QTest::addRow("%s settings", fw) << "settings" << e2 << false << QString();
    }
    QTest::newRow("Enigma1 wake-up") << "wakeup" << false << true << QString();
    // Waking a receiver that did not answer is the point of the key: it goes out anyway.
    QTest::newRow("Enigma2 wake-up") << "wakeup" << true << false << "/web/powerstate?newstate=4";
}

void TestTools::disconnectedShowsTheAlertAndSendsNothing()
{
    QFETCH(QString, action);
    QFETCH(bool, isEnigma2);
    QFETCH(bool, alert);
    QFETCH(QString, target);

    m_sim->setFirmware(isEnigma2 ? sim::Firmware::Enigma2 : sim::Firmware::Enigma1);
    MoreFunctionsViewController *tools = openTools(isEnigma2, false);
    QVERIFY(QMetaObject::invokeMethod(tools, action.toLatin1().constData()));

    if (target.isEmpty())
        QVERIFY2(m_sim->commandLog().isEmpty(), qPrintable(m_sim->commandLog().join(' ')));
    else
        QCOMPARE(distinct(m_sim->commandLog()), QSet<QString> {target});
    QVERIFY(m_log->take().isEmpty());
    QCOMPARE(Toast::instance()->isShown(), !target.isEmpty()); // a note only for what was sent

    if (!alert) {
        QVERIFY(KelvaroTest::alerts().isEmpty());
        if (action == QLatin1String("settings"))
            QVERIFY(KelvaroTest::top<SettingsViewController>(m_nav.get()));
        return;
    }
    QCOMPARE(KelvaroTest::alerts().size(), 1);
    AlertView *shown = KelvaroTest::lastAlert();
    QCOMPARE(shown->title(), QStringLiteral("Can't connect to Dreambox"));
    QVERIFY(shown->message().contains(QStringLiteral("this device")));
    QVERIFY(!shown->message().contains(QStringLiteral("iPhone")));
    QCOMPARE(shown->buttonTitles(), QStringList {QStringLiteral("Ok")});
    QCOMPARE(shown->cancelButtonIndex(), -1);
    QCOMPARE(m_nav->topViewController(), tools); // nothing opened

    QVERIFY(KelvaroTest::answerAlert(0));
    QVERIFY(KelvaroTest::alerts().isEmpty());
    QCOMPARE(m_nav->topViewController(), tools);
    QVERIFY(m_sim->commandLog().isEmpty());
    QVERIFY(!m_sim->inStandby());
    QCOMPARE(m_sim->rebootCount(), 0);
}

void TestTools::satfinderAndSettingsAreMadeOnceAndReused()
{
    MoreFunctionsViewController *tools = openTools(true, true);
    QVERIFY(!tools->satFinderViewController());
    QVERIFY(!tools->settingsViewController());

    tools->satfinder();
    auto *finder = KelvaroTest::top<SatFinderViewController>(m_nav.get());
    QVERIFY(finder);
    QCOMPARE(finder, tools->satFinderViewController());
    QCOMPARE(finder->hostName(), base());
    QCOMPARE(finder->title(), QStringLiteral("Satfinder"));
    m_nav->popViewControllerAnimated(false);

    tools->setHostName(QStringLiteral("http://u:p@elsewhere"));
    tools->satfinder();
    QCOMPARE(KelvaroTest::top<SatFinderViewController>(m_nav.get()), finder);
    QCOMPARE(finder->hostName(), QStringLiteral("http://u:p@elsewhere"));
    m_nav->popViewControllerAnimated(false);

    tools->settings();
    auto *settings = KelvaroTest::top<SettingsViewController>(m_nav.get());
    QVERIFY(settings);
    QCOMPARE(settings->DreamboxListIndexInt(), 0);
    m_nav->popViewControllerAnimated(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    tools->settings();
    QCOMPARE(KelvaroTest::top<SettingsViewController>(m_nav.get()), settings);
    QVERIFY(m_sim->commandLog().isEmpty()); // opening screens sends no command
}

void TestTools::screenshotPageFollowsTheFirmware_data()
{
    QTest::addColumn<bool>("isEngima2");
    QTest::addColumn<QString>("path");
    QTest::newRow("Enigma2") << true << "/grab?";
    QTest::newRow("Enigma1") << false << "/body?mode=controlScreenShot";
}

void TestTools::screenshotPageFollowsTheFirmware()
{
    QFETCH(bool, isEngima2);
    QFETCH(QString, path);

    ScreenShotWebViewController shot;
    QCOMPARE(shot.title(), QStringLiteral("ScreenShot"));
    shot.setHostName(base());
    shot.setIsEngima2(isEngima2);
    KelvaroTest::appear(&shot);
    QCOMPARE(shot.myWebView()->url(), QUrl(base() + path));
    const int first = shot.myWebView()->loadSerial();

    // Every appearance loads the picture anew, and so does Refresh.
    KelvaroTest::disappear(&shot);
    KelvaroTest::appear(&shot);
    QCOMPARE(shot.myWebView()->loadSerial(), first + 1);
    BarButtonItem *refresh = shot.navigationItem()->rightBarButtonItem();
    QVERIFY(refresh);
    QCOMPARE(refresh->systemItem(), BarButtonItem::Refresh);
    refresh->trigger();
    QCOMPARE(shot.myWebView()->loadSerial(), first + 2);
    QCOMPARE(shot.myWebView()->url(), QUrl(base() + path));
}

void TestTools::satfinderPageComesFromTheConnectionStatus()
{
    // The page follows the active receiver, not the host the tools screen handed over.
    SatFinderViewController finder;
    finder.setHostName(QStringLiteral("http://u:p@elsewhere"));
    KelvaroTest::appear(&finder);
    const QString expected = *ConnectionStatus::connectionStatus()->hostNameDNS() + QStringLiteral("/satFinder");
    QCOMPARE(finder.myWebView()->url(), QUrl(expected));
    QVERIFY(finder.myWebView()->url().toString().contains(m_sim->hostAndPort()));
    QVERIFY(!finder.myWebView()->scalesPageToFit());
    const int first = finder.myWebView()->loadSerial();
    KelvaroTest::disappear(&finder);
    KelvaroTest::appear(&finder);
    QCOMPARE(finder.myWebView()->loadSerial(), first + 1);
    QVERIFY(!finder.navigationItem()->rightBarButtonItem());
}

void TestTools::screenshotActivityIndicator()
{
    NetworkActivity *activity = NetworkActivity::instance();
    QVERIFY(!activity->active());
    ScreenShotWebViewController shot;
    shot.setHostName(base());
    shot.setIsEngima2(true);
    KelvaroTest::appear(&shot);
    WebView *page = shot.myWebView();

    page->loadStarted(page->url());
    QVERIFY(activity->active());
    page->loadStarted(page->url()); // a page may start twice before it finishes once
    page->loadFinished(page->url(), true);
    QVERIFY(!activity->active());

    // A failed load leaves it on until the screen goes.
    page->loadStarted(page->url());
    page->loadFinished(page->url(), false, QStringLiteral("refused"));
    QVERIFY(activity->active());
    KelvaroTest::disappear(&shot);
    QVERIFY(!activity->active());
}

void TestTools::linkRule_data()
{
    QTest::addColumn<bool>("satfinder");
    QTest::addColumn<int>("navigationType");
    QTest::addColumn<bool>("allowed");

    const QList<QPair<const char *, int>> types {
        {"link clicked", WebViewDelegate::LinkClicked}, {"form submitted", WebViewDelegate::FormSubmitted},
        {"back/forward", WebViewDelegate::BackForward}, {"reload", WebViewDelegate::Reload},
        {"form resubmitted", WebViewDelegate::FormResubmitted}, {"other", WebViewDelegate::Other}};
    for (bool finder : {false, true})
        for (const auto &[name, type] : types)
            QTest::addRow("%s: %s", finder ? "satfinder" : "screenshot", name)
                << finder << type << (type != WebViewDelegate::LinkClicked);
}

void TestTools::linkRule()
{
    QFETCH(bool, satfinder);
    QFETCH(int, navigationType);
    QFETCH(bool, allowed);

    ScreenShotWebViewController shot;
    shot.setHostName(base());
    shot.setIsEngima2(true);
    SatFinderViewController finder;
    ViewController *screen = satfinder ? static_cast<ViewController *>(&finder) : &shot;
    WebViewDelegate *delegate = satfinder ? static_cast<WebViewDelegate *>(&finder) : &shot;
    WebView *page = satfinder ? finder.myWebView() : shot.myWebView();
    KelvaroTest::appear(screen);
    const QUrl shown = page->url();
    QVERIFY(!shown.isEmpty());

    // A link of the receiver's page carries the page's login; what goes outside does not.
    const QUrl target(QStringLiteral("http://root:dream%3Abox%401@192.168.0.7/channel/info?x=1"));
    const QUrl outside(QStringLiteral("http://192.168.0.7/channel/info?x=1"));
    QCOMPARE(delegate->shouldStartLoadWithRequest(target, WebViewDelegate::NavigationType(navigationType)), allowed);
    QCOMPARE(Application::instance()->openedUrls(), allowed ? QList<QUrl>() : QList<QUrl> {outside});

    if (!allowed) {
        // Through the page itself: the tap opens outside and the page stays where it was.
        Application::instance()->clearOpenedUrls();
        page->linkClicked(target);
        QCOMPARE(Application::instance()->openedUrls(), QList<QUrl> {outside});
        QCOMPARE(page->url(), shown);
    } else {
        QVERIFY(page->pageNavigation(target));
    }
}

QTEST_GUILESS_MAIN(TestTools)
#include "tst_tools.moc"

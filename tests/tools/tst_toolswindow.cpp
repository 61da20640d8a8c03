// The tools screen in the real window: standby from a tap reaches the receiver, and the
// screenshot screen shows the receiver's picture page. Screenshots go to the build folder.
#include "application.h"
#include "appwindow.h"
#include "connectionstatus.h"
#include "windowtestmain.h"
#include "morefunctionsviewcontroller.h"
#include "navigationcontroller.h"
#include "networkactivity.h"
#include "satfinderviewcontroller.h"
#include "screenshotwebviewcontroller.h"
#include "simulatedreceiver.h"
#include "tabbarcontroller.h"
#include "url.h"

#include <QAccessible>
#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QTest>

// Runs two screens in real windows against a simulated receiver and checks both ends: what the
// window shows and what the receiver logged. A new receiver is started and made the active one
// before each test function, and each test takes its screen's host name from ConnectionStatus, so
// that setup has to come first. Log and reboot count belong to that receiver and add up within one
// test, which is why later steps compare against an earlier count.
KELVARO_IMPORT_QML_PLUGINS

class TestToolsWindow : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first window exists, because the tools test reads the note's text
    // through its accessible interface.
    void initTestCase() { QAccessible::setActive(true); }
    void init()
    {
        m_sim = std::make_unique<sim::SimulatedReceiver>();
        // Must be the same pair that setActiveReceiver() gets below, since the app logs in with
        // that one.
        m_sim->setCredentials(QStringLiteral("root"), QStringLiteral("dreambox"));
        // If this fails, QtTest skips the test function, so no test runs without a receiver.
        QVERIFY(m_sim->start());
        ConnectionStatus::connectionStatus()->setActiveReceiver(m_sim->hostAndPort(), QStringLiteral("root"),
                                                               QStringLiteral("dreambox"), true);
    }
    // QtTest calls this after a failed check too. The window is local to the test function, so it
    // is gone before the receiver is.
    void cleanup() { m_sim.reset(); }

    // One long walk through a single window, so the order matters: each step starts from the state
    // the previous one left on the screen and in the receiver.
    void standbyFromTheToolsScreen()
    {
        auto *tools = new MoreFunctionsViewController;
        tools->setHostName(*ConnectionStatus::connectionStatus()->hostNameDNS());
        tools->setIsEnigma2(true);
        tools->setIsConnected(true);
        KelvaroTest::OneScreenWindow window(tools);
        AppWindow &w = window.w;
        QVERIFY(w.show());
        QVERIFY(KelvaroTest::settle(w));

        for (const char *name : {"shutdown", "wakeup", "reboot", "satfinder", "settings"}) {
            QQuickItem *control = w.findItem(QString::fromLatin1(name));
            QVERIFY2(control, name);
            // Both sides count: a control 60 wide and 43 high fails. The name is the failure
            // message, as the loop shares one line for all five controls.
            QVERIFY2(control->width() >= 44 && control->height() >= 44, name);
        }
        QVERIFY(w.saveScreenshot(KelvaroTest::shot("tools")));

        // Without this starting point the check after the tap could pass on a receiver that was in
        // standby all along.
        QVERIFY(!m_sim->inStandby());
        QVERIFY(KelvaroTest::click(w, QStringLiteral("shutdown")));
        // Checked at once, without a QTRY, so it relies on the command having arrived by the time
        // click() returns.
        QVERIFY(m_sim->inStandby());
        QVERIFY(m_sim->commandLog().contains(QStringLiteral("/web/powerstate?newstate=5")));
        QVERIFY(KelvaroTest::click(w, QStringLiteral("wakeup")));
        QVERIFY(!m_sim->inStandby());
        QVERIFY(m_sim->commandLog().contains(QStringLiteral("/web/powerstate?newstate=4")));
        // Standby has to go out as a powerstate request, not as a remote control key press.
        QVERIFY(m_sim->keysPressed().isEmpty());
        // A brief note says what went out, in the accessibility tree too.
        QQuickItem *note = w.findItem(QStringLiteral("toast"));
        QVERIFY(note && note->isVisible());
        // Used again after the reboot, so the note item has to stay the same one while its text
        // changes.
        QAccessibleInterface *noteA11y = QAccessible::queryAccessibleInterface(note);
        QVERIFY(noteA11y);
        QCOMPARE(noteA11y->text(QAccessible::Name), QStringLiteral("Wake up sent to %1.").arg(m_sim->hostAndPort()));
        QVERIFY(w.saveScreenshot(KelvaroTest::shot("tools-note")));

        // A reboot is asked for first: Cancel sends nothing, Reboot sends it.
        QVERIFY(KelvaroTest::click(w, QStringLiteral("reboot")));
        QVERIFY(KelvaroTest::settle(w));
        ActionSheet *sheet = KelvaroTest::lastSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->title(), QStringLiteral("Are you sure?"));
        QVERIFY(w.saveScreenshot(KelvaroTest::shot("tools-reboot-question")));
        // Buttons are found by their index in the sheet: a cancel index of 1 gives "popupButton1".
        QVERIFY(KelvaroTest::click(w, QStringLiteral("popupButton%1").arg(sheet->cancelButtonIndex())));
        QVERIFY(KelvaroTest::settle(w));
        QCOMPARE(m_sim->rebootCount(), 0);
        QVERIFY(KelvaroTest::click(w, QStringLiteral("reboot")));
        QVERIFY(KelvaroTest::settle(w));
        // The second tap on reboot asks anew, so the sheet is fetched again instead of using the
        // pointer to the cancelled one.
        sheet = KelvaroTest::lastSheet();
        QVERIFY(sheet);
        QVERIFY(KelvaroTest::click(w, QStringLiteral("popupButton%1").arg(sheet->destructiveButtonIndex())));
        QVERIFY(KelvaroTest::settle(w));
        QCOMPARE(m_sim->rebootCount(), 1);
        QCOMPARE(noteA11y->text(QAccessible::Name), QStringLiteral("Reboot sent to %1.").arg(m_sim->hostAndPort()));

        // On to the satfinder page of the active receiver.
        QVERIFY(KelvaroTest::click(w, QStringLiteral("satfinder")));
        QVERIFY(KelvaroTest::settle(w));
        auto *finder = KelvaroTest::top<SatFinderViewController>(window.tabs->navigationControllerAt(0));
        QVERIFY(finder);
        // Waiting for the request first matters: isLoading() alone could also be false before
        // loading has begun. The 30 seconds are an upper limit; the wait ends as soon as the
        // condition holds.
        QTRY_VERIFY_WITH_TIMEOUT(m_sim->commandLog().contains(QStringLiteral("/satFinder")), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!finder->myWebView()->isLoading(), 30000);
        QTest::qWait(300); // let the page paint before the grab
        QVERIFY(KelvaroTest::settle(w));
        QVERIFY(w.saveScreenshot(KelvaroTest::shot("satfinder")));

        // Tapping the page's own "Refresh" link (top left, under the meters) opens it outside,
        // without the login; the page stays as it was.
        QList<QUrl> opened;
        Application::instance()->setUrlOpener([&opened](const QUrl &url) { opened << url; return true; });
        // Counted once the page has loaded, so the same number after the tap proves that the tap
        // fetched nothing from the receiver.
        const auto loads = m_sim->commandLog().count(QStringLiteral("/satFinder"));
        QQuickItem *page = w.findItem(QStringLiteral("satFinderPage"));
        QVERIFY(page);
        // The point is in the page's own coordinates, while mouseClick() wants the window's. With
        // the page 50 below the top of the window, (30, 212) becomes (30, 262). A change to the
        // page's layout can move the link away from this point.
        const QPointF link = page->mapToScene(QPointF(30, 212));
        QTest::mouseClick(w.window(), Qt::LeftButton, {}, link.toPoint());
        // The web view handles the click in its own time, so this waits for the URL before the
        // checks below look for side effects.
        QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, 10000);
        QCOMPARE(opened.first().path(), QStringLiteral("/satFinder"));
        QCOMPARE(opened.first().host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(opened.first().userInfo(), QString()); // no login handed outside
        QCOMPARE(m_sim->commandLog().count(QStringLiteral("/satFinder")), loads);
        QCOMPARE(finder->myWebView()->url().path(), QStringLiteral("/satFinder"));
        Application::instance()->setUrlOpener(nullptr);
    }

    // The receiver is running and reachable here; only the flag says disconnected. An empty log
    // therefore shows that the screen held the command back, not that the network failed.
    void disconnectedAlertInTheWindow()
    {
        auto *tools = new MoreFunctionsViewController;
        tools->setHostName(*ConnectionStatus::connectionStatus()->hostNameDNS());
        tools->setIsEnigma2(true);
        tools->setIsConnected(false);
        KelvaroTest::OneScreenWindow window(tools);
        AppWindow &w = window.w;
        QVERIFY(w.show());
        QVERIFY(KelvaroTest::settle(w));
        QVERIFY(KelvaroTest::click(w, QStringLiteral("reboot")));
        QVERIFY(KelvaroTest::settle(w));
        QCOMPARE(KelvaroTest::alerts().size(), 1);
        QVERIFY(w.saveScreenshot(KelvaroTest::shot("tools-alert")));
        QVERIFY(KelvaroTest::answerAlert(0));
        // Checked after the alert is answered, so it covers opening the screen, the tap and the
        // answer together.
        QVERIFY(m_sim->commandLog().isEmpty());
        QCOMPARE(m_sim->rebootCount(), 0);
    }

    void screenshotScreenShowsThePicture()
    {
        auto *shot = new ScreenShotWebViewController;
        shot->setHostName(*ConnectionStatus::connectionStatus()->hostNameDNS());
        shot->setIsEngima2(true);
        KelvaroTest::OneScreenWindow window(shot);
        AppWindow &w = window.w;
        QVERIFY(w.show());
        QVERIFY(KelvaroTest::settle(w));

        // The page reaches the receiver and finishes loading; the indicator goes off again.
        QTRY_VERIFY_WITH_TIMEOUT(m_sim->commandLog().contains(QStringLiteral("/grab?")), 30000);
        // Both have to hold at the same moment. NetworkActivity is shared by the whole
        // application, so activity from elsewhere would keep this waiting too.
        QTRY_VERIFY_WITH_TIMEOUT(!shot->myWebView()->isLoading() && !NetworkActivity::instance()->active(), 30000);
        QVERIFY(w.findItem(QStringLiteral("rightBarButton")));
        QTest::qWait(300); // let the page paint its picture before the grab
        QVERIFY(KelvaroTest::settle(w));
        QVERIFY(w.saveScreenshot(KelvaroTest::shot("screenshot")));

        // Refresh asks the receiver for the picture again.
        const int before = int(m_sim->commandLog().count(QStringLiteral("/grab?")));
        QVERIFY(KelvaroTest::click(w, QStringLiteral("rightBarButton")));
        // The first load already left a "/grab?" in the log, so only a higher count proves a new
        // request: from 1 it has to reach at least 2.
        QTRY_VERIFY_WITH_TIMEOUT(m_sim->commandLog().count(QStringLiteral("/grab?")) > before, 30000);
    }

private:
    // Holds a receiver only from init() to cleanup(), and is null in between.
    std::unique_ptr<sim::SimulatedReceiver> m_sim;
};

KELVARO_WINDOW_TEST_MAIN(TestToolsWindow)

#include "tst_toolswindow.moc"

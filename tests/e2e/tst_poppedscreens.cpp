// Screens pushed for one visit go once they are popped: in the app's own window (offscreen),
// against a simulated Enigma2 and a simulated Enigma1 receiver, each such screen is opened, shown,
// left with the back button, and must then be deleted. Screens made once and reused (the tools
// screen, the timers screen, one bouquet screen on Enigma2) are not among them.
#include "appwindow.h"
#include "connectionstatus.h"
#include "credentialstore.h"
#include "currentmovieviewcontroller.h"
#include "kelvaroappdelegate.h"
#include "movielistviewcontroller.h"
#include "profilestore.h"
#include "simulatedreceiver.h"
#include "tabbarcontroller.h"
#include "windowtestmain.h"

#include <QPointer>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtTest>

KELVARO_IMPORT_QML_PLUGINS

class TestPoppedScreens : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void poppedScreensAreDeleted_data();
    void poppedScreensAreDeleted();

private:
    QTemporaryDir m_prefs;
    sim::SimulatedReceiver m_enigma2;
    sim::SimulatedReceiver m_enigma1{sim::Options{.firmware = sim::Firmware::Enigma1}};
};

void TestPoppedScreens::initTestCase()
{
    QVERIFY(m_prefs.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_prefs.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_prefs.path());
    QVERIFY(m_enigma2.start());
    QVERIFY(m_enigma1.start());
}

void TestPoppedScreens::cleanupTestCase()
{
    KelvaroTest::waitForIdle();
}

void TestPoppedScreens::poppedScreensAreDeleted_data()
{
    QTest::addColumn<bool>("enigma2");
    QTest::newRow("enigma2") << true;
    QTest::newRow("enigma1") << false;
}

void TestPoppedScreens::poppedScreensAreDeleted()
{
    QFETCH(bool, enigma2);
    sim::SimulatedReceiver &receiver = enigma2 ? m_enigma2 : m_enigma1;
    ProfileStore store(QStringLiteral("KelvaroPoppedScreens") + QTest::currentDataTag(), std::make_shared<MemoryCredentialStore>());
    ProfileStore::setShared(&store);
    store.loadList();
    store.appendProfile(makeProfile(receiver.hostAndPort(), "root", "pw", "Living room", enigma2));
    store.writeActiveProfile(receiver.hostAndPort(), "root", "pw", enigma2);

    KelvaroAppDelegate delegate;
    AppWindow &w = *delegate.window();
    w.setAnimated(false);
    QVERIFY(delegate.applicationDidFinishLaunching());
    QVERIFY(KelvaroTest::settle(w));
    QCOMPARE(ConnectionStatus::connectionStatus()->isEnigma2(), enigma2);

    // A recording's detail.
    NavigationController *recordings = delegate.tabBarController()->navigationControllerAt(2);
    QVERIFY(recordings);
    QVERIFY(KelvaroTest::click(w, "tabRecordings"));
    QVERIFY(KelvaroTest::settle(w));
    auto *list = KelvaroTest::top<MovieListViewController>(recordings);
    QVERIFY(list);
    QTRY_VERIFY(!list->movies().isEmpty());
    QVERIFY(KelvaroTest::settle(w));
    QVERIFY(KelvaroTest::click(w, "row_0_0"));
    QVERIFY(KelvaroTest::settle(w));
    QPointer<CurrentMovieViewController> detail = KelvaroTest::top<CurrentMovieViewController>(recordings);
    QVERIFY(detail);
    QVERIFY(KelvaroTest::click(w, "goBack"));
    QVERIFY(KelvaroTest::settle(w));
    QCOMPARE(recordings->depth(), 1);
    QTRY_VERIFY(!detail);

    KelvaroTest::waitForIdle();
    ProfileStore::setShared(nullptr);
}

KELVARO_WINDOW_TEST_MAIN(TestPoppedScreens)

#include "tst_poppedscreens.moc"

// The app's window end to end (offscreen): from empty preferences to the settings screen, the
// simulator's address typed in and saved, the channel in the title, OK pressed and received;
// then the same receiver as Enigma1 with its media keys. Screenshots of both main screens.
#include "appwindow.h"
#include "credentialstore.h"
#include "kelvaroappdelegate.h"
#include "windowtestmain.h"
#include "profilestore.h"
#include "rootviewcontroller.h"
#include "settingsviewcontroller.h"
#include "simulatedreceiver.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>


KELVARO_IMPORT_QML_PLUGINS

class TestE2eRemote : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_prefs.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_prefs.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_prefs.path());
        QVERIFY(m_receiver.start());
    }

    void firstRunToRemote()
    {
        ProfileStore store(QStringLiteral("Kelvaro-e2e"), std::make_shared<MemoryCredentialStore>());
        ProfileStore::setShared(&store);
        KelvaroAppDelegate delegate;
        AppWindow &w = *delegate.window();
        w.setAnimated(false);
        QVERIFY(delegate.applicationDidFinishLaunching());
        QVERIFY(KelvaroTest::settle(w));
        QCOMPARE(w.window()->size(), QSize(390, 844));

        // Nothing stored: the settings screen on the seed profile, nothing sent.
        auto *remote = delegate.tabBarController()->navigationControllerAt(0);
        QVERIFY(KelvaroTest::top<SettingsViewController>(remote));
        QCOMPARE(KelvaroTest::textOf(w, "title"), QStringLiteral("Settings"));
        QVERIFY(m_receiver.commandLog().isEmpty());

        QVERIFY(KelvaroTest::typeInto(w, "hostnameOutet", m_receiver.hostAndPort()));
        QVERIFY(KelvaroTest::typeInto(w, "nameOutlet", QStringLiteral("Living room")));
        if (!w.findItem("enigma2Outlet")->property("checked").toBool())
            QVERIFY(KelvaroTest::click(w, "enigma2Outlet"));
        QVERIFY(KelvaroTest::click(w, "saveSettings"));
        QVERIFY(KelvaroTest::settle(w));

        // Back on the remote: the receiver's channel is the title.
        RootViewController *root = delegate.rootViewController();
        QCOMPARE(remote->topViewController(), root);
        QTRY_VERIFY(root->isConnected());
        QVERIFY(KelvaroTest::settle(w));
        QCOMPARE(KelvaroTest::textOf(w, "title"), m_receiver.currentServiceName());
        QVERIFY(!w.findItem("play")); // Enigma2: no media keys
        QVERIFY(w.saveScreenshot(KelvaroTest::shot("main-enigma2")));

        m_receiver.clearRequestLog();
        QVERIFY(KelvaroTest::click(w, "btn352ok"));
        QVERIFY(m_receiver.waitForRequests(1, 10000));
        QCOMPARE(m_receiver.commandLog().value(0), QStringLiteral("/web/remotecontrol?command=352"));
        QVERIFY(KelvaroTest::settle(w));

        // The same receiver as Enigma1, through the settings button of the remote.
        m_receiver.setFirmware(sim::Firmware::Enigma1);
        QVERIFY(KelvaroTest::click(w, "showSettings"));
        QVERIFY(KelvaroTest::settle(w));
        QCOMPARE(KelvaroTest::textOf(w, "hostnameOutet"), m_receiver.hostAndPort());
        QVERIFY(w.findItem("enigma2Outlet")->property("checked").toBool());
        QVERIFY(KelvaroTest::click(w, "enigma2Outlet"));
        QVERIFY(KelvaroTest::click(w, "saveSettings"));
        QVERIFY(KelvaroTest::settle(w));
        QTRY_VERIFY(root->isConnected());
        QVERIFY(KelvaroTest::settle(w));
        QCOMPARE(KelvaroTest::textOf(w, "title"), m_receiver.currentServiceName());
        QVERIFY(w.findItem("play"));
        QVERIFY(w.saveScreenshot(KelvaroTest::shot("main-enigma1")));

        m_receiver.clearRequestLog();
        QVERIFY(KelvaroTest::click(w, "pause"));
        QCOMPARE(m_receiver.videoCommands(), QStringList{QStringLiteral("pause")});
        QVERIFY(KelvaroTest::click(w, "btn1exit"));
        QVERIFY(m_receiver.waitForRequests(2, 10000));
        QCOMPARE(m_receiver.commandLog(), (QStringList{QStringLiteral("/cgi-bin/videocontrol?command=pause"),
                                                       QStringLiteral("/cgi-bin/rc?1")}));
        KelvaroTest::waitForIdle();
        ProfileStore::setShared(nullptr);
    }

private:
    QTemporaryDir m_prefs;
    sim::SimulatedReceiver m_receiver;
};

KELVARO_WINDOW_TEST_MAIN(TestE2eRemote)

#include "tst_e2e_remote.moc"

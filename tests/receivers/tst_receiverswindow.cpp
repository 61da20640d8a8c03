// The receiver list, the settings screen and the keypad in the real QML window (offscreen): the
// first start on the seed profile, select and edit a receiver, type into the settings form and
// save, press keypad keys and find them at the simulated receiver. Saves screenshots under the
// build folder.
#include "appwindow.h"
#include "connectionstatus.h"
#include "credentialstore.h"
#include "dreamboxlistviewcontroller.h"
#include "kelvaroappdelegate.h"
#include "rootviewcontroller.h"
#include "windowtestmain.h"
#include "kelvoviewcontroller.h"
#include "profilestore.h"
#include "settingsviewcontroller.h"
#include "simulatedreceiver.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QtTest>

KELVARO_IMPORT_QML_PLUGINS

class TestReceiversWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void firstStartShowsTheSeedProfile();
    void receiversSettingsAndKeypad();

private:
    QTemporaryDir m_dir;
    std::shared_ptr<MemoryCredentialStore> m_credentials = std::make_shared<MemoryCredentialStore>();
    std::unique_ptr<ProfileStore> m_store;
    sim::SimulatedReceiver m_receiver;
};

void TestReceiversWindow::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    m_store = std::make_unique<ProfileStore>(QStringLiteral("KelvaroReceiversWindow"), m_credentials);
    ProfileStore::setShared(m_store.get());
    QVERIFY(m_receiver.start());
}

void TestReceiversWindow::cleanupTestCase()
{
    KelvaroTest::waitForIdle();
    ProfileStore::setShared(nullptr);
}

// Empty preferences: the app opens the settings screen on the seed profile, its values in the
// fields (the list is seeded only after the window's first frame, when the screen is already up).
void TestReceiversWindow::firstStartShowsTheSeedProfile()
{
    ProfileStore fresh(QStringLiteral("KelvaroReceiversWindow-first"), std::make_shared<MemoryCredentialStore>());
    ProfileStore::setShared(&fresh);
    const auto restore = qScopeGuard([this] { ProfileStore::setShared(m_store.get()); });
    {
        KelvaroAppDelegate app;
        QVERIFY(app.applicationDidFinishLaunching());
        AppWindow &w = *app.window();
        w.setAnimated(false);
        QVERIFY(KelvaroTest::settle(w));
        auto *remote = qobject_cast<NavigationController *>(app.tabBarController()->viewControllers().first());
        QTRY_VERIFY(KelvaroTest::top<SettingsViewController>(remote));
        QVERIFY(KelvaroTest::settle(w));
        QCOMPARE(KelvaroTest::textOf(w, "title"), QStringLiteral("Settings"));
        QTRY_COMPARE(KelvaroTest::textOf(w, "nameOutlet"), QStringLiteral("Dreambox #1"));
        QCOMPARE(KelvaroTest::textOf(w, "usernameOutlet"), QStringLiteral("root"));
        QCOMPARE(KelvaroTest::textOf(w, "passwordOutlet"), QStringLiteral("quillfen")); // shown masked
        QCOMPARE(KelvaroTest::textOf(w, "hostnameOutet"), fresh.seedProfile().host);
        QVERIFY(!w.findItem("enigma2Outlet")->property("checked").toBool());
        QVERIFY(w.saveScreenshot(KelvaroTest::shot("settings-first-start")));
        KelvaroTest::waitForIdle();
    }
}

void TestReceiversWindow::receiversSettingsAndKeypad()
{
    m_store->loadList();
    m_store->appendProfile(makeProfile("192.168.1.20", "root", "pw1", "Living room", true));
    m_store->appendProfile(makeProfile(m_receiver.hostAndPort(), "root", "pw2", "Bedroom", true));
    m_store->appendProfile(makeProfile("cabin.local", "root", "pw3", "Cabin", false));
    m_store->writeActiveProfile("192.168.1.20", "root", "pw1", true);
    ConnectionStatus::connectionStatus()->setActiveReceiver("192.168.1.20", "root", "pw1", true);
    m_store->setKeypadEndpoint({m_receiver.hostAndPort(), QStringLiteral("root"), QStringLiteral("pw")});

    auto *keypad = new KelvoViewController;
    auto *keypadStack = KelvaroTest::tabStack(keypad, QStringLiteral("Keypad"), QStringLiteral("keypad"));
    auto *receivers = new DreamboxListViewController;
    auto *receiverStack = KelvaroTest::tabStack(receivers, QStringLiteral("Receivers"), QStringLiteral("receivers"));
    // Stand-ins for the other tabs, so the keypad and the list sit where the app puts them (the
    // list resets tabs 1 to 3); they are never selected.
    QList<ViewController *> all;
    for (const char *name : {"Remote", "Zap", "Recordings"}) {
        all << KelvaroTest::tabStack(new ViewController(QStringLiteral("MissingInterface"), QUrl(QStringLiteral("qrc:/Kelvaro/MissingInterface.qml"))), QString::fromLatin1(name),
                                     QString::fromLatin1(name).toLower());
    }
    all << keypadStack << receiverStack;

    KelvaroTest::TabsWindow window(all, 4);
    AppWindow &w = window.w;
    QVERIFY(w.show());
    w.window()->requestActivate();
    QVERIFY(KelvaroTest::settle(w));

    // The list: the active receiver checked.
    QQuickItem *list = w.findItem(QStringLiteral("dreamboxList"));
    QVERIFY(list);
    QCOMPARE(KelvaroTest::textOf(w, "title"), QStringLiteral("Receivers"));
    QCOMPARE(KelvaroTest::textOf(w, "row_0_1"), QStringLiteral("Bedroom"));
    QCOMPARE(receivers->tableView()->accessoryAt({0, 0}), TableViewCell::Checkmark);
    QVERIFY(w.saveScreenshot(KelvaroTest::shot("receivers")));

    // A tap makes the simulator's profile the active one.
    QVERIFY(KelvaroTest::click(w, "row_0_1"));
    QVERIFY(KelvaroTest::settle(w));
    QCOMPARE(m_store->readActiveProfile().host, std::optional<QString>(m_receiver.hostAndPort()));
    QCOMPARE(receivers->tableView()->accessoryAt({0, 1}), TableViewCell::Checkmark);

    // Edit mode: the add row on top, detail buttons.
    QVERIFY(KelvaroTest::click(w, "editButtonClicked"));
    QVERIFY(KelvaroTest::settle(w));
    QVERIFY(receivers->editMode());
    QCOMPARE(KelvaroTest::textOf(w, "row_0_0"), QStringLiteral("Add a new Dreambox"));
    QVERIFY(w.findItem("accessory_1_2"));
    QVERIFY(w.saveScreenshot(KelvaroTest::shot("receivers-edit")));

    // Edit "Cabin": type a new host and name, switch the firmware, save.
    QVERIFY(KelvaroTest::click(w, "row_1_2"));
    QVERIFY(KelvaroTest::settle(w));
    auto *settings = KelvaroTest::top<SettingsViewController>(receiverStack);
    QVERIFY(settings);
    QCOMPARE(KelvaroTest::textOf(w, "title"), QStringLiteral("Settings"));
    QCOMPARE(KelvaroTest::textOf(w, "hostnameOutet"), QStringLiteral("cabin.local"));
    QCOMPARE(KelvaroTest::textOf(w, "nameOutlet"), QStringLiteral("Cabin"));

    // A host with a fragment is refused on save: the screen stays, says why, and stores nothing.
    const QVariantList before = *ConnectionStatus::connectionStatus()->myDreamBoxList();
    const std::optional<QString> activeBefore = m_store->readActiveProfile().host;
    QVERIFY(!w.findItem("hostMessage")); // only a refused save shows it
    QVERIFY(KelvaroTest::typeInto(w, "hostnameOutet", QStringLiteral("box.local/#")));
    QVERIFY(KelvaroTest::click(w, "saveSettings"));
    QVERIFY(KelvaroTest::settle(w));
    QCOMPARE(receiverStack->topViewController(), settings);
    QCOMPARE(KelvaroTest::textOf(w, "title"), QStringLiteral("Settings"));
    QQuickItem *hostMessage = w.findItem("hostMessage");
    QVERIFY(hostMessage && hostMessage->isVisible());
    QQuickItem *hostField = w.findItem("hostnameOutet");
    QVERIFY(hostField);
    // Under the host field, on the screen.
    QVERIFY(hostMessage->mapToScene({0, 0}).y() >= hostField->mapToScene({0, hostField->height()}).y());
    QCOMPARE(hostMessage->property("text").toString(), settings->hostMessage());
    QVERIFY(!settings->hostMessage().isEmpty());
    QCOMPARE(*ConnectionStatus::connectionStatus()->myDreamBoxList(), before);
    QCOMPARE(m_store->readActiveProfile().host, activeBefore);
    QVERIFY(w.saveScreenshot(KelvaroTest::shot("settings-bad-host")));

    QVERIFY(KelvaroTest::typeInto(w, "hostnameOutet", QStringLiteral("10.1.1.5")));
    QVERIFY(!hostMessage->isVisible()); // gone once the host is being corrected
    QVERIFY(KelvaroTest::typeInto(w, "nameOutlet", QStringLiteral("Cabin upstairs")));
    QVERIFY(KelvaroTest::click(w, "enigma2Outlet"));
    QVERIFY(KelvaroTest::settle(w));
    QCOMPARE(settings->hostnameOutet(), QStringLiteral("10.1.1.5"));
    QVERIFY(settings->enigma2Outlet());
    QVERIFY(w.saveScreenshot(KelvaroTest::shot("settings")));

    QVERIFY(KelvaroTest::click(w, "saveSettings"));
    QVERIFY(KelvaroTest::settle(w));
    QCOMPARE(receiverStack->topViewController(), receivers);
    QVariantMap saved = ConnectionStatus::connectionStatus()->myDreamBoxList()->at(2).toMap();
    QVERIFY(!saved.take(ProfileKey::Identifier).toString().isEmpty()); // the store's, beside the five
    QCOMPARE(saved, makeProfile("10.1.1.5", "root", "pw3", "Cabin upstairs", true));
    QCOMPARE(m_store->readActiveProfile().host, std::optional<QString>(QStringLiteral("10.1.1.5")));
    QCOMPARE(KelvaroTest::textOf(w, "row_1_2"), QStringLiteral("Cabin upstairs"));

    // Delete asks first; the sheet is answered in the window.
    QVERIFY(KelvaroTest::click(w, "row_1_0"));
    QVERIFY(KelvaroTest::settle(w));
    QVERIFY(KelvaroTest::click(w, "deleteAction"));
    QVERIFY(KelvaroTest::settle(w));
    QVERIFY(w.findItem("actionSheet"));
    QVERIFY(w.saveScreenshot(KelvaroTest::shot("settings-delete")));
    QCOMPARE(KelvaroTest::textOf(w, "popupButton0"), QStringLiteral("Delete"));
    QVERIFY(KelvaroTest::click(w, "popupButton0"));
    QVERIFY(KelvaroTest::settle(w));
    QCOMPARE(receiverStack->topViewController(), receivers);
    QCOMPARE(receivers->tableView()->rowTexts(), (QStringList{"Add a new Dreambox", "Bedroom", "Cabin upstairs"}));

    // The credential store fails: the settings screen says so.
    m_credentials->setReachable(false);
    m_store->keypadEndpoint(); // any secret read notices it
    QVERIFY(KelvaroTest::click(w, "row_1_0"));
    QVERIFY(KelvaroTest::settle(w));
    QQuickItem *message = w.findItem("credentialMessage");
    QVERIFY(message && message->isVisible());
    QVERIFY(w.saveScreenshot(KelvaroTest::shot("settings-credentials")));
    m_credentials->setReachable(true);
    receiverStack->popViewControllerAnimated(false);
    QVERIFY(KelvaroTest::click(w, "editButtonClicked"));
    QVERIFY(KelvaroTest::settle(w));

    // The keypad: a digit and OK reach the endpoint.
    QVERIFY(KelvaroTest::click(w, "tabKeypad"));
    QVERIFY(KelvaroTest::settle(w));
    QCOMPARE(KelvaroTest::textOf(w, "title"), QStringLiteral("Keypad"));
    QCOMPARE(KelvaroTest::textOf(w, "sendingTo"), QStringLiteral("Keys go to ") + m_receiver.hostAndPort());
    m_receiver.clearRequestLog();
    QVERIFY(KelvaroTest::click(w, "btn8seven"));
    QVERIFY(KelvaroTest::click(w, "btn352ok"));
    KelvaroTest::waitForIdle();
    QVERIFY(m_receiver.waitForRequests(2, 5000));
    QStringList keys = m_receiver.keysPressed();
    keys.sort();
    QCOMPARE(keys, (QStringList{"352", "8"}));
    QVERIFY(w.saveScreenshot(KelvaroTest::shot("keypad")));

    // Its endpoint form.
    QVERIFY(KelvaroTest::click(w, "editEndpoint"));
    QVERIFY(KelvaroTest::settle(w));
    QVERIFY(keypad->editingEndpoint());
    QCOMPARE(KelvaroTest::textOf(w, "endpointHost"), m_receiver.hostAndPort());
    QVERIFY(w.saveScreenshot(KelvaroTest::shot("keypad-endpoint")));
    QVERIFY(KelvaroTest::click(w, "cancelEndpoint"));
    QVERIFY(KelvaroTest::settle(w));
    QVERIFY(!keypad->editingEndpoint());
}

KELVARO_WINDOW_TEST_MAIN(TestReceiversWindow)
#include "tst_receiverswindow.moc"

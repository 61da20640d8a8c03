// The receiver list, the settings screen and the full keypad through their controllers: the
// profile store they change, the active receiver they set, the tabs they reset, the confirmation
// they ask for, the keys the keypad puts on the wire (read from the simulator's log), and what a
// save that is killed half-way leaves.
#include "barbuttonitem.h"
#include "connectionstatus.h"
#include "credentialstore.h"
#include "dreamboxlistviewcontroller.h"
#include "e2service.h"
#include "kelvarotest.h"
#include "kelvoviewcontroller.h"
#include "navigationitem.h"
#include "profilestore.h"
#include "rootviewcontroller.h"
#include "settingsviewcontroller.h"
#include "simulatedreceiver.h"
#include "testlog.h"
#include "url.h"

#include <QJsonObject>
#include <QSaveFile>
#include <QtTest>

#include <cstdio>

namespace {

// A credential store that outlives its process, as the platform's does: its secrets sit in a file
// of the test's own temporary folder. After `stopAfter(n)` the process stops for good at its n-th
// change (write or remove), says so on its output, and waits to be killed there.
class FileCredentialStore : public CredentialStore
{
public:
    // Only keeps the path. The file may still be missing at this point, which every read then
    // treats as an empty store.
    explicit FileCredentialStore(QString path) : m_path(std::move(path)) {}

    // Compared with the number of changes this object has made since its construction, not since
    // this call, so arm it before the change it should hit.
    void stopAfter(int changes) { m_stopAfter = changes; }
    // A snapshot of every secret now in the file, which lets a test look for a password without
    // knowing its key.
    QHash<QString, QString> contents() const
    {
        QHash<QString, QString> secrets;
        const QJsonObject all = load();
        for (auto it = all.begin(); it != all.end(); ++it)
            secrets.insert(it.key(), it.value().toString());
        return secrets;
    }

    // An absent key gives nullopt, while a stored empty secret gives an empty string, so the two
    // stay distinct. The error argument is left alone, here and in write and remove.
    std::optional<QString> read(const QString &key, QString *) override
    {
        const QJsonObject all = load();
        return all.contains(key) ? std::optional<QString>(all.value(key).toString()) : std::nullopt;
    }
    // Nothing is cached: the whole file is read, changed and written back. Two objects on the same
    // path, even in two processes, therefore see each other's finished changes.
    bool write(const QString &key, const QString &secret, QString *) override
    {
        QJsonObject all = load();
        all.insert(key, secret);
        return save(all);
    }
    // Removing a key that is not there still rewrites the file and counts as a change for
    // stopAfter.
    bool remove(const QString &key, QString *) override
    {
        QJsonObject all = load();
        all.remove(key);
        return save(all);
    }

private:
    // A missing, unreadable or malformed file reads as an empty object, so the first write needs
    // no file prepared for it.
    QJsonObject load() const
    {
        QFile file(m_path);
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }
    // QSaveFile writes to a temporary file and replaces the target in commit. A process killed in
    // between leaves the previous secrets whole, never half a file.
    bool save(const QJsonObject &all)
    {
        QSaveFile file(m_path);
        // The steps short-circuit: commit runs only if the open and the write succeeded, and a
        // failure leaves the old file in place and returns false.
        const bool saved = file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(all).toJson()) >= 0
                           && file.commit();
        // The stop comes after the commit, so change n is already on disk when the process halts.
        // Failed saves are not counted. The count is at least 1 once compared, so a limit of 0
        // never matches.
        if (saved && ++m_changes == m_stopAfter) {
            std::printf("stopped\n");
            // In the child, stdout is a pipe and so is buffered. Without the flush the parent
            // would not see the word and would run into its timeout.
            std::fflush(stdout);
            // Never returns, so no later step of the save can run before the parent kills the
            // process.
            for (;;)
                QThread::sleep(1);
        }
        return saved;
    }

    QString m_path;
    // Counts per object and is not kept in the file, so a new store on the same path starts from 0
    // again.
    int m_changes = 0;
    // 0 means the store never stops, which is how the parent process uses it.
    int m_stopAfter = 0;
};

// The login of a stored profile: host, user name and password.
QStringList loginOf(const QVariantMap &profile)
{
    // The order matches the before and after lists of the killed-save test, where index 2 is taken
    // as the password.
    return {profile.value(ProfileKey::Hostname).toString(), profile.value(ProfileKey::Username).toString(),
            profile.value(ProfileKey::Password).toString()};
}

// Reads the list held in ConnectionStatus, not the preferences file. A list that was never loaded
// and an empty one both come back empty.
QVariantList list()
{
    return ConnectionStatus::connectionStatus()->myDreamBoxList().value_or(QVariantList());
}

QString readAll(const QString &path)
{
    // A file that cannot be opened gives an empty string, which would satisfy any check that a
    // text is absent. Pair such a check with one for a text that must be there, as the save test
    // does with the host.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A plain screen standing in for a tab's first or a pushed screen.
class Dummy : public ViewController
{
public:
    // The empty URL means there is no page behind the screen; the tests only need its place on a
    // stack.
    explicit Dummy(const QString &name) : ViewController(name, QUrl()) {}
};

// Something in every cache, so a test sees clearCache empty them.
void fillCaches()
{
    ConnectionStatus *status = ConnectionStatus::connectionStatus();
    // One service and one channel name are enough, since cachesEmpty asks whether a cache is set,
    // not what it holds.
    status->setEnigma2Services(E2ServiceList{std::make_shared<e2service>()});
    status->setEnigma1Services(QStringList{QStringLiteral("Favourites")});
}

// True only when all three caches are unset, so a single one left standing makes it false.
bool cachesEmpty()
{
    ConnectionStatus *status = ConnectionStatus::connectionStatus();
    return !status->enigma2Services() && !status->enigma1Services() && !status->enigma2Channels();
}

} // namespace

// QtTest runs initTestCase once, then init and cleanup around every test and every data row. A
// slot ending in _data supplies the rows for the test of the same name. The temporary folder, the
// simulator and the log capture are shared by the whole run, while the store and its credentials
// are made anew each time.
class TestReceivers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstRunShowsTheSeedProfileAtPositionZero();
    void firstStartFillsTheFieldsFromTheSeed();
    void saveWritesProfileAndActiveReceiver_data();
    void saveWritesProfileAndActiveReceiver();
    void selectingAProfileMakesItActiveAndResetsTabs();
    void choosingInEditModeAlsoResetsTabsOneToThree();
    void editModeOpensSettingsOnTheTappedProfile();
    void saveRefusesWhatIsNotAHost_data();
    void saveRefusesWhatIsNotAHost();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void deleteOfANewProfileShowsNothing();
    void unreachableCredentialStoreIsExplained();
    void keypadSendsEachKeyToTheEndpoint_data();
    void keypadSendsEachKeyToTheEndpoint();
    void keypadEndpointIsEditedOnTheKeypad();
    void killedSaveKeepsTheOldOrTheNewProfile_data();
    void killedSaveKeepsTheOldOrTheNewProfile();

private:
    // Gives a test its starting list; a profile's position is its index in the argument.
    void makeProfiles(const QList<QVariantMap> &profiles);

    // Holds the preferences and the secrets files. Declared first, it is destroyed last, so the
    // folder outlives the other members.
    QTemporaryDir m_dir;
    // Shared with m_store. The test keeps its own handle to look at the stored secrets or to make
    // the store unreachable.
    std::shared_ptr<MemoryCredentialStore> m_credentials;
    // The screens take no store argument; they reach this one because init makes it the shared
    // one.
    std::unique_ptr<ProfileStore> m_store;
    std::unique_ptr<sim::SimulatedReceiver> m_receiver;
    // Raised by init and again by the killed-save test, so no two preferences scopes in a run have
    // the same name.
    int m_run = 0;
    std::optional<KelvaroTest::LogCapture> m_log; // made in initTestCase
};

void TestReceivers::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Must come before the first QSettings is made, because setPath does not affect objects that
    // already exist. Without it the tests would use the real user's preferences folder.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    m_log.emplace(); // these tests read the diagnostic lines
    m_receiver = std::make_unique<sim::SimulatedReceiver>();
    QVERIFY(m_receiver->start());
}

void TestReceivers::init()
{
    // A fresh preferences scope and credential store per test: each test is a first run.
    m_credentials = std::make_shared<MemoryCredentialStore>();
    // The number keeps the scopes apart inside the one folder: the first test works in
    // KelvaroReceivers-1, the next in KelvaroReceivers-2, and neither finds what the other saved.
    m_store = std::make_unique<ProfileStore>(QStringLiteral("KelvaroReceivers-%1").arg(++m_run), m_credentials);
    ProfileStore::setShared(m_store.get());
    ConnectionStatus *status = ConnectionStatus::connectionStatus();
    // ConnectionStatus is one object for the whole process, so the list and receiver of the
    // previous test have to be taken out by hand.
    status->setMyDreamBoxList(std::nullopt);
    status->setIsEnigma2(false);
    status->setIpAddress(std::nullopt);
    // The simulator and the log capture live for the whole run. Emptying them here lets a test
    // assert on exact keys and lines.
    m_receiver->clearRequestLog();
    m_receiver->resetState();
    m_log->clear();
}

void TestReceivers::cleanup()
{
    // Work still under way may use the shared store, so it has to finish before the store is taken
    // away.
    KelvaroTest::waitForIdle();
    KelvaroTest::dismissAllPopups();
    // The shared pointer is cleared before the store is destroyed, so it never points at a dead
    // object.
    ProfileStore::setShared(nullptr);
    m_store.reset();
}

void TestReceivers::makeProfiles(const QList<QVariantMap> &profiles)
{
    // The list is loaded before anything is appended, so the new entries join the list of this
    // test's own scope.
    m_store->loadList();
    for (const QVariantMap &p : profiles)
        m_store->appendProfile(p);
}

void TestReceivers::firstRunShowsTheSeedProfileAtPositionZero()
{
    // What the main screen does before it opens the settings screen on a first run.
    m_store->loadList();
    // Seeding only adds a profile to the list. It does not choose an active receiver, as the next
    // line checks.
    m_store->seedListIfEmpty();
    QVERIFY(!m_store->readActiveProfile().host);

    // No position is set, so this also checks that a new settings screen points at position 0 by
    // default.
    SettingsViewController settings;
    QCOMPARE(settings.title(), QStringLiteral("Settings"));
    QCOMPARE(settings.DreamboxListIndexInt(), 0);
    KelvaroTest::appear(&settings);
    QCOMPARE(settings.nameOutlet(), QStringLiteral("Dreambox #1"));
    QCOMPARE(settings.usernameOutlet(), QStringLiteral("root"));
    QCOMPARE(settings.passwordOutlet(), QStringLiteral("quillfen"));
    QCOMPARE(settings.hostnameOutet(), m_store->seedProfile().host);
    QVERIFY(!settings.enigma2Outlet());
    QVERIFY(settings.credentialMessage().isEmpty());

    // The receiver list shows it, unchecked: no active receiver yet.
    DreamboxListViewController receivers;
    KelvaroTest::appear(&receivers);
    QCOMPARE(receivers.tableView()->rowTexts(), QStringList{QStringLiteral("Dreambox #1")});
    QCOMPARE(receivers.tableView()->headerTitle(0), std::optional<QString>(QStringLiteral("Select Dreambox")));
    QCOMPARE(receivers.tableView()->accessoryAt({0, 0}), TableViewCell::None);
    // The trailing space belongs to the logged line, and contains on a string list compares whole
    // lines.
    QVERIFY(m_log->lines().contains(QStringLiteral("DreamboxList Antall myDreamboxList er 1 ")));
}

// As on a real start: the main screen opens the settings screen before the window's first frame,
// and loads and seeds the list after it.
void TestReceivers::firstStartFillsTheFieldsFromTheSeed()
{
    // Puts the application in the state before its first frame, which firstFrameShown ends below.
    // Everything between the two calls runs while the list is not yet loaded.
    Application::instance()->awaitFirstFrame(60000);
    auto *root = new RootViewController;
    NavigationController nav(root);
    KelvaroTest::appear(&nav);
    auto *settings = KelvaroTest::top<SettingsViewController>(&nav);
    QVERIFY(settings);
    // The screen already points at position 0 although there is no profile to show yet. Its fields
    // are checked only after the seed has arrived.
    QCOMPARE(settings->DreamboxListIndexInt(), 0);
    Application::instance()->firstFrameShown();
    // The load and the seeding follow the first frame, so they need the event loop to run before
    // the fields are read.
    KelvaroTest::waitForIdle();

    QCOMPARE(list().size(), 1);
    QCOMPARE(settings->nameOutlet(), QStringLiteral("Dreambox #1"));
    QCOMPARE(settings->usernameOutlet(), QStringLiteral("root"));
    QCOMPARE(settings->passwordOutlet(), QStringLiteral("quillfen"));
    QCOMPARE(settings->hostnameOutet(), m_store->seedProfile().host);
    QVERIFY(!settings->enigma2Outlet());
    QVERIFY(!m_store->readActiveProfile().host);
}

void TestReceivers::saveWritesProfileAndActiveReceiver_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("expectedCount");
    QTest::addColumn<int>("savedAt");
    // The test starts with two profiles. Position -1 appends, giving 3 entries with the new one at
    // index 2. Position 1 overwrites, leaving 2 entries. Position 5 lies past the end, so that row
    // expects the same as -1 and nothing typed is lost.
    QTest::newRow("new profile is appended") << -1 << 3 << 2;
    QTest::newRow("existing profile is replaced") << 1 << 2 << 1;
    QTest::newRow("vanished position is kept as new") << 5 << 3 << 2;
}

void TestReceivers::saveWritesProfileAndActiveReceiver()
{
    QFETCH(int, position);
    QFETCH(int, expectedCount);
    QFETCH(int, savedAt);
    makeProfiles({makeProfile("10.0.0.1", "root", "first-pw", "Living room", true),
                  makeProfile("10.0.0.2", "root", "second-pw", "Bedroom", true)});
    // Filled before the save, so finding them empty at the end shows that the save cleared them.
    fillCaches();

    auto *settings = new SettingsViewController;
    settings->setDreamboxListIndexInt(position);
    NavigationController nav(new Dummy(QStringLiteral("Root")));
    KelvaroTest::appear(&nav);
    nav.pushViewController(settings, false);
    // Only positions 0 and 1 exist in the starting list. For -1 and 5 there is no profile to fill
    // from, so the host field must be empty.
    if (position >= 0 && position < 2)
        QCOMPARE(settings->usernameOutlet(), QStringLiteral("root")); // filled from the profile
    else
        QVERIFY(settings->hostnameOutet().isEmpty()); // a new screen stays empty
    QSignalSpy resigned(settings, &SettingsViewController::resignFirstResponder);

    settings->setHostnameOutet(QStringLiteral("cabin.local:8080"));
    settings->setUsernameOutlet(QStringLiteral("admin"));
    settings->setPasswordOutlet(QStringLiteral("p@ss word/#1"));
    settings->setNameOutlet(QStringLiteral("Cabin"));
    settings->setEnigma2Outlet(false);
    settings->saveSettings();

    const QStringList lines = m_log->lines();
    // If no line matches, indexOf gives -1 and value(-1) an empty string, so the comparison fails
    // instead of crashing. The count is 2 in every row, even where the list ends with 3, because
    // the line reports the list before the change.
    QCOMPARE(lines.value(lines.indexOf(QRegularExpression("^I Save .*"))),
             QStringLiteral("I Save Antall myDreamboxList er 2 "));
    // The save has already popped this screen, yet the test still reads it. Popping therefore must
    // not destroy the screen at once.
    QCOMPARE(settings->title(), QStringLiteral("Saved"));
    QCOMPARE(resigned.count(), 1);
    QCOMPARE(nav.depth(), 1); // back to the previous screen

    const QVariantList profiles = list();
    QCOMPARE(profiles.size(), expectedCount);
    QVariantMap saved = profiles.at(savedAt).toMap();
    // take removes the identifier from the map as it reads it. What is left must equal the five
    // fields of makeProfile exactly, so an extra or missing field fails the next line.
    QVERIFY(!saved.take(ProfileKey::Identifier).toString().isEmpty()); // the store's, beside the five
    QCOMPARE(saved, makeProfile("cabin.local:8080", "admin", "p@ss word/#1", "Cabin", false));
    // Replacing position 1 must leave its neighbour at position 0 alone.
    if (position == 1)
        QCOMPARE(profiles.at(0).toMap().value(ProfileKey::Name).toString(), QStringLiteral("Living room"));

    const ProfileStore::ActiveProfile active = m_store->readActiveProfile();
    QCOMPARE(active.host, std::optional<QString>(QStringLiteral("cabin.local:8080")));
    QCOMPARE(active.user, std::optional<QString>(QStringLiteral("admin")));
    QCOMPARE(active.password, std::optional<QString>(QStringLiteral("p@ss word/#1")));
    QVERIFY(!active.isEnigma2);

    ConnectionStatus *status = ConnectionStatus::connectionStatus();
    QCOMPARE(status->ipAddress(), std::optional<QString>(QStringLiteral("cabin.local:8080")));
    // The user name and password go into this URL, and the password has characters with a meaning
    // of their own there. The expected value comes from the same baseUrl function, so this line
    // checks which values were passed, not how they are encoded.
    QCOMPARE(status->hostNameDNS(), std::optional<QString>(Url::baseUrl("admin", "p@ss word/#1", "cabin.local:8080")));
    QVERIFY(!status->isEnigma2());
    QVERIFY(cachesEmpty());

    // The passwords are in the credential store, never in the plain preferences.
    const QString plain = readAll(m_store->settingsFile());
    // Shows that the file exists and was read; otherwise the absence checks below would also pass
    // on an empty string.
    QVERIFY(plain.contains(QStringLiteral("cabin.local")));
    QVERIFY(!plain.contains(QStringLiteral("p@ss word")));
    QVERIFY(!plain.contains(QStringLiteral("first-pw")));
    QVERIFY(m_credentials->contents().values().contains(QStringLiteral("p@ss word/#1")));
}

void TestReceivers::saveRefusesWhatIsNotAHost_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("position"); // 1: an existing profile, -1: a new one
    // 70000 is above the highest port, 65535. An IPv6 address needs brackets, since in a bare
    // fd00::20 the colons cannot be told from the one before a port. The other refused values
    // carry a path, query, fragment, user name, scheme or space, or are empty.
    const QList<QPair<QString, bool>> hosts = {
        {"dreambox", true}, {"box.local:8080", true}, {"192.168.1.20", true}, {"192.168.1.20:80", true},
        {"[fd00::20]:8080", true},
        {"box.local/#", false}, {"box?x=1", false}, {"box.local/web", false},
        {"evil.example/#", false}, // the login would go to evil.example
        {"root@box.local", false}, {"http://box.local", false}, {"box local", false},
        {"box.local:70000", false}, {"fd00::20", false}, {"", false}};
    // Each of the 15 hosts is tried on an existing and on a new profile, which makes 30 rows. The
    // empty host gets a readable label because the host is part of the row's name.
    for (const auto &[host, accepted] : hosts)
        for (int position : {1, -1})
            QTest::addRow("%s %s", position < 0 ? "new" : "existing", host.isEmpty() ? "(empty)" : qPrintable(host))
                << host << accepted << position;
}

void TestReceivers::saveRefusesWhatIsNotAHost()
{
    QFETCH(QString, host);
    QFETCH(bool, accepted);
    QFETCH(int, position);
    makeProfiles({makeProfile("10.0.0.1", "root", "first-pw", "Living room", true),
                  makeProfile("10.0.0.2", "root", "second-pw", "Bedroom", true)});
    // The active receiver is held twice, in the preferences through the store and in memory
    // through ConnectionStatus. Both are set here because a refused save must leave both alone.
    m_store->writeActiveProfile("10.0.0.1", "root", "first-pw", true);
    ConnectionStatus::connectionStatus()->setActiveReceiver("10.0.0.1", "root", "first-pw", true);
    // Filled after the receiver is set, so whatever that call does to the caches cannot affect the
    // later check.
    fillCaches();
    const QVariantList before = list();
    // The raw file text is kept as well as the list, so that a refused save that touched any other
    // preference would show up too.
    const QString prefsBefore = readAll(m_store->settingsFile());
    const auto credentialsBefore = m_credentials->contents();

    auto *settings = new SettingsViewController;
    settings->setDreamboxListIndexInt(position);
    NavigationController nav(new Dummy(QStringLiteral("Root")));
    KelvaroTest::appear(&nav);
    nav.pushViewController(settings, false);
    // Made after the screen has appeared, so it counts only the messages caused by the typing and
    // the save below.
    QSignalSpy messages(settings, &SettingsViewController::hostMessageChanged);
    settings->setHostnameOutet(host);
    settings->setPasswordOutlet(QStringLiteral("new-pw"));
    settings->setNameOutlet(QStringLiteral("Cabin"));
    // Emptied just before the save, so the later check for an absent save line concerns this
    // attempt alone.
    m_log->clear();
    settings->saveSettings();

    // An accepted host ends the test here; what follows applies to refused hosts only. An accepted
    // save gives no message at all, not even an empty one.
    if (accepted) {
        QVERIFY(settings->hostMessage().isEmpty());
        QCOMPARE(messages.count(), 0);
        QCOMPARE(nav.depth(), 1);
        QCOMPARE(ConnectionStatus::connectionStatus()->ipAddress(), std::optional<QString>(host));
        QCOMPARE(m_store->readActiveProfile().host, std::optional<QString>(host));
        // A new profile makes the list 3 long; replacing position 1 keeps it at 2.
        QCOMPARE(list().size(), position < 0 ? 3 : 2);
        return;
    }
    // Refused: the screen stays with the typed values and a sentence under the host field.
    QCOMPARE(nav.depth(), 2);
    QCOMPARE(settings->title(), QStringLiteral("Settings"));
    QCOMPARE(settings->hostnameOutet(), host);
    QVERIFY(settings->hostMessage().contains(QStringLiteral("Nothing was saved")));
    QCOMPARE(messages.count(), 1);
    // Nothing stored: the list, the active receiver, the preferences and the passwords as they were.
    QCOMPARE(list(), before);
    QCOMPARE(m_store->readActiveProfile().host, std::optional<QString>(QStringLiteral("10.0.0.1")));
    QCOMPARE(ConnectionStatus::connectionStatus()->ipAddress(), std::optional<QString>(QStringLiteral("10.0.0.1")));
    // The caches belong to the receiver that is still active, so a refused save must not clear
    // them.
    QVERIFY(!cachesEmpty());
    QCOMPARE(readAll(m_store->settingsFile()), prefsBefore);
    QCOMPARE(m_credentials->contents(), credentialsBefore);
    QVERIFY(!m_log->lines().contains(QRegularExpression("^I Save ")));

    // Correcting the host clears the sentence; the next save goes through.
    settings->setHostnameOutet(QStringLiteral("cabin.local"));
    // The sentence goes as soon as the host is changed, before any further save.
    QVERIFY(settings->hostMessage().isEmpty());
    settings->saveSettings();
    QCOMPARE(nav.depth(), 1);
    QCOMPARE(m_store->readActiveProfile().host, std::optional<QString>(QStringLiteral("cabin.local")));
    QCOMPARE(list().size(), position < 0 ? 3 : 2);
}

void TestReceivers::selectingAProfileMakesItActiveAndResetsTabs()
{
    // The last two profiles share a host but not a login, which shows below that the check mark
    // goes by host alone.
    makeProfiles({makeProfile("10.0.0.1", "root", "first-pw", "Living room", true),
                  makeProfile("10.0.0.2", "admin", "second-pw", "Bedroom", false),
                  makeProfile("10.0.0.2", "guest", "third-pw", "Bedroom (guest)", false)});
    m_store->writeActiveProfile("10.0.0.1", "root", "first-pw", true);
    ConnectionStatus::connectionStatus()->setActiveReceiver("10.0.0.1", "root", "first-pw", true);
    fillCaches();

    // Five tabs as the app has them; the first four have a screen pushed on their first one.
    TabBarController tabs;
    QList<NavigationController *> stacks;
    QList<int> resetOrder;
    for (int i = 0; i < 4; ++i) {
        auto *nav = new NavigationController(new Dummy(QStringLiteral("Root%1").arg(i)));
        nav->pushViewController(new Dummy(QStringLiteral("Pushed%1").arg(i)), false);
        // Connected after the push above, so only changes made by the tap are recorded. The index
        // is captured by value, since the loop variable is gone by the time the signal comes.
        connect(nav, &NavigationController::viewControllersChanged, this, [&resetOrder, i] { resetOrder << i; });
        stacks << nav;
        tabs.addViewController(nav);
    }
    auto *receivers = new DreamboxListViewController;
    auto *receiverStack = new NavigationController(receivers);
    tabs.addViewController(receiverStack);
    // Index 4 is the fifth tab, the one with the receiver list, so the tap comes from the tab the
    // user is on.
    tabs.setSelectedIndex(4);
    KelvaroTest::appear(&tabs);

    TableView *table = receivers->tableView();
    QCOMPARE(table->rowTexts(), (QStringList{"Living room", "Bedroom", "Bedroom (guest)"}));
    QCOMPARE(table->accessoryAt({0, 0}), TableViewCell::Checkmark);
    QCOMPARE(table->accessoryAt({0, 1}), TableViewCell::None);

    // Outside edit mode the profiles are section 0, so this taps the second one, Bedroom with the
    // admin login.
    table->tapRow(table->flatIndexOf(0, 1));

    const ProfileStore::ActiveProfile active = m_store->readActiveProfile();
    QCOMPARE(active.host, std::optional<QString>(QStringLiteral("10.0.0.2")));
    QCOMPARE(active.user, std::optional<QString>(QStringLiteral("admin")));
    QCOMPARE(active.password, std::optional<QString>(QStringLiteral("second-pw")));
    QVERIFY(!active.isEnigma2);
    ConnectionStatus *status = ConnectionStatus::connectionStatus();
    QCOMPARE(status->hostNameDNS(), std::optional<QString>(Url::baseUrl("admin", "second-pw", "10.0.0.2")));
    QVERIFY(!status->isEnigma2());
    QVERIFY(cachesEmpty());

    // The check mark moved; both profiles of that host carry it.
    QCOMPARE(table->accessoryAt({0, 0}), TableViewCell::None);
    QCOMPARE(table->accessoryAt({0, 1}), TableViewCell::Checkmark);
    QCOMPARE(table->accessoryAt({0, 2}), TableViewCell::Checkmark);

    // Tabs 1 to 3 back on their first screens, in that order; the Remote tab keeps its screen.
    QCOMPARE(resetOrder, (QList<int>{1, 2, 3}));
    // Depth 2 is the first screen plus the pushed one, so nothing was popped on this tab.
    QCOMPARE(stacks[0]->depth(), 2);
    for (int i = 1; i <= 3; ++i)
        QCOMPARE(stacks[i]->depth(), 1);
    QCOMPARE(receiverStack->topViewController(), receivers);
    QCOMPARE(list().size(), 3); // order and contents unchanged
    QCOMPARE(list().at(1).toMap().value(ProfileKey::Name).toString(), QStringLiteral("Bedroom"));
}

void TestReceivers::choosingInEditModeAlsoResetsTabsOneToThree()
{
    // In edit mode a tap opens the settings screen on the list's own stack (the last tab); tabs 1
    // to 3 go back to their first screens all the same, the Remote tab does not.
    makeProfiles({makeProfile("10.0.0.1", "root", "pw", "Living room", true)});
    TabBarController tabs;
    QList<NavigationController *> stacks;
    for (const char *name : {"Remote", "Zap", "Recordings", "Keypad"}) {
        auto *nav = new NavigationController(new Dummy(QString::fromLatin1(name)));
        // The extra screen gives each stack something to lose; a reset then shows as a depth of 1
        // instead of 2.
        nav->pushViewController(new Dummy(QStringLiteral("Pushed")), false);
        stacks << nav;
    }
    auto *receivers = new DreamboxListViewController;
    auto *receiverStack = new NavigationController(receivers);
    tabs.setViewControllers({stacks[0], stacks[1], stacks[2], stacks[3], receiverStack});
    tabs.setSelectedIndex(4);
    KelvaroTest::appear(&tabs);

    receivers->editButtonClicked();
    // Edit mode puts the row for a new receiver in section 0 and moves the profiles to section 1,
    // so (1, 0) is the first profile.
    receivers->tableView()->tapRow(receivers->tableView()->flatIndexOf(1, 0));
    QCOMPARE(receiverStack->depth(), 2);
    QVERIFY(KelvaroTest::top<SettingsViewController>(receiverStack));
    QCOMPARE(stacks[0]->depth(), 2);
    for (int i = 1; i <= 3; ++i)
        QCOMPARE(stacks[i]->depth(), 1);
}

void TestReceivers::editModeOpensSettingsOnTheTappedProfile()
{
    makeProfiles({makeProfile("10.0.0.1", "root", "pw1", "Living room", true),
                  makeProfile("10.0.0.2", "root", "pw2", "Bedroom", true)});
    auto *receivers = new DreamboxListViewController;
    NavigationController nav(receivers);
    KelvaroTest::appear(&nav);
    // The same button object serves both modes. The test keeps this pointer and sees its title and
    // style change with each trigger.
    BarButtonItem *edit = receivers->navigationItem()->rightBarButtonItem();
    QVERIFY(edit);
    QCOMPARE(edit->title(), QStringLiteral("Edit"));
    QCOMPARE(edit->style(), BarButtonItem::Plain);
    QVERIFY(!receivers->editMode());

    edit->trigger();
    QVERIFY(receivers->editMode());
    QCOMPARE(edit->title(), QStringLiteral("Done"));
    QCOMPARE(edit->style(), BarButtonItem::Done);
    TableView *table = receivers->tableView();
    QCOMPARE(table->numberOfSections(), 2);
    QCOMPARE(table->headerTitle(0), std::optional<QString>(QStringLiteral("New")));
    QCOMPARE(table->headerTitle(1), std::optional<QString>(QStringLiteral("Select Dreambox")));
    QCOMPARE(table->rowTexts(), (QStringList{"Add a new Dreambox", "Living room", "Bedroom"}));
    for (const IndexPath &ip : {IndexPath{0, 0}, IndexPath{1, 0}, IndexPath{1, 1}})
        QCOMPARE(table->accessoryAt(ip), TableViewCell::DetailDisclosureButton);

    // The first profile is in section 1: position 0, not a new profile.
    table->tapRow(table->flatIndexOf(1, 0));
    auto *existing = KelvaroTest::top<SettingsViewController>(&nav);
    QVERIFY(existing);
    QCOMPARE(existing->DreamboxListIndexInt(), 0);
    QCOMPARE(existing->nameOutlet(), QStringLiteral("Living room"));
    // Back to the list without animation, so the next tap starts from the list screen again.
    nav.popViewControllerAnimated(false);
    QVERIFY(m_log->lines().contains(QStringLiteral("DreamboxList Antall myDreamboxList er 2 ")));

    table->tapRow(table->flatIndexOf(0, 0));
    auto *fresh = KelvaroTest::top<SettingsViewController>(&nav);
    QVERIFY(fresh);
    // -1 is the position that stands for a new profile; the save below then appends instead of
    // replacing.
    QCOMPARE(fresh->DreamboxListIndexInt(), -1);
    QVERIFY(fresh->nameOutlet().isEmpty());
    fresh->setNameOutlet(QStringLiteral("Cabin"));
    fresh->setHostnameOutet(QStringLiteral("cabin.local"));
    fresh->saveSettings();
    QCOMPARE(nav.topViewController(), receivers);
    // The mode survives the round trip; the new profile is listed.
    QVERIFY(receivers->editMode());
    // The save happened on another screen, so the list has to refresh its rows when it comes back.
    // The new profile is last because it was appended.
    QCOMPARE(table->rowTexts(), (QStringList{"Add a new Dreambox", "Living room", "Bedroom", "Cabin"}));

    edit->trigger();
    QCOMPARE(edit->title(), QStringLiteral("Edit"));
    QCOMPARE(edit->style(), BarButtonItem::Plain);
    // Leaving edit mode takes the section for a new receiver away again.
    QCOMPARE(table->numberOfSections(), 1);
}

void TestReceivers::deleteAsksFirst_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("Delete removes") << true;
    QTest::newRow("Cancel keeps") << false;
}

void TestReceivers::deleteAsksFirst()
{
    QFETCH(bool, confirm);
    makeProfiles({makeProfile("10.0.0.1", "root", "pw1", "Living room", true),
                  makeProfile("10.0.0.2", "root", "pw2", "Bedroom", true),
                  makeProfile("10.0.0.3", "root", "pw3", "Cabin", true)});
    // The active receiver is the very profile to be deleted, at position 1. This is the case where
    // a delete could most easily disturb it.
    m_store->writeActiveProfile("10.0.0.2", "root", "pw2", true);

    auto *settings = new SettingsViewController;
    settings->setDreamboxListIndexInt(1);
    NavigationController nav(new Dummy(QStringLiteral("Root")));
    KelvaroTest::appear(&nav);
    nav.pushViewController(settings, false);
    QVERIFY(settings->deleteEnabled());

    // Only opens the question. The profile is removed when the sheet is answered, so the list is
    // not checked before that.
    settings->deleteAction();
    ActionSheet *sheet = KelvaroTest::lastSheet();
    QVERIFY(sheet);
    QCOMPARE(sheet->title(), QStringLiteral("Are you sure?"));
    QCOMPARE(sheet->buttonTitles(), (QStringList{"Delete", "Cancel"}));
    // The button index is taken from the sheet itself, so the test does not depend on the order of
    // the buttons.
    QVERIFY(KelvaroTest::answerSheet(confirm ? sheet->destructiveButtonIndex() : sheet->cancelButtonIndex()));

    QStringList names;
    for (const QVariant &p : list())
        names << p.toMap().value(ProfileKey::Name).toString();
    if (confirm) {
        QCOMPARE(names, (QStringList{"Living room", "Cabin"}));
        // Confirming also closes the settings screen, as the profile it showed is gone; cancelling
        // leaves it open.
        QCOMPARE(nav.depth(), 1);
    } else {
        QCOMPARE(names, (QStringList{"Living room", "Bedroom", "Cabin"}));
        QCOMPARE(nav.topViewController(), settings);
    }
    // The active profile is never touched by a delete.
    QCOMPARE(m_store->readActiveProfile().host, std::optional<QString>(QStringLiteral("10.0.0.2")));
    // Fails if the answer left the sheet open or brought up a second one.
    QVERIFY(KelvaroTest::sheets().isEmpty());
}

void TestReceivers::deleteOfANewProfileShowsNothing()
{
    makeProfiles({makeProfile("10.0.0.1", "root", "pw1", "Living room", true)});
    SettingsViewController settings;
    settings.setDreamboxListIndexInt(-1);
    KelvaroTest::appear(&settings);
    QVERIFY(!settings.deleteEnabled());
    // Called although deleteEnabled is false: the method must refuse by itself and not rely on a
    // disabled button.
    settings.deleteAction();
    QVERIFY(KelvaroTest::sheets().isEmpty());
    QCOMPARE(list().size(), 1);
}

void TestReceivers::unreachableCredentialStoreIsExplained()
{
    makeProfiles({makeProfile("10.0.0.1", "root", "pw1", "Living room", true)});
    // The position is left at its default of 0, so the save replaces the only profile.
    auto *settings = new SettingsViewController;
    NavigationController nav(new Dummy(QStringLiteral("Root")));
    KelvaroTest::appear(&nav);
    nav.pushViewController(settings, false);
    QVERIFY(settings->credentialMessage().isEmpty());
    QSignalSpy changed(settings, &SettingsViewController::credentialMessageChanged);

    // Switched off only after the profile was stored and the screen shown, so the save is the
    // first step to meet the failure.
    m_credentials->setReachable(false);
    settings->setPasswordOutlet(QStringLiteral("only-this-run"));
    settings->saveSettings();

    // The save went through; the user is told the password was not stored.
    QCOMPARE(nav.depth(), 1);
    // How often the message is announced is left open; at least once is enough for the screen to
    // update.
    QVERIFY(changed.count() >= 1);
    AlertView *alert = KelvaroTest::lastAlert();
    QVERIFY(alert);
    QCOMPARE(alert->title(), QStringLiteral("Password not stored"));
    QVERIFY(alert->message().contains(QStringLiteral("this run only")));
    QCOMPARE(alert->buttonTitles(), QStringList{QStringLiteral("OK")});
    // The alert is closed here, so the check at the end can show that opening the screen raises no
    // new one.
    KelvaroTest::answerAlert(0);

    // It still works for this run, and never lands in the plain file.
    QCOMPARE(m_store->readActiveProfile().password, std::optional<QString>(QStringLiteral("only-this-run")));
    QVERIFY(!readAll(m_store->settingsFile()).contains(QStringLiteral("only-this-run")));

    // Opened again, the screen says so itself, with the store's own reason.
    nav.pushViewController(settings, false);
    QVERIFY(settings->credentialMessage().contains(QStringLiteral("cannot be reached")));
    QVERIFY(settings->credentialMessage().contains(m_store->credentialError()));
    QVERIFY(KelvaroTest::alerts().isEmpty()); // the alert is for the failing save only
}

void TestReceivers::keypadSendsEachKeyToTheEndpoint_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("logLine");
    // The third value is the word logged before the code; only up, down and ok have one. The digit
    // keys are shifted by one: key one sends 2, key nine sends 10 and key zero sends 11.
    const QList<std::tuple<const char *, const char *, const char *>> keys{
        {"btn103up", "103", "UP"}, {"btn108down", "108", "DOWN"}, {"btn105left", "105", ""},
        {"btn106right", "106", ""}, {"btn352ok", "352", "OK"}, {"btn141menu", "141", ""},
        {"btn1exit", "1", ""}, {"btn358info", "358", ""}, {"btn392audi", "392", ""},
        {"btn393video", "393", ""}, {"btn398red", "398", ""}, {"btn399green", "399", ""},
        {"btn400yellow", "400", ""}, {"btn401blue", "401", ""}, {"btn402boqUp", "402", ""},
        {"btn403boqDown", "403", ""}, {"btn407goForward", "407", ""}, {"btn412goBack", "412", ""},
        {"btn113mute", "113", ""}, {"btn114volDown", "114", ""}, {"btn115volUp", "115", ""},
        {"btn2one", "2", ""}, {"btn3two", "3", ""}, {"btn4three", "4", ""}, {"btn5four", "5", ""},
        {"btn6five", "6", ""}, {"btn7six", "7", ""}, {"btn8seven", "8", ""}, {"btn9eight", "9", ""},
        {"btn10nine", "10", ""}, {"btn11zero", "11", ""}};
    for (const auto &[op, code, log] : keys)
        QTest::newRow(op) << QString::fromLatin1(op) << QString::fromLatin1(code) << QString::fromLatin1(log);
}

void TestReceivers::keypadSendsEachKeyToTheEndpoint()
{
    QFETCH(QString, operation);
    QFETCH(QString, code);
    QFETCH(QString, logLine);
    // The endpoint is its own setting: the active receiver points elsewhere, and the endpoint
    // runs Enigma2 yet gets the Enigma1 form.
    ConnectionStatus::connectionStatus()->setActiveReceiver("192.0.2.1", "root", "x", true);
    m_receiver->setFirmware(sim::Firmware::Enigma2);
    // The password has an at sign and a space, so the request succeeds only if the login reaches
    // the simulator intact.
    m_receiver->setCredentials(QStringLiteral("keys"), QStringLiteral("k@y pw"));
    m_store->setKeypadEndpoint({m_receiver->hostAndPort(), QStringLiteral("keys"), QStringLiteral("k@y pw")});

    KelvoViewController keypad;
    KelvaroTest::appear(&keypad);
    // Calls the operation by its name, taken from the data row. invokeMethod returns false for a
    // name the controller does not offer, so a renamed operation fails here.
    QVERIFY(QMetaObject::invokeMethod(&keypad, operation.toLatin1().constData()));
    // The key goes out over the network, so the event loop has to run until the request is done.
    KelvaroTest::waitForIdle();
    // Reset before the checks, because a failing check leaves the function at once and the
    // simulator is shared with the tests that follow.
    m_receiver->setCredentials({}, {});

    QCOMPARE(m_receiver->keysPressed(), QStringList{code});
    // Checks the request path itself: the code follows the question mark directly, with no
    // parameter name.
    QCOMPARE(m_receiver->commandLog().last(), QStringLiteral("/cgi-bin/rc?") + code);
    // The operation's word (if any) before the code, the code once the key went out.
    const QStringList lines = m_log->lines();
    // Looks for a line that is exactly the code, not one that merely contains it.
    const int codeAt = lines.lastIndexOf(code);
    QVERIFY(codeAt >= 0);
    // indexOf gives -1 for a missing word, and -1 is also less than codeAt, so the word's presence
    // is tested separately.
    if (!logLine.isEmpty())
        QVERIFY(lines.indexOf(logLine) >= 0 && lines.indexOf(logLine) < codeAt);
    // Part of the password is enough to look for; no logged line may carry it.
    for (const QString &line : lines)
        QVERIFY(!line.contains(QStringLiteral("k@y")));
}

void TestReceivers::keypadEndpointIsEditedOnTheKeypad()
{
    KelvoViewController keypad;
    KelvaroTest::appear(&keypad);
    // The scope is fresh, so this is the endpoint a user has before changing anything.
    const QString shipped = m_store->keypadEndpoint().host;
    QCOMPARE(keypad.sendingTo(), shipped);
    BarButtonItem *button = keypad.navigationItem()->rightBarButtonItem();
    QVERIFY(button);
    QCOMPARE(button->title(), QStringLiteral("Endpoint"));

    // Cancel drops the edits.
    button->trigger();
    QVERIFY(keypad.editingEndpoint());
    QCOMPARE(button->title(), QStringLiteral("Cancel"));
    QCOMPARE(keypad.endpointUser(), QStringLiteral("root"));
    // Changes only the screen's own copy. The store keeps its value until saveEndpoint.
    keypad.setEndpointHost(QStringLiteral("elsewhere"));
    keypad.cancelEndpoint();
    QVERIFY(!keypad.editingEndpoint());
    QCOMPARE(m_store->keypadEndpoint().host, shipped);
    // Cancelling also puts the stored host back in the field, so a later edit does not start from
    // the dropped text.
    QCOMPARE(keypad.endpointHost(), shipped);

    // Save stores the setting and the keys follow it.
    keypad.editEndpoint();
    // From here the endpoint is the simulator, so the key pressed at the end can be seen arriving.
    keypad.setEndpointHost(m_receiver->hostAndPort());
    keypad.setEndpointUser(QStringLiteral("admin"));
    keypad.setEndpointPassword(QStringLiteral("keypad-secret"));
    keypad.saveEndpoint();
    QVERIFY(!keypad.editingEndpoint());
    QCOMPARE(button->title(), QStringLiteral("Endpoint"));
    QCOMPARE(keypad.sendingTo(), m_receiver->hostAndPort());
    const ProfileStore::KeypadEndpoint stored = m_store->keypadEndpoint();
    QCOMPARE(stored.host, m_receiver->hostAndPort());
    QCOMPARE(stored.user, QStringLiteral("admin"));
    QCOMPARE(stored.password, QStringLiteral("keypad-secret"));
    QVERIFY(!readAll(m_store->settingsFile()).contains(QStringLiteral("keypad-secret")));

    // No new keypad is made: the open screen must use the endpoint just saved.
    keypad.btn11zero();
    KelvaroTest::waitForIdle();
    QCOMPARE(m_receiver->keysPressed(), QStringList{QStringLiteral("11")});
}

void TestReceivers::killedSaveKeepsTheOldOrTheNewProfile_data()
{
    QTest::addColumn<int>("stopAfter");
    // A row whose number is higher than the count of changes the save makes never reaches its
    // stop, so that child runs to the end and reports a finished save.
    for (int changes = 1; changes <= 6; ++changes)
        QTest::addRow("killed after credential store change %d", changes) << changes;
}

// A save on the settings screen, in a child process killed after one of its credential store
// changes (or, past the last, done): the next run finds the old profile or the new one, the same
// in the list and as the active profile, and the password of the other version is gone.
void TestReceivers::killedSaveKeepsTheOldOrTheNewProfile()
{
    QFETCH(int, stopAfter);
    // A scope of its own, apart from the one init made, because the child must open it by name
    // from another process.
    const QString app = QStringLiteral("KelvaroKilledSave-%1").arg(++m_run);
    const QString secrets = m_dir.filePath(app + QStringLiteral(".secrets"));
    // Host, user name and password, in the order loginOf returns them. All three differ between
    // the versions, so a mixture of the two equals neither.
    const QStringList before{QStringLiteral("10.0.0.1"), QStringLiteral("root"), QStringLiteral("old-pw")};
    const QStringList after{QStringLiteral("10.0.0.2"), QStringLiteral("admin"), QStringLiteral("new-pw")};
    {
        // The block ends this store before the child starts, so the two processes do not hold the
        // scope at the same time.
        ProfileStore setup(app, std::make_shared<FileCredentialStore>(secrets));
        setup.loadList();
        setup.appendProfile(makeProfile(before[0], before[1], before[2], QStringLiteral("Living room"), true));
        // The list and the active profile start out equal, which is what the later comparison of
        // the two relies on.
        setup.writeActiveProfile(before[0], before[1], before[2], true);
    }

    QProcess child;
    // The child's error output goes to the test's own, while its standard output stays readable
    // for the one word expected.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Starts this same program again; main sees the flag and runs saveChild instead of the tests.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--save-child"), m_dir.path(), app, secrets, QString::number(stopAfter)});
    QVERIFY(child.waitForStarted());
    // Waits at most 30 seconds, so a child that hangs without a word fails the test instead of
    // blocking it.
    QVERIFY(child.waitForReadyRead(30000));
    const QByteArray said = child.readLine().trimmed();
    QVERIFY2(said == "stopped" || said == "saved", said.constData());
    if (said == "stopped")
        child.kill(); // SIGKILL: no termination notice, no destructors
    // The files are read only after the child has ended, so nothing can change them during the
    // checks.
    QVERIFY(child.waitForFinished(30000));

    // This process still holds the list from the setup above. Cleared, the list can only come from
    // what the next store loads.
    ConnectionStatus::connectionStatus()->setMyDreamBoxList(std::nullopt);
    auto credentials = std::make_shared<FileCredentialStore>(secrets);
    ProfileStore next(app, credentials);
    next.loadList();
    QCOMPARE(list().size(), 1);
    const QStringList entry = loginOf(list().first().toMap());
    const ProfileStore::ActiveProfile active = next.readActiveProfile();
    // A missing value becomes an empty string, which matches neither version, so a lost password
    // fails the comparison.
    const QStringList activeLogin{active.host.value_or(QString()), active.user.value_or(QString()),
                                  active.password.value_or(QString())};
    QVERIFY2(entry == before || entry == after, qPrintable(entry.join(QLatin1Char(' '))));
    QCOMPARE(activeLogin, entry);
    // Once the child has reported a finished save, the old profile is no longer an acceptable
    // result.
    if (said == "saved")
        QCOMPARE(entry, after);
    // Nothing of the other version stays behind in the credential store.
    const QString other = (entry == after ? before : after).at(2);
    QVERIFY2(!credentials->contents().values().contains(other), qPrintable(other));
}

// The child of killedSaveKeepsTheOldOrTheNewProfile: edits the stored profile on the settings
// screen and saves it.
static int saveChild(const QString &dir, const QString &app, const QString &secrets, int stopAfter)
{
    // The child starts without initTestCase, so it has to point QSettings at the parent's folder
    // itself, before it makes the store.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir);
    auto credentials = std::make_shared<FileCredentialStore>(secrets);
    ProfileStore store(app, credentials);
    ProfileStore::setShared(&store);
    store.loadList();
    {
        // Position 0 by default, the only profile there is. The block destroys the screen before
        // the shared store is cleared.
        SettingsViewController settings;
        // Must come before the setters: appearing fills the fields from the profile and would
        // overwrite what was typed.
        KelvaroTest::appear(&settings);
        settings.setHostnameOutet(QStringLiteral("10.0.0.2"));
        settings.setUsernameOutlet(QStringLiteral("admin"));
        settings.setPasswordOutlet(QStringLiteral("new-pw"));
        // Armed last, so nothing before the save can stop the child. The count runs from the
        // creation of the store, however, so a change made while loading would shift which step of
        // the save a row hits.
        credentials->stopAfter(stopAfter);
        settings.saveSettings();
    }
    ProfileStore::setShared(nullptr);
    // Reached only if the save returned, so the parent can tell a finished save from one halted in
    // the credential store.
    std::printf("saved\n");
    std::fflush(stdout);
    return 0;
}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // Six arguments are the program name, the flag and its four values. Anything else goes on to
    // QtTest, which reads its own options from the same list.
    if (argc == 6 && qstrcmp(argv[1], "--save-child") == 0)
        return saveChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                         QString::fromLocal8Bit(argv[4]), QByteArray(argv[5]).toInt());
    // Made after the application object, which the screens and the simulator's event loop need,
    // and destroyed before it.
    TestReceivers test;
    // Lets QtTest find test data relative to this source file.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_receivers.moc"

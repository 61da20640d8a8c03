// The receiver profile store: what each run finds, what a killed run keeps, and where passwords go.
#include "connectionstatus.h"
#include "profilestore.h"
#include "testlog.h"

#include <QtTest>
#include <csignal>

namespace {

QVariantList list()
{
    // No list and an empty list look the same through this helper.
    return ConnectionStatus::connectionStatus()->myDreamBoxList().value_or(QVariantList());
}

// The preferences file as text, followed by every value of the stored profile list: the list is
// stored as one serialized variant whose texts do not appear in the file as written.
QString readAll(const QString &path)
{
    QFile file(path);
    QString text = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    const QSettings stored(path, QSettings::NativeFormat);
    // Keys are added with the values, so a password entry in a stored profile shows up even when
    // its value is empty.
    for (const QVariant &entry : stored.value(QStringLiteral("DreamboxList")).toList()) {
        const QVariantMap profile = entry.toMap();
        for (auto it = profile.cbegin(); it != profile.cend(); ++it)
            text += QLatin1Char('\n') + it.key() + QLatin1Char('=') + it.value().toString();
    }
    return text;
}

// A profile as the user sees it: the five values, without the store's identifier.
QVariantMap fiveValues(QVariantMap profile)
{
    // The identifier is given by the store and cannot be known beforehand; without it a profile
    // can be compared with the result of makeProfile. The map is a copy, so the list itself keeps
    // its identifier.
    profile.remove(ProfileKey::Identifier);
    return profile;
}

QString identifierAt(int position)
{
    // The position has to exist, since at() does not accept one outside the list.
    return list().at(position).toMap().value(ProfileKey::Identifier).toString();
}

QString secretKeyAt(int position)
{
    // The key a profile's password is filed under. It depends on the identifier and not on host,
    // user or position, so it stays the same when those change.
    return QStringLiteral("profile:") + identifierAt(position);
}

bool haveSecretService()
{
    // The variable just has to be set; its value is not looked at.
    return qEnvironmentVariableIsSet("KELVARO_SECRET_SERVICE");
}

// Counts the calls that reach the credential store.
class CountingCredentialStore : public MemoryCredentialStore
{
public:
    std::optional<QString> read(const QString &key, QString *error = nullptr) override
    {
        // Counted before the call is passed on, so a call that fails counts as well.
        ++reads;
        return MemoryCredentialStore::read(key, error);
    }
    bool write(const QString &key, const QString &secret, QString *error = nullptr) override
    {
        ++writes;
        return MemoryCredentialStore::write(key, secret, error);
    }
    int reads = 0, writes = 0;
};

} // namespace

class TestProfiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void firstRunSeedsOneProfileAndNoActiveReceiver();
    void seedFollowsFirmwareFlag_data();
    void seedFollowsFirmwareFlag();
    void seedOnlyWhenEmpty();
    void secondRunFindsTheFirstRunsProfiles_data();
    void secondRunFindsTheFirstRunsProfiles();
    void killedProcessKeepsItsChanges();
    void replaceAndRemoveAddressByPosition();
    void removingTheActiveProfileKeepsTheActiveReceiver();
    void passwordsStayOutOfThePlainFile();
    void plainPasswordsOfAnOlderVersionAreMoved();
    void plainPasswordsStayUntilTheCredentialStoreHasThem();
    void profilesOfOneLoginKeepTheirOwnPasswords();
    void userAndHostEntriesAreMovedOnFirstRead_data();
    void userAndHostEntriesAreMovedOnFirstRead();
    void unreachableCredentialStoreKeepsSecretsForThisRunOnly();
    void settingsHaveShippedDefaults();
    void aSecondRunWritesOnlyChangedSecrets_data();
    void aSecondRunWritesOnlyChangedSecrets();
    void quittingDuringAStoreCallLeavesNothingBehind();
    void theActivePasswordOfTheVersionBeforeIsReadAndReplaced();
    void aStaleLockDoesNotHoldASave_data();
    void aStaleLockDoesNotHoldASave();
    void aReceiverWrittenLaterWaitsForTheNextWrite_data();
    void aReceiverWrittenLaterWaitsForTheNextWrite();

private:
    std::unique_ptr<ProfileStore> makeStore(const QString &app, bool realKeychain);
    QTemporaryDir m_dir;
    // Shared with the stores a test makes one after another, as a system keychain outlives the
    // runs that use it.
    std::shared_ptr<MemoryCredentialStore> m_memory;
    QString m_app;
};

std::unique_ptr<ProfileStore> TestProfiles::makeStore(const QString &app, bool realKeychain)
{
    // A null pointer makes the store use the real keychain. Otherwise it gets the test's memory
    // store, whose contents the test can look at.
    return std::make_unique<ProfileStore>(app, realKeychain ? nullptr : std::shared_ptr<CredentialStore>(m_memory));
}

void TestProfiles::init()
{
    m_dir.~QTemporaryDir();
    new (&m_dir) QTemporaryDir;
    QVERIFY(m_dir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    m_memory = std::make_shared<MemoryCredentialStore>();
    // A fresh application name per test keeps real keychain entries of tests apart.
    m_app = QStringLiteral("KelvaroTest-%1").arg(QRandomGenerator::global()->generate());
    ConnectionStatus::connectionStatus()->setMyDreamBoxList(std::nullopt);
    ConnectionStatus::connectionStatus()->setIsEnigma2(false);
}

void TestProfiles::firstRunSeedsOneProfileAndNoActiveReceiver()
{
    auto store = makeStore(m_app, false);
    std::optional<KelvaroTest::LogCapture> log(std::in_place);
    store->loadList();
    QCOMPARE(list().size(), 0);
    store->seedListIfEmpty();
    const QStringList lines = log->lines();
    log.reset();
    QCOMPARE(lines, QStringList({"Antall myDreamboxList er 0 ", "Antall myDreamboxList er 1 "}));
    QCOMPARE(list().size(), 1);
    const QVariantMap seed = list().first().toMap();
    QCOMPARE(seed.value(ProfileKey::Name).toString(), QString("Dreambox #1"));
    QCOMPARE(seed.value(ProfileKey::Username).toString(), QString("root"));
    QCOMPARE(seed.value(ProfileKey::Password).toString(), QString("quillfen"));
    QCOMPARE(seed.value(ProfileKey::Hostname).toString(), QString("dreambox"));
    QVERIFY(!store->readActiveProfile().host.has_value());
    QVERIFY(!QSettings("Kelvaro", m_app).contains("host_preference"));
}

void TestProfiles::seedFollowsFirmwareFlag_data()
{
    QTest::addColumn<bool>("isEnigma2");
    QTest::addColumn<QString>("flag");
    QTest::newRow("enigma2") << true << "Y";
    QTest::newRow("enigma1") << false << "N";
}

void TestProfiles::seedFollowsFirmwareFlag()
{
    QFETCH(bool, isEnigma2);
    QFETCH(QString, flag);
    auto store = makeStore(m_app, false);
    store->writeActiveProfile("box", "root", "pw", isEnigma2);
    store->loadList();
    // The flag goes from the stored active profile into the singleton before the seeding, and the
    // seeded profile then has to carry it as Y or N.
    ConnectionStatus::connectionStatus()->setIsEnigma2(store->readActiveProfile().isEnigma2);
    store->seedListIfEmpty();
    QCOMPARE(list().first().toMap().value(ProfileKey::IsEnigma2).toString(), flag);
}

void TestProfiles::seedOnlyWhenEmpty()
{
    auto store = makeStore(m_app, false);
    store->loadList();
    // One profile is enough to stop the seeding, whatever it contains.
    store->appendProfile(makeProfile("a", "u", "p", "A", true));
    store->seedListIfEmpty();
    QCOMPARE(list().size(), 1);
    QCOMPARE(list().first().toMap().value(ProfileKey::Name).toString(), QString("A"));
    // Deleting every profile brings a fresh seed on the next appearance.
    store->removeProfile(0);
    store->seedListIfEmpty();
    QCOMPARE(list().first().toMap().value(ProfileKey::Name).toString(), QString("Dreambox #1"));
}

void TestProfiles::secondRunFindsTheFirstRunsProfiles_data()
{
    QTest::addColumn<bool>("realKeychain");
    QTest::newRow("memory credentials") << false;
    QTest::newRow("secret service") << true;
}

void TestProfiles::secondRunFindsTheFirstRunsProfiles()
{
    QFETCH(bool, realKeychain);
    if (realKeychain && !haveSecretService())
        QSKIP("no Secret Service on this bus; ./test starts one");
    {
        auto first = makeStore(m_app, realKeychain);
        first->loadList();
        first->appendProfile(makeProfile("10.0.0.2", "root", "s3cr3t", "Living room", true));
        // An empty password has to come back as an empty text, not as a missing entry; the
        // comparison after the second load would notice the difference.
        first->appendProfile(makeProfile("10.0.0.3", "admin", "", "Bedroom", false));
        first->writeActiveProfile("10.0.0.2", "root", "s3cr3t", true);
        // Asked after the writes, so a keychain that failed on the way is reported here with its
        // own message and not later as a wrong password.
        QVERIFY2(first->credentialStoreReachable(), qPrintable(first->credentialError()));
    }
    // Noted while the first run's list is still in the singleton, since the next step drops that
    // list.
    const QStringList identifiers {identifierAt(0), identifierAt(1)};
    QVERIFY(!identifiers.at(0).isEmpty() && identifiers.at(0) != identifiers.at(1));
    // Without this the second run could show the profiles still in memory instead of those it
    // reads from disk.
    ConnectionStatus::connectionStatus()->setMyDreamBoxList(std::nullopt);
    auto second = makeStore(m_app, realKeychain);
    second->loadList();
    QCOMPARE(list().size(), 2);
    QCOMPARE(fiveValues(list().at(0).toMap()), makeProfile("10.0.0.2", "root", "s3cr3t", "Living room", true));
    QCOMPARE(fiveValues(list().at(1).toMap()), makeProfile("10.0.0.3", "admin", "", "Bedroom", false));
    // Each profile keeps its identity from one run to the next.
    QCOMPARE(QStringList({identifierAt(0), identifierAt(1)}), identifiers);
    const ProfileStore::ActiveProfile active = second->readActiveProfile();
    QCOMPARE(active.host, std::optional<QString>("10.0.0.2"));
    QCOMPARE(active.user, std::optional<QString>("root"));
    QCOMPARE(active.password, std::optional<QString>("s3cr3t"));
    QVERIFY(active.isEnigma2);
}

void TestProfiles::killedProcessKeepsItsChanges()
{
    // Only meaningful with the real store: an in-memory one dies with its process.
    if (!haveSecretService())
        QSKIP("no Secret Service on this bus; ./test starts one");
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Starts this same program again. main recognises the argument and works on the same folder
    // and application name, so parent and child share settings and keychain entries.
    child.start(QCoreApplication::applicationFilePath(), {"--child", m_dir.path(), m_app});
    QVERIFY(child.waitForStarted());
    // The child prints its line after the last change, so once it is here there is nothing left to
    // wait for before the kill.
    QVERIFY(child.waitForReadyRead(30000));
    QCOMPARE(child.readLine().trimmed(), QByteArray("changed"));
    child.kill(); // SIGKILL: no termination notice, no destructors
    QVERIFY(child.waitForFinished());
    // Shows that the child was ended by the kill and did not leave on its own, in which case its
    // destructors could have saved the changes.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    auto store = makeStore(m_app, true);
    store->loadList();
    // Of First, Second and Third the child renamed position 0 and removed position 1, which leaves
    // Renamed and Third.
    QCOMPARE(list().size(), 2);
    QCOMPARE(fiveValues(list().at(0).toMap()), makeProfile("192.168.1.20", "root", "first", "Renamed", true));
    QCOMPARE(fiveValues(list().at(1).toMap()), makeProfile("192.168.1.30", "root", "third", "Third", false));
}

// The child run: changes the list in every way, says so, and waits to be killed.
static int childRun(const QString &dir, const QString &app)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir);
    // Without a second argument the store uses the real keychain, the one that still has the
    // passwords after the process is gone.
    ProfileStore store(app);
    store.loadList();
    store.appendProfile(makeProfile("192.168.1.20", "root", "first", "First", true));
    store.appendProfile(makeProfile("192.168.1.21", "root", "second", "Second", true));
    store.appendProfile(makeProfile("192.168.1.30", "root", "third", "Third", false));
    store.replaceProfile(0, makeProfile("192.168.1.20", "root", "first", "Renamed", true));
    store.removeProfile(1);
    std::printf("changed\n");
    // Output to a pipe is buffered; without the flush the line would stay in the child and the
    // parent would wait until its time is up.
    std::fflush(stdout);
    // The function does not return, so the store is not destroyed and each change must already
    // have been saved by the call that made it.
    for (;;)
        QThread::sleep(1);
}

void TestProfiles::replaceAndRemoveAddressByPosition()
{
    auto store = makeStore(m_app, false);
    store->loadList();
    store->appendProfile(makeProfile("a", "u", "pa", "A", true));
    store->appendProfile(makeProfile("b", "u", "pb", "B", true));
    store->appendProfile(makeProfile("c", "u", "pc", "C", false));
    const QString removedKey = secretKeyAt(0);
    const QString replacedKey = secretKeyAt(1);
    store->replaceProfile(1, makeProfile("b1", "u", "pb", "B1", false));
    QCOMPARE(secretKeyAt(1), replacedKey); // the same profile, with new values
    // A new password goes under a new key: the stored list names the old one until it names it.
    store->replaceProfile(1, makeProfile("b2", "u", "pb2", "B2", false));
    QCOMPARE(list().at(1).toMap().value(ProfileKey::Name).toString(), QString("B2"));
    const QString newPasswordKey = secretKeyAt(1);
    QVERIFY(newPasswordKey != replacedKey);
    store->removeProfile(0);
    QCOMPARE(list().size(), 2);
    QCOMPARE(list().at(0).toMap().value(ProfileKey::Name).toString(), QString("B2"));
    QCOMPARE(list().at(1).toMap().value(ProfileKey::Name).toString(), QString("C"));
    // Secrets of profiles that are gone do not linger.
    const QHash<QString, QString> secrets = m_memory->contents();
    QVERIFY(!secrets.contains(removedKey));
    QVERIFY(!secrets.contains(replacedKey));
    QCOMPARE(secrets.value(newPasswordKey), QString("pb2"));
    QCOMPARE(secrets.value(secretKeyAt(1)), QString("pc"));
    QCOMPARE(secrets.size(), 2);
    // Positions beyond the list change nothing.
    store->replaceProfile(5, makeProfile("x", "x", "x", "X", true));
    store->removeProfile(-1);
    QCOMPARE(list().size(), 2);
}

void TestProfiles::removingTheActiveProfileKeepsTheActiveReceiver()
{
    auto store = makeStore(m_app, false);
    store->loadList();
    store->appendProfile(makeProfile("box", "root", "pw", "Box", true));
    store->writeActiveProfile("box", "root", "pw", true);
    // Removing a profile touches the list and that profile's secret. The active receiver has its
    // own entries, so the user stays connected to a box that is no longer listed.
    store->removeProfile(0);
    QVERIFY(list().isEmpty());
    const ProfileStore::ActiveProfile active = store->readActiveProfile();
    QCOMPARE(active.host, std::optional<QString>("box"));
    QCOMPARE(active.password, std::optional<QString>("pw"));
    QVERIFY(active.isEnigma2);
}

void TestProfiles::passwordsStayOutOfThePlainFile()
{
    auto store = makeStore(m_app, false);
    store->loadList();
    store->appendProfile(makeProfile("box", "root", "Tr0ub4dor&3", "Box", true));
    store->writeActiveProfile("box", "root", "correct horse", true);
    store->writeList();
    const QString file = readAll(store->settingsFile());
    QVERIFY(file.contains("DreamboxList"));
    QVERIFY(file.contains("host_preference"));
    QVERIFY(!file.contains("Tr0ub4dor"));
    QVERIFY(!file.contains("correct horse"));
    // No value under the key; the one under it names the password's credential store entry.
    QVERIFY(!QSettings(store->settingsFile(), QSettings::NativeFormat).contains("password_preference"));
    QCOMPARE(m_memory->contents().value(secretKeyAt(0)), QString("Tr0ub4dor&3"));
    // In the credential store, where the next run finds it.
    QVERIFY(m_memory->contents().values().contains("correct horse"));
    QCOMPARE(makeStore(m_app, false)->readActiveProfile().password, std::optional<QString>("correct horse"));
}

void TestProfiles::plainPasswordsOfAnOlderVersionAreMoved()
{
    {
        // Uses the organisation and application name of the store, so both work on the same file.
        // The object goes out of scope before the store is made, which writes the values to disk.
        QSettings old("Kelvaro", m_app);
        old.setValue("DreamboxList", QVariantList{makeProfile("box", "root", "legacy1", "Box", true)});
        old.setValue("host_preference", "box");
        old.setValue("username_preference", "root");
        old.setValue("password_preference", "legacy2");
        old.setValue("isEnigma2_preference", true);
    }
    auto store = makeStore(m_app, false);
    store->loadList();
    QCOMPARE(list().first().toMap().value(ProfileKey::Password).toString(), QString("legacy1"));
    // The list and the active profile have both been read by now, so both kinds of plain password
    // have had their chance to move before the file is examined.
    QCOMPARE(store->readActiveProfile().password, std::optional<QString>("legacy2"));
    const QString file = readAll(store->settingsFile());
    QVERIFY(!file.contains("legacy1"));
    QVERIFY(!file.contains("legacy2"));
    QCOMPARE(m_memory->contents().value(secretKeyAt(0)), QString("legacy1"));
    QCOMPARE(m_memory->contents().value("password_preference"), QString("legacy2"));
}

void TestProfiles::plainPasswordsStayUntilTheCredentialStoreHasThem()
{
    {
        QSettings old("Kelvaro", m_app);
        old.setValue("DreamboxList", QVariantList{makeProfile("box", "root", "legacy1", "Box", true),
                                                  makeProfile("attic", "root", "legacy3", "Attic", false)});
        old.setValue("host_preference", "box");
        old.setValue("password_preference", "legacy2");
    }
    // First run after the update, with the credential store away: the passwords are used and
    // stay where they were.
    m_memory->setReachable(false);
    {
        auto store = makeStore(m_app, false);
        store->loadList();
        // The user notices nothing: the password is in the list as usual, although it could not be
        // moved.
        QCOMPARE(list().first().toMap().value(ProfileKey::Password).toString(), QString("legacy1"));
        QCOMPARE(store->readActiveProfile().password, std::optional<QString>("legacy2"));
        // A change of another profile writes the list again: the old passwords still stay, the
        // changed one is not written in clear.
        store->replaceProfile(1, makeProfile("attic", "root", "changed", "Attic", false));
        // Saves again with the credential store still away. The first profile was not changed, so
        // its old entry has to survive this, as nothing else holds that password.
        store->writeList();
        const QString file = readAll(store->settingsFile());
        QVERIFY(file.contains("legacy1"));
        QVERIFY(file.contains("legacy2"));
        // The second profile's old password is obsolete after the replacement, and the new one may
        // not be written in clear, so the file holds neither.
        QVERIFY(!file.contains("legacy3"));
        QVERIFY(!file.contains("changed"));
    }
    // The next run, store still away, reads them as before.
    ConnectionStatus::connectionStatus()->setMyDreamBoxList(std::nullopt);
    {
        auto store = makeStore(m_app, false);
        store->loadList();
        QCOMPARE(list().first().toMap().value(ProfileKey::Password).toString(), QString("legacy1"));
        QCOMPARE(store->readActiveProfile().password, std::optional<QString>("legacy2"));
    }
    // Once the store answers, they move and leave the plain file.
    m_memory->setReachable(true);
    ConnectionStatus::connectionStatus()->setMyDreamBoxList(std::nullopt);
    auto store = makeStore(m_app, false);
    store->loadList();
    // Besides checking the value, this gives the store the occasion to deal with the active
    // password before the file is read.
    QCOMPARE(store->readActiveProfile().password, std::optional<QString>("legacy2"));
    QVERIFY(store->credentialStoreReachable());
    const QString file = readAll(store->settingsFile());
    QVERIFY(!file.contains("legacy1"));
    QVERIFY(!file.contains("legacy2"));
    QCOMPARE(m_memory->contents().value(secretKeyAt(0)), QString("legacy1"));
    QCOMPARE(m_memory->contents().value("password_preference"), QString("legacy2"));
}

void TestProfiles::profilesOfOneLoginKeepTheirOwnPasswords()
{
    // Two receivers behind one address (port forwarding aside), or one receiver under two names.
    {
        auto first = makeStore(m_app, false);
        first->loadList();
        // Same host and user for both profiles, so a key built from the login would let the second
        // password overwrite the first.
        first->appendProfile(makeProfile("gateway.example", "root", "living-pw", "Living room", true));
        first->appendProfile(makeProfile("gateway.example", "root", "cabin-pw", "Cabin", true));
    }
    ConnectionStatus::connectionStatus()->setMyDreamBoxList(std::nullopt);
    auto second = makeStore(m_app, false);
    second->loadList();
    QCOMPARE(list().size(), 2);
    QCOMPARE(list().at(0).toMap().value(ProfileKey::Password).toString(), QString("living-pw"));
    QCOMPARE(list().at(1).toMap().value(ProfileKey::Password).toString(), QString("cabin-pw"));
    // Removing one leaves the other's password alone.
    second->removeProfile(0);
    ConnectionStatus::connectionStatus()->setMyDreamBoxList(std::nullopt);
    // A third run is needed to show that the removal reached disk and credential store, and not
    // just the list in memory.
    auto third = makeStore(m_app, false);
    third->loadList();
    QCOMPARE(list().size(), 1);
    QCOMPARE(list().at(0).toMap().value(ProfileKey::Password).toString(), QString("cabin-pw"));
}

void TestProfiles::userAndHostEntriesAreMovedOnFirstRead_data()
{
    QTest::addColumn<bool>("reachableAtFirst");
    QTest::newRow("credential store there") << true;
    QTest::newRow("credential store away at first") << false;
}

void TestProfiles::userAndHostEntriesAreMovedOnFirstRead()
{
    QFETCH(bool, reachableAtFirst);
    // As the previous version left things: no identifiers, passwords filed by user and host.
    {
        QSettings old("Kelvaro", m_app);
        // makeProfile adds a password entry even for an empty text. It is taken out so that the
        // profile has none and the store must look in the credential store.
        QVariantMap box = makeProfile("box", "root", QString(), "Box", true);
        box.remove(ProfileKey::Password);
        QVariantMap again = makeProfile("box", "root", QString(), "Box again", true);
        again.remove(ProfileKey::Password);
        QVariantMap other = makeProfile("attic", "admin", QString(), "Attic", false);
        other.remove(ProfileKey::Password);
        old.setValue("DreamboxList", QVariantList{box, again, other});
    }
    // Written while the memory store is still reachable. Box and Box again have the same login and
    // therefore share this one entry.
    m_memory->write("profile:root@box", "shared-pw");
    m_memory->write("profile:admin@attic", "attic-pw");
    m_memory->setReachable(reachableAtFirst);
    {
        auto store = makeStore(m_app, false);
        store->loadList();
        // With the credential store away the first load has no password to show; that case checks
        // that the move succeeds on the next run.
        if (reachableAtFirst) {
            QCOMPARE(list().at(0).toMap().value(ProfileKey::Password).toString(), QString("shared-pw"));
            QCOMPARE(list().at(1).toMap().value(ProfileKey::Password).toString(), QString("shared-pw"));
            QCOMPARE(list().at(2).toMap().value(ProfileKey::Password).toString(), QString("attic-pw"));
        }
    }
    // Asks QSettings for the path, because the store that knew it is gone by now.
    const QString file = readAll(QSettings("Kelvaro", m_app).fileName());
    // Both test passwords end in -pw, so one search covers them, whether or not the store could be
    // reached.
    QVERIFY(!file.contains("-pw"));
    // The next run finds every password under its profile's own identifier, the old entries gone.
    m_memory->setReachable(true);
    ConnectionStatus::connectionStatus()->setMyDreamBoxList(std::nullopt);
    auto store = makeStore(m_app, false);
    store->loadList();
    QCOMPARE(list().size(), 3);
    QCOMPARE(list().at(0).toMap().value(ProfileKey::Password).toString(), QString("shared-pw"));
    QCOMPARE(list().at(1).toMap().value(ProfileKey::Password).toString(), QString("shared-pw"));
    QCOMPARE(list().at(2).toMap().value(ProfileKey::Password).toString(), QString("attic-pw"));
    const QHash<QString, QString> secrets = m_memory->contents();
    QCOMPARE(secrets.value(secretKeyAt(0)), QString("shared-pw"));
    QCOMPARE(secrets.value(secretKeyAt(1)), QString("shared-pw"));
    QCOMPARE(secrets.value(secretKeyAt(2)), QString("attic-pw"));
    // The shared entry goes away although two profiles drew on it, so both must have their own
    // copy by then; the three checks above confirm that.
    QVERIFY(!secrets.contains("profile:root@box"));
    QVERIFY(!secrets.contains("profile:admin@attic"));
    // Now apart: a new password for one leaves the other's.
    store->replaceProfile(1, makeProfile("box", "root", "new-pw", "Box again", true));
    QCOMPARE(m_memory->contents().value(secretKeyAt(0)), QString("shared-pw"));
    QCOMPARE(m_memory->contents().value(secretKeyAt(1)), QString("new-pw"));
}

void TestProfiles::unreachableCredentialStoreKeepsSecretsForThisRunOnly()
{
    auto store = makeStore(m_app, false);
    m_memory->setReachable(false);
    QSignalSpy failures(store.get(), &ProfileStore::credentialStoreFailed);
    std::optional<KelvaroTest::LogCapture> log(std::in_place);
    store->loadList();
    store->appendProfile(makeProfile("box", "root", "hunter2", "Box", true));
    store->writeActiveProfile("box", "root", "hunter2", true);
    const QStringList lines = log->lines();
    log.reset();
    QVERIFY(!store->credentialStoreReachable());
    QVERIFY(!failures.isEmpty());
    QCOMPARE(store->readActiveProfile().password, std::optional<QString>("hunter2"));
    QVERIFY(!readAll(store->settingsFile()).contains("hunter2"));
    QCOMPARE(lines.filter("Credential store unavailable").size(), 1);
    QVERIFY(lines.filter("hunter2").isEmpty());
    // The next run, with the store still away, has no password rather than a clear-text one.
    ConnectionStatus::connectionStatus()->setMyDreamBoxList(std::nullopt);
    auto next = makeStore(m_app, false);
    next->loadList();
    QVERIFY(!list().first().toMap().contains(ProfileKey::Password));
    QVERIFY(!next->readActiveProfile().password.has_value());
}

void TestProfiles::settingsHaveShippedDefaults()
{
    auto store = makeStore(m_app, false);
    // Nothing has been stored under this application name yet, so these are the built-in values.
    const ProfileStore::KeypadEndpoint keypad = store->keypadEndpoint();
    QCOMPARE(keypad.user, QString("root"));
    QCOMPARE(keypad.password, QString("quillfen"));
    QCOMPARE(keypad.host, QString("dreambox"));
    // The braces fill the endpoint as host, user, password, in this order.
    store->setKeypadEndpoint({"10.0.0.9", "admin", "k3y"});
    // A second store reads what the first has just set while the first still exists, so
    // setKeypadEndpoint must have saved at once.
    auto later = makeStore(m_app, false);
    QCOMPARE(later->keypadEndpoint().host, QString("10.0.0.9"));
    QCOMPARE(later->keypadEndpoint().password, QString("k3y"));
    QVERIFY(!readAll(store->settingsFile()).contains("k3y"));
}

// The version before kept the active password under "password_preference" in the credential
// store, and on its own saves writes it there again and removes the plain key.
void TestProfiles::theActivePasswordOfTheVersionBeforeIsReadAndReplaced()
{
    const auto olderVersionSaves = [this](const QString &host, const QString &password) {
        QSettings older("Kelvaro", m_app);
        m_memory->write("password_preference", password);
        older.remove("password_preference");
        older.setValue("host_preference", host);
        older.setValue("username_preference", "root");
        older.setValue("isEnigma2_preference", true);
    };
    olderVersionSaves("box", "older-pw");
    QCOMPARE(makeStore(m_app, false)->readActiveProfile().password, std::optional<QString>("older-pw"));

    makeStore(m_app, false)->writeActiveProfile("attic", "root", "newer-pw", true);
    QVERIFY(!m_memory->contents().values().contains("older-pw"));
    // What the older version reads: the host, and no password rather than one for another host.
    {
        const QSettings older("Kelvaro", m_app);
        QCOMPARE(older.value("host_preference").toString(), QString("attic"));
        QVERIFY(!older.value("password_preference").isValid());
    }
    QCOMPARE(makeStore(m_app, false)->readActiveProfile().password, std::optional<QString>("newer-pw"));

    // Back on the older version, which saves again: this version then reads what it saved.
    olderVersionSaves("cellar", "oldest-pw");
    const ProfileStore::ActiveProfile active = makeStore(m_app, false)->readActiveProfile();
    QCOMPARE(active.host, std::optional<QString>("cellar"));
    QCOMPARE(active.password, std::optional<QString>("oldest-pw"));
}

void TestProfiles::aStaleLockDoesNotHoldASave_data()
{
    QTest::addColumn<QString>("lock");
    QTest::newRow("left empty by a run killed while making it") << "empty";
    QTest::newRow("naming a killed run whose number this run has now") << "own";
    QTest::newRow("naming a killed run") << "dead";
}

// The preferences file's lock file as a killed run left it; a save in a new run (a child, so that
// a save that waits can be given up on) writes at once, not after the lock's 30 s.
void TestProfiles::aStaleLockDoesNotHoldASave()
{
    QFETCH(QString, lock);
    QString deadPid = QStringLiteral("0");
    if (lock == QLatin1String("dead")) {
        QProcess ended;
        ended.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--end")});
        QVERIFY(ended.waitForStarted());
        deadPid = QString::number(ended.processId());
        QVERIFY(ended.waitForFinished(30000));
    }
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--lock-child"), m_dir.path(), m_app, lock, deadPid});
    QVERIFY(child.waitForStarted());
    const auto stop = qScopeGuard([&child] {
        if (child.state() != QProcess::NotRunning) {
            child.kill();
            child.waitForFinished();
        }
    });
    QTRY_VERIFY_WITH_TIMEOUT(child.state() == QProcess::NotRunning, 10000);
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    const QSettings stored(QStringLiteral("Kelvaro"), m_app);
    QCOMPARE(stored.value("host_preference").toString(), QStringLiteral("10.9.8.7"));
    QVERIFY(!QFileInfo::exists(stored.fileName() + QStringLiteral(".lock")));
}

// The child of aStaleLockDoesNotHoldASave: leaves the lock file, then saves.
void TestProfiles::aReceiverWrittenLaterWaitsForTheNextWrite_data()
{
    QTest::addColumn<bool>("endTheStore"); // else the next write of the list takes it along
    QTest::newRow("next write") << false;
    QTest::newRow("end of the store") << true;
}

void TestProfiles::aReceiverWrittenLaterWaitsForTheNextWrite()
{
    QFETCH(bool, endTheStore);
    auto store = makeStore(m_app, false);
    const QString file = store->settingsFile();
    store->writeActiveReceiver("192.168.1.40", "root", true, ProfileStore::Write::Later);
    // What QSettings holds it writes from the event loop: at start, that would be before the
    // first frame.
    QCoreApplication::sendPostedEvents();
    QVERIFY(!readAll(file).contains("192.168.1.40"));
    const ProfileStore::ActiveProfile active = store->readActiveReceiver();
    QCOMPARE(active.host, std::optional<QString>("192.168.1.40"));
    QCOMPARE(active.user, std::optional<QString>("root"));
    QVERIFY(active.isEnigma2);

    if (endTheStore)
        store.reset();
    else
        store->writeList();
    QVERIFY(readAll(file).contains("192.168.1.40"));
    store = makeStore(m_app, false);
    QCOMPARE(store->readActiveReceiver().host, std::optional<QString>("192.168.1.40"));
    QVERIFY(store->readActiveReceiver().isEnigma2);
}

static int lockChild(const QString &dir, const QString &app, const QString &lock, const QString &deadPid)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir);
    const QString path = QSettings(QStringLiteral("Kelvaro"), app).fileName() + QStringLiteral(".lock");
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return 3;
    // As QLockFile writes it: process number, program, host, machine and boot.
    const QByteArray pid = lock == QLatin1String("own") ? QByteArray::number(QCoreApplication::applicationPid())
                                                         : deadPid.toLatin1();
    if (lock != QLatin1String("empty"))
        file.write(pid + '\n' + QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + '\n'
                   + QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n'
                   + QSysInfo::bootUniqueId() + '\n');
    file.close();
    // Older than the moment a live creator takes to fill it in.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-5);
    if (!file.open(QIODevice::ReadWrite) || !file.setFileTime(before, QFileDevice::FileModificationTime))
        return 4;
    file.close();
    ProfileStore store(app, std::make_shared<MemoryCredentialStore>());
    store.writeActiveProfile(QStringLiteral("10.9.8.7"), QStringLiteral("root"), QStringLiteral("pw"), true);
    return 0;
}

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--child") == 0) {
        QCoreApplication app(argc, argv);
        return childRun(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    if (argc == 6 && qstrcmp(argv[1], "--lock-child") == 0) {
        QCoreApplication app(argc, argv);
        return lockChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                         QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5]));
    }
    if (argc == 2 && qstrcmp(argv[1], "--end") == 0)
        return 0;
    QCoreApplication app(argc, argv);
    TestProfiles test;
    return QTest::qExec(&test, argc, argv);
}

void TestProfiles::aSecondRunWritesOnlyChangedSecrets_data()
{
    QTest::addColumn<QString>("password"); // the second run's
    QTest::addColumn<int>("writes");
    // Writing a value that is already stored must not reach the credential store as a write;
    // looking it up first is allowed.
    QTest::newRow("unchanged") << "pw1" << 0;
    QTest::newRow("changed") << "pw2" << 2; // the active password and the keypad's
}

// As the demo does at every start: the same active profile and keypad endpoint written again.
void TestProfiles::aSecondRunWritesOnlyChangedSecrets()
{
    QFETCH(QString, password);
    QFETCH(int, writes);
    auto counting = std::make_shared<CountingCredentialStore>();
    {
        ProfileStore first(m_app, counting);
        first.writeActiveProfile("box:80", "root", "pw1", true);
        first.setKeypadEndpoint({"box:80", "root", "pw1"});
    }
    counting->writes = 0;
    counting->reads = 0;
    ProfileStore second(m_app, counting);
    second.writeActiveProfile("box:80", "root", password, true);
    second.setKeypadEndpoint({"box:80", "root", password});
    QCOMPARE(counting->writes, writes);
    // What it holds is what the second run wrote.
    QCOMPARE(*second.readActiveProfile().password, password);
    QCOMPARE(second.keypadEndpoint().password, password);
    // Also for the next run, and the password it replaced does not linger: the active one and the
    // keypad's are all there is.
    QCOMPARE(ProfileStore(m_app, counting).readActiveProfile().password, std::optional<QString>(password));
    QCOMPARE(counting->contents().size(), 2);
}

// Quitting ends every event loop at once, also the one a call to the real credential store waits
// in. Such a call gives up; the store's answer, still on its way, must not reach a job that is gone
// (it did: a crash at exit, or a use-after-free under AddressSanitizer).
void TestProfiles::quittingDuringAStoreCallLeavesNothingBehind()
{
    if (!haveSecretService())
        QSKIP("no Secret Service on this bus; ./test starts one");
    KeychainCredentialStore store(m_app);
    // Gives the entry a known value while loops still run, so the read at the end has something to
    // find whatever becomes of the second write.
    QVERIFY(store.write(QStringLiteral("probe"), QStringLiteral("before")));

    QCoreApplication::exit(0); // from here until the next exec() no event loop runs
    QString error;
    // The call waits in an event loop that ends at once, so it has to report failure with a reason
    // instead of hanging or claiming success.
    QVERIFY(!store.write(QStringLiteral("probe"), QStringLiteral("during"), &error));
    QCOMPARE(error, QStringLiteral("The application is quitting."));
    QVERIFY(!store.read(QStringLiteral("probe"), &error).has_value());
    // The abandoned jobs' answers arrive now and find their jobs still there.
    QTest::qWait(1500);
    // The quit is queued before exec starts, so the loop below finds it waiting and ends soon
    // after it has begun.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    QCoreApplication::exec(); // ends the quitting: loops run again

    // The store is still usable, and the abandoned write went through or not, nothing else.
    const std::optional<QString> now = store.read(QStringLiteral("probe"), &error);
    QVERIFY2(now.has_value(), qPrintable(error));
    // Giving up does not call back a request already sent, so either value is right.
    QVERIFY(*now == QStringLiteral("before") || *now == QStringLiteral("during"));
    // The entry is in the real keychain and would otherwise stay there after the test.
    QVERIFY(store.remove(QStringLiteral("probe")));
}

#include "tst_profiles.moc"

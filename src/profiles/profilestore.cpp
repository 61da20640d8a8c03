#include "profilestore.h"

#include <utility>

#include "activereceiver.h"
#include "log.h"
#include "profilelist.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLockFile>
#include <QSet>
#include <QSysInfo>
#include <QThread>
#include <QUuid>

namespace {

const QString ListKey = QStringLiteral("DreamboxList");
const QString HostKey = QStringLiteral("host_preference");
const QString UserKey = QStringLiteral("username_preference");
const QString PasswordKey = QStringLiteral("password_preference");
const QString FirmwareKey = QStringLiteral("isEnigma2_preference");
// The credential store key of the active password. Kept under "password_preference": an older
// version that writes the active profile removes that key, and this one with it, so the password
// it filed under "password_preference" is the one read again.
const QString ActiveSecretKey = QStringLiteral("password_preference/secret");
const QString PendingSecretsKey = QStringLiteral("PendingSecrets");

// The two settings with shipped defaults: the seed profile and the keypad endpoint. Their
// passwords are secrets like any other.
const QString SeedNameKey = QStringLiteral("Settings/SeedName");
const QString SeedUserKey = QStringLiteral("Settings/SeedUsername");
const QString SeedHostKey = QStringLiteral("Settings/SeedHostname");
const QString SeedPasswordSecret = QStringLiteral("setting:SeedPassword");
const QString KeypadHostKey = QStringLiteral("Settings/KeypadHostname");
const QString KeypadUserKey = QStringLiteral("Settings/KeypadUsername");
const QString KeypadPasswordSecret = QStringLiteral("setting:KeypadPassword");

const QString DefaultHost = QStringLiteral("dreambox");
const QString DefaultUser = QStringLiteral("root");
const QString DefaultPassword = QStringLiteral("quillfen");
const QString DefaultSeedName = QStringLiteral("Dreambox #1");

// Empty for a map without an identifier; loadList, replaceProfile and listWithIdentifiers take
// that as the sign to create one.
QString identifierOf(const QVariantMap &profile)
{
    return profile.value(ProfileKey::Identifier).toString();
}

QString newIdentifier()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString profileSecretKey(const QString &identifier)
{
    return QStringLiteral("profile:") + identifier;
}

// Where versions without identifiers filed a profile's password.
QString userAndHostSecretKey(const QVariantMap &profile)
{
    return QStringLiteral("profile:") + profile.value(ProfileKey::Username).toString() + QLatin1Char('@')
           + profile.value(ProfileKey::Hostname).toString();
}

QSet<QString> identifiersIn(const QVariantList &list)
{
    QSet<QString> identifiers;
    for (const QVariant &entry : list)
        identifiers.insert(identifierOf(entry.toMap()));
    // Entries without an identifier all add the empty string. It is dropped so that the set
    // difference in writeList cannot lead to removing the bare key "profile:".
    identifiers.remove(QString());
    return identifiers;
}

// Keeps a key that was never stored (none) apart from one stored as empty text.
std::optional<QString> optionalText(const QSettings &settings, const QString &key)
{
    const QVariant value = settings.value(key);
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

// Neither pointer is ever deleted here, so whoever sets a store must keep it alive for as long as
// it can be reached through them.
ProfileStore *sharedStore = nullptr;
ProfileStore *ownStore = nullptr; // the user's own store while the demo runs

} // namespace

QVariantMap makeProfile(const QString &host, const QString &user, const QString &password,
                        const QString &name, bool isEnigma2)
{
    // The firmware flag is kept as the text "Y" or "N", not as a boolean. No identifier is set;
    // the code that puts the profile into the list adds it.
    return {{ProfileKey::Hostname, host},
            {ProfileKey::Username, user},
            {ProfileKey::Password, password},
            {ProfileKey::Name, name},
            {ProfileKey::IsEnigma2, isEnigma2 ? QStringLiteral("Y") : QStringLiteral("N")}};
}

ProfileStore::ProfileStore(const QString &applicationName, std::shared_ptr<CredentialStore> credentials,
                           QObject *parent)
    : QObject(parent)
    , m_settings(QStringLiteral("Kelvaro"), applicationName)
    , m_credentials(credentials ? std::move(credentials)
                                : std::make_shared<KeychainCredentialStore>(applicationName))
{
    // QSettings also writes on its own, from the event loop and when it is destroyed.
    removeStaleLock();
}

ProfileStore::~ProfileStore()
{
    putLaterReceiver(); // QSettings writes it as it ends
}

ProfileStore *ProfileStore::shared()
{
    return sharedStore;
}

void ProfileStore::setShared(ProfileStore *store)
{
    sharedStore = store;
}

void ProfileStore::setOwnStore(ProfileStore *own)
{
    ownStore = own;
}

bool ProfileStore::isDemo()
{
    return ownStore != nullptr;
}

void ProfileStore::leaveDemo()
{
    // Emptied before anything else, so isDemo() is already false while the own list loads, and a
    // second call finds nullptr and does nothing.
    ProfileStore *own = std::exchange(ownStore, nullptr);
    if (!own)
        return;
    setShared(own);
    own->loadList();
}

void ProfileStore::loadList()
{
    // What a run killed during a change left in the credential store.
    forgetSecrets(pendingSecrets());
    ProfileList *profiles = ProfileList::instance();
    QVariantList list;
    const QVariantList stored = m_settings.value(ListKey).toList();
    bool rewrite = false;
    QSet<QString> copied, notCopied; // entries of the user-and-host form
    for (const QVariant &entry : stored) {
        QVariantMap profile = entry.toMap();
        QString identifier = identifierOf(profile);
        if (identifier.isEmpty()) {
            identifier = newIdentifier();
            profile.insert(ProfileKey::Identifier, identifier);
            rewrite = true;
        }
        const QString key = profileSecretKey(identifier);
        if (profile.contains(ProfileKey::Password)) {
            // Written by an older version in the plain preferences: it leaves them only once the
            // credential store has it (writeList below drops it then).
            const QString plain = profile.value(ProfileKey::Password).toString();
            if (writeSecret(key, plain))
                rewrite = true;
            else
                m_plainPasswords.insert(identifier, plain);
        } else if (const std::optional<QString> secret = readSecret(key)) {
            profile.insert(ProfileKey::Password, *secret);
        } else if (const std::optional<QString> old = readSecret(userAndHostSecretKey(profile))) {
            profile.insert(ProfileKey::Password, *old);
            (writeSecret(key, *old) ? copied : notCopied).insert(userAndHostSecretKey(profile));
        }
        list.append(profile);
    }
    profiles->setMyDreamBoxList(list);
    if (rewrite)
        writeList();
    // The old entries go once every profile that read one has its own copy, under an identifier
    // that is stored (an entry not copied is read again on the next run).
    for (const QString &key : std::as_const(copied)) {
        if (!notCopied.contains(key))
            removeSecret(key);
    }
    Log::line(QStringLiteral("Antall myDreamboxList er %1 ").arg(list.size()));
}

void ProfileStore::seedListIfEmpty()
{
    ProfileList *profiles = ProfileList::instance();
    QVariantList list = profiles->myDreamBoxList().value_or(QVariantList());
    if (list.isEmpty()) {
        const SeedProfile seed = seedProfile();
        QVariantMap profile = makeProfile(seed.host, seed.user, seed.password, seed.name,
                                          ActiveReceiver::instance()->isEnigma2());
        profile.insert(ProfileKey::Identifier, newIdentifier());
        list = {profile};
        // Changes memory only. The seed profile and its password are stored by the next writeList.
        profiles->setMyDreamBoxList(list);
    }
    Log::line(QStringLiteral("Antall myDreamboxList er %1 ").arg(list.size()));
}

ProfileStore::ActiveProfile ProfileStore::readActiveProfile()
{
    ActiveProfile active = readActiveReceiver();
    active.password = readActivePassword();
    return active;
}

ProfileStore::ActiveProfile ProfileStore::readActiveReceiver()
{
    if (m_laterReceiver)
        return *m_laterReceiver;
    ActiveProfile active;
    active.host = optionalText(m_settings, HostKey);
    active.user = optionalText(m_settings, UserKey);
    active.isEnigma2 = m_settings.value(FirmwareKey, false).toBool();
    return active;
}

std::optional<QString> ProfileStore::readActivePassword()
{
    const std::optional<QString> legacy = optionalText(m_settings, PasswordKey);
    if (!legacy)
        return readSecret(activeSecretKey());
    // Left by an older version, which writes no key of its own: the plain password is the newer
    // one. It is removed from the plain preferences only once it is moved.
    if (writeSecret(PasswordKey, *legacy)) {
        Change change;
        if (activeSecretKey() != PasswordKey)
            change.dropped << activeSecretKey();
        m_settings.remove(PasswordKey); // and the key under it
        commitChange(change);
    }
    return legacy;
}

void ProfileStore::writeActiveProfile(const QString &host, const QString &user, const QString &password,
                                      bool isEnigma2)
{
    Change change;
    const QString key = stageActivePassword(password, change);
    beginChange(change);
    putActiveProfile(host, user, password, isEnigma2, key);
    commitChange(change);
}

void ProfileStore::saveProfile(int position, const QVariantMap &profile)
{
    const QString password = profile.value(ProfileKey::Password).toString();
    Change change;
    const QString key = stageActivePassword(password, change);
    placeProfile(position, profile);
    stageList(change);
    beginChange(change);
    putActiveProfile(profile.value(ProfileKey::Hostname).toString(), profile.value(ProfileKey::Username).toString(),
                     password, profile.value(ProfileKey::IsEnigma2).toString() == QLatin1String("Y"), key);
    putList();
    commitChange(change);
}

void ProfileStore::writeActiveReceiver(const QString &host, const QString &user, bool isEnigma2, Write write)
{
    m_laterReceiver = ActiveProfile{host, user, std::nullopt, isEnigma2};
    if (write == Write::Through)
        syncSettings();
}

void ProfileStore::putLaterReceiver()
{
    if (!m_laterReceiver)
        return;
    const ActiveProfile active = *std::exchange(m_laterReceiver, std::nullopt);
    m_settings.setValue(HostKey, active.host.value_or(QString()));
    m_settings.setValue(UserKey, active.user.value_or(QString()));
    m_settings.setValue(FirmwareKey, active.isEnigma2);
}

QString ProfileStore::activeSecretKey() const
{
    const QString key = m_settings.value(ActiveSecretKey).toString();
    return key.isEmpty() ? PasswordKey : key;
}

QString ProfileStore::stageActivePassword(const QString &password, Change &change)
{
    const QString current = activeSecretKey();
    // The same password stays where it is: no credential store write, which may wait on an unlock.
    // A plain one of an older version is the one in use while it is there.
    if (!optionalText(m_settings, PasswordKey) && readSecret(current) == password)
        return current;
    const QString key = PasswordKey + QLatin1Char(':') + newIdentifier();
    change.added << key;
    change.dropped << current;
    return key;
}

void ProfileStore::putActiveProfile(const QString &host, const QString &user, const QString &password,
                                    bool isEnigma2, const QString &secretKey)
{
    writeSecret(secretKey, password);
    m_settings.remove(PasswordKey); // a plain password of an older version, and the key under it
    if (secretKey != PasswordKey)
        m_settings.setValue(ActiveSecretKey, secretKey);
    // In QSettings at once, beside the key: a credential store call's loop may write the file
    // before this change's sync, and then the host and user go with the key they belong to.
    writeActiveReceiver(host, user, isEnigma2, Write::Later);
    putLaterReceiver();
}

void ProfileStore::placeProfile(int position, const QVariantMap &profile)
{
    ProfileList *profiles = ProfileList::instance();
    QVariantList list = profiles->myDreamBoxList().value_or(QVariantList());
    QVariantMap placed = profile;
    if (position >= 0 && position < list.size()) {
        // The same profile with new values keeps its identifier, so its password entry too. A new
        // password is filed under a new identifier: the stored list names the old one until the
        // write that names the new one.
        const QVariantMap old = list.at(position).toMap();
        QString identifier = identifierOf(old);
        if (!old.contains(ProfileKey::Password)
            || old.value(ProfileKey::Password).toString() != profile.value(ProfileKey::Password).toString())
            identifier.clear();
        placed.insert(ProfileKey::Identifier, identifier.isEmpty() ? newIdentifier() : identifier);
        list[position] = placed;
    } else {
        placed.insert(ProfileKey::Identifier, newIdentifier()); // a new profile, even if copied from one
        list.append(placed);
    }
    profiles->setMyDreamBoxList(list);
}

void ProfileStore::appendProfile(const QVariantMap &profile)
{
    placeProfile(-1, profile);
    writeList();
}

void ProfileStore::replaceProfile(int position, const QVariantMap &profile)
{
    const int size = int(ProfileList::instance()->myDreamBoxList().value_or(QVariantList()).size());
    if (position < 0 || position >= size)
        return;
    placeProfile(position, profile);
    writeList();
}

void ProfileStore::removeProfile(int position)
{
    ProfileList *profiles = ProfileList::instance();
    QVariantList list = profiles->myDreamBoxList().value_or(QVariantList());
    if (position < 0 || position >= list.size())
        return;
    list.removeAt(position);
    profiles->setMyDreamBoxList(list);
    writeList(); // forgets the removed profile's password
}

void ProfileStore::writeList()
{
    Change change;
    stageList(change);
    beginChange(change);
    putList();
    commitChange(change);
}

void ProfileStore::stageList(Change &change)
{
    const QSet<QString> stored = identifiersIn(m_settings.value(ListKey).toList());
    const QSet<QString> current = identifiersIn(listWithIdentifiers());
    for (const QString &identifier : current - stored)
        change.added << profileSecretKey(identifier);
    // Passwords of profiles that are gone do not linger.
    for (const QString &identifier : stored - current)
        change.dropped << profileSecretKey(identifier);
}

void ProfileStore::putList()
{
    const QVariantList list = listWithIdentifiers();
    QVariantList plain;
    plain.reserve(list.size());
    for (const QVariant &entry : list) {
        QVariantMap profile = entry.toMap();
        const QString identifier = identifierOf(profile);
        const QString password = profile.take(ProfileKey::Password).toString();
        if (writeSecret(profileSecretKey(identifier), password)) {
            m_plainPasswords.remove(identifier);
        } else if (const auto kept = m_plainPasswords.constFind(identifier); kept != m_plainPasswords.constEnd()) {
            // Not moved yet: an older version's plain password stays where it was while it is
            // still this profile's password; a password changed since then is not written in clear.
            if (*kept == password)
                profile.insert(ProfileKey::Password, password);
            else
                m_plainPasswords.erase(kept);
        }
        plain.append(profile);
    }
    m_settings.setValue(ListKey, plain);
}

void ProfileStore::beginChange(const Change &change)
{
    if (change.added.isEmpty())
        return;
    QStringList pending = pendingSecrets();
    for (const QString &key : change.added) {
        if (!pending.contains(key))
            pending << key;
    }
    setPendingSecrets(pending);
    syncSettings();
}

void ProfileStore::commitChange(const Change &change)
{
    QStringList pending = pendingSecrets();
    for (const QString &key : change.added)
        pending.removeAll(key);
    for (const QString &key : change.dropped) {
        if (!pending.contains(key))
            pending << key;
    }
    setPendingSecrets(pending);
    syncSettings(); // from here on the new version is the stored one
    forgetSecrets(change.dropped);
}

void ProfileStore::forgetSecrets(const QStringList &keys)
{
    if (keys.isEmpty())
        return;
    QStringList pending = pendingSecrets();
    for (const QString &key : keys) {
        if (removeSecret(key))
            pending.removeAll(key);
    }
    setPendingSecrets(pending);
    syncSettings();
}

QStringList ProfileStore::pendingSecrets() const
{
    return m_settings.value(PendingSecretsKey).toStringList();
}

void ProfileStore::setPendingSecrets(const QStringList &keys)
{
    if (keys.isEmpty())
        m_settings.remove(PendingSecretsKey);
    else
        m_settings.setValue(PendingSecretsKey, keys);
}

void ProfileStore::syncSettings()
{
    putLaterReceiver();
    removeStaleLock();
    m_settings.sync();
}

// QSettings guards its file with a lock file, and takes one it finds as stale at once only when
// the owner named in it is a dead process. A run killed while creating it leaves it without an
// owner, and one killed in a sandbox leaves a number the next run gets again: each save would
// then wait 30 s on the GUI thread.
void ProfileStore::removeStaleLock()
{
    const QString path = m_settings.fileName() + QStringLiteral(".lock");
    if (!QFileInfo::exists(path))
        return;
    QLockFile lock(path);
    qint64 pid = 0;
    QString host, application;
    // Without its owner it may also be one that a live process is filling this very moment.
    const QDeadlineTimer moment(1000);
    while (!lock.getLockInfo(&pid, &host, &application) && !moment.hasExpired()) {
        const QFileInfo file(path);
        if (!file.exists())
            return;
        if (file.lastModified().msecsTo(QDateTime::currentDateTime()) >= 1000)
            break;
        QThread::msleep(20);
    }
    // The holder of a lock made on another machine (a home folder shared over the network) is
    // not seen from here.
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return;
    // Removed only when no process holds the file's native lock, as every live holder does.
    lock.removeStaleLockFile();
}

QVariantList ProfileStore::listWithIdentifiers()
{
    ProfileList *profiles = ProfileList::instance();
    QVariantList list = profiles->myDreamBoxList().value_or(QVariantList());
    bool added = false;
    QSet<QString> seen;
    // The first entry with a given identifier keeps it, and with it the filed password; later ones
    // get new identifiers. A list with A, A and an empty one becomes A, new, new.
    for (QVariant &entry : list) {
        QVariantMap profile = entry.toMap();
        // Entries put in without the store (or a copied map) get an identity of their own.
        if (identifierOf(profile).isEmpty() || seen.contains(identifierOf(profile))) {
            profile.insert(ProfileKey::Identifier, newIdentifier());
            entry = profile;
            added = true;
        }
        seen.insert(identifierOf(profile));
    }
    // Set back so that the next call sees the same identifiers. Otherwise every writeList would
    // create fresh ones and delete the passwords filed under the previous ones as those of removed
    // profiles.
    if (added)
        profiles->setMyDreamBoxList(list);
    return list;
}

ProfileStore::SeedProfile ProfileStore::seedProfile()
{
    SeedProfile seed;
    seed.name = m_settings.value(SeedNameKey, DefaultSeedName).toString();
    seed.user = m_settings.value(SeedUserKey, DefaultUser).toString();
    seed.host = m_settings.value(SeedHostKey, DefaultHost).toString();
    // The default applies both when no password is filed and when the store cannot be read,
    // because readSecret returns none in either case. The keypad endpoint does the same.
    seed.password = readSecret(SeedPasswordSecret).value_or(DefaultPassword);
    return seed;
}

ProfileStore::KeypadEndpoint ProfileStore::keypadEndpoint()
{
    KeypadEndpoint endpoint;
    endpoint.host = m_settings.value(KeypadHostKey, DefaultHost).toString();
    endpoint.user = m_settings.value(KeypadUserKey, DefaultUser).toString();
    endpoint.password = readSecret(KeypadPasswordSecret).value_or(DefaultPassword);
    return endpoint;
}

void ProfileStore::setKeypadEndpoint(const KeypadEndpoint &endpoint)
{
    m_settings.setValue(KeypadHostKey, endpoint.host);
    m_settings.setValue(KeypadUserKey, endpoint.user);
    writeSecret(KeypadPasswordSecret, endpoint.password);
    syncSettings();
}

std::optional<QString> ProfileStore::readSecret(const QString &key)
{
    // A value whose write failed is newer than whatever the store holds, so it is answered first
    // and the store is not asked.
    const auto kept = m_runOnlySecrets.constFind(key);
    if (kept != m_runOnlySecrets.constEnd())
        return *kept;
    QString error;
    // The error text, not the missing value, tells a failure from "not found". A value that is
    // found is noted in m_storedSecrets, which spares writeSecret an unchanged write; reads
    // themselves do not use that note and ask the store each time.
    std::optional<QString> secret = m_credentials->read(key, &error);
    if (!error.isEmpty())
        reportCredentialFailure(error);
    else if (secret)
        m_storedSecrets.insert(key, *secret);
    return secret;
}

bool ProfileStore::writeSecret(const QString &key, const QString &secret)
{
    // Written only when it changed: a write that waits on a locked keyring must not happen on
    // every list change or on the way out.
    const auto known = m_storedSecrets.constFind(key);
    if (known != m_storedSecrets.constEnd() && *known == secret)
        return true;
    QString error;
    // Not read yet in this run: a read is cheaper than a write, which may wait on an unlock.
    if (known == m_storedSecrets.constEnd() && !m_runOnlySecrets.contains(key)) {
        // If the store already holds "abc" and "abc" is to be written, this read settles it. A key
        // with a run-only value skips the read and goes straight to another write attempt.
        const std::optional<QString> stored = m_credentials->read(key, &error);
        if (error.isEmpty() && stored && *stored == secret) {
            m_storedSecrets.insert(key, secret);
            return true;
        }
        // A failed read is not reported on its own: the write below decides the outcome, and its
        // error must not be mixed with this one.
        error.clear();
    }
    if (m_credentials->write(key, secret, &error)) {
        // The run-only copy has to go once the write succeeds, because readSecret would go on
        // preferring it to the stored value.
        m_runOnlySecrets.remove(key);
        m_storedSecrets.insert(key, secret);
        return true;
    }
    // Never fall back to the plain preferences: keep the secret for this run only.
    m_storedSecrets.remove(key);
    // With the key gone from m_storedSecrets, the next writeSecret tries the store again even for
    // the same value, so a store that becomes reachable later still gets the password.
    m_runOnlySecrets.insert(key, secret);
    reportCredentialFailure(error);
    return false;
}

bool ProfileStore::removeSecret(const QString &key)
{
    m_runOnlySecrets.remove(key);
    m_storedSecrets.remove(key);
    QString error;
    if (m_credentials->remove(key, &error))
        return true;
    reportCredentialFailure(error);
    return false;
}

void ProfileStore::reportCredentialFailure(const QString &error)
{
    const bool first = m_credentialError.isEmpty();
    m_credentialError = error.isEmpty() ? QStringLiteral("unknown error") : error;
    if (first)
        Log::line(QStringLiteral("Credential store unavailable, passwords are kept for this run only: ")
                  + m_credentialError);
    emit credentialStoreFailed(m_credentialError);
}

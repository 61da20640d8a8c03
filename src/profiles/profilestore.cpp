/*
 * Keeps receiver profiles in two places: the maps go to QSettings, their passwords to the
 * credential store, and loadList joins both in the in-memory ProfileList. A change copies that
 * list, alters the copy, sets it back and calls writeList, which stores the whole list and files
 * the passwords. Credential reads and writes go through readSecret and writeSecret, which share a
 * record of what the store is known to hold and of what it failed to take. Load the list before
 * writing it: writeList takes a stored identifier absent from memory for a removed profile and
 * deletes its password.
 */
#include "profilestore.h"

#include <utility>

#include "activereceiver.h"
#include "log.h"
#include "profilelist.h"

#include <QSet>
#include <QUuid>

namespace {

const QString ListKey = QStringLiteral("DreamboxList");
const QString HostKey = QStringLiteral("host_preference");
const QString UserKey = QStringLiteral("username_preference");
const QString PasswordKey = QStringLiteral("password_preference");
const QString FirmwareKey = QStringLiteral("isEnigma2_preference");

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
    ProfileList *profiles = ProfileList::instance();
    QVariantList list;
    const QVariantList stored = m_settings.value(ListKey).toList();
    bool rewrite = false;
    QSet<QString> copied, notCopied; // entries of the user-and-host form
    for (const QVariant &entry : stored) {
        QVariantMap profile = entry.toMap();
        QString identifier = identifierOf(profile);
        if (identifier.isEmpty()) {
            // The new identifier must reach the preferences, or the next run would create another
            // one and not find the password filed under this one. That is why the list is marked
            // for rewriting.
            identifier = newIdentifier();
            profile.insert(ProfileKey::Identifier, identifier);
            rewrite = true;
        }
        const QString key = profileSecretKey(identifier);
        if (profile.contains(ProfileKey::Password)) {
            // Written by an older version in the plain preferences: it leaves them only once the
            // credential store has it (writeList below drops it then).
            const QString plain = profile.value(ProfileKey::Password).toString();
            // A failed move does not ask for a rewrite. The plain text is remembered by identifier
            // instead, so that a writeList started for another reason can put it back into the
            // stored entry rather than lose it.
            if (writeSecret(key, plain))
                rewrite = true;
            else
                m_plainPasswords.insert(identifier, plain);
        } else if (const std::optional<QString> secret = readSecret(key)) {
            profile.insert(ProfileKey::Password, *secret);
        } else if (const std::optional<QString> old = readSecret(userAndHostSecretKey(profile))) {
            // No rewrite is requested here: the password joins only the in-memory map, and an
            // entry that has just received its identifier has set the flag already.
            profile.insert(ProfileKey::Password, *old);
            (writeSecret(key, *old) ? copied : notCopied).insert(userAndHostSecretKey(profile));
        }
        list.append(profile);
    }
    // Published before the rewrite, because writeList works from the in-memory list and not from
    // this local one.
    profiles->setMyDreamBoxList(list);
    if (rewrite)
        writeList();
    // The old entries go once every profile that read one has its own copy, under an identifier
    // that is stored (an entry not copied is read again on the next run).
    for (const QString &key : std::as_const(copied)) {
        // Two profiles may share one old entry, say root@dreambox. If the copy for the first
        // succeeds and the one for the second fails, the key is in both sets and the old entry
        // stays for the second.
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
    ActiveProfile active;
    active.host = optionalText(m_settings, HostKey);
    active.user = optionalText(m_settings, UserKey);
    active.isEnigma2 = m_settings.value(FirmwareKey, false).toBool();
    return active;
}

std::optional<QString> ProfileStore::readActivePassword()
{
    // A plain value still present wins over the credential store's entry, and it is returned even
    // if moving it fails, so the caller gets a password either way.
    const std::optional<QString> legacy = optionalText(m_settings, PasswordKey);
    if (!legacy)
        return readSecret(PasswordKey);
    // Left by an older version: removed from the plain preferences only once it is moved.
    if (writeSecret(PasswordKey, *legacy)) {
        m_settings.remove(PasswordKey);
        m_settings.sync();
    }
    return legacy;
}

void ProfileStore::writeActiveProfile(const QString &host, const QString &user, const QString &password,
                                      bool isEnigma2)
{
    // The result can be ignored: after a failed write the password sits in m_runOnlySecrets, where
    // readSecret looks first.
    writeSecret(PasswordKey, password);
    // Must go even when the write failed, or readActivePassword would prefer the old plain value
    // to the new password. The sync at the end of writeActiveReceiver carries the removal to the
    // file.
    m_settings.remove(PasswordKey);
    writeActiveReceiver(host, user, isEnigma2);
}

void ProfileStore::writeActiveReceiver(const QString &host, const QString &user, bool isEnigma2, Write write)
{
    m_settings.setValue(HostKey, host);
    m_settings.setValue(UserKey, user);
    m_settings.setValue(FirmwareKey, isEnigma2);
    if (write == Write::Through)
        m_settings.sync();
}

void ProfileStore::appendProfile(const QVariantMap &profile)
{
    ProfileList *profiles = ProfileList::instance();
    // A list that was never loaded counts as empty here, so the new profile becomes its first
    // entry.
    QVariantList list = profiles->myDreamBoxList().value_or(QVariantList());
    QVariantMap added = profile;
    added.insert(ProfileKey::Identifier, newIdentifier()); // a new profile, even if copied from one
    list.append(added);
    profiles->setMyDreamBoxList(list);
    writeList();
}

void ProfileStore::replaceProfile(int position, const QVariantMap &profile)
{
    ProfileList *profiles = ProfileList::instance();
    QVariantList list = profiles->myDreamBoxList().value_or(QVariantList());
    // A position outside the list is ignored without a message, and nothing is written.
    if (position < 0 || position >= list.size())
        return;
    // The same profile with new values: it keeps its identifier, so its password entry too.
    QVariantMap replaced = profile;
    const QString identifier = identifierOf(list.at(position).toMap());
    replaced.insert(ProfileKey::Identifier, identifier.isEmpty() ? newIdentifier() : identifier);
    list[position] = replaced;
    profiles->setMyDreamBoxList(list);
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
    const QVariantList list = listWithIdentifiers();
    // Read before ListKey is overwritten below, since it is the only record of which profiles were
    // stored. With A and B stored and only B left in memory, the difference is A, whose password
    // is then removed.
    const QSet<QString> before = identifiersIn(m_settings.value(ListKey).toList());
    QVariantList plain;
    plain.reserve(list.size());
    for (const QVariant &entry : list) {
        QVariantMap profile = entry.toMap();
        const QString identifier = identifierOf(profile);
        // Taking the password out of this copy keeps it from the preferences by default; the
        // in-memory list still has it. A profile without a password yields empty text, which is
        // filed like any other.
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
    // Synced before the removals below: if the process stops in between, a spare secret is left
    // behind rather than a stored profile without its password.
    m_settings.sync();
    // Passwords of profiles that are gone do not linger.
    for (const QString &identifier : before - identifiersIn(list))
        removeSecret(profileSecretKey(identifier));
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
    m_settings.sync();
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

void ProfileStore::removeSecret(const QString &key)
{
    // Both notes are dropped even if the store then fails to remove its entry, so a later read
    // asks the store instead of answering from memory.
    m_runOnlySecrets.remove(key);
    m_storedSecrets.remove(key);
    QString error;
    if (!m_credentials->remove(key, &error))
        reportCredentialFailure(error);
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

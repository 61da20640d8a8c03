#include "profilestore.h"

#include "activereceiver.h"
#include "log.h"
#include "profilelist.h"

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

QString profileSecretKey(const QVariantMap &profile)
{
    return QStringLiteral("profile:") + profile.value(ProfileKey::Username).toString() + QLatin1Char('@')
           + profile.value(ProfileKey::Hostname).toString();
}

std::optional<QString> optionalText(const QSettings &settings, const QString &key)
{
    const QVariant value = settings.value(key);
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

ProfileStore *sharedStore = nullptr;

} // namespace

QVariantMap makeProfile(const QString &host, const QString &user, const QString &password,
                        const QString &name, bool isEnigma2)
{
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

void ProfileStore::loadList()
{
    ProfileList *profiles = ProfileList::instance();
    QVariantList list;
    const QVariantList stored = m_settings.value(ListKey).toList();
    bool movedPasswords = false;
    for (const QVariant &entry : stored) {
        QVariantMap profile = entry.toMap();
        if (profile.contains(ProfileKey::Password)) {
            // Written by an older version in the plain preferences: move it to the credential store.
            writeSecret(profileSecretKey(profile), profile.value(ProfileKey::Password).toString());
            movedPasswords = true;
        } else if (const std::optional<QString> secret = readSecret(profileSecretKey(profile))) {
            profile.insert(ProfileKey::Password, *secret);
        }
        list.append(profile);
    }
    profiles->setMyDreamBoxList(list);
    if (movedPasswords)
        writeList();
    Log::line(QStringLiteral("Antall myDreamboxList er %1 ").arg(list.size()));
}

void ProfileStore::seedListIfEmpty()
{
    ProfileList *profiles = ProfileList::instance();
    QVariantList list = profiles->myDreamBoxList().value_or(QVariantList());
    if (list.isEmpty()) {
        const SeedProfile seed = seedProfile();
        list = {makeProfile(seed.host, seed.user, seed.password, seed.name, ActiveReceiver::instance()->isEnigma2())};
        profiles->setMyDreamBoxList(list);
    }
    Log::line(QStringLiteral("Antall myDreamboxList er %1 ").arg(list.size()));
}

ProfileStore::ActiveProfile ProfileStore::readActiveProfile()
{
    ActiveProfile active;
    active.host = optionalText(m_settings, HostKey);
    active.user = optionalText(m_settings, UserKey);
    if (const std::optional<QString> legacy = optionalText(m_settings, PasswordKey)) {
        active.password = legacy;
        writeSecret(PasswordKey, *legacy);
        m_settings.remove(PasswordKey);
        m_settings.sync();
    } else {
        active.password = readSecret(PasswordKey);
    }
    active.isEnigma2 = m_settings.value(FirmwareKey, false).toBool();
    return active;
}

void ProfileStore::writeActiveProfile(const QString &host, const QString &user, const QString &password,
                                      bool isEnigma2)
{
    m_settings.setValue(HostKey, host);
    m_settings.setValue(UserKey, user);
    writeSecret(PasswordKey, password);
    m_settings.remove(PasswordKey);
    m_settings.setValue(FirmwareKey, isEnigma2);
    m_settings.sync();
}

void ProfileStore::appendProfile(const QVariantMap &profile)
{
    ProfileList *profiles = ProfileList::instance();
    QVariantList list = profiles->myDreamBoxList().value_or(QVariantList());
    list.append(profile);
    profiles->setMyDreamBoxList(list);
    writeList();
}

void ProfileStore::replaceProfile(int position, const QVariantMap &profile)
{
    ProfileList *profiles = ProfileList::instance();
    QVariantList list = profiles->myDreamBoxList().value_or(QVariantList());
    if (position < 0 || position >= list.size())
        return;
    const QVariantMap old = list.at(position).toMap();
    list[position] = profile;
    profiles->setMyDreamBoxList(list);
    writeList();
    if (profileSecretKey(old) != profileSecretKey(profile))
        forgetUnusedProfileSecret(old);
}

void ProfileStore::removeProfile(int position)
{
    ProfileList *profiles = ProfileList::instance();
    QVariantList list = profiles->myDreamBoxList().value_or(QVariantList());
    if (position < 0 || position >= list.size())
        return;
    const QVariantMap old = list.takeAt(position).toMap();
    profiles->setMyDreamBoxList(list);
    writeList();
    forgetUnusedProfileSecret(old);
}

void ProfileStore::writeList()
{
    const QVariantList list = ProfileList::instance()->myDreamBoxList().value_or(QVariantList());
    QVariantList plain;
    plain.reserve(list.size());
    for (const QVariant &entry : list) {
        QVariantMap profile = entry.toMap();
        writeSecret(profileSecretKey(profile), profile.take(ProfileKey::Password).toString());
        plain.append(profile);
    }
    m_settings.setValue(ListKey, plain);
    m_settings.sync();
}

ProfileStore::SeedProfile ProfileStore::seedProfile()
{
    SeedProfile seed;
    seed.name = m_settings.value(SeedNameKey, DefaultSeedName).toString();
    seed.user = m_settings.value(SeedUserKey, DefaultUser).toString();
    seed.host = m_settings.value(SeedHostKey, DefaultHost).toString();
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
    const auto kept = m_runOnlySecrets.constFind(key);
    if (kept != m_runOnlySecrets.constEnd())
        return *kept;
    QString error;
    std::optional<QString> secret = m_credentials->read(key, &error);
    if (!error.isEmpty())
        reportCredentialFailure(error);
    return secret;
}

void ProfileStore::writeSecret(const QString &key, const QString &secret)
{
    QString error;
    if (m_credentials->write(key, secret, &error)) {
        m_runOnlySecrets.remove(key);
        return;
    }
    // Never fall back to the plain preferences: keep the secret for this run only.
    m_runOnlySecrets.insert(key, secret);
    reportCredentialFailure(error);
}

void ProfileStore::removeSecret(const QString &key)
{
    m_runOnlySecrets.remove(key);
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

void ProfileStore::forgetUnusedProfileSecret(const QVariantMap &profile)
{
    const QString key = profileSecretKey(profile);
    const QVariantList list = ProfileList::instance()->myDreamBoxList().value_or(QVariantList());
    for (const QVariant &entry : list) {
        if (profileSecretKey(entry.toMap()) == key)
            return;
    }
    removeSecret(key);
}

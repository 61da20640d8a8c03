#pragma once

#include "credentialstore.h"

#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

// The keys of a receiver profile, a map of five texts.
namespace ProfileKey {
inline const QString Hostname = QStringLiteral("Hostname");
inline const QString Username = QStringLiteral("Username");
inline const QString Password = QStringLiteral("Password");
inline const QString Name = QStringLiteral("Name");
inline const QString IsEnigma2 = QStringLiteral("IsEnigma2");
// Beside the five: the profile's own identity, a UUID given by the store and kept in the stored
// map, under which its password is filed. Code that does not know it ignores it.
inline const QString Identifier = QStringLiteral("Identifier");
} // namespace ProfileKey

QVariantMap makeProfile(const QString &host, const QString &user, const QString &password,
                        const QString &name, bool isEnigma2);

// The receiver profiles and the active profile, kept in the per-user preferences (QSettings,
// organization "Kelvaro"), with every password in the credential store.
//
// A profile's password is filed under its identifier ("profile:ID"), so two profiles with the same
// user name and host keep their own passwords; entries of the older "profile:USER@HOST" form are
// moved over when the list is first read. The active profile's password is filed under a key of
// its own that the preferences name ("password_preference/secret"; versions before it filed it
// under "password_preference", which is read while no key is named). A password an older version
// left in the plain preferences is removed from there only once the credential store has
// confirmed the copy; until then it is read there.
//
// Every change is all or nothing for a run killed at any point: a new password goes to the
// credential store under a key that no stored version names yet (a new profile identifier, a new
// active key), one write of the preferences file then switches to it together with the host and
// user name, and the password it replaces is removed after that. Keys written but not yet named,
// and keys no longer named but not yet removed, are listed in the preferences
// ("PendingSecrets"), so the next start removes what a killed run left in the credential store.
class ProfileStore : public QObject
{
    Q_OBJECT
public:
    struct ActiveProfile
    {
        std::optional<QString> host;
        std::optional<QString> user;
        std::optional<QString> password;
        bool isEnigma2 = false;
    };
    struct SeedProfile
    {
        QString name, user, password, host;
    };
    struct KeypadEndpoint
    {
        QString host, user, password;
    };

    // `applicationName` names the preferences scope ("Kelvaro"; the demo uses its own) and the
    // credential store's service. Without a credential store, the platform's is used.
    explicit ProfileStore(const QString &applicationName = QStringLiteral("Kelvaro"),
                          std::shared_ptr<CredentialStore> credentials = nullptr, QObject *parent = nullptr);
    ~ProfileStore() override;

    // The store the screens use; set once by the application at start-up.
    static ProfileStore *shared();
    static void setShared(ProfileStore *store);

    // The demo runs on a store of its own while the user's own store waits behind it (nullptr:
    // no demo). Leaving the demo makes the own store the shared one and loads its list into the
    // in-memory list, so what is saved from then on is the user's, and the next start finds it.
    static void setOwnStore(ProfileStore *own);
    static bool isDemo();
    static void leaveDemo();

    // Loads "DreamboxList" into the in-memory profile list (ProfileList; a new empty list first).
    void loadList();
    // Puts the seed profile in when the list is empty; its firmware follows the active receiver.
    void seedListIfEmpty();
    ActiveProfile readActiveProfile();
    // The active profile without its password, from the preferences only: no credential store call.
    ActiveProfile readActiveReceiver();
    std::optional<QString> readActivePassword();
    void writeActiveProfile(const QString &host, const QString &user, const QString &password, bool isEnigma2);
    // The settings screen's save: `profile` becomes the active profile and replaces the entry at
    // `position` (appended when the position names no entry), both in one write.
    void saveProfile(int position, const QVariantMap &profile);
    // The part of writeActiveProfile kept in the preferences. `Later` keeps it in this store (what
    // it reads) and leaves the file to the next write or sync, or the store's end: a start that
    // rewrites the same keys after its first frame need not wait for the disk before it. Not in
    // QSettings meanwhile, which would write the file from the very next pass of the event loop.
    enum class Write { Through, Later };
    void writeActiveReceiver(const QString &host, const QString &user, bool isEnigma2, Write write = Write::Through);

    // Changes to the in-memory list; each is written through at once, so a killed process keeps it.
    void appendProfile(const QVariantMap &profile);
    void replaceProfile(int position, const QVariantMap &profile);
    void removeProfile(int position);
    // Stores the whole in-memory list under "DreamboxList" (also called at termination).
    void writeList();

    SeedProfile seedProfile();
    KeypadEndpoint keypadEndpoint();
    void setKeypadEndpoint(const KeypadEndpoint &endpoint);

    // False once the credential store failed in this run; passwords then last for this run only.
    bool credentialStoreReachable() const { return m_credentialError.isEmpty(); }
    QString credentialError() const { return m_credentialError; }

    QString settingsFile() const { return m_settings.fileName(); }

signals:
    void credentialStoreFailed(const QString &error);

private:
    // The credential store keys one change files new passwords under and the ones it leaves unused.
    struct Change
    {
        QStringList added, dropped;
    };

    std::optional<QString> readSecret(const QString &key);
    // True once the credential store holds `secret` under `key`.
    bool writeSecret(const QString &key, const QString &secret);
    bool removeSecret(const QString &key);
    void reportCredentialFailure(const QString &error);
    // Gives every entry of the in-memory list without an identifier a new one.
    QVariantList listWithIdentifiers();
    // Puts `profile` in the in-memory list at `position`, or at the end when the position names no
    // entry. A replaced entry keeps its identifier unless its password changes.
    void placeProfile(int position, const QVariantMap &profile);

    // Where the stored active password is: the key the preferences name, else the older one.
    QString activeSecretKey() const;
    // The key the active password goes under: a new one when it changes (added to `change`).
    QString stageActivePassword(const QString &password, Change &change);
    void putActiveProfile(const QString &host, const QString &user, const QString &password, bool isEnigma2,
                          const QString &secretKey);
    void stageList(Change &change);
    void putList();

    // The steps of one change: the new keys noted (before their secrets are written), then, once the
    // preferences of the new version are set, the one write that makes them the stored version.
    void beginChange(const Change &change);
    void commitChange(const Change &change);
    // Removes unused secrets; a key whose removal failed stays listed for the next start.
    void forgetSecrets(const QStringList &keys);
    QStringList pendingSecrets() const;
    void setPendingSecrets(const QStringList &keys);

    // Writes the preferences file, first removing a lock file no running process holds.
    void syncSettings();
    // Puts an active receiver written `Later` into the preferences.
    void putLaterReceiver();
    void removeStaleLock();

    QSettings m_settings;
    std::shared_ptr<CredentialStore> m_credentials;
    QHash<QString, QString> m_runOnlySecrets; // kept here when the credential store failed
    QHash<QString, QString> m_storedSecrets;  // what the credential store is known to hold
    QHash<QString, QString> m_plainPasswords; // by identifier: still in the plain list, not yet moved
    QString m_credentialError;
    std::optional<ActiveProfile> m_laterReceiver; // written `Later`, not yet in m_settings
};

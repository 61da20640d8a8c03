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
} // namespace ProfileKey

QVariantMap makeProfile(const QString &host, const QString &user, const QString &password,
                        const QString &name, bool isEnigma2);

// The receiver profiles and the active profile, kept in the per-user preferences (QSettings,
// organization "Kelvaro"), with every password in the credential store.
//
// A profile's password is filed under its user name and host ("profile:USER@HOST"): the secret
// belongs to that login on that receiver, and the profile has no other identity. The active
// profile's password is filed under "password_preference".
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

    // The store the screens use; set once by the application at start-up.
    static ProfileStore *shared();
    static void setShared(ProfileStore *store);

    // Loads "DreamboxList" into the in-memory profile list (ProfileList; a new empty list first).
    void loadList();
    // Puts the seed profile in when the list is empty; its firmware follows the active receiver.
    void seedListIfEmpty();
    ActiveProfile readActiveProfile();
    void writeActiveProfile(const QString &host, const QString &user, const QString &password, bool isEnigma2);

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
    std::optional<QString> readSecret(const QString &key);
    void writeSecret(const QString &key, const QString &secret);
    void removeSecret(const QString &key);
    void reportCredentialFailure(const QString &error);
    void forgetUnusedProfileSecret(const QVariantMap &profile);

    QSettings m_settings;
    std::shared_ptr<CredentialStore> m_credentials;
    QHash<QString, QString> m_runOnlySecrets; // kept here when the credential store failed
    QString m_credentialError;
};

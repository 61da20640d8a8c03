#pragma once

#include <QHash>
#include <QMutex>
#include <QString>
#include <memory>
#include <optional>

// Where passwords live: never in the plain preferences.
class CredentialStore
{
public:
    virtual ~CredentialStore() = default;

    // The secret under `key`; none when there is none or the store cannot be reached (then
    // `error` says why; it stays empty for a plain "not found").
    virtual std::optional<QString> read(const QString &key, QString *error = nullptr) = 0;
    virtual bool write(const QString &key, const QString &secret, QString *error = nullptr) = 0;
    virtual bool remove(const QString &key, QString *error = nullptr) = 0;
};

// The platform's credential store through QtKeychain (Secret Service on Linux). Calls wait for
// the store's answer; on the GUI thread in a nested loop that holds user input back.
class KeychainCredentialStore : public CredentialStore
{
public:
    explicit KeychainCredentialStore(QString service);
    std::optional<QString> read(const QString &key, QString *error = nullptr) override;
    bool write(const QString &key, const QString &secret, QString *error = nullptr) override;
    bool remove(const QString &key, QString *error = nullptr) override;

private:
    QString m_service;
};

// An in-memory store for tests; `setReachable(false)` makes every call fail as an unreachable
// store would.
class MemoryCredentialStore : public CredentialStore
{
public:
    std::optional<QString> read(const QString &key, QString *error = nullptr) override;
    bool write(const QString &key, const QString &secret, QString *error = nullptr) override;
    bool remove(const QString &key, QString *error = nullptr) override;

    void setReachable(bool reachable);
    QHash<QString, QString> contents() const;

private:
    mutable QMutex m_mutex;
    QHash<QString, QString> m_secrets;
    bool m_reachable = true;
};

#include "credentialstore.h"

#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace {

// Runs a QtKeychain job to its end and reports its error, "not found" counting as no error.
bool runJob(QKeychain::Job &job, QString *error)
{
    job.setAutoDelete(false);
    job.setInsecureFallback(false); // never fall back to storing the secret in clear
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound)
        return true;
    if (error)
        *error = job.errorString();
    return false;
}

} // namespace

KeychainCredentialStore::KeychainCredentialStore(QString service)
    : m_service(std::move(service))
{
}

std::optional<QString> KeychainCredentialStore::read(const QString &key, QString *error)
{
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(key);
    if (!runJob(job, error) || job.error() == QKeychain::EntryNotFound)
        return std::nullopt;
    return job.textData();
}

bool KeychainCredentialStore::write(const QString &key, const QString &secret, QString *error)
{
    QKeychain::WritePasswordJob job(m_service);
    job.setKey(key);
    job.setTextData(secret);
    return runJob(job, error);
}

bool KeychainCredentialStore::remove(const QString &key, QString *error)
{
    QKeychain::DeletePasswordJob job(m_service);
    job.setKey(key);
    return runJob(job, error);
}

std::optional<QString> MemoryCredentialStore::read(const QString &key, QString *error)
{
    QMutexLocker lock(&m_mutex);
    if (!m_reachable) {
        if (error)
            *error = QStringLiteral("The credential store cannot be reached.");
        return std::nullopt;
    }
    const auto it = m_secrets.constFind(key);
    if (it == m_secrets.constEnd())
        return std::nullopt;
    return *it;
}

bool MemoryCredentialStore::write(const QString &key, const QString &secret, QString *error)
{
    QMutexLocker lock(&m_mutex);
    if (!m_reachable) {
        if (error)
            *error = QStringLiteral("The credential store cannot be reached.");
        return false;
    }
    m_secrets.insert(key, secret);
    return true;
}

bool MemoryCredentialStore::remove(const QString &key, QString *error)
{
    QMutexLocker lock(&m_mutex);
    if (!m_reachable) {
        if (error)
            *error = QStringLiteral("The credential store cannot be reached.");
        return false;
    }
    m_secrets.remove(key);
    return true;
}

void MemoryCredentialStore::setReachable(bool reachable)
{
    QMutexLocker lock(&m_mutex);
    m_reachable = reachable;
}

QHash<QString, QString> MemoryCredentialStore::contents() const
{
    QMutexLocker lock(&m_mutex);
    return m_secrets;
}

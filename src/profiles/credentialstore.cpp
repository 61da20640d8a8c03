#include "credentialstore.h"

#include <QEventLoop>

#include <memory>
#include <qt6keychain/keychain.h>

namespace {

// What a finished job reported; shared with the job, which may finish after the caller gave up.
struct JobResult
{
    bool finished = false;
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
    QString text;
};

// Runs a QtKeychain job until it ends and reports its error, "not found" counting as no error.
// The job lives on the heap and deletes itself when it ends: a wait cut short (quitting ends
// every event loop at once) must not free a job whose answer from the store is still on its way.
bool runJob(QKeychain::Job *job, JobResult &result, QString *error)
{
    job->setAutoDelete(true);
    job->setInsecureFallback(false); // never fall back to storing the secret in clear
    auto shared = std::make_shared<JobResult>();
    QEventLoop loop;
    const QMetaObject::Connection reported = QObject::connect(job, &QKeychain::Job::finished, job, [shared, &loop](QKeychain::Job *done) {
        shared->finished = true;
        shared->error = done->error();
        shared->errorString = done->errorString();
        if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(done))
            shared->text = read->textData();
        loop.quit();
    });
    job->start();
    if (!shared->finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!shared->finished) {
        // The loop ended without the answer; the job's own finish no longer reaches this frame.
        QObject::disconnect(reported);
        if (error)
            *error = QStringLiteral("The application is quitting.");
        return false;
    }
    result = *shared;
    if (result.error == QKeychain::NoError || result.error == QKeychain::EntryNotFound)
        return true;
    if (error)
        *error = result.errorString;
    return false;
}

} // namespace

KeychainCredentialStore::KeychainCredentialStore(QString service)
    : m_service(std::move(service))
{
}

std::optional<QString> KeychainCredentialStore::read(const QString &key, QString *error)
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    JobResult result;
    if (!runJob(job, result, error) || result.error == QKeychain::EntryNotFound)
        return std::nullopt;
    return result.text;
}

bool KeychainCredentialStore::write(const QString &key, const QString &secret, QString *error)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(secret);
    JobResult result;
    return runJob(job, result, error);
}

bool KeychainCredentialStore::remove(const QString &key, QString *error)
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    JobResult result;
    return runJob(job, result, error);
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

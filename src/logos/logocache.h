#pragma once

#include <QByteArray>
#include <QString>

// One receiver's logo files on disk: a folder of PNG files named by LogoNames::cacheKey, kept
// under a size limit by removing the least recently used files first. Safe to use from several
// threads at once as far as the file system is (each write goes through a temporary file).
class LogoCache
{
public:
    LogoCache() = default;
    LogoCache(const QString &folder, qint64 limitBytes) : m_folder(folder), m_limit(limitBytes) {}

    QString folder() const { return m_folder; }
    qint64 limit() const { return m_limit; }

    // The stored file of that key, or an empty text.
    QString find(const QString &key) const;
    // Marks a stored file as just used, so the limit removes others first.
    void touch(const QString &path) const;
    // Stores the logo and returns its path; removes the least recently used other files until
    // the folder is within the limit. Empty (nothing stored) when the logo alone is over the
    // limit or the folder cannot be written.
    QString store(const QString &key, const QByteArray &png) const;
    // The bytes the folder's logo files take.
    qint64 size() const;

private:
    QString m_folder;
    qint64 m_limit = 0;
};

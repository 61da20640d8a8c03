/*
 * Keeps the logos as plain files and uses each file's modification time as its last-use stamp.
 * touch renews the stamp, and store goes by it when a write takes the folder over the limit. No
 * index is held in memory; sizes and times are read from the disk when needed.
 */
#include "logocache.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace {

const QString Suffix = QStringLiteral(".png");

QFileInfoList logoFiles(const QString &folder)
{
    return QDir(folder).entryInfoList({QStringLiteral("*.png")}, QDir::Files | QDir::NoDotAndDotDot);
}

} // namespace

QString LogoCache::find(const QString &key) const
{
    const QString path = m_folder + QLatin1Char('/') + key + Suffix;
    return QFileInfo::exists(path) ? path : QString();
}

void LogoCache::touch(const QString &path) const
{
    QFile file(path);
    // ReadWrite leaves the content in place, where WriteOnly would truncate the logo.
    if (file.open(QIODevice::ReadWrite))
        file.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
}

QString LogoCache::store(const QString &key, const QByteArray &png) const
{
    if (m_folder.isEmpty() || png.size() > m_limit || !QDir().mkpath(m_folder))
        return QString();
    const QString path = m_folder + QLatin1Char('/') + key + Suffix;
    // The final name appears only at commit, so find cannot return a half-written logo.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size() || !file.commit())
        return QString();

    QFileInfoList files = logoFiles(m_folder);
    qint64 total = 0;
    for (const QFileInfo &info : std::as_const(files))
        total += info.size();
    if (total <= m_limit)
        return path;
    // Oldest first: with a limit of 100 and files of 40, 50 and a new 30, dropping the 40 leaves
    // 80 and ends the loop.
    std::sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return a.lastModified() < b.lastModified();
    });
    for (const QFileInfo &info : std::as_const(files)) {
        if (total <= m_limit)
            break;
        if (info.absoluteFilePath() == QFileInfo(path).absoluteFilePath())
            continue;
        // A file that cannot be removed still counts, so the next oldest goes too.
        if (QFile::remove(info.absoluteFilePath()))
            total -= info.size();
    }
    return path;
}

qint64 LogoCache::size() const
{
    qint64 total = 0;
    for (const QFileInfo &info : logoFiles(m_folder))
        total += info.size();
    return total;
}

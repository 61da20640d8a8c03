#pragma once

// A stand-in for a media player: a shell script, written into a temporary folder that goes first
// (and alone) on PATH, that records its arguments, the permission bits of the file it was given
// and of that file's folder, and the file's text. No real player ever runs in the tests.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

class StandInPlayers
{
public:
    StandInPlayers() : m_savedPath(qgetenv("PATH")) { qputenv("PATH", m_bin.path().toLocal8Bit()); }
    ~StandInPlayers() { qputenv("PATH", m_savedPath); }

    bool isValid() const { return m_bin.isValid() && m_records.isValid(); }
    QString bin() const { return m_bin.path(); }

    // Installs a stand-in under that program name.
    bool install(const QString &name)
    {
        const QString records = m_records.path();
        const QByteArray script =
            "#!/bin/sh\n"
            "PATH=/usr/bin:/bin\n"
            "out='" + records.toLocal8Bit() + "'\n"
            "printf '%s\\n' \"$0\" > \"$out/program.tmp\"\n"
            "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out/args.tmp\"\n"
            "stat -c %a \"$1\" > \"$out/mode.tmp\" 2>/dev/null\n"
            "stat -c %a \"$(dirname \"$1\")\" > \"$out/dirmode.tmp\" 2>/dev/null\n"
            "cat \"$1\" > \"$out/content.tmp\" 2>/dev/null\n"
            "for f in program args mode dirmode content; do mv \"$out/$f.tmp\" \"$out/$f\"; done\n";
        QFile file(m_bin.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(script) != script.size())
            return false;
        file.close();
        return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // Waits until a stand-in has run (its records are written last); false after five seconds.
    bool waitForRun() const
    {
        return QTest::qWaitFor([this] { return QFile::exists(m_records.filePath(QStringLiteral("content"))); }, 5000);
    }
    bool ran() const { return QFile::exists(m_records.filePath(QStringLiteral("content"))); }
    QString record(const QString &name) const
    {
        QFile file(m_records.filePath(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    QString program() const { return record(QStringLiteral("program")).trimmed(); }
    QStringList arguments() const
    {
        QStringList lines = record(QStringLiteral("args")).split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
    QString fileMode() const { return record(QStringLiteral("mode")).trimmed(); }
    QString folderMode() const { return record(QStringLiteral("dirmode")).trimmed(); }
    QString content() const { return record(QStringLiteral("content")); }
    void clearRecords()
    {
        for (const QString &name : QDir(m_records.path()).entryList(QDir::Files))
            QFile::remove(m_records.filePath(name));
    }

private:
    QByteArray m_savedPath;
    QTemporaryDir m_bin;
    QTemporaryDir m_records;
};

/*
 * Picks a player, writes the stream's address into a playlist in a temporary folder of its own and
 * hands that file over. play runs the whole path: findPlayer, a new folder, the file, then the
 * player program, and the desktop's opener if that does not start. The folders belong to one
 * object under the application object, which deletes them by timer, on a failed hand-over or when
 * the event loop ends. The opener and the lifetime are process-wide settings.
 */
#include "player.h"

#include "log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace Player {

namespace {

DesktopOpener &desktopOpener()
{
    static DesktopOpener opener;
    return opener;
}

int &lifetime()
{
    static int ms = 60000;
    return ms;
}

// The playlists' folders, each removed by its timer or, with the application object, at the end.
class PlaylistFolders : public QObject
{
public:
    static PlaylistFolders *instance()
    {
        // A QPointer because the application object owns the instance and deletes it; a later
        // call, under a new application object, then makes a fresh one instead of using a dead
        // pointer.
        static QPointer<PlaylistFolders> folders;
        if (!folders)
            folders = new PlaylistFolders(QCoreApplication::instance());
        return folders;
    }

    // A new private folder (QTemporaryDir makes it 0700), or nullptr.
    QTemporaryDir *create()
    {
        auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kelvaro-watch-XXXXXX"));
        if (!dir->isValid())
            return nullptr;
        QTemporaryDir *raw = dir.get();
        m_dirs.push_back(std::move(dir));
        // The lifetime is read here, so a later setPlaylistLifetimeMs leaves the timers already
        // running as they are.
        QTimer::singleShot(lifetime(), this, [this, raw] { remove(raw); });
        return raw;
    }

    void remove(QTemporaryDir *dir)
    {
        // Erasing the owning pointer destroys the QTemporaryDir, and that deletes the folder with
        // the playlist in it.
        std::erase_if(m_dirs, [dir](const std::unique_ptr<QTemporaryDir> &d) { return d.get() == dir; });
    }

private:
    explicit PlaylistFolders(QObject *parent) : QObject(parent)
    {
        // The application object may outlive its event loop: the files go when the loop ends.
        if (auto *app = QCoreApplication::instance())
            connect(app, &QCoreApplication::aboutToQuit, this, [this] { m_dirs.clear(); });
    }
    std::vector<std::unique_ptr<QTemporaryDir>> m_dirs;
};

// Line ends separate playlist entries, so one inside a title or address would start a line of its
// own. Each becomes a space: "A\r\nB" turns into "A", two spaces, "B".
QString oneLine(QString text)
{
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

} // namespace

QStringList knownPlayers()
{
    return {QStringLiteral("mpv"), QStringLiteral("vlc"), QStringLiteral("celluloid")};
}

QString settingsKey()
{
    return QStringLiteral("player");
}

QString findPlayer()
{
    const QString chosen = QSettings().value(settingsKey()).toString().trimmed();
    if (!chosen.isEmpty()) {
        const QFileInfo file(chosen);
        if (file.isAbsolute() ? file.isExecutable() : !QStandardPaths::findExecutable(chosen).isEmpty())
            return file.isAbsolute() ? chosen : QStandardPaths::findExecutable(chosen);
    }
    // Also reached when the chosen player is set but cannot be found, so a stale setting does not
    // stop playback.
    for (const QString &name : knownPlayers()) {
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty())
            return path;
    }
    return QString();
}

void setDesktopOpener(DesktopOpener opener)
{
    desktopOpener() = std::move(opener);
}

void setPlaylistLifetimeMs(int ms)
{
    lifetime() = ms;
}

int playlistLifetimeMs()
{
    return lifetime();
}

QString playlistText(const QString &title, const QString &address)
{
    return QStringLiteral("#EXTM3U\n#EXTINF:-1,%1\n%2\n").arg(oneLine(title), oneLine(address));
}

HandOver play(const QString &title, const QString &address)
{
    HandOver result;
    const QString program = findPlayer();
    // With nobody to hand the file to, return before the address is written to disk; how keeps its
    // default, NoPlayer.
    if (program.isEmpty() && !desktopOpener())
        return result;

    QTemporaryDir *dir = PlaylistFolders::instance()->create();
    if (!dir) {
        result.how = HandOver::NoFile;
        return result;
    }
    QFile file(dir->filePath(QStringLiteral("stream.m3u")));
    // Created readable by the user alone before a byte of the address is in it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(playlistText(title, address).toUtf8()) < 0 || !file.flush()) {
        // Flush is part of the test because write may only fill QFile's buffer, so a full disk can
        // first show there. The folder goes at once rather than with its timer.
        PlaylistFolders::instance()->remove(dir);
        result.how = HandOver::NoFile;
        return result;
    }
    file.close();
    result.playlist = file.fileName();

    if (!program.isEmpty() && QProcess::startDetached(program, {result.playlist})) {
        Log::line(QStringLiteral("Watching with %1").arg(program));
        result.how = HandOver::Started;
        result.program = program;
        return result;
    }
    if (desktopOpener() && desktopOpener()(QUrl::fromLocalFile(result.playlist))) {
        Log::line(QStringLiteral("Watching with the desktop's player"));
        result.how = HandOver::Desktop;
        return result;
    }
    // Nobody took the file, so it need not wait for its timer. The path is cleared because it no
    // longer exists, and how is still NoPlayer.
    PlaylistFolders::instance()->remove(dir);
    result.playlist.clear();
    return result;
}

} // namespace Player

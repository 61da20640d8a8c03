#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

// Hands a stream to a player on this device. The address travels in a playlist file that only the
// user can read (0600, in a private temporary folder, removed a while after the hand-over and at the
// latest when the program ends), so a login in it never shows on a command line or to other users.
namespace Player {

// The players looked for on PATH, in this order.
QStringList knownPlayers();
// The QSettings key naming the player to use (a program name or path) instead of the search.
QString settingsKey();

// The player program to start: the setting when it names an executable, else the first of
// knownPlayers() on PATH; empty when there is none.
QString findPlayer();

// Opens a file with the desktop's handler for its type (QDesktopServices::openUrl lives in Qt Gui:
// the window's side sets it). Without one, only players are tried.
using DesktopOpener = std::function<bool(const QUrl &)>;
void setDesktopOpener(DesktopOpener opener);

// How long a playlist is kept after the hand-over (the player reads it when it starts).
void setPlaylistLifetimeMs(int ms);
int playlistLifetimeMs();

struct HandOver
{
    enum How {
        Started,  // `program` was started with the playlist
        Desktop,  // the desktop's handler was given the playlist
        NoPlayer, // neither: nothing plays
        NoFile,   // the playlist could not be written
    };
    How how = NoPlayer;
    QString program;
    QString playlist; // the file handed over (removed later)
    bool handedOver() const { return how == Started || how == Desktop; }
};

// Writes the playlist ("#EXTM3U", the title, the address) and starts the player detached with its
// path as the only argument, or else gives it to the desktop's handler.
HandOver play(const QString &title, const QString &address);

// The playlist text for one stream.
QString playlistText(const QString &title, const QString &address);

} // namespace Player

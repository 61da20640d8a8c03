#pragma once

#include "player.h"
#include "streamaddress.h"

#include <QString>

class Movie;

// What the screens' "Watch" controls do: ask for the stream on the calling (GUI) thread, which
// waits for the receiver as for any request sent there; hand it to a player; otherwise show an
// alert that says why nothing plays, and for a missing player the address to copy (without the
// password).
namespace Watching {

struct Outcome
{
    StreamAddress::Stream stream;
    Player::HandOver handOver;
    bool playing() const { return stream.isReady() && handOver.handedOver(); }
};

// A channel of a list (Enigma1 switches the receiver to it first).
Outcome watchChannel(const QString &serviceReference, const QString &name);
// The channel the receiver shows.
Outcome watchCurrent();
// A recording.
Outcome watchRecording(const Movie &movie);

// Hands a found stream over, or shows the alert for `stream`.
Outcome handOver(const StreamAddress::Stream &stream, const StreamAddress::Receiver &receiver);

// Lets the desktop's handler for playlists play when no player is installed.
void useDesktopHandler();

// The alert titles, as tests find them.
QString noPlayerTitle();
QString cannotWatchTitle();

} // namespace Watching

#pragma once

#include "streamrequests.h"

#include <QCoreApplication>
#include <QString>
#include <optional>

class Movie;

// Where a player finds a channel or a recording of the receiver, asked of the receiver through the
// request layer and checked at the stream's own server before a player is given it.
namespace StreamAddress {

// What the rules need of the receiver.
struct Receiver
{
    QString host; // as typed, maybe with the web interface's port
    QString user;
    QString password;
    bool isEnigma2 = true;
    // The stream server's port: where Enigma2 streams a service when the receiver gives no
    // playlist of its own, and one of the ports its own streams are recognised on.
    int streamPort = StreamRequests::DefaultStreamPort;

    QString base() const; // Url::baseUrl
    // The active receiver (ActiveReceiver::instance()), its stream server on the port that the
    // streamPortKey() setting names, 8001 without one.
    static Receiver active();
};

// The QSettings key naming the stream server's port, for a receiver whose stream server does not
// listen on 8001.
QString streamPortKey();

struct Stream
{
    enum Status {
        Ready,
        NoAnswer,       // the web interface did not answer
        NothingPlaying, // the receiver shows no channel (the remote screen's watch)
        NotOffered,     // the receiver has no such request or stream server, or lists no file
        NoFreeTuner,    // the stream server answered 400: it could not start the service
        LoginRefused,   // a login was asked for and the stored one was refused
        OtherServerLogin, // a server that is not the receiver asked for a login: none is sent
        Failed,         // any other answer
    };
    Status status = Failed;
    QString address;         // without a login
    bool onReceiver = false; // the address is one of the receiver's own streams
    bool needsLogin = false; // the receiver asked for a login: the player must be given it
    QString title;          // the channel's or the recording's name, for the player
    int httpStatus = 0;     // of the answer that decided a failure, when there was one

    bool isReady() const { return status == Ready; }
    // The address the player opens: with the receiver's login where the receiver asked for one.
    QString playerAddress(const Receiver &receiver) const;
    // What the user is told when it is not ready.
    QString message() const;
};

// A channel of a list. Enigma2 asks for the service's playlist (the stream server's address where
// the receiver has no such request); Enigma1 switches the receiver to the channel first and asks
// for the current channel's playlist.
Stream channel(const Receiver &receiver, const QString &serviceReference, const QString &name);
// The channel the receiver shows now. Enigma2 reads its reference from the current-service
// request first.
Stream current(const Receiver &receiver);
// A recording: Enigma2 its file on the web interface, Enigma1 the recording's playlist.
Stream recording(const Receiver &receiver, const Movie &movie);

// The stream server's look at the address: fills status, httpStatus, onReceiver and needsLogin of
// `stream`. The address loses any user information first (a login or a session token the web
// interface wrote into it is not the player's to use), and one of the receiver's own streams is
// named by the typed host. Only there is a 401 asked again with the receiver's login, when one is
// stored; no other host ever gets it.
void check(const Receiver &receiver, Stream &stream);

// Whether `address` is one of the receiver's own streams: http on one of its stream ports
// (StreamRequests::receiverStreamPorts), at the typed host or at an address that host resolves to.
// A host name other than the typed one is never looked up; the typed one is, for a few seconds at
// most.
bool isReceiverAddress(const Receiver &receiver, const QString &address);

} // namespace StreamAddress

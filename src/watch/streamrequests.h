#pragma once

#include <QList>
#include <QString>
#include <optional>

// The stream requests and addresses, beside the catalogue in requests.h. `base` is the active
// receiver's base URL (Url::baseUrl). References go out as Url::escapeReferenceValue does it, file
// names and free text as Url::escapeQueryValue, so the receiver decodes exactly what it listed.
namespace StreamRequests {

// The port of the Enigma2 stream server, where the receiver gives no playlist of its own.
constexpr int DefaultStreamPort = 8001;
// Enigma1's stream servers: the channel shown, and recordings.
constexpr int Enigma1LivePort = 31339;
constexpr int Enigma1RecordingPort = 31342;

// The ports a receiver serves its own streams on: its web interface's (recordings' files; the
// port in the typed host, 80 without one), its stream server's and, on Enigma1, 31339 and 31342.
QList<int> receiverStreamPorts(const QString &host, bool isEnigma2, int streamPort = DefaultStreamPort);

// Enigma2: the playlist of one service ("#" lines and the stream's address).
QString streamPlaylist(const QString &base, const QString &serviceReference, const QString &name);
// Enigma2: a recording's file on the web interface (the server answers byte ranges, so it seeks).
QString recordingFile(const QString &base, const QString &fileName);
// Enigma1: the playlist of the channel now shown.
QString enigma1LiveStream(const QString &base);
// Enigma1: the playlist of a recording.
QString enigma1RecordingStream(const QString &base, const QString &movieReference);

// The stream server's address of a service: http://HOST:PORT/<reference>, the reference
// percent-encoded so that blanks, "&", "?", "#" and "%" (an IPTV URL's "%3a") reach the server as
// listed. `host` is the receiver's host as typed; a port in it is the web interface's and is
// replaced.
QString streamPortAddress(const QString &host, const QString &serviceReference,
                          int port = DefaultStreamPort);

// Whether a list entry is a service a stream can be asked for: a reference that is not a marker
// (a heading inside a bouquet, flag 64 in the second field).
bool canStream(const std::optional<QString> &serviceReference);

// The typed host without its ":port" (brackets of an IPv6 address kept).
QString hostWithoutPort(const QString &host);

// The first line of a playlist that is neither empty nor a "#" line, trimmed; none when there is
// no such line.
std::optional<QString> firstAddress(const QString &playlist);

// A recording's file: `e2filename` when the receiver listed one, else the path the reference ends
// in (the part after its tenth ":"); none for neither.
std::optional<QString> recordingFileName(const std::optional<QString> &fileName,
                                         const std::optional<QString> &movieReference);

// The address on the typed `host` (its port dropped) in place of its own host, with its own port,
// path and query as they stand and no user information. A text without "scheme://" is returned
// unchanged.
QString onHost(const QString &address, const QString &host);

// The address with a login in its user information, escaped as Url::baseUrl escapes it. An address
// that already carries one, or one without "scheme://", is returned unchanged.
QString withLogin(const QString &address, const QString &user, const QString &password);

} // namespace StreamRequests

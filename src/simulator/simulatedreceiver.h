#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <chrono>
#include <memory>
#include <optional>

// A simulated Dreambox: a real HTTP server on 127.0.0.1 that answers the receiver requests of both
// firmware generations from a fixed, realistic data set, with Basic authentication, a request log
// and switchable faults. Used by the tests, by the app's demo mode and by `kelvaro-receiver`.
//
// Every member may be called from any thread while the server threads answer requests.
// The screenshot picture (/grab, Enigma1 /root/tmp/screenshot.jpg) carries the channel's name only
// when a QGuiApplication exists (fonts need one); under a QCoreApplication it has no lettering.
// Answers are never compressed, as the receivers' own servers send them.
namespace sim {

enum class Firmware { Enigma2, Enigma1 };

enum class FaultKind {
    NoAnswer,  // read the request, never answer (until stop() or the client gives up)
    Http500,   // status 500 with a short HTML page
    Truncated, // the answer cut in the middle of an element, Content-Length of the cut body
    Malformed, // a mismatched end tag halfway through the answer
    Oversized, // list answers hold 10,000 records (Options::oversizedCount)
    // The XML faults below leave answers that are not XML untouched.
    EntityBomb,   // a DTD of nested entities ("billion laughs"), the biggest referenced halfway through
    BadUtf8,      // one byte 0xFF inside the first name (title, service name) after the middle
    MissingTimes, // every other event lacks its start or duration element, or has it empty
    // The transfer faults below apply to every answer.
    Drip,    // the body one byte every dripMs
    Endless, // the body's first half, then an element text that never ends
    Reset,   // Content-Length of the whole body, the connection closed halfway through it
    Padded,  // the answer, then blanks until it is Options::paddedBytes long (no shorter than it was)
    // The answers below stand for the whole answer.
    Redirect, // 302 Found to the same target (path and query as received) at Options::redirectTarget
    Http405,  // 405 Method Not Allowed with `Allow: POST`, to GET and POST alike
};

// "no-answer", "http500", "truncated", "malformed", "oversized", "entity-bomb", "bad-utf8",
// "missing-times", "drip", "endless", "reset", "padded", "redirect", "http405".
QString faultKindName(FaultKind kind);
std::optional<FaultKind> faultKindFromName(const QString &name);

struct Options
{
    quint16 port = 0; // 0 picks a free port
    Firmware firmware = Firmware::Enigma2;
    QString user {}, password {}; // both non-empty: every request needs HTTP Basic with them
    int delayMs = 0;        // delay before each answer
    int dripMs = 1000;      // the Drip fault's time between two bytes
    int oversizedCount = 10000; // records in a list answer under the Oversized fault
    // Session mode, as current Dreambox images run: every /web/ request needs the `sessionid`
    // that GET /web/session hands out (bound to the client's address and User-Agent), else 412;
    // a GET with parameters to a command that changes state answers 405. Off: /web/session is 404.
    bool sessionMode = false;
    // As some images do with session mode off: a GET with parameters to a command that changes
    // state answers 405 with `Allow: POST`; the same command as a form-encoded POST is carried out.
    bool commandsNeedPost = false;
    // Where the Redirect fault sends a request: a base URL ("http://127.0.0.1:PORT") that the
    // request's target is appended to. Empty: this receiver, under "/moved".
    QString redirectTarget {};
    qsizetype paddedBytes = 1024 * 1024; // the length of an answer under the Padded fault
    QString logFile {};     // one line per request target exactly as received
    // A socket bound to 127.0.0.1 and listening, handed over by the program that started this
    // one (the app's demo); `port` is then not used. -1: bind a socket of its own.
    int listenFd = -1;
};

class SimulatedReceiver
{
public:
    explicit SimulatedReceiver(Options options = {});
    ~SimulatedReceiver(); // stops
    SimulatedReceiver(const SimulatedReceiver &) = delete;
    SimulatedReceiver &operator=(const SimulatedReceiver &) = delete;

    // Listens on 127.0.0.1 in threads of its own; false when the port cannot be bound or the log
    // file cannot be opened. May be called again after stop().
    bool start();
    // Returns promptly, also while requests wait under the NoAnswer fault: their connections are
    // closed without an answer.
    void stop();
    bool isRunning() const;

    quint16 port() const;
    QString hostAndPort() const; // "127.0.0.1:PORT" (what a user would type as host)
    QString baseUrl() const;     // "http://127.0.0.1:PORT"

    Firmware firmware() const;
    void setFirmware(Firmware firmware);
    void setDelayMs(int delayMs);
    void setDripMs(int dripMs);
    // How many records an oversized list answer holds (at least one).
    void setOversizedCount(int count);
    void setSessionMode(bool on);
    void setCommandsNeedPost(bool on);
    void setRedirectTarget(const QString &base);
    void setPaddedBytes(qsizetype bytes);
    // Every session id handed out so far stops being valid (the receiver restarted, or the id
    // timed out).
    void expireSessions();
    // Faults are matched against the start of the request path (decoded, without the query); the
    // longest matching prefix wins. Setting a prefix again replaces its kind.
    void setFault(const QString &pathPrefix, FaultKind kind);
    void clearFaults();
    // Both non-empty: Basic authentication required from the next request on; empty: none.
    void setCredentials(const QString &user, const QString &password);

    // Request targets (path + "?" + query exactly as received, not decoded), in arrival order;
    // rejected (401, 412, 405) requests included. A target is logged before its answer is sent.
    // A POST is logged as "POST " + target + " " + its form fields as received.
    QStringList requestLog() const;
    // The Authorization header of each request in the log, in the same order; empty where the
    // request carried none.
    QStringList authorizationLog() const;
    // The request log without the session probes (/web/session) that the app sends whenever an
    // Enigma2 receiver becomes the active one: the commands a screen sent.
    QStringList commandLog() const;
    void clearRequestLog();
    // Blocks until the log holds at least `count` entries or the time is up; true when it does.
    bool waitForRequests(int count, int timeoutMs) const;
    // When the log's entry `index` arrived, on the steady clock: a request can be timed to its
    // arrival by a thread that waits meanwhile instead of watching the log.
    std::chrono::steady_clock::time_point arrivalTime(qsizetype index) const;
    // The most requests it was answering at one time (from arrival until the answer is made, a
    // delay included) since the log was last cleared.
    int mostAnsweredAtOnce() const;
    // Bytes of never-ending element text the Endless fault has sent, in all its answers so far
    // (the start of each answer not counted): how far a client read before it gave up.
    qint64 endlessTextSent() const;

    // State, for tests and the demo.
    QString currentServiceReference() const;
    QString currentServiceName() const; // empty with an empty reference: nothing playing
    // Zaps by reference (a channel or a recording); false, and nothing changes, for an unknown one.
    bool setCurrent(const QString &reference);
    void setNothingPlaying();
    bool inStandby() const;
    void setStandby(bool standby);
    int rebootCount() const;
    int movieCount() const;
    // One line per added timer: "<record|zap> <reference> <begin>-<end> <name>", times in seconds
    // since 1970 UTC.
    QStringList timers() const;
    struct Timer
    {
        QString reference;
        QString name;
        QString description;
        QString eit;
        qint64 begin = 0;
        qint64 end = 0;
        bool justPlay = false;
        bool disabled = false;
        int afterEvent = 0;
        int repeated = 0;  // weekday bits, 1 = Monday ... 64 = Sunday
        QString location {}; // empty: none set (listed as "None")
        QString tags {};   // blank-separated
    };
    // In the order they were added; the lists show pending ones first, each group by start time.
    QList<Timer> timerRecords() const;
    // Adds a timer as the add request would; false, and nothing added, when it is refused
    // (end before start, or it overlaps an enabled timer on the same service).
    bool addTimer(const Timer &timer);
    // Whether the Enigma2 interface answers /web/timertogglestatus (only some do; the others
    // answer 404 and change a timer only through /web/timerchange). On by default.
    void setHasTimerToggleStatus(bool has);
    // Streams. A stream server on a port of its own (the receivers' 8001, Enigma1's 31339 and 31342)
    // starts and stops with the receiver; it answers a channel's reference, and Enigma1's current
    // channel and recordings, with a short body of MPEG transport stream packets.
    quint16 streamPort() const;
    // Live streams answer 400, as when no tuner is free for the service.
    void setNoFreeTuner(bool noFreeTuner);
    // Both non-empty: the stream server asks for Basic login (realm "streamserver") and lets in
    // only this system user, whatever else a client sends (a `-sid:` token included); empty: none.
    void setStreamCredentials(const QString &user, const QString &password);
    // Whether the Enigma2 interface answers /web/stream.m3u (older ones answer 404). On by default.
    void setHasStreamPlaylist(bool has);
    // How /web/stream.m3u writes the stream server's address. One interface writes the receiver's
    // own address; the other takes the host of the request's Host header (its port dropped) and,
    // with its login for streaming on, puts a login in front of it.
    enum class PlaylistForm {
        OwnAddress,          // http://127.0.0.1:PORT/REF (the default)
        HostHeader,          // http://HOST:PORT/REF
        HostHeaderLogin,     // http://USER:PASSWORD@HOST:PORT/REF from the request's Basic login,
                             // http://-sid:ID@HOST:PORT/REF for a request without one
        HostHeaderSessionId, // http://-sid:ID@HOST:PORT/REF, ID a session token of the interface
    };
    void setPlaylistForm(PlaylistForm form);
    // Where IPTV services' own servers are ("HOST:PORT"): the playlist of an IPTV service then
    // names the URL its reference holds, on that host (as a receiver hands out an IPTV channel's
    // own address). Empty (the default): the playlist names the stream server, which relays it.
    void setIptvHost(const QString &hostAndPort);
    // Request targets the stream server received, in arrival order (rejected ones included).
    QStringList streamRequestLog() const;
    // A fault for every stream request: NoAnswer (a stream server that accepts and stays silent)
    // or Redirect (to Options::redirectTarget); none: streams are answered.
    void setStreamFault(std::optional<FaultKind> kind);
    // Channel logos (Enigma2 only): whether the interface answers /api/getservices (JSON, with a
    // picon path per service when asked with picon=1) and whether it serves the picon folder as
    // /picon/NAME.png. Both on by default; with both off every logo request gets a 404.
    void setHasLogoApi(bool has);
    void setHasPiconFolder(bool has);
    QStringList keysPressed() const;   // codes received by the remote-control endpoints
    QStringList videoCommands() const; // commands received by the Enigma1 video-control endpoint
    // Back to the start: first channel playing, all recordings, no timers, keys or standby.
    // The request log, faults, delay and credentials are kept.
    void resetState();

    // The data set, the same in both firmware forms, so tests can pick references and names.
    struct Channel
    {
        QString reference;
        QString name;
        QString provider;
    };
    struct Bouquet
    {
        QString reference;
        QString name;
        QList<Channel> channels; // separator entries (type 64) included
    };
    QList<Bouquet> bouquets() const;
    struct Movie
    {
        QString reference;
        QString title;
        QString description;
        QString channel;
        qint64 time = 0;        // seconds since 1970 UTC
        int lengthSeconds = -1; // -1: unknown (sent as "?:??")
        QString fileName;
        qint64 fileSize = 0;
        QString extendedDescription;
        QStringList tags;
    };
    QList<Movie> movies() const; // the recordings still on the disk
    struct Event
    {
        quint32 id = 0;
        qint64 start = 0; // seconds since 1970 UTC
        int duration = 0; // seconds
        QString title;
        QString description;
        QString extendedDescription;
        QString genre;
    };
    // The guide of one channel as the receiver sends it now (empty for IPTV, separators and
    // unknown references).
    QList<Event> guide(const QString &reference) const;

    struct Private;

private:
    std::unique_ptr<Private> d;
};

} // namespace sim

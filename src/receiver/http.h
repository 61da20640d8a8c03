#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

// The ways a request is sent. Every call is synchronous: on the GUI thread the caller waits in a
// nested event loop that holds user input back (the window keeps painting); on any other thread it
// simply waits. A URL text that does not form a URL sends nothing and counts as failed.
//
// Every request ends: its time-out is a total deadline from the moment it is sent (an answer that
// trickles in does not extend it), its answer has a size limit chosen by the kind of answer, and an
// answer that did not arrive whole (connection reset, cut short) is a failed request. When the
// application is about to quit, every request in flight is aborted and no new one is sent.
//
// A user name in the URL also goes out as a preemptive `Authorization: Basic` header, user and
// password in UTF-8. That header is set by hand, and Qt would carry it along any redirect: so a
// redirect is followed only to the same scheme, host and port; one to anywhere else ends the
// request as failed, and the login never leaves the receiver. A receiver in session mode gets its
// Enigma2 `/web/` requests as form-encoded POSTs carrying its session id (see probeSession). A GET
// answered 405 with `Allow: POST` (some images refuse commands as GET even out of session mode)
// is sent once more, as a form-encoded POST of the same fields.
namespace Http {

constexpr int DefaultTimeoutMs = 60000; // forms A, C and D
constexpr int ShortTimeoutMs = 5000;    // form B

// Size limits by kind of answer: an answer longer than its kind's limit is a failed request, and
// while one arrives the app holds no more than about that much of it.
// - Commands (keys, power, zap, timers, deleting a recording, the session id) answer a few hundred
//   bytes; so does the current channel (one service, or an Enigma1 channel name).
// - The Enigma1 service list holds all bouquets with all their channels (10,000 channels are some
//   2.7 MB); the lists read while they arrive (form D) hold up to 10,000 channels (1.5 MB), events
//   (6 MB) or recordings (6 MB).
// - A channel logo is a small picture; the bouquet's list of logo paths is one line per channel.
constexpr qsizetype MaxBytesCommand = 512 * 1024;
constexpr qsizetype MaxBytesCurrentChannel = 512 * 1024;
constexpr qsizetype MaxBytesServiceList = 32 * 1024 * 1024;
constexpr qsizetype MaxBytesD = 16 * 1024 * 1024;
constexpr qsizetype MaxBytesLogo = 1024 * 1024;

// Form A: the answer body, or none when no answer came (not a URL, refused, timed out, cut off,
// too long).
std::optional<QByteArray> sendA(const QString &url, int timeoutMs = DefaultTimeoutMs,
                                qsizetype maxBytes = MaxBytesCommand);

// Status is 0 without a whole response.
struct StatusAndBody
{
    int status = 0;
    QByteArray body;
};

// Form A that also tells the HTTP status, for the caller that must not take an error page for
// an answer.
StatusAndBody sendAWithStatus(const QString &url, int timeoutMs = DefaultTimeoutMs,
                              qsizetype maxBytes = MaxBytesCommand);

// Form B: loads from the receiver, never from a local cache.
StatusAndBody sendB(const QString &url, int timeoutMs = ShortTimeoutMs, qsizetype maxBytes = MaxBytesCommand);

// Form C: the whole answer as text, decoded with the charset the answer declares (UTF-8 when it
// declares none); none on any failure, an HTTP error status included. The Enigma1 service list
// asks for MaxBytesServiceList.
std::optional<QString> readC(const QString &url, int timeoutMs = DefaultTimeoutMs,
                             qsizetype maxBytes = MaxBytesCurrentChannel);

// Form D: hands the body to `onData` piece by piece as it arrives; `onData` returns false to stop
// the transfer. The result tells how the transfer ended. Past MaxBytesD, `onData` gets the answer
// up to the limit and the transfer fails.
enum class StreamResult {
    Finished, // the whole body was delivered
    Stopped,  // onData asked to stop
    Failed,   // no URL, no answer, HTTP error status, cut off, too long or past the deadline
};
StreamResult fetchD(const QString &url, const std::function<bool(const QByteArray &)> &onData,
                    int timeoutMs = DefaultTimeoutMs, QString *errorText = nullptr);

// The HTTP status of a GET of `url`, for an answer whose body never ends (a live stream): the
// transfer ends as soon as the status line is known. 0 without one (not a URL, no answer, past the
// deadline); a redirect to another place is not followed and gives its own 3xx status. A non-empty
// `authorization` goes out as the Authorization header; the URL's user information is not turned
// into one. Waits, and is aborted at quit, as the forms are; uses a network manager of its own.
int statusOnly(const QString &url, const QByteArray &authorization, int timeoutMs);

// Asks the receiver at `base` (a base URL) for a session id (`GET /web/session`) and keeps the
// answer for its host and port: an id other than "0" puts it in session mode, anything else (404,
// "0", no answer) takes it out. Returns the id in session mode. Blocks like the forms do.
std::optional<QString> probeSession(const QString &base, int timeoutMs = ShortTimeoutMs);
// The session id kept for the receiver at `base`, if it is in session mode.
std::optional<QString> sessionFor(const QString &base);
void forgetSessions();

// A window that shows a request holding the GUI thread. `longWaitBegan` is called once the
// request has waited GuiWaitPatienceMs (with its URL, without the login); from then until
// `waitEnded`, user input is delivered again, for the window to let through only a way to
// cancelGuiWait. Without hooks (the default) input stays held for the whole wait.
constexpr int GuiWaitPatienceMs = 500;
struct GuiWaitHooks
{
    std::function<void(const QString &url)> longWaitBegan;
    std::function<void()> waitEnded;
};
void setGuiWaitHooks(const GuiWaitHooks &hooks);
// Ends the request the GUI thread waits for now (the innermost) as its deadline would: a failed
// request, counted as a time-out. False when none is waiting. GUI thread only.
bool cancelGuiWait();

// Aborts every request in flight, on whichever thread it waits, and fails every later one at
// once. Called when the application is about to quit (connected on the first request).
void abortAll();

} // namespace Http

#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

// The ways a request is sent. Every call is synchronous: on the GUI thread the caller waits in a
// nested event loop that holds user input back (the window keeps painting); on any other thread it
// simply waits. A URL text that does not form a URL sends nothing and counts as failed.
// Time-outs are idle time-outs: the request fails when no data moved for that long.
namespace Http {

constexpr int DefaultTimeoutMs = 60000; // forms A, C and D
constexpr int ShortTimeoutMs = 5000;    // form B

// Form A: the answer body, or none when no answer came (not a URL, refused, timed out).
std::optional<QByteArray> sendA(const QString &url, int timeoutMs = DefaultTimeoutMs);

// Status is 0 without a response.
struct StatusAndBody
{
    int status = 0;
    QByteArray body;
};

// Form A that also tells the HTTP status, for the caller that must not take an error page for
// an answer.
StatusAndBody sendAWithStatus(const QString &url, int timeoutMs = DefaultTimeoutMs);

// Form B: loads from the receiver, never from a local cache.
StatusAndBody sendB(const QString &url, int timeoutMs = ShortTimeoutMs);

// Form C: the whole answer as text, decoded with the charset the answer declares (UTF-8 when it
// declares none); none on any failure, an HTTP error status included.
std::optional<QString> readC(const QString &url, int timeoutMs = DefaultTimeoutMs);

// Form D: hands the body to `onData` piece by piece as it arrives; `onData` returns false to stop
// the transfer. The result tells how the transfer ended.
enum class StreamResult {
    Finished, // the whole body was delivered
    Stopped,  // onData asked to stop
    Failed,   // no URL, no answer, HTTP error status, or cut off
};
StreamResult fetchD(const QString &url, const std::function<bool(const QByteArray &)> &onData,
                    int timeoutMs = DefaultTimeoutMs, QString *errorText = nullptr);

} // namespace Http

#pragma once

#include <QDeadlineTimer>
#include <QString>
#include <QUrl>
#include <optional>

// The session ids of the receivers in session mode, kept by receiver (scheme, host and port).
namespace Sessions {

// The id kept for the receiver `url` names, if it is in session mode.
std::optional<QString> idFor(const QUrl &url);

// Asks the receiver at `url`'s origin for a session id and keeps what it says: an id puts it in
// session mode; a whole answer without one takes it out; no answer changes nothing.
std::optional<QString> probe(const QUrl &url, const QDeadlineTimer &deadline);

} // namespace Sessions

#pragma once

#include "http.h"

#include <QString>
#include <optional>

// The current-channel query: which channel the receiver shows, and so whether it answers at all.
namespace CurrentChannel {

struct Result
{
    bool connected = false;
    std::optional<QString> name; // the channel name; none when Enigma1 sent text that is not UTF-8
};

// Sends the request of the firmware and judges the answer. The Enigma2 form logs the whole answer
// and the text after the name's start tag.
Result query(const QString &base, bool isEnigma2, int timeoutMs = Http::DefaultTimeoutMs);

} // namespace CurrentChannel

#pragma once

#include <QString>

// Switching the receiver to a channel, as the zap browser and the event detail do it.
namespace Zap {

// Sends the zap request of the firmware (Enigma2: the whole URL escaped; Enigma1: nothing
// escaped, and the URL without its user information written to the diagnostic log) with the
// short time-out and no local cache. True when the receiver answered 200 (Enigma2) or 204
// (Enigma1); false otherwise, also when no answer came or the URL could not be formed.
bool zapTo(const QString &base, bool isEnigma2, const QString &serviceReference);
// The same for the active receiver (ActiveReceiver).
bool zapTo(const QString &serviceReference);

} // namespace Zap

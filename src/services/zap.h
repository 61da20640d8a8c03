#pragma once

#include <QString>

// Switching the receiver to a channel, as the zap browser and the event detail do it.
namespace Zap {

// Sends the zap request of the firmware (the reference escaped as a query value; for Enigma1
// the URL without its user information is written to the diagnostic log) with the short time-out
// and no local cache. True when the receiver answered 200 (Enigma2, and its e2state, if it sent
// one, says True) or 204 (Enigma1); false otherwise, also when no answer came or the URL could
// not be formed.
bool zapTo(const QString &base, bool isEnigma2, const QString &serviceReference);
// The same for the active receiver (ActiveReceiver).
bool zapTo(const QString &serviceReference);

} // namespace Zap

#pragma once

#include <QString>

// How the screens name a receiver to the user: the stored profile's name for its host, and the
// reconnect alert's message naming it.
namespace ReceiverLabel {

// The name of the first stored profile with this host ("Demo receiver" in the demo), else the host.
QString nameForHost(const QString &host);

// "Kelvaro could not reach <name> (<host>). Please make sure this device ..." — the host as the
// user typed it, never with a user name or password.
QString unreachableMessage(const QString &host);

// The host (and port) of a base URL, without its user information.
QString hostOfBaseUrl(const QString &baseUrl);

} // namespace ReceiverLabel

#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <memory>

// Some other host's stream server, as an IPTV channel of the receiver may name one: a real HTTP
// server on 127.0.0.1 that answers any path with a short transport stream, may ask for a Basic
// login, and records every request with the login that came with it. Tests point the receiver's
// IPTV channels at it (SimulatedReceiver::setIptvHost) to see what reaches a host that is not the
// receiver.
//
// Every member may be called from any thread while the server thread answers requests.
namespace sim {

class ThirdPartyServer
{
public:
    ThirdPartyServer();
    ~ThirdPartyServer(); // stops
    ThirdPartyServer(const ThirdPartyServer &) = delete;
    ThirdPartyServer &operator=(const ThirdPartyServer &) = delete;

    bool start(); // on a free port of 127.0.0.1
    void stop();
    quint16 port() const;
    QString hostAndPort() const; // "127.0.0.1:PORT"

    // On: a request without a Basic login gets 401 (realm "iptv"); one with any login is let in.
    void setAsksForLogin(bool asks);

    // Request targets as received, in arrival order.
    QStringList requestLog() const;
    // The "user:password" of every Basic login that arrived, in arrival order.
    QStringList logins() const;
    void clearLogs();

    struct Private;

private:
    std::unique_ptr<Private> d;
};

} // namespace sim

/*
 * Runs a small HTTP server on its own thread and keeps a record of what it was asked. start()
 * binds a port and launches the listening thread, every GET then goes through Private::handle, and
 * stop() ends the loop and joins the thread. The handler and the public accessors share the logs
 * and the login switch under one mutex, while the port is atomic and read without it. Logs and
 * port outlive stop(), and a later start() binds afresh.
 */
#include "thirdpartyserver.h"

#include <QByteArray>

#include <httplib.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace sim {

struct ThirdPartyServer::Private
{
    mutable std::mutex mutex;
    bool asksForLogin = false;
    QStringList requests;
    QStringList logins;

    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    std::atomic<quint16> port {0};

    void handle(const httplib::Request &req, httplib::Response &res)
    {
        const QByteArray authorization = QByteArray::fromStdString(req.get_header_value("Authorization"));
        const bool hasLogin = authorization.startsWith("Basic ");
        std::lock_guard lock(mutex);
        requests << QString::fromStdString(req.target);
        // Drops the six characters of "Basic " and decodes the rest: "Basic dTpw" is logged as
        // "u:p".
        if (hasLogin)
            logins << QString::fromUtf8(QByteArray::fromBase64(authorization.mid(6).trimmed()));
        if (asksForLogin && !hasLogin) {
            res.status = 401;
            res.set_header("WWW-Authenticate", "Basic realm=\"iptv\"");
            return;
        }
        // Transport stream null packets, as much as a look at the status line needs.
        QByteArray packet(188, '\xFF');
        // Sync byte 0x47, then PID 0x1FFF from the low five bits of 0x1F and the 0xFF left in byte
        // 2; 0x10 means payload only, counter 0.
        packet[0] = 0x47;
        packet[1] = 0x1F;
        packet[3] = 0x10;
        const QByteArray body = packet.repeated(64);
        res.status = 200;
        res.set_content(body.constData(), size_t(body.size()), "video/mp2t");
    }
};

ThirdPartyServer::ThirdPartyServer() : d(std::make_unique<Private>()) {}

ThirdPartyServer::~ThirdPartyServer()
{
    stop();
}

bool ThirdPartyServer::start()
{
    if (d->server)
        return true;
    auto server = std::make_unique<httplib::Server>();
    // One request per connection, so stopping never waits for an idle client.
    server->set_keep_alive_max_count(1);
    server->Get(".*", [this](const httplib::Request &req, httplib::Response &res) { d->handle(req, res); });
    const int port = server->bind_to_any_port("127.0.0.1");
    if (port <= 0)
        return false;
    // Moving the unique_ptr below leaves the server at the same address, so the thread's pointer
    // holds until stop() has joined it.
    httplib::Server *raw = server.get();
    d->thread = std::thread([raw] { raw->listen_after_bind(); });
    // Lets the loop come up first, so that a stop() right after start() finds a running server.
    for (int i = 0; i < 5000 && !raw->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    d->server = std::move(server);
    d->port = quint16(port);
    return true;
}

void ThirdPartyServer::stop()
{
    if (!d->server)
        return;
    d->server->stop();
    // Join before reset: the thread is still inside the server object until listen_after_bind
    // returns.
    if (d->thread.joinable())
        d->thread.join();
    d->server.reset();
}

quint16 ThirdPartyServer::port() const
{
    return d->port;
}

QString ThirdPartyServer::hostAndPort() const
{
    return QStringLiteral("127.0.0.1:%1").arg(d->port.load());
}

void ThirdPartyServer::setAsksForLogin(bool asks)
{
    std::lock_guard lock(d->mutex);
    d->asksForLogin = asks;
}

QStringList ThirdPartyServer::requestLog() const
{
    std::lock_guard lock(d->mutex);
    return d->requests;
}

QStringList ThirdPartyServer::logins() const
{
    std::lock_guard lock(d->mutex);
    return d->logins;
}

void ThirdPartyServer::clearLogs()
{
    std::lock_guard lock(d->mutex);
    d->requests.clear();
    d->logins.clear();
}

} // namespace sim

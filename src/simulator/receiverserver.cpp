#include "receiverserver.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstring>

namespace sim {

namespace {

thread_local std::string t_receivedTarget;

bool waitFor(int fd, short events, int timeoutMs)
{
    pollfd p {fd, events, 0};
    int n;
    do {
        n = ::poll(&p, 1, timeoutMs);
    } while (n < 0 && errno == EINTR);
    return n > 0 && (p.revents & (events | POLLHUP | POLLERR)) != 0;
}

bool startsWithNoCase(const std::string &line, const char *prefix)
{
    const size_t n = std::strlen(prefix);
    if (line.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(line[i])) != prefix[i])
            return false;
    return true;
}

// A socket read line by line through the request head (rewriting it) and as it is after it.
class HeadRewritingStream : public httplib::Stream
{
public:
    HeadRewritingStream(socket_t sock, int readTimeoutMs, int writeTimeoutMs)
        : m_sock(sock), m_readTimeoutMs(readTimeoutMs), m_writeTimeoutMs(writeTimeoutMs)
    {
    }

    // The next bytes begin a request.
    void startRequest()
    {
        m_inHead = true;
        m_firstLine = true;
    }

    // Whether a next request arrives within the time (bytes already read count).
    bool waitForRequest(int timeoutMs, const std::atomic<socket_t> &listener)
    {
        if (!m_raw.empty())
            return true;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < until) {
            if (listener == INVALID_SOCKET)
                return false; // stopping
            if (waitFor(m_sock, POLLIN, 100)) {
                char byte;
                return ::recv(m_sock, &byte, 1, MSG_PEEK) > 0;
            }
        }
        return false;
    }

    bool is_readable() const override { return !m_out.empty() || !m_raw.empty() || waitFor(m_sock, POLLIN, m_readTimeoutMs); }
    bool is_writable() const override { return waitFor(m_sock, POLLOUT, m_writeTimeoutMs); }

    ssize_t read(char *ptr, size_t size) override
    {
        if (m_out.empty() && m_inHead) {
            std::string line;
            if (!rawLine(line))
                return -1;
            rewrite(line);
        }
        if (!m_out.empty()) {
            const size_t n = std::min(size, m_out.size());
            std::memcpy(ptr, m_out.data(), n);
            m_out.erase(0, n);
            return ssize_t(n);
        }
        if (!m_raw.empty()) {
            const size_t n = std::min(size, m_raw.size());
            std::memcpy(ptr, m_raw.data(), n);
            m_raw.erase(0, n);
            return ssize_t(n);
        }
        if (!waitFor(m_sock, POLLIN, m_readTimeoutMs))
            return -1;
        return ::recv(m_sock, ptr, size, 0);
    }

    ssize_t write(const char *ptr, size_t size) override
    {
        if (!is_writable())
            return -1;
        return ::send(m_sock, ptr, size, MSG_NOSIGNAL);
    }

    void get_remote_ip_and_port(std::string &ip, int &port) const override { address(::getpeername, ip, port); }
    void get_local_ip_and_port(std::string &ip, int &port) const override { address(::getsockname, ip, port); }
    socket_t socket() const override { return m_sock; }

private:
    template <typename F>
    void address(F get, std::string &ip, int &port) const
    {
        sockaddr_storage addr {};
        socklen_t length = sizeof addr;
        if (get(m_sock, reinterpret_cast<sockaddr *>(&addr), &length) != 0)
            return;
        char host[NI_MAXHOST] = {};
        char service[NI_MAXSERV] = {};
        if (getnameinfo(reinterpret_cast<sockaddr *>(&addr), length, host, sizeof host, service, sizeof service,
                        NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
            ip = host;
            port = std::atoi(service);
        }
    }

    // One line of the head, its "\n" included; false when the connection ended first.
    bool rawLine(std::string &line)
    {
        for (;;) {
            const size_t end = m_raw.find('\n');
            if (end != std::string::npos) {
                line = m_raw.substr(0, end + 1);
                m_raw.erase(0, end + 1);
                return true;
            }
            if (m_raw.size() > 64 * 1024) { // no head line is that long: hand it on as it is
                line = std::move(m_raw);
                m_raw.clear();
                return true;
            }
            if (!waitFor(m_sock, POLLIN, m_readTimeoutMs))
                return false;
            char buffer[4096];
            const ssize_t n = ::recv(m_sock, buffer, sizeof buffer, 0);
            if (n <= 0) {
                if (m_raw.empty())
                    return false;
                line = std::move(m_raw);
                m_raw.clear();
                return true;
            }
            m_raw.append(buffer, size_t(n));
        }
    }

    void rewrite(std::string line)
    {
        if (m_firstLine) {
            m_firstLine = false;
            // "GET /path?a=b?c HTTP/1.1": every "?" after the first of the target as %3F, which
            // the handler decodes back to "?" inside a value, as the receivers read it.
            const size_t targetStart = line.find(' ');
            const size_t targetEnd = line.rfind(' ');
            if (targetStart != std::string::npos && targetEnd != std::string::npos && targetEnd > targetStart) {
                std::string target = line.substr(targetStart + 1, targetEnd - targetStart - 1);
                t_receivedTarget = target;
                const size_t mark = target.find('?');
                if (mark != std::string::npos) {
                    std::string rest;
                    for (size_t i = mark + 1; i < target.size(); ++i)
                        rest += target[i] == '?' ? std::string("%3F") : std::string(1, target[i]);
                    target = target.substr(0, mark + 1) + rest;
                }
                line = line.substr(0, targetStart + 1) + target + line.substr(targetEnd);
            }
        } else if (line == "\r\n" || line == "\n") {
            m_inHead = false;
        } else if (startsWithNoCase(line, "accept-encoding:")) {
            return;
        }
        m_out += line;
    }

    socket_t m_sock;
    int m_readTimeoutMs;
    int m_writeTimeoutMs;
    bool m_inHead = true;
    bool m_firstLine = true;
    std::string m_raw; // read from the socket, not handed on yet
    std::string m_out; // the rewritten head, not handed on yet
};

} // namespace

const std::string &ReceiverServer::receivedTarget()
{
    return t_receivedTarget;
}

// As the library's own loop: keep-alive requests one after another on the connection, until the
// client closes it, the keep-alive count or time runs out, or the server stops.
bool ReceiverServer::process_and_close_socket(socket_t sock)
{
    HeadRewritingStream stream(sock, int(read_timeout_sec_ * 1000 + read_timeout_usec_ / 1000),
                               int(write_timeout_sec_ * 1000 + write_timeout_usec_ / 1000));
    bool ret = false;
    for (size_t count = keep_alive_max_count_; count > 0; --count) {
        if (!stream.waitForRequest(int(keep_alive_timeout_sec_ * 1000), svr_sock_))
            break;
        stream.startRequest();
        t_receivedTarget.clear();
        bool connectionClosed = false;
        const bool closeConnection = count == 1 || svr_sock_ == INVALID_SOCKET;
        ret = process_request(stream, closeConnection, connectionClosed, nullptr);
        if (!ret || connectionClosed)
            break;
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ret;
}

void ReceiverServer::letConnectionsWait(int count)
{
    ::listen(svr_sock_, count); // listening again on a listening socket sets its queue anew
}

} // namespace sim

#pragma once

#include <httplib.h>

#include <string>

namespace sim {

// cpp-httplib's server with two differences in how it reads a request head, so that it takes
// what the receivers' own web servers take:
// - a target whose query holds a second "?" (a reference that holds a URL) is read as it stands,
//   where the library answers 400; the handler finds the target as received in receivedTarget();
// - Accept-Encoding is not looked at: the receivers never compress, for any client.
class ReceiverServer : public httplib::Server
{
public:
    // The request target exactly as the client sent it, for the request being handled on this
    // thread.
    static const std::string &receivedTarget();

    // Serves on a socket that is bound and listening already (handed over by the program that
    // started this one); listen_after_bind() then accepts on it.
    void adoptListeningSocket(socket_t fd) { svr_sock_ = fd; }

    // Lets `count` connections wait to be accepted on the socket it bound, as a receiver's server
    // does (Twisted, under the Enigma2 web interface, lets 50), not the packaged library's 5. The
    // library also ends a connection after its fifth request, so clients that connected together
    // reconnected together, and a SYN past the fifth was dropped and retried a second later.
    void letConnectionsWait(int count);

private:
    bool process_and_close_socket(socket_t sock) override;
};

} // namespace sim

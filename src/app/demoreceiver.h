#pragma once

#include <QString>

#include <sys/types.h>

// The demo's receiver: the simulated receiver program (kelvaro-receiver, installed beside
// kelvaro) in a process of its own, so that the app carries neither its server library nor its
// data set. The listening socket is bound here and handed over, so the address is known at once
// and requests made before the receiver has started wait in the socket's queue.
class DemoReceiver
{
public:
    DemoReceiver() = default;
    ~DemoReceiver(); // ends the receiver and waits for it
    DemoReceiver(const DemoReceiver &) = delete;
    DemoReceiver &operator=(const DemoReceiver &) = delete;

    // Binds 127.0.0.1 on a free port and starts `program` on it. False, with the reason in
    // `error`, when no socket can be bound or the program cannot be started.
    bool start(const QString &program, bool isEnigma2, QString *error);

    // "127.0.0.1:port"
    QString hostAndPort() const;
    bool isEnigma2() const { return m_isEnigma2; }

    // kelvaro-receiver in the folder of the running program.
    static QString programBeside();

private:
    pid_t m_pid = -1;
    quint16 m_port = 0;
    bool m_isEnigma2 = true;
};

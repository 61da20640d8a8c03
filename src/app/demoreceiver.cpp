/*
 * Runs a receiver program as a child process that serves on a loopback socket opened here. start()
 * binds and listens before spawning, so the port is known at once and early connections queue
 * until the child accepts them. The child inherits the listening socket, and this process closes
 * its own copies. The port then feeds hostAndPort(), which is useful only after a successful
 * start(), and the process id lets the destructor stop the child.
 */
#include "demoreceiver.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char **environ;

namespace {

QString systemError(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

DemoReceiver::~DemoReceiver()
{
    // kill() with zero or a negative id would signal a process group instead of one child.
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    int status = 0;
    // Blocks until the child has exited and reaps it, so no zombie stays behind; a wait
    // interrupted by a signal is repeated.
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
}

QString DemoReceiver::programBeside()
{
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QFileInfo(self).absolutePath() + QStringLiteral("/kelvaro-receiver");
}

bool DemoReceiver::start(const QString &program, bool isEnigma2, QString *error)
{
    m_isEnigma2 = isEnigma2;
    // Close-on-exec, so no other program started meanwhile inherits it; the receiver gets it as
    // descriptor 3 through the spawn's dup2, which clears that flag on the copy.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = systemError("socket");
        return false;
    }
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is still zero at bind(), so the kernel picks a free one, and getsockname() writes
    // it back into address.
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, SOMAXCONN) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        *error = systemError("cannot listen on 127.0.0.1");
        ::close(fd);
        return false;
    }
    m_port = ntohs(address.sin_port);

    constexpr int ChildFd = 3;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // dup2 onto itself would keep close-on-exec: a socket that is number 3 goes through another.
    const int moved = fd == ChildFd ? ::fcntl(fd, F_DUPFD_CLOEXEC, ChildFd + 1) : -1;
    posix_spawn_file_actions_adddup2(&actions, moved >= 0 ? moved : fd, ChildFd);

    const QByteArray path = QFile::encodeName(program);
    const QByteArray firmware = isEnigma2 ? "enigma2" : "enigma1";
    const QByteArray fdText = QByteArray::number(ChildFd);
    // These pointers borrow from the byte arrays above, which must live until posix_spawn()
    // returns.
    char *const argv[] = {const_cast<char *>(path.constData()), const_cast<char *>("--firmware"),
                          const_cast<char *>(firmware.constData()), const_cast<char *>("--listen-fd"),
                          const_cast<char *>(fdText.constData()), nullptr};
    // It draws its screenshot picture off-screen whatever window system the app uses.
    std::vector<char *> env;
    // Drops an inherited platform setting so that the one added below is the only entry.
    for (char **e = environ; *e; ++e) {
        if (std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0)
            env.push_back(*e);
    }
    env.push_back(const_cast<char *>("QT_QPA_PLATFORM=offscreen"));
    env.push_back(nullptr);

    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, path.constData(), &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fd); // the receiver holds its copy
    if (moved >= 0)
        ::close(moved);
    if (rc != 0) {
        // posix_spawn() returns its error code, while systemError() reads errno.
        errno = rc;
        *error = systemError(qPrintable(QStringLiteral("cannot start %1").arg(program)));
        return false;
    }
    m_pid = pid;
    return true;
}

QString DemoReceiver::hostAndPort() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

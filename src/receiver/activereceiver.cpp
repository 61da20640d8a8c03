/*
 * Holds the active receiver's values behind one mutex and decides when to ask a receiver for its
 * session. Setters store under the lock and signal after it is released. Those that touch the base
 * URL or the firmware flag also queue a probe on the object's thread, which reads the settled
 * values and hands the request to a background worker.
 */
#include "activereceiver.h"

#include "http.h"
#include "threads.h"
#include "url.h"

#include <QCoreApplication>
#include <utility>

ActiveReceiver *ActiveReceiver::instance()
{
    static ActiveReceiver *const receiver = new ActiveReceiver; // lives until the process ends
    return receiver;
}

ActiveReceiver::ActiveReceiver(QObject *parent) : QObject(parent) {}

// Compares and stores in one locked step, then emits with the lock free: the mutex is not
// recursive, so a directly connected slot that calls a getter would otherwise deadlock. An equal
// value returns early without a signal.
template <typename T>
void ActiveReceiver::write(T &member, const T &value, void (ActiveReceiver::*changed)())
{
    {
        QMutexLocker lock(&m_mutex);
        if (member == value)
            return;
        member = value;
    }
    emit(this->*changed)();
}

#define KELVARO_VALUE(Type, getter, setter, member)                                                \
    Type ActiveReceiver::getter() const                                                            \
    {                                                                                              \
        QMutexLocker lock(&m_mutex);                                                               \
        return member;                                                                             \
    }                                                                                              \
    void ActiveReceiver::setter(const Type &value) { write(member, value, &ActiveReceiver::getter##Changed); }

std::optional<QString> ActiveReceiver::hostNameDNS() const
{
    QMutexLocker lock(&m_mutex);
    return m_hostNameDNS;
}

void ActiveReceiver::setHostNameDNS(const std::optional<QString> &value)
{
    write(m_hostNameDNS, value, &ActiveReceiver::hostNameDNSChanged);
    // Must follow the write: a probe already queued then reads the new value when it runs. An
    // unchanged base is filtered out there, not here.
    scheduleSessionProbe();
}

KELVARO_VALUE(std::optional<QString>, userName, setUserName, m_userName)
KELVARO_VALUE(std::optional<QString>, password, setPassword, m_password)
KELVARO_VALUE(std::optional<QString>, ipAddress, setIpAddress, m_ipAddress)
KELVARO_VALUE(std::optional<QString>, currentChannel, setCurrentChannel, m_currentChannel)

#undef KELVARO_VALUE

bool ActiveReceiver::isEnigma2() const
{
    QMutexLocker lock(&m_mutex);
    return m_isEnigma2;
}

void ActiveReceiver::setIsEnigma2(bool value)
{
    write(m_isEnigma2, value, &ActiveReceiver::isEnigma2Changed);
    scheduleSessionProbe();
}

bool ActiveReceiver::isConnected() const
{
    QMutexLocker lock(&m_mutex);
    return m_isConnected;
}

void ActiveReceiver::setIsConnected(bool value)
{
    write(m_isConnected, value, &ActiveReceiver::isConnectedChanged);
}

void ActiveReceiver::setActiveReceiver(const std::optional<QString> &host, const std::optional<QString> &user,
                                       const std::optional<QString> &password, bool isEnigma2)
{
    const std::optional<QString> base =
        Url::baseUrl(user.value_or(QString()), password.value_or(QString()), host.value_or(QString()));
    bool newFirmware, newUser, newPassword, newHost, newBase;
    {
        QMutexLocker lock(&m_mutex);
        // Each exchange stores the new value and returns the old one, so the flag is true only on
        // a real change. Switching host "a" to "b" with the same user gives newHost true and
        // newUser false.
        newFirmware = std::exchange(m_isEnigma2, isEnigma2) != isEnigma2;
        newUser = std::exchange(m_userName, user) != user;
        newPassword = std::exchange(m_password, password) != password;
        newHost = std::exchange(m_ipAddress, host) != host;
        newBase = std::exchange(m_hostNameDNS, base) != base;
    }
    // In the order the values are written, once the lock is free again.
    if (newFirmware)
        emit isEnigma2Changed();
    if (newUser)
        emit userNameChanged();
    if (newPassword)
        emit passwordChanged();
    if (newHost)
        emit ipAddressChanged();
    if (newBase)
        emit hostNameDNSChanged();
    scheduleSessionProbe();
}

void ActiveReceiver::scheduleSessionProbe()
{
    {
        QMutexLocker lock(&m_mutex);
        // Only the caller that turns the flag from false to true queues a call. setHostNameDNS
        // followed by setIsEnigma2 before the event loop runs thus gives one probe that sees both
        // values.
        if (std::exchange(m_probeScheduled, true))
            return;
    }
    QMetaObject::invokeMethod(this, &ActiveReceiver::probeSession, Qt::QueuedConnection);
}

void ActiveReceiver::probeSession()
{
    std::optional<QString> base;
    {
        QMutexLocker lock(&m_mutex);
        // Cleared under the same lock that reads the values, so a setter that writes after this
        // point queues a fresh probe and no change is missed.
        m_probeScheduled = false;
        if (!m_isEnigma2 || !m_hostNameDNS || m_hostNameDNS->isEmpty()) {
            // Forgetting the base lets the same receiver be probed again once it is back as an
            // Enigma2 one.
            m_probedBase.reset();
            return;
        }
        if (m_probedBase == m_hostNameDNS)
            return;
        m_probedBase = base = m_hostNameDNS;
    }
    // Off the GUI thread: a receiver that does not answer must not hold the screen. Nothing is
    // started once the application is going away: a network manager made then would outlive it.
    if (QCoreApplication::closingDown())
        return;
    // The lambda carries its own copy of the URL, so the worker needs neither this object nor its
    // lock.
    Background::start(Background::Work::SessionProbe, [base = *base] {
        if (!QCoreApplication::closingDown())
            Http::probeSession(base);
    });
}

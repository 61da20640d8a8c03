#pragma once

#include <QMutex>
#include <QObject>
#include <QString>
#include <optional>

// The receiver the program talks to: its base URL, login, host and firmware, whether it last
// answered and the channel it was last known to show. One instance per process (instance()).
//
// Every value is read and written whole under the object's one lock, held for that single access
// and never across a request, so workers and the GUI thread may use it at the same time. A setter
// that changes its value emits that value's change signal after the lock is released, on the
// writing thread: connect with a receiver object (a context) to have it delivered on that
// object's thread. Setting a value that is already held emits nothing.
//
// Each time an Enigma2 receiver becomes the active one (its base URL or the firmware flag changed),
// a worker asks it once whether it runs in session mode (Http::probeSession); the ask is queued to
// the object's thread first, so the several setters of one switch make one probe.
class ActiveReceiver : public QObject
{
    Q_OBJECT
public:
    // The process-wide instance; the first call creates it, it lives until the process ends.
    static ActiveReceiver *instance();

    // A separate instance; the process uses instance(), tests may use their own.
    explicit ActiveReceiver(QObject *parent = nullptr);

    std::optional<QString> hostNameDNS() const;
    void setHostNameDNS(const std::optional<QString> &value);
    std::optional<QString> userName() const;
    void setUserName(const std::optional<QString> &value);
    std::optional<QString> password() const;
    void setPassword(const std::optional<QString> &value);
    std::optional<QString> ipAddress() const;
    void setIpAddress(const std::optional<QString> &value);
    std::optional<QString> currentChannel() const;
    void setCurrentChannel(const std::optional<QString> &value);
    bool isEnigma2() const;
    void setIsEnigma2(bool value);
    bool isConnected() const;
    void setIsConnected(bool value);

    // Writes the five login values in one locked step, the base URL built from the same three
    // texts, so no reader sees a base URL of one receiver with the firmware flag of another. A
    // text that is absent (no stored key) stays absent; the base URL reads it as empty.
    void setActiveReceiver(const std::optional<QString> &host, const std::optional<QString> &user,
                           const std::optional<QString> &password, bool isEnigma2);

signals:
    void hostNameDNSChanged();
    void userNameChanged();
    void passwordChanged();
    void ipAddressChanged();
    void currentChannelChanged();
    void isEnigma2Changed();
    void isConnectedChanged();

private:
    template <typename T>
    void write(T &member, const T &value, void (ActiveReceiver::*changed)());
    void scheduleSessionProbe();
    void probeSession();

    mutable QMutex m_mutex;
    std::optional<QString> m_hostNameDNS;
    std::optional<QString> m_userName;
    std::optional<QString> m_password;
    std::optional<QString> m_ipAddress;
    std::optional<QString> m_currentChannel;
    bool m_isEnigma2 = false;
    bool m_isConnected = false;
    std::optional<QString> m_probedBase; // the Enigma2 base last probed
    bool m_probeScheduled = false;
};

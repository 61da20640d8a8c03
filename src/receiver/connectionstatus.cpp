/*
 * Keeps the active receiver's connection values and the bouquet, channel and profile lists behind
 * one mutex, without change signals, so a reader has to ask again to see a new value. Getters hand
 * out copies; the service records inside the lists are shared pointers, so the lock guards the
 * containers and not the records. The channel maps grow one bouquet at a time through the add
 * functions and are read back through the matching lookups, where none means not cached and an
 * empty list means cached as empty.
 */
#include "connectionstatus.h"

#include "url.h"

ConnectionStatus *ConnectionStatus::connectionStatus()
{
    static ConnectionStatus *const status = new ConnectionStatus; // lives until the process ends
    return status;
}

void ConnectionStatus::clearCache()
{
    ConnectionStatus *status = connectionStatus();
    QMutexLocker lock(&status->m_mutex);
    status->m_enigma1Services.reset();
    status->m_enigma2Services.reset();
    // The map is emptied but stays set, so enigma2Channels() then returns an empty map, while the
    // two lists above become none. Lists already handed out keep their records alive.
    if (status->m_enigma2Channels)
        status->m_enigma2Channels->clear();
}

// Each accessor takes the lock itself and the mutex is not recursive, so code that already holds
// it must use the members directly. Two getter calls are two separate locks, and a receiver switch
// may fall between them.
#define KELVARO_FIELD(Type, getter, setter, member)                                                \
    Type ConnectionStatus::getter() const                                                          \
    {                                                                                              \
        QMutexLocker lock(&m_mutex);                                                               \
        return member;                                                                             \
    }                                                                                              \
    void ConnectionStatus::setter(const Type &value)                                               \
    {                                                                                              \
        QMutexLocker lock(&m_mutex);                                                               \
        member = value;                                                                            \
    }

KELVARO_FIELD(std::optional<QString>, hostNameDNS, setHostNameDNS, m_hostNameDNS)
KELVARO_FIELD(std::optional<QString>, userName, setUserName, m_userName)
KELVARO_FIELD(std::optional<QString>, password, setPassword, m_password)
KELVARO_FIELD(std::optional<QString>, ipAddress, setIpAddress, m_ipAddress)
KELVARO_FIELD(std::optional<QString>, currentChannel, setCurrentChannel, m_currentChannel)
KELVARO_FIELD(std::optional<QStringList>, enigma1Services, setEnigma1Services, m_enigma1Services)
KELVARO_FIELD(std::optional<E2ServiceList>, enigma2Services, setEnigma2Services, m_enigma2Services)
using E2Map = std::optional<QHash<QString, E2ServiceList>>;
using E1Map = std::optional<QHash<QString, ServiceList>>;
// The aliases are needed because the comma in QHash<QString, ...> would split the type into two
// macro arguments.
KELVARO_FIELD(E2Map, enigma2Channels, setEnigma2Channels, m_enigma2Channels)
KELVARO_FIELD(E1Map, enigma1Channels, setEnigma1Channels, m_enigma1Channels)
KELVARO_FIELD(std::optional<QVariantList>, myDreamBoxList, setMyDreamBoxList, m_myDreamBoxList)

#undef KELVARO_FIELD

bool ConnectionStatus::isEnigma2() const
{
    QMutexLocker lock(&m_mutex);
    return m_isEnigma2;
}

void ConnectionStatus::setIsEnigma2(bool value)
{
    QMutexLocker lock(&m_mutex);
    m_isEnigma2 = value;
}

bool ConnectionStatus::isConnected() const
{
    QMutexLocker lock(&m_mutex);
    return m_isConnected;
}

void ConnectionStatus::setIsConnected(bool value)
{
    QMutexLocker lock(&m_mutex);
    m_isConnected = value;
}

std::optional<E2ServiceList> ConnectionStatus::enigma2ChannelsFor(const QString &bouquetReference) const
{
    QMutexLocker lock(&m_mutex);
    if (!m_enigma2Channels)
        return std::nullopt;
    const auto it = m_enigma2Channels->constFind(bouquetReference);
    if (it == m_enigma2Channels->constEnd())
        return std::nullopt;
    // The list is copied before the lock is released; a reference into the map could be
    // invalidated by another thread's insert.
    return *it;
}

void ConnectionStatus::addEnigma2Channels(const QString &bouquetReference, const E2ServiceList &channels)
{
    QMutexLocker lock(&m_mutex);
    if (!m_enigma2Channels)
        m_enigma2Channels.emplace();
    // Replaces the list already held for this reference, if there is one.
    m_enigma2Channels->insert(bouquetReference, channels);
}

bool ConnectionStatus::addEnigma2Channels(const QString &bouquetReference, const E2ServiceList &channels,
                                          const QString &fetchedFrom)
{
    QMutexLocker lock(&m_mutex);
    // Comparison and insert share one lock, so setActiveReceiver() cannot slip in between. If a
    // list was fetched from A and the base is now B, the map stays untouched. The texts must match
    // exactly, so pass the base as hostNameDNS() gave it; an unset base matches nothing.
    if (m_hostNameDNS != fetchedFrom)
        return false;
    if (!m_enigma2Channels)
        m_enigma2Channels.emplace();
    m_enigma2Channels->insert(bouquetReference, channels);
    return true;
}

// Enigma1 bouquets are keyed by name, where the Enigma2 map uses the bouquet reference.
std::optional<ServiceList> ConnectionStatus::enigma1ChannelsFor(const QString &bouquetName) const
{
    QMutexLocker lock(&m_mutex);
    if (!m_enigma1Channels)
        return std::nullopt;
    const auto it = m_enigma1Channels->constFind(bouquetName);
    if (it == m_enigma1Channels->constEnd())
        return std::nullopt;
    return *it;
}

void ConnectionStatus::addEnigma1Channels(const QString &bouquetName, const ServiceList &channels)
{
    QMutexLocker lock(&m_mutex);
    if (!m_enigma1Channels)
        m_enigma1Channels.emplace();
    // Nothing here checks which receiver the list came from; that is up to the caller.
    m_enigma1Channels->insert(bouquetName, channels);
}

void ConnectionStatus::setActiveReceiver(const QString &host, const QString &user,
                                         const QString &password, bool isEnigma2)
{
    // Built before locking, so other threads do not wait for the URL work.
    const QString base = Url::baseUrl(user, password, host);
    QMutexLocker lock(&m_mutex);
    // Only these five values change. The current channel and the cached lists keep their contents
    // until clearCache() or their own setters replace them.
    m_isEnigma2 = isEnigma2;
    m_userName = user;
    m_password = password;
    m_ipAddress = host;
    m_hostNameDNS = base;
}

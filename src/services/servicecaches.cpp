/*
 * Keeps the fetched bouquet and channel lists in memory behind one mutex, so workers and screens
 * can share them. Bouquet lists are replaced whole, while channel lists sit in maps that can also
 * grow by one entry at a time. Readers get copies taken under the lock, so a later write does not
 * change a list already handed out, though the records in it are shared. For Enigma2 entries the
 * active receiver can be checked under the same lock.
 */
#include "servicecaches.h"

#include "activereceiver.h"

ServiceCaches *ServiceCaches::instance()
{
    // The language runs this initialiser once even when several threads arrive together, and a
    // pointer without a destructor stays usable for a worker still running at exit.
    static ServiceCaches *const caches = new ServiceCaches(ActiveReceiver::instance()); // never destroyed
    return caches;
}

ServiceCaches::ServiceCaches(const ActiveReceiver *receiver) : m_receiver(receiver) {}

void ServiceCaches::clear()
{
    QMutexLocker lock(&m_mutex);
    m_enigma1Services.reset();
    m_enigma2Services.reset();
    // Emptied, not reset: a map that was none stays none, and an existing one stays present
    // without entries.
    if (m_enigma2Channels)
        m_enigma2Channels->clear();
}

#define KELVARO_LIST(Type, getter, setter, member)                                                 \
    Type ServiceCaches::getter() const                                                             \
    {                                                                                              \
        QMutexLocker lock(&m_mutex);                                                               \
        return member;                                                                             \
    }                                                                                              \
    void ServiceCaches::setter(const Type &value)                                                  \
    {                                                                                              \
        QMutexLocker lock(&m_mutex);                                                               \
        member = value;                                                                            \
    }

using E2Map = std::optional<QHash<QString, E2ServiceList>>;
using E1Map = std::optional<QHash<QString, ServiceList>>;
// The map types go in through the aliases above because the comma inside QHash<QString, ...> would
// be taken as a separator of macro arguments.
KELVARO_LIST(std::optional<QStringList>, enigma1Services, setEnigma1Services, m_enigma1Services)
KELVARO_LIST(std::optional<E2ServiceList>, enigma2Services, setEnigma2Services, m_enigma2Services)
KELVARO_LIST(E2Map, enigma2Channels, setEnigma2Channels, m_enigma2Channels)
KELVARO_LIST(E1Map, enigma1Channels, setEnigma1Channels, m_enigma1Channels)

#undef KELVARO_LIST

std::optional<E2ServiceList> ServiceCaches::enigma2ChannelsFor(const QString &bouquetReference) const
{
    QMutexLocker lock(&m_mutex);
    if (!m_enigma2Channels)
        return std::nullopt;
    // A stored empty list is a hit and comes back as an empty list; only a missing key or a
    // missing map gives none.
    const auto it = m_enigma2Channels->constFind(bouquetReference);
    if (it == m_enigma2Channels->constEnd())
        return std::nullopt;
    return *it;
}

void ServiceCaches::addEnigma2Channels(const QString &bouquetReference, const E2ServiceList &channels)
{
    QMutexLocker lock(&m_mutex);
    if (!m_enigma2Channels)
        m_enigma2Channels.emplace();
    m_enigma2Channels->insert(bouquetReference, channels);
}

bool ServiceCaches::addEnigma2Channels(const QString &bouquetReference, const E2ServiceList &channels,
                                       const QString &fetchedFrom)
{
    // Example: a list fetched from A arrives after the switch to B, so the comparison differs and
    // the map stays untouched. A receiver without a base URL (none) is unequal to every string, so
    // nothing is added then either.
    QMutexLocker lock(&m_mutex);
    // Lock order: this object's, then the receiver's (which never takes this one).
    if (m_receiver->hostNameDNS() != fetchedFrom)
        return false;
    if (!m_enigma2Channels)
        m_enigma2Channels.emplace();
    m_enigma2Channels->insert(bouquetReference, channels);
    return true;
}

std::optional<ServiceList> ServiceCaches::enigma1ChannelsFor(const QString &bouquetName) const
{
    QMutexLocker lock(&m_mutex);
    if (!m_enigma1Channels)
        return std::nullopt;
    const auto it = m_enigma1Channels->constFind(bouquetName);
    if (it == m_enigma1Channels->constEnd())
        return std::nullopt;
    return *it;
}

void ServiceCaches::addEnigma1Channels(const QString &bouquetName, const ServiceList &channels)
{
    QMutexLocker lock(&m_mutex);
    if (!m_enigma1Channels)
        m_enigma1Channels.emplace();
    // An entry already stored under this name is replaced.
    m_enigma1Channels->insert(bouquetName, channels);
}

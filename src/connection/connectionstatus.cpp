/*
 * Binds the facade to its three shared instances once, when connectionStatus() is first called.
 */
#include "connectionstatus.h"

ConnectionStatus::ConnectionStatus()
    : m_receiver(ActiveReceiver::instance())
    , m_caches(ServiceCaches::instance())
    , m_profiles(ProfileList::instance())
{
}

ConnectionStatus *ConnectionStatus::connectionStatus()
{
    // Simultaneous first calls still construct only one object.
    static ConnectionStatus *const status = new ConnectionStatus; // lives until the process ends
    return status;
}

void ConnectionStatus::clearCache()
{
    connectionStatus()->m_caches->clear();
}

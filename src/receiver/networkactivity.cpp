/*
 * Counts running fetches in one atomic counter, so only its steps from 0 to 1 and back emit
 * activeChanged.
 */
#include "networkactivity.h"

NetworkActivity *NetworkActivity::instance()
{
    static NetworkActivity *const activity = new NetworkActivity; // lives until the process ends
    return activity;
}

void NetworkActivity::begin()
{
    if (m_count.fetch_add(1) == 0)
        emit activeChanged(true);
}

void NetworkActivity::end()
{
    if (m_count.fetch_sub(1) == 1)
        emit activeChanged(false);
}

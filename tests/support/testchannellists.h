#pragma once

// For tests of the channel lists and their caches against the simulated receiver (they link
// kelvaro_services, kelvaro_connection and kelvaro_simulator).
#include "connectionstatus.h"
#include "servicelists.h"
#include "testreceiver.h"

#include <QStringList>

namespace KelvaroTest {

// Empties the bouquet and channel caches of both firmwares.
inline void emptyChannelCaches()
{
    ConnectionStatus *status = ConnectionStatus::connectionStatus();
    status->setEnigma1Services(std::nullopt);
    status->setEnigma2Services(std::nullopt);
    status->setEnigma1Channels(std::nullopt);
    status->setEnigma2Channels(std::nullopt);
}

// Before each test: the caches empty, `receiver` the active one, back to a fresh Enigma2 receiver
// with no faults and nothing in its request log.
inline void useAsActiveReceiver(sim::SimulatedReceiver &receiver)
{
    emptyChannelCaches();
    ConnectionStatus::connectionStatus()->setHostNameDNS(receiver.baseUrl());
    receiver.clearFaults();
    receiver.setFirmware(sim::Firmware::Enigma2);
    receiver.resetState();
    receiver.clearRequestLog();
}

// `receiver` as the app's active Enigma2 receiver (user root, password pw), nothing cached, its
// current channel known by name as the main screen's first query leaves it.
inline void useAsActiveAtStartUp(const sim::SimulatedReceiver &receiver)
{
    ConnectionStatus *status = ConnectionStatus::connectionStatus();
    status->setActiveReceiver(receiver.hostAndPort(), QStringLiteral("root"), QStringLiteral("pw"), true);
    ConnectionStatus::clearCache();
    status->setCurrentChannel(receiver.currentServiceName());
}

// The names of a channel list's rows, "<none>" for a row without one.
inline QStringList namesOf(const ServiceLists::ChannelList &list)
{
    QStringList names;
    for (qsizetype row = 0; row < list.count(); ++row)
        names << list.name(row).value_or(QStringLiteral("<none>"));
    return names;
}

} // namespace KelvaroTest

#pragma once

#include "activereceiver.h"
#include "profilelist.h"
#include "servicecaches.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

// The one object the screens consult before they talk to the receiver: the active receiver
// (ActiveReceiver), the shared bouquet and channel lists (ServiceCaches) and the in-memory profile
// list (ProfileList), under the names the screens use. It holds nothing itself; each accessor is
// one locked read or write on the object that owns the value, never held across a request.
class ConnectionStatus
{
public:
    static ConnectionStatus *connectionStatus();
    // Empties both bouquet lists (none) and the Enigma2 channel map; the Enigma1 map stays until
    // the next bouquet fetch replaces it.
    static void clearCache();

    // The active receiver.
    std::optional<QString> hostNameDNS() const { return m_receiver->hostNameDNS(); }
    void setHostNameDNS(const std::optional<QString> &value) { m_receiver->setHostNameDNS(value); }
    std::optional<QString> userName() const { return m_receiver->userName(); }
    void setUserName(const std::optional<QString> &value) { m_receiver->setUserName(value); }
    std::optional<QString> password() const { return m_receiver->password(); }
    void setPassword(const std::optional<QString> &value) { m_receiver->setPassword(value); }
    std::optional<QString> ipAddress() const { return m_receiver->ipAddress(); }
    void setIpAddress(const std::optional<QString> &value) { m_receiver->setIpAddress(value); }
    std::optional<QString> currentChannel() const { return m_receiver->currentChannel(); }
    void setCurrentChannel(const std::optional<QString> &value) { m_receiver->setCurrentChannel(value); }
    bool isEnigma2() const { return m_receiver->isEnigma2(); }
    void setIsEnigma2(bool value) { m_receiver->setIsEnigma2(value); }
    bool isConnected() const { return m_receiver->isConnected(); }
    void setIsConnected(bool value) { m_receiver->setIsConnected(value); }
    // Writes the five active-receiver values together, the base URL built from the same three
    // texts; an absent text stays absent.
    void setActiveReceiver(const std::optional<QString> &host, const std::optional<QString> &user,
                           const std::optional<QString> &password, bool isEnigma2)
    {
        m_receiver->setActiveReceiver(host, user, password, isEnigma2);
    }

    // The bouquet and channel lists.
    std::optional<QStringList> enigma1Services() const { return m_caches->enigma1Services(); }
    void setEnigma1Services(const std::optional<QStringList> &value) { m_caches->setEnigma1Services(value); }
    std::optional<E2ServiceList> enigma2Services() const { return m_caches->enigma2Services(); }
    void setEnigma2Services(const std::optional<E2ServiceList> &value) { m_caches->setEnigma2Services(value); }
    std::optional<QHash<QString, E2ServiceList>> enigma2Channels() const { return m_caches->enigma2Channels(); }
    void setEnigma2Channels(const std::optional<QHash<QString, E2ServiceList>> &value)
    {
        m_caches->setEnigma2Channels(value);
    }
    std::optional<QHash<QString, ServiceList>> enigma1Channels() const { return m_caches->enigma1Channels(); }
    void setEnigma1Channels(const std::optional<QHash<QString, ServiceList>> &value)
    {
        m_caches->setEnigma1Channels(value);
    }
    std::optional<E2ServiceList> enigma2ChannelsFor(const QString &bouquetReference) const
    {
        return m_caches->enigma2ChannelsFor(bouquetReference);
    }
    void addEnigma2Channels(const QString &bouquetReference, const E2ServiceList &channels)
    {
        m_caches->addEnigma2Channels(bouquetReference, channels);
    }
    // Added only while `fetchedFrom` is still the active receiver's base URL; false otherwise.
    bool addEnigma2Channels(const QString &bouquetReference, const E2ServiceList &channels, const QString &fetchedFrom)
    {
        return m_caches->addEnigma2Channels(bouquetReference, channels, fetchedFrom);
    }
    std::optional<ServiceList> enigma1ChannelsFor(const QString &bouquetName) const
    {
        return m_caches->enigma1ChannelsFor(bouquetName);
    }
    void addEnigma1Channels(const QString &bouquetName, const ServiceList &channels)
    {
        m_caches->addEnigma1Channels(bouquetName, channels);
    }

    // The in-memory profile list.
    std::optional<QVariantList> myDreamBoxList() const { return m_profiles->myDreamBoxList(); }
    void setMyDreamBoxList(const std::optional<QVariantList> &value) { m_profiles->setMyDreamBoxList(value); }

private:
    ConnectionStatus();

    ActiveReceiver *const m_receiver;
    ServiceCaches *const m_caches;
    ProfileList *const m_profiles;
};

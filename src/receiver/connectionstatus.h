#pragma once

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

// Bouquet and channel records; defined with the service-list reader.
class e2service;
class service;

using E2ServiceList = QList<std::shared_ptr<e2service>>;
using ServiceList = QList<std::shared_ptr<service>>;

// The one process-wide object with the active receiver's connection data, the current channel,
// the shared bouquet and channel caches and the in-memory profile list. Every field is read and
// written whole under one lock held for that single access, never across a request; channel-map
// entries are added under the same lock.
class ConnectionStatus
{
public:
    static ConnectionStatus *connectionStatus();
    // Empties both bouquet lists (none) and the Enigma2 channel map; the Enigma1 map stays until
    // the next bouquet fetch replaces it.
    static void clearCache();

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

    std::optional<QStringList> enigma1Services() const;
    void setEnigma1Services(const std::optional<QStringList> &value);
    std::optional<E2ServiceList> enigma2Services() const;
    void setEnigma2Services(const std::optional<E2ServiceList> &value);
    std::optional<QHash<QString, E2ServiceList>> enigma2Channels() const;
    void setEnigma2Channels(const std::optional<QHash<QString, E2ServiceList>> &value);
    std::optional<QHash<QString, ServiceList>> enigma1Channels() const;
    void setEnigma1Channels(const std::optional<QHash<QString, ServiceList>> &value);

    // Single-entry access to the channel maps, so a worker never copies a whole map to add one
    // entry and never loses an entry added by another worker in between.
    std::optional<E2ServiceList> enigma2ChannelsFor(const QString &bouquetReference) const;
    void addEnigma2Channels(const QString &bouquetReference, const E2ServiceList &channels);
    // The same for a list fetched from the receiver at `fetchedFrom` (its base URL): added only
    // while that receiver is still the active one, since a worker may finish its request after
    // the user switched receivers and bouquet references repeat from one receiver to the next.
    // False when the list was not added.
    bool addEnigma2Channels(const QString &bouquetReference, const E2ServiceList &channels,
                            const QString &fetchedFrom);
    std::optional<ServiceList> enigma1ChannelsFor(const QString &bouquetName) const;
    void addEnigma1Channels(const QString &bouquetName, const ServiceList &channels);

    std::optional<QVariantList> myDreamBoxList() const;
    void setMyDreamBoxList(const std::optional<QVariantList> &value);

    bool isEnigma2() const;
    void setIsEnigma2(bool value);
    bool isConnected() const;
    void setIsConnected(bool value);

    // Writes the five active-receiver values together, the base URL built from the same three
    // texts.
    void setActiveReceiver(const QString &host, const QString &user, const QString &password,
                           bool isEnigma2);

private:
    ConnectionStatus() = default;

    mutable QMutex m_mutex;
    std::optional<QString> m_hostNameDNS;
    std::optional<QString> m_userName;
    std::optional<QString> m_password;
    std::optional<QString> m_ipAddress;
    std::optional<QString> m_currentChannel;
    std::optional<QStringList> m_enigma1Services;
    std::optional<E2ServiceList> m_enigma2Services;
    std::optional<QHash<QString, E2ServiceList>> m_enigma2Channels;
    std::optional<QHash<QString, ServiceList>> m_enigma1Channels;
    std::optional<QVariantList> m_myDreamBoxList;
    bool m_isEnigma2 = false;
    bool m_isConnected = false;
};

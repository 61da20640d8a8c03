#pragma once

#include "e2service.h"
#include "service.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <optional>

class ActiveReceiver;

// The bouquet and channel lists both browsers share, for either firmware. One instance per
// process (instance()). A list that is none has never been fetched (or was dropped), which is not
// the same as an empty list.
//
// Every list is read and written whole under one lock held for that single access, never across
// a request; a channel-map entry is added under the same lock, so two workers adding entries at
// once both keep theirs.
class ServiceCaches
{
public:
    static ServiceCaches *instance();

    // Both bouquet lists become none and the Enigma2 channel map is emptied; the Enigma1 map
    // stays until the next Enigma1 bouquet fetch replaces it.
    void clear();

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
    // The active base URL is read while this object's lock is held, so a clear() that follows a
    // switch of receivers always comes after the entry. False when the list was not added.
    bool addEnigma2Channels(const QString &bouquetReference, const E2ServiceList &channels,
                            const QString &fetchedFrom);
    std::optional<ServiceList> enigma1ChannelsFor(const QString &bouquetName) const;
    void addEnigma1Channels(const QString &bouquetName, const ServiceList &channels);

private:
    explicit ServiceCaches(const ActiveReceiver *receiver);

    const ActiveReceiver *const m_receiver;
    mutable QMutex m_mutex;
    std::optional<QStringList> m_enigma1Services;
    std::optional<E2ServiceList> m_enigma2Services;
    std::optional<QHash<QString, E2ServiceList>> m_enigma2Channels;
    std::optional<QHash<QString, ServiceList>> m_enigma1Channels;
};

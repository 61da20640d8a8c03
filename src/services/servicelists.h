#pragma once

#include "e2service.h"
#include "service.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <variant>

// The list handling that both channel browsers share: fetching the bouquet list, naming and
// cutting Enigma1 bouquets, and fetching or cutting a bouquet's channel list, all through the
// shared caches (ServiceCaches). Every cache access is one locked read or write there; none is
// held across a request. The lists are implicitly shared, so handing them around copies nothing.
// Nothing here touches a screen: every function may run on any thread and returns plain lists.
namespace ServiceLists {

// One bouquet of a bouquet list: an Enigma2 record or an Enigma1 chunk of the service list (the
// text after its "<bouquet>" marker).
using Bouquet = std::variant<std::shared_ptr<e2service>, QString>;

// The bouquets of the receiver, as fetched or taken from the cache.
class BouquetList
{
public:
    BouquetList() = default; // an empty Enigma2 list
    explicit BouquetList(const E2ServiceList &bouquets) : m_list(bouquets) {}
    explicit BouquetList(const QStringList &chunks) : m_list(chunks) {}
    // The list could not be read (no answer, an HTTP error, a cut-off or broken answer): it was
    // not cached, and holds the records complete before the failure, if any.
    static BouquetList failure(const E2ServiceList &completed);
    static BouquetList failure(const QStringList &chunks);

    // True when the receiver's list could not be read; false for a list it sent, even an empty one.
    bool readFailed() const { return m_readFailed; }
    bool isEnigma2() const { return m_list.index() == 0; }
    qsizetype count() const;
    // The row text: the Enigma2 name (empty when the answer gave none) or the Enigma1 chunk's name.
    QString title(qsizetype row) const;
    Bouquet at(qsizetype row) const;

    // The list itself; the other firmware's accessor gives an empty list.
    const E2ServiceList &enigma2() const;
    const QStringList &enigma1() const;

private:
    std::variant<E2ServiceList, QStringList> m_list;
    bool m_readFailed = false;
};

// The channels of one bouquet, as fetched, cut or taken from the cache.
class ChannelList
{
public:
    ChannelList() = default; // an empty Enigma2 list
    explicit ChannelList(const E2ServiceList &channels) : m_list(channels) {}
    explicit ChannelList(const ServiceList &channels) : m_list(channels) {}
    // As BouquetList::failure: not cached, the channels complete before the failure.
    static ChannelList failure(const E2ServiceList &completed);

    // True when the receiver's list could not be read; false for a list it sent, even an empty one.
    bool readFailed() const { return m_readFailed; }
    bool isEnigma2() const { return m_list.index() == 0; }
    qsizetype count() const;
    // `e2servicename` or `name`: the row text, compared with the current channel's name.
    std::optional<QString> name(qsizetype row) const;
    // `e2servicereference` or `reference`: what zap and guide requests are sent with.
    std::optional<QString> reference(qsizetype row) const;
    // The row is a heading inside the bouquet (ServiceEntry), not a channel.
    bool isSeparator(qsizetype row) const;
    // The same list without the entries the user hid; readFailed() carries over.
    ChannelList withoutHidden() const;

    const E2ServiceList &enigma2() const;
    const ServiceList &enigma1() const;

private:
    std::variant<E2ServiceList, ServiceList> m_list;
    bool m_readFailed = false;
};

// The entries of `list` a filter leaves, as indexes into it in order: every entry for a blank
// filter; else the channels (never headings) whose name holds the filter's text, ignoring case,
// blanks around the filter and the C1 control characters some receivers put into names.
QList<qsizetype> filteredRows(const ChannelList &list, const QString &filter);
// Lists longer than this get a filter field.
inline constexpr qsizetype FilterableLength = 20;

// The bouquet list of the firmware, fetched first when its cache holds none (on the GUI thread
// the caller waits as for any request sent there). A fresh list starts a new, empty channel map
// of its firmware. A failed fetch (readFailed()) leaves the bouquet cache none, so the next
// showing asks again; the Enigma1 channel map is replaced all the same. An Enigma1 answer that is
// not whole (enigma1ServiceListIsWhole) is a failed fetch holding the bouquets whole before the
// cut. The activity flag is on meanwhile.
BouquetList fetchBouquetList(const QString &base, bool isEnigma2);
// The same for the active receiver: base URL and firmware flag from ActiveReceiver.
BouquetList fetchBouquetList();

// The Enigma1 service-list answer cut at its "<bouquet>" markers, the markers removed; the text
// before the first marker is dropped when there is a marker at all, otherwise the whole text is
// the only chunk.
QStringList splitEnigma1ServiceList(const QString &answer);

// Whether the Enigma1 service-list answer is whole: its root element closes, with nothing but
// blanks, comments and processing instructions after it. A receiver that stops writing its list
// halfway may still end the transfer well, so only the text tells a list cut short; one that
// holds no element at all is not a list either.
bool enigma1ServiceListIsWhole(const QString &answer);

// The chunks whose bouquet ends within them ("</bouquet>"): of an answer cut short, the bouquets
// read whole before the cut.
QStringList wholeEnigma1Bouquets(const QStringList &chunks);

// The bouquet's name: the text between the chunk's first "<name>" and the first "</name>" after
// it, with its XML character references decoded and otherwise unchanged (not trimmed). It is the
// row text and the cache key.
// A chunk without "<name>", or without "</name>" after it, has the empty name.
QString enigma1BouquetName(const QString &chunk);

// The bouquet's channels, parsed from the chunk with no request and no cache: the service
// elements from after the first "</name>" (the chunk's start when there is none) up to the first
// "</bouquet>" after that (the chunk's end when there is none, so a cut-off answer still gives
// the services completed before the cut).
ServiceList cutEnigma1Channels(const QString &chunk);

// The cached channel list of a bouquet, or none on a cache miss. An Enigma2 bouquet without a
// reference is never cached.
std::optional<ChannelList> cachedChannels(const Bouquet &bouquet);

// Fetches (Enigma2) or cuts (Enigma1) the bouquet's channel list and caches it, also when empty;
// the cache is not consulted. An Enigma2 fetch that fails is not cached and gives a list whose
// readFailed() is true. An Enigma2 bouquet without a reference gives an empty list: there is
// nothing to ask for, so nothing is sent or cached. An Enigma2 list is cached only while `base`
// is still the active receiver's base URL.
ChannelList loadChannels(const QString &base, const Bouquet &bouquet);

// The cached list, or on a miss loadChannels.
ChannelList channels(const QString &base, const Bouquet &bouquet);

} // namespace ServiceLists

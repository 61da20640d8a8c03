/*
 * Fetches, caches and cuts up a receiver's bouquet and channel lists for both firmwares. Enigma2
 * sends bouquets as XML records and needs a further request for each bouquet's channels; Enigma1
 * sends everything in one answer, which is split into a text chunk per bouquet and cut into
 * channels later without another request. BouquetList and ChannelList hold either form in a
 * variant, so callers can read titles, names and references without asking which it is. An answer
 * that failed or was cut short gives a list flagged as failed, holding what could be read, and
 * that list is not cached.
 */
#include "servicelists.h"

#include "activereceiver.h"
#include "answers.h"
#include "http.h"
#include "networkactivity.h"
#include "requests.h"
#include "servicecaches.h"
#include "serviceentry.h"
#include "xmltoobjectparser.h"

#include <QRegularExpression>

namespace {

const E2ServiceList &emptyE2List()
{
    // Static, so that enigma2() can return a reference even when the variant holds the other form;
    // a temporary would dangle.
    static const E2ServiceList list;
    return list;
}

// The records of an Enigma2 list; `failed` tells whether the answer could not be read whole
// (no answer, an HTTP error, cut off, or not well-formed).
E2ServiceList fetchEnigma2Services(const QString &url, bool *failed)
{
    // Starts as a null string, and the test below is for null rather than empty, so even an empty
    // message counts as a failure.
    QString error;
    XMLToObjectParser parser;
    parser.parseXMLAtURL(url, QStringLiteral("e2service"), &error);
    *failed = !error.isNull();
    // Records completed before an error are returned as well; the caller passes them to failure().
    return parser.itemsAs<e2service>();
}

} // namespace

namespace ServiceLists {

BouquetList BouquetList::failure(const E2ServiceList &completed)
{
    BouquetList list(completed);
    list.m_readFailed = true;
    return list;
}

BouquetList BouquetList::failure(const QStringList &chunks)
{
    BouquetList list(chunks);
    list.m_readFailed = true;
    return list;
}

ChannelList ChannelList::failure(const E2ServiceList &completed)
{
    ChannelList list(completed);
    list.m_readFailed = true;
    return list;
}

qsizetype BouquetList::count() const
{
    return std::visit([](const auto &list) { return list.size(); }, m_list);
}

QString BouquetList::title(qsizetype row) const
{
    // The row must lie between 0 and count() - 1, since at() does no recovery. A bouquet without a
    // name gets an empty title.
    if (const auto *bouquets = std::get_if<E2ServiceList>(&m_list))
        return bouquets->at(row)->e2servicename().value_or(QString());
    return enigma1BouquetName(std::get<QStringList>(m_list).at(row));
}

Bouquet BouquetList::at(qsizetype row) const
{
    if (const auto *bouquets = std::get_if<E2ServiceList>(&m_list))
        return bouquets->at(row);
    // An Enigma1 bouquet is its whole text chunk, not just its name, because loadChannels cuts the
    // channels out of it.
    return std::get<QStringList>(m_list).at(row);
}

const E2ServiceList &BouquetList::enigma2() const
{
    const auto *bouquets = std::get_if<E2ServiceList>(&m_list);
    return bouquets ? *bouquets : emptyE2List();
}

const QStringList &BouquetList::enigma1() const
{
    static const QStringList empty;
    const auto *chunks = std::get_if<QStringList>(&m_list);
    return chunks ? *chunks : empty;
}

qsizetype ChannelList::count() const
{
    return std::visit([](const auto &list) { return list.size(); }, m_list);
}

std::optional<QString> ChannelList::name(qsizetype row) const
{
    if (const auto *channels = std::get_if<E2ServiceList>(&m_list))
        return channels->at(row)->e2servicename();
    return std::get<ServiceList>(m_list).at(row)->name();
}

std::optional<QString> ChannelList::reference(qsizetype row) const
{
    if (const auto *channels = std::get_if<E2ServiceList>(&m_list))
        return channels->at(row)->e2servicereference();
    return std::get<ServiceList>(m_list).at(row)->reference();
}

bool ChannelList::isSeparator(qsizetype row) const
{
    return ServiceEntry::isSeparator(reference(row));
}

ChannelList ChannelList::withoutHidden() const
{
    // The copy takes m_readFailed along and shares the records; removing entries detaches only the
    // copy's list, so a cached list keeps its hidden entries. A hidden heading, with flags 64 +
    // 512 = 576, is removed too.
    ChannelList shown = *this;
    std::visit([](auto &list) {
        list.removeIf([](const auto &entry) { return entry && ServiceEntry::isHidden(*entry); });
    }, shown.m_list);
    return shown;
}

const E2ServiceList &ChannelList::enigma2() const
{
    const auto *channels = std::get_if<E2ServiceList>(&m_list);
    return channels ? *channels : emptyE2List();
}

const ServiceList &ChannelList::enigma1() const
{
    static const ServiceList empty;
    const auto *channels = std::get_if<ServiceList>(&m_list);
    return channels ? *channels : empty;
}

QList<qsizetype> filteredRows(const ChannelList &list, const QString &filter)
{
    // For a heading "News" followed by "News 24" and "Film One", the filter " news " gives row 1
    // alone, while a blank filter gives 0, 1 and 2. The result is in list order, which the table
    // relies on for its rows.
    const QString wanted = filter.trimmed();
    QList<qsizetype> rows;
    rows.reserve(list.count());
    for (qsizetype row = 0; row < list.count(); ++row) {
        if (wanted.isEmpty()) {
            rows.append(row);
            continue;
        }
        if (list.isSeparator(row))
            continue;
        QString name = list.name(row).value_or(QString());
        // U+0080 to U+009F are control characters with no visible form. One in the middle of
        // "News" would keep the filter "news" from matching, so they are taken out of this local
        // copy; the stored name keeps them.
        name.removeIf([](QChar c) { return c.unicode() >= 0x80 && c.unicode() <= 0x9f; });
        if (name.contains(wanted, Qt::CaseInsensitive))
            rows.append(row);
    }
    return rows;
}

BouquetList fetchBouquetList(const QString &base, bool isEnigma2)
{
    // Lives until the function returns, so every return below ends the activity.
    NetworkActivity::Scope activity;
    ServiceCaches *caches = ServiceCaches::instance();
    if (isEnigma2) {
        // A cached empty list is a hit as well; only a list that is none leads to a request.
        if (std::optional<E2ServiceList> cached = caches->enigma2Services())
            return BouquetList(*cached);
        bool failed = false;
        const E2ServiceList bouquets = fetchEnigma2Services(Requests::bouquetList(base, true), &failed);
        if (failed)
            return BouquetList::failure(bouquets); // stays none: the next showing asks again
        caches->setEnigma2Services(bouquets);
        // The channel map starts afresh with the new bouquet list, so channels stored under the
        // former one are not served. A failed fetch returns earlier and leaves the map as it was.
        caches->setEnigma2Channels(QHash<QString, E2ServiceList>());
        return BouquetList(bouquets);
    }
    if (std::optional<QStringList> cached = caches->enigma1Services())
        return BouquetList(*cached);
    const std::optional<QString> answer = Http::readC(Requests::bouquetList(base, false), Http::DefaultTimeoutMs,
                                                             Http::MaxBytesServiceList);
    // ServiceCaches::clear() leaves this map alone, so it is emptied here, before the answer is
    // examined: even a failed fetch drops the former channels. They are keyed by bouquet name,
    // which another receiver may use too.
    caches->setEnigma1Channels(QHash<QString, ServiceList>());
    if (!answer)
        return BouquetList::failure(QStringList()); // stays none: the next showing asks again
    const QStringList chunks = splitEnigma1ServiceList(*answer);
    if (!enigma1ServiceListIsWhole(*answer))
        return BouquetList::failure(wholeEnigma1Bouquets(chunks)); // cut short: not kept either
    caches->setEnigma1Services(chunks);
    return BouquetList(chunks);
}

BouquetList fetchBouquetList()
{
    const ActiveReceiver *receiver = ActiveReceiver::instance();
    return fetchBouquetList(receiver->hostNameDNS().value_or(QString()), receiver->isEnigma2());
}

QStringList splitEnigma1ServiceList(const QString &answer)
{
    // The piece before the first tag is the answer's head, not a bouquet. Empty parts must be
    // kept: if the answer began with the tag, the head would be empty, and skipping it would make
    // removeFirst drop a real bouquet.
    QStringList pieces = answer.split(QStringLiteral("<bouquet>"), Qt::KeepEmptyParts);
    if (pieces.size() >= 2)
        pieces.removeFirst();
    return pieces;
}

namespace {

// Where the comment, processing instruction or declaration that starts at `at` ends (past its
// closing mark); -1 when it never closes, or when no such thing starts there.
qsizetype afterMarkup(const QString &text, qsizetype at)
{
    // The comment mark is tested before "<!", which is its prefix; otherwise a comment would end
    // at the first ">" inside it.
    const QStringView rest = QStringView(text).mid(at);
    QLatin1String close("");
    if (rest.startsWith(QLatin1String("<!--")))
        close = QLatin1String("-->");
    else if (rest.startsWith(QLatin1String("<?")))
        close = QLatin1String("?>");
    else if (rest.startsWith(QLatin1String("<!")))
        close = QLatin1String(">");
    else
        return -1;
    const qsizetype end = text.indexOf(close, at + 2);
    return end < 0 ? -1 : end + close.size();
}

// The text without the blanks, comments and processing instructions at its end.
QStringView withoutTrailingMisc(QStringView text)
{
    // Repeats because several such items can follow each other: from "</bouquets><!-- a --><?b?>"
    // the instruction goes first, then the comment, leaving "</bouquets>".
    for (;;) {
        text = text.trimmed();
        qsizetype start = -1;
        if (text.endsWith(QLatin1String("-->")))
            start = text.lastIndexOf(QLatin1String("<!--"));
        else if (text.endsWith(QLatin1String("?>")))
            start = text.lastIndexOf(QLatin1String("<?"));
        if (start < 0)
            return text;
        text = text.left(start);
    }
}

} // namespace

bool enigma1ServiceListIsWhole(const QString &answer)
{
    // The root element: the first one past the declaration, comments and a document type.
    qsizetype at = 0;
    // Each turn skips blanks or a byte order mark and then one piece of markup. It stops at the
    // first tag, or at markup that never closes.
    for (;;) {
        while (at < answer.size() && (answer.at(at).isSpace() || answer.at(at) == QChar(0xFEFF)))
            ++at;
        if (at >= answer.size() || answer.at(at) != QLatin1Char('<'))
            return false; // no element, only text
        const qsizetype next = afterMarkup(answer, at);
        if (next < 0)
            break;
        at = next;
    }
    // Group 1 is the root's name and group 2 the slash of an empty element. The name may not begin
    // with "!" or "?", so an unclosed comment is not taken for the root and the answer counts as
    // incomplete.
    static const QRegularExpression startTag(QStringLiteral("<([^\\s/>!?]+)[^>]*?(/?)>"));
    const QRegularExpressionMatch root =
        startTag.match(answer, at, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
    if (!root.hasMatch())
        return false;
    const QStringView body = withoutTrailingMisc(answer);
    if (!root.captured(2).isEmpty()) // <bouquets/>: an empty list, whole if nothing follows
        return root.capturedEnd() == body.size();
    // The ">" is left out because blanks may precede it: "</bouquets >" is accepted. An answer cut
    // off after "</bouquets" has nothing left to compare with ">" and is refused, as is one with
    // further text behind the end tag.
    const QString endTag = QLatin1String("</") + root.captured(1);
    const qsizetype close = body.lastIndexOf(endTag);
    return close > root.capturedStart() && body.mid(close + endTag.size()).trimmed() == QLatin1String(">");
}

QStringList wholeEnigma1Bouquets(const QStringList &chunks)
{
    QStringList whole;
    for (const QString &chunk : chunks) {
        // Chunks begin just after a start tag, so a bouquet broken off by the end of the answer
        // lacks its end tag and is left out.
        if (chunk.contains(QLatin1String("</bouquet>")))
            whole.append(chunk);
    }
    return whole;
}

QString enigma1BouquetName(const QString &chunk)
{
    static const QString open = QStringLiteral("<name>");
    static const QString close = QStringLiteral("</name>");
    // Takes the first name in the chunk, so the bouquet's own must stand before its services. The
    // result is also the key of the Enigma1 channel cache.
    const qsizetype start = chunk.indexOf(open);
    if (start < 0)
        return {};
    const qsizetype from = start + open.size();
    const qsizetype end = chunk.indexOf(close, from);
    if (end < 0)
        return {};
    // Cut from the text, not parsed: the references the XML parser would decode are decoded here,
    // so "News &amp; Sport" reads as the Enigma2 list would show it.
    return Answers::decodeXmlCharacterReferences(chunk.mid(from, end - from));
}

ServiceList cutEnigma1Channels(const QString &chunk)
{
    static const QString nameEnd = QStringLiteral("</name>");
    static const QString bouquetEnd = QStringLiteral("</bouquet>");
    const qsizetype afterName = chunk.indexOf(nameEnd);
    // Starting past the bouquet's name keeps it out of the channels. Without an end tag the length
    // is -1, which takes the rest of the chunk.
    const qsizetype from = afterName < 0 ? 0 : afterName + nameEnd.size();
    const qsizetype end = chunk.indexOf(bouquetEnd, from);
    const QStringView services = QStringView(chunk).mid(from, end < 0 ? -1 : end - from);
    // The services are siblings, and XML allows only one root, so they are wrapped in an element.
    // UTF-8 is what XML assumes when there is no declaration.
    const QByteArray document =
        (QLatin1String("<e1service>") + services.toString() + QLatin1String("</e1service>")).toUtf8();
    return XMLToObjectParser().parseXMLAtData(document, QStringLiteral("service")).itemsAs<service>();
}

std::optional<ChannelList> cachedChannels(const Bouquet &bouquet)
{
    ServiceCaches *caches = ServiceCaches::instance();
    if (const auto *record = std::get_if<std::shared_ptr<e2service>>(&bouquet)) {
        // A null record or one without a reference has no cache key, so it counts as a miss.
        const std::optional<QString> reference = *record ? (*record)->e2servicereference() : std::nullopt;
        if (!reference)
            return std::nullopt;
        if (std::optional<E2ServiceList> channels = caches->enigma2ChannelsFor(*reference))
            return ChannelList(*channels);
        return std::nullopt;
    }
    if (std::optional<ServiceList> channels = caches->enigma1ChannelsFor(enigma1BouquetName(std::get<QString>(bouquet))))
        return ChannelList(*channels);
    return std::nullopt;
}

ChannelList loadChannels(const QString &base, const Bouquet &bouquet)
{
    ServiceCaches *caches = ServiceCaches::instance();
    if (const auto *record = std::get_if<std::shared_ptr<e2service>>(&bouquet)) {
        const std::optional<QString> reference = *record ? (*record)->e2servicereference() : std::nullopt;
        // Without a reference there is nothing to ask for: the list is empty but not flagged as
        // failed, and no request is sent.
        if (!reference)
            return ChannelList(E2ServiceList());
        bool failed = false;
        const E2ServiceList channels = fetchEnigma2Services(Requests::channelList(base, *reference), &failed);
        if (failed)
            return ChannelList::failure(channels);
        // The base address lets the cache refuse a list whose receiver is no longer active; the
        // caller still gets the list.
        caches->addEnigma2Channels(*reference, channels, base);
        return ChannelList(channels);
    }
    const QString &chunk = std::get<QString>(bouquet);
    // The chunk already holds the services, so no request is made and `base` plays no part.
    const ServiceList channels = cutEnigma1Channels(chunk);
    caches->addEnigma1Channels(enigma1BouquetName(chunk), channels);
    return ChannelList(channels);
}

ChannelList channels(const QString &base, const Bouquet &bouquet)
{
    if (std::optional<ChannelList> cached = cachedChannels(bouquet))
        return *cached;
    return loadChannels(base, bouquet);
}

} // namespace ServiceLists

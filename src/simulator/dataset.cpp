/*
 * Builds, once per process, the fixed content a simulated receiver serves, and computes recordings
 * and guide entries from it on request. The constructor turns hand-written and generated seeds
 * into bouquets and registers each distinct reference once with its metadata; the lookups then
 * hand out pointers into those members, which nothing changes afterwards. Guides are not stored:
 * guide derives them from a channel's seed and the date, nowNext searches that result, and event
 * fills in the texts by programme index. The caller passes in the current time, so equal arguments
 * in one time zone give equal answers.
 */
#include "dataset.h"

#include <QDateTime>

namespace sim::data {

namespace {

// A small deterministic generator, so every run (and both firmware forms) see the same data.
quint64 mix(quint64 x)
{
    // One SplitMix64 step. The arithmetic is unsigned and wraps modulo 2^64, which the scrambling
    // relies on; a signed type would overflow. Adding the constant first keeps an input of 0 from
    // yielding 0.
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// Folds the text's UTF-16 units into a number by xor and multiply. It is written out because qHash
// may be seeded differently in each process, which would give a channel another guide after every
// restart.
quint64 seedOf(const QString &text)
{
    quint64 h = 1469598103934665603ULL;
    for (QChar c : text)
        h = (h ^ c.unicode()) * 1099511628211ULL;
    return h;
}

// The third field is 2 for a file ending in ".radio" and 1 for anything else, so
// "userbouquet.films.tv" gives 1:7:1:0:0:0:0:0:0:0:FROM BOUQUET "userbouquet.films.tv" ORDER BY
// bouquet. The result is also the key that bouquet() looks up, so a request has to match it
// character for character.
QString bouquetRef(const char *file)
{
    return QStringLiteral("1:7:%1:0:0:0:0:0:0:0:FROM BOUQUET \"%2\" ORDER BY bouquet")
        .arg(QString::fromLatin1(file).endsWith(QLatin1String(".radio")) ? 2 : 1)
        .arg(QString::fromLatin1(file));
}

// Numbers are written in upper-case hex without padding, and the last colon belongs to the
// reference. dvbRef(0x19, 0x2B66, 0x3F3) gives "1:0:19:2B66:3F3:1:C00000:0:0:0:". Lookups compare
// case-sensitively, so dropping toUpper would make "2b66" a different channel.
QString dvbRef(int type, int sid, int tsid, int onid = 1, quint32 ns = 0xC00000)
{
    return QStringLiteral("1:0:%1:%2:%3:%4:%5:0:0:0:")
        .arg(type, 0, 16)
        .arg(sid, 0, 16)
        .arg(tsid, 0, 16)
        .arg(onid, 0, 16)
        .arg(ns, 0, 16)
        .toUpper();
}

// Swaps the leading "1:0:" for "1:512:": hiddenRef(0x1, 0x2F21, 0x441) gives
// "1:512:1:2F21:441:1:C00000:0:0:0:". The constructor recognises hidden services by that prefix
// when it fills the satellite bouquet.
QString hiddenRef(int type, int sid, int tsid)
{
    return QStringLiteral("1:512:") + dvbRef(type, sid, tsid).mid(4); // "1:0:" + the rest
}

// The number keeps headings apart even if they share a name, since the whole string is the key in
// m_channels. The hand-written headings use 1 to 5 and the generated ones start at 100. The
// "1:64:" prefix is what marks an entry as a heading further down.
QString separatorRef(int n, const QString &name)
{
    return QStringLiteral("1:64:%1:0:0:0:0:0:0:0::%2").arg(n).arg(name);
}

// One bouquet line before it is registered. The reference is the identity; the name and the
// provider may be empty.
struct Seed
{
    QString reference;
    QString name;
    QString provider;
};

constexpr int DaySeconds = 86400;
// All lengths are multiples of 15 minutes, so slots counted from 05:00 stay on quarter hours. The
// exact comparison with midnight in guide() depends on that grid.
const int Durations[] = {45, 60, 60, 90, 90, 105, 120}; // minutes; about 80 on average

} // namespace

// The set is built on the first call. Initialisation of a local static is thread-safe, so threads
// arriving together wait for one construction. Pointers into the set stay valid until the
// program's static objects are destroyed.
const DataSet &DataSet::instance()
{
    static const DataSet set;
    return set;
}

// The order matters: the programmes come first because their indices are needed later, then the
// seed lists, then the add calls that register them, and last the two channels with a daily
// programme, which must already be registered.
DataSet::DataSet()
{
    m_programmes = {
        {QStringLiteral("Tagesschau"), QStringLiteral("Nachrichten"), QStringLiteral("Die wichtigsten Nachrichten des Tages aus Deutschland und der Welt."), QStringLiteral("News")},
        {QStringLiteral("News & Weather"), QStringLiteral("The headlines, then the forecast"), QStringLiteral("National and international news, followed by the weather for the coming days."), QStringLiteral("News")},
        {QStringLiteral("Tatort"), QStringLiteral("Krimi, Deutschland 2023"), QStringLiteral("Ein Toter am Rheinufer führt die Kommissare in die Welt der Kunsthändler. Mit \"Spannung\" bis zur letzten Minute."), QStringLiteral("Movie")},
        {QStringLiteral("Die Sendung mit der Maus"), QStringLiteral("Lach- und Sachgeschichten"), QStringLiteral("Heute: Wie kommt die Milch in die Tüte? Und: Käpt'n Blaubär erzählt."), QStringLiteral("Children")},
        {QStringLiteral("Sportschau"), QStringLiteral("Bundesliga, 12. Spieltag"), QStringLiteral("Alle Spiele, alle Tore, alle Interviews."), QStringLiteral("Sport")},
        {QStringLiteral("Champions League Live"), QStringLiteral("Group stage, matchday 4"), QStringLiteral("Live coverage with analysis before and after the match."), QStringLiteral("Sport")},
        {QStringLiteral("Terra X"), QStringLiteral("Faszination Erde"), QStringLiteral("Vulkane, Gletscher und Wüsten: eine Reise zu den Kräften, die unseren Planeten formen."), QStringLiteral("Documentary")},
        {QStringLiteral("Planet Earth"), QStringLiteral("Oceans"), QStringLiteral("The open ocean is the largest habitat on Earth."), QStringLiteral("Documentary")},
        {QStringLiteral("Das Boot"), QStringLiteral("Kriegsfilm, BRD 1981"), QStringLiteral("Herbst 1941: U 96 läuft aus La Rochelle aus."), QStringLiteral("Movie")},
        {QStringLiteral("Amélie"), QStringLiteral("Comédie, France 2001"), QStringLiteral("Amélie Poulain décide de changer la vie de ceux qui l'entourent."), QStringLiteral("Movie")},
        {QStringLiteral("Wer wird Millionär?"), QStringLiteral("Quizshow mit Günther Jauch"), QString(), QStringLiteral("Show")},
        {QStringLiteral("The Late Show"), QStringLiteral("Talk & music"), QStringLiteral("Guests, stand-up and a band."), QStringLiteral("Show")},
        {QStringLiteral("heute journal"), QStringLiteral("Nachrichten"), QStringLiteral("Nachrichten und Hintergründe."), QStringLiteral("News")},
        {QStringLiteral("Rosamunde Pilcher"), QStringLiteral("Liebesfilm"), QStringLiteral("Cornwall, ein Erbe und eine alte Liebe."), QStringLiteral("Movie")},
        {QStringLiteral("Formel 1: Großer Preis von Monaco"), QStringLiteral("Das Rennen"), QStringLiteral("Live aus Monte-Carlo."), QStringLiteral("Sport")},
        {QStringLiteral("Ländermagazin"), QStringLiteral("Reportagen aus den Regionen"), QString(), QStringLiteral("Documentary")},
        {QStringLiteral("Food & Drink: Kitchen Rescue"), QStringLiteral("Season 3, episode 7"), QStringLiteral("A family restaurant gets one week to turn things around."), QStringLiteral("Show")},
        {QStringLiteral("Travel Diaries"), QStringLiteral("Iceland in winter"), QStringLiteral("Northern lights, hot springs and very cold nights."), QStringLiteral("Documentary")},
        {QStringLiteral("Der Bergdoktor"), QStringLiteral("Serie"), QStringLiteral("Martin Gruber kämpft um das Leben eines Bergsteigers."), QStringLiteral("Series")},
        {QStringLiteral("CSI: Miami"), QStringLiteral("Crime series"), QStringLiteral("A body on the beach and a witness who saw nothing."), QStringLiteral("Series")},
        {QStringLiteral("Wetter vor acht"), QString(), QString(), QStringLiteral("News")},
        {QStringLiteral("Konzert: Wiener Philharmoniker"), QStringLiteral("Neujahrskonzert"), QStringLiteral("Walzer und Polkas aus dem Goldenen Saal."), QStringLiteral("Music")},
        {QStringLiteral("Top of the Pops"), QStringLiteral("Charts & classics"), QString(), QStringLiteral("Music")},
        {QStringLiteral("Börse vor acht"), QStringLiteral("Wirtschaft"), QStringLiteral("Der DAX, der Dollar und die Zinsen."), QStringLiteral("News")},
        {QStringLiteral("Inspector Barnaby"), QStringLiteral("Midsomer Murders"), QStringLiteral("A village fête ends with a death in the vicarage garden."), QStringLiteral("Series")},
        {QStringLiteral("Nachtcafé"), QStringLiteral("Talkshow"), QStringLiteral("Gäste erzählen von Wendepunkten in ihrem Leben."), QStringLiteral("Show")},
        {QStringLiteral("Sandmännchen"), QStringLiteral("Gute-Nacht-Geschichte"), QString(), QStringLiteral("Children")},
    };
    // Titles a search should find a handful of times, not on every channel every day.
    m_commonProgrammes = int(m_programmes.size());
    // The index is taken before the push, so it is the new element's own: 27 here and 28 for the
    // next one. Both lie outside the random draw, which covers 0 to 26. A new common programme
    // therefore belongs in the list above, not after this point.
    const int tomAndJerry = int(m_programmes.size());
    m_programmes.push_back({QStringLiteral("Tom & Jerry"), QStringLiteral("Cartoon classics"), QString(), QStringLiteral("Children")});
    const int ostlandet = int(m_programmes.size());
    m_programmes.push_back({QStringLiteral("Æ Østlandet"), QStringLiteral("Reportasje fra Østlandet"),
                            QStringLiteral("Nyheter og reportasjer fra Oslo, Akershus og Østfold – på østlandsk."),
                            QStringLiteral("Documentary")});

    // The first two entries have a second role: the end of the constructor gives them the daily
    // programmes by position. Putting another channel in front would move those programmes to it.
    const QList<Seed> favourites = {
        {dvbRef(0x19, 0x283D, 0x3FB), QStringLiteral("Das Erste HD"), QStringLiteral("ARD")},
        {dvbRef(0x19, 0x2B66, 0x3F3), QStringLiteral("ZDF HD"), QStringLiteral("ZDFvision")},
        {dvbRef(0x1, 0x2EE3, 0x441), QStringLiteral("RTL Television"), QStringLiteral("CBC")},
        {dvbRef(0x1, 0xEF74, 0x3F9), QStringLiteral("SAT.1"), QStringLiteral("ProSiebenSat.1")},
        {dvbRef(0x1, 0xEF75, 0x3F9), QStringLiteral("ProSieben"), QStringLiteral("ProSiebenSat.1")},
        {separatorRef(1, QStringLiteral("Regional")), QStringLiteral("Regional"), QString()},
        {dvbRef(0x19, 0x2855, 0x401), QStringLiteral("BR Fernsehen Süd HD"), QStringLiteral("ARD")},
        {dvbRef(0x19, 0x2887, 0x415), QStringLiteral("WDR HD Köln"), QStringLiteral("ARD")},
        {dvbRef(0x1, 0x32C9, 0x45D), QStringLiteral("ORF2 Österreich"), QStringLiteral("ORF")},
        {separatorRef(2, QStringLiteral("Documentary & Travel")), QStringLiteral("Documentary & Travel"), QString()},
        {dvbRef(0x19, 0x1B78, 0x3F5), QStringLiteral("Travel & Living HD"), QStringLiteral("Discovery")},
        {dvbRef(0x19, 0x283E, 0x3FB), QStringLiteral("arte HD"), QStringLiteral("ARD")},
        {dvbRef(0x19, 0x2B7A, 0x3F3), QStringLiteral("3sat HD"), QStringLiteral("ZDFvision")},
        {dvbRef(0x19, 0x2889, 0x401), QStringLiteral("phoenix HD"), QStringLiteral("ARD")},
        {dvbRef(0x1, 0x1C2F, 0x42D), QStringLiteral("Food & Drink"), QStringLiteral("BT")},
        {separatorRef(3, QStringLiteral("Streams")), QStringLiteral("Streams"), QString()},
        {QStringLiteral("4097:0:1:0:0:0:0:0:0:0:http%3a//stream.example.net/live/news.m3u8:Live News"),
         QStringLiteral("Live News (IPTV)"), QString()},
        {dvbRef(0x1, 0x2F1C, 0x441), QString(QChar(0x86)) + QStringLiteral("Kabel") + QChar(0x87) + QStringLiteral(" eins"),
         QStringLiteral("ProSiebenSat.1")},
        {dvbRef(0x1, 0x2F20, 0x441), QStringLiteral("Canal+"), QStringLiteral("Canal+")},
        // An IPTV entry whose URL carries a query: "&", "?", "+" and "#" as the receiver lists them,
        // and a quoted name after the last colon.
        {QStringLiteral("4097:0:1:3E9:0:0:0:0:0:0:http%3a//iptv.example.net/live.php?user=demo&pass=a+b#hd:Canal+ \"Live\""),
         QStringLiteral("Canal+ \"Live\" (IPTV)"), QString()},
        // A service the user hid in the bouquet: receivers still list it, flagged 512.
        {hiddenRef(0x1, 0x2F21, 0x441), QStringLiteral("sixx (hidden)"), QStringLiteral("RTL")},
    };
    const QList<Seed> newsSport = {
        {dvbRef(0x19, 0x2887 + 0x10, 0x3FB), QStringLiteral("tagesschau24 HD"), QStringLiteral("ARD")},
        {dvbRef(0x1, 0x2F3A, 0x441), QStringLiteral("n-tv"), QStringLiteral("CBC")},
        {dvbRef(0x1, 0x4E8D, 0x3EF), QStringLiteral("WELT"), QStringLiteral("WeltN24")},
        {dvbRef(0x1, 0x2B7E, 0x3F3), QStringLiteral("ZDFinfo"), QStringLiteral("ZDFvision")},
        {separatorRef(4, QStringLiteral("Sport")), QStringLiteral("Sport"), QString()},
        {dvbRef(0x19, 0x36E8, 0x43B), QStringLiteral("Eurosport 1 HD"), QStringLiteral("Eurosport")},
        {dvbRef(0x1, 0x384, 0x21), QStringLiteral("SPORT1"), QStringLiteral("Sport1")},
        {dvbRef(0x19, 0x6E, 0xD, 0x85), QStringLiteral("Sky Sport News HD"), QStringLiteral("Sky")},
        {dvbRef(0x1, 0x5274, 0x3F7), QStringLiteral("Motor & Sport TV"), QStringLiteral("MSTV")},
        {separatorRef(5, QStringLiteral("International")), QStringLiteral("International"), QString()},
        {dvbRef(0x1, 0x2A31, 0x7D2, 0x2), QStringLiteral("BBC World News"), QStringLiteral("BBC")},
        {dvbRef(0x1, 0x6F3A, 0x3FC), QStringLiteral("CNN International"), QStringLiteral("CNN")},
        {dvbRef(0x1, 0x2173, 0x3F4), QStringLiteral("France 24 (en Français)"), QStringLiteral("GlobeCast")},
        {dvbRef(0x1, 0x36D8, 0x43D), QStringLiteral("TVP Polonia – Wiadomości"), QStringLiteral("TVP")},
    };
    const QList<Seed> films = {
        {dvbRef(0x19, 0x5274 + 0x20, 0x3F7), QStringLiteral("Cinéma Classique HD"), QStringLiteral("Canal+")},
        {dvbRef(0x1, 0x2F1B, 0x441), QStringLiteral("Kabel Eins Classics"), QStringLiteral("ProSiebenSat.1")},
        {dvbRef(0x19, 0x2F19, 0x441), QStringLiteral("Tele 5 HD"), QStringLiteral("Tele 5")},
        {dvbRef(0x1, 0x2F1E, 0x441), QStringLiteral("Film & Arts"), QStringLiteral("Film & Arts GmbH")},
        {dvbRef(0x19, 0x4458, 0x3F5), QStringLiteral("ČT art HD"), QStringLiteral("ČT")},
        {dvbRef(0x1, 0x4459, 0x3F5), QStringLiteral("Sky Cinema Action"), QStringLiteral("Sky")},
    };
    const QList<Seed> radio = {
        {dvbRef(0x2, 0x6F2E, 0x44D), QStringLiteral("Bayern 3"), QStringLiteral("ARD")},
        {dvbRef(0x2, 0x6FE6, 0x44D), QStringLiteral("SWR3"), QStringLiteral("ARD")},
        {dvbRef(0x2, 0x6F5A, 0x44D), QStringLiteral("Deutschlandfunk"), QStringLiteral("DLR")},
        {dvbRef(0x2, 0x3392, 0x45D), QStringLiteral("Radio Ö1"), QStringLiteral("ORF")},
        {dvbRef(0x2, 0x3393, 0x45D), QStringLiteral("FM4"), QStringLiteral("ORF")},
        {dvbRef(0x2, 0x7030, 0x44D), QStringLiteral("Rock & Pop Radio"), QStringLiteral("ARD")},
        // Receivers list services that carry no name at all.
        {dvbRef(0x2, 0x7031, 0x44D), QString(), QStringLiteral("ARD")},
    };

    // The satellite bouquet: every channel above, then generated ones, with a heading every 200.
    QList<Seed> all;
    // Headings and hidden services are left out here, while streams pass. That leaves 17
    // favourites, 12 news and sport channels and 6 films, so 35 entries before the generated ones.
    // Radio is not included.
    for (const QList<Seed> *list : {&favourites, &newsSport, &films})
        for (const Seed &seed : *list)
            if (!seed.reference.startsWith(QLatin1String("1:64:")) && !seed.reference.startsWith(QLatin1String("1:512:")))
                all << seed;
    static const char *const stems[] = {"Astra Kanal", "Regional TV", "Shop24", "Musik & Clips", "Ciné Plus",
                                        "Kinderwelt", "Doku Österreich", "Telewizja", "Radio Télé", "Info"};
    static const char *const providers[] = {"SES", "ARD", "ZDFvision", "Canal+", "BetaDigital", "ORF", "Sky"};
    // The size is tested before each round, and a round that opens a group adds two entries. From
    // 35 entries, i reaches 1109, which adds 1109 channels and 6 headings and ends at exactly
    // 1150.
    for (int i = 1; all.size() < 1150; ++i) {
        const quint64 r = mix(quint64(i));
        // True for i = 1, 201, 401 and so on. At i = 201 this adds heading number 101 with the
        // name "Group 2".
        if (i % 200 == 1)
            all << Seed {separatorRef(100 + i / 200, QStringLiteral("Group %1").arg(i / 200 + 1)),
                         QStringLiteral("Group %1").arg(i / 200 + 1), QString()};
        // The service ids run from 0x1001 to 0x1455, a range no hand-written channel uses, so no
        // generated channel collides with one. The moduli 10 and 7 are the lengths of the two
        // tables and have to change with them. The stems contain accented letters and are read as
        // UTF-8, while the providers are plain ASCII.
        all << Seed {dvbRef(i % 3 == 0 ? 0x19 : 0x1, 0x1000 + i, 0x400 + i / 16),
                     QStringLiteral("%1 %2").arg(QString::fromUtf8(stems[r % 10])).arg(i, 4, 10, QLatin1Char('0')),
                     QString::fromLatin1(providers[(r >> 8) % 7])};
    }

    // Appends one bouquet and registers its references. A bouquet keeps each line as given, but
    // the metadata is stored only at the first appearance, so a channel listed again in the
    // satellite bouquet keeps its first name and provider and occurs once in m_allChannels.
    // Headings are registered too, with separator set.
    auto add = [this](const QString &reference, const QString &name, const QList<Seed> &seeds) {
        SimulatedReceiver::Bouquet bouquet {reference, name, {}};
        for (const Seed &seed : seeds) {
            bouquet.channels << SimulatedReceiver::Channel {seed.reference, seed.name, seed.provider};
            if (m_channels.contains(seed.reference))
                continue;
            ChannelMeta meta;
            meta.name = seed.name;
            meta.provider = seed.provider;
            meta.separator = seed.reference.startsWith(QLatin1String("1:64:"));
            // Headings and "4097:" streams have no guide. Hidden services and radio do.
            meta.hasGuide = !meta.separator && !seed.reference.startsWith(QLatin1String("4097:"));
            meta.seed = seedOf(seed.reference);
            m_channels.insert(seed.reference, meta);
            m_allChannels << seed.reference;
        }
        // The index is stored before the append, when the size is still the position the new
        // bouquet will get. Reversing the two lines would make every lookup point one too far.
        m_bouquetIndex.insert(reference, m_bouquets.size());
        m_bouquets << bouquet;
    };
    add(bouquetRef("userbouquet.favourites.tv"), QStringLiteral("Favourites (TV)"), favourites);
    add(bouquetRef("userbouquet.news_sport.tv"), QStringLiteral("News & Sport"), newsSport);
    add(bouquetRef("userbouquet.films.tv"), QStringLiteral("Films – Cinéma"), films);
    add(bouquetRef("userbouquet.astra_19_2.tv"), QStringLiteral("Astra 19.2°E (all channels)"), all);
    add(bouquetRef("userbouquet.dbe0f.tv"), QStringLiteral("New bouquet"), {});
    add(bouquetRef("userbouquet.favourites.radio"), QStringLiteral("Favourites (Radio)"), radio);

    // operator[] inserts an empty ChannelMeta for an unknown key, so this has to follow the add
    // calls. The hours are local and must lie between 5 and 23: guide() looks for the hour on the
    // date its broadcast day starts, and an earlier hour falls before that day's first slot.
    ChannelMeta &first = m_channels[favourites.at(0).reference];
    first.dailyProgramme = tomAndJerry;
    first.dailyHour = 17;
    ChannelMeta &second = m_channels[favourites.at(1).reference];
    second.dailyProgramme = ostlandet;
    second.dailyHour = 18;
}

// Returns null for a reference that is not a known bouquet. The pointer refers to the element in
// m_bouquets and is not the caller's to delete.
const SimulatedReceiver::Bouquet *DataSet::bouquet(const QString &reference) const
{
    const auto it = m_bouquetIndex.constFind(reference);
    return it == m_bouquetIndex.constEnd() ? nullptr : &m_bouquets.at(*it);
}

// Finds headings and streams as well as broadcast channels, so a caller that wants only playable
// entries has to check separator. Null means the reference is in no bouquet.
const ChannelMeta *DataSet::channel(const QString &reference) const
{
    const auto it = m_channels.constFind(reference);
    return it == m_channels.constEnd() ? nullptr : &*it;
}

// Produces the list anew on each call, newest recording first because the table is in that order.
// The table holds ages rather than dates, so the recordings move along with the day of `now`.
QList<SimulatedReceiver::Movie> DataSet::movies(qint64 now) const
{
    struct Recording
    {
        // At least 1 in every row, which places each recording before the current UTC day.
        int daysAgo;
        // Counted in UTC, as the start of day below is a UTC midnight: 20 * 60 + 15 is 20:15 UTC.
        int minuteOfDay;
        const char *channel;
        const char *title;
        const char *description;
        const char *extended;
        // One row carries -1 instead of a length, and it is passed on unchanged, so readers of
        // lengthSeconds must cope with a negative value.
        int lengthSeconds;
        qint64 size;
        // Separated by single blanks; an empty string means no tags.
        const char *tags;
    };
    static const Recording recordings[] = {
        {1, 20 * 60 + 15, "Das Erste HD", "Tatort", "Krimi, Deutschland 2023", "Ein Toter am Rheinufer führt die Kommissare in die Welt der Kunsthändler.", 89 * 60 + 45, 4823449600LL, "crime sunday"},
        {2, 21 * 60 + 45, "ZDF HD", "heute journal", "Nachrichten", "", 29 * 60 + 50, 1203765248LL, ""},
        {2, 16 * 60 + 0, "Travel & Living HD", "Tom & Jerry", "Cartoon classics", "", 22 * 60 + 3, 734003200LL, "kids"},
        {3, 20 * 60 + 15, "arte HD", "Amélie", "Comédie, France 2001", "Amélie Poulain décide de changer la vie de ceux qui l'entourent.", 122 * 60 + 10, 6442450944LL, "film france"},
        {4, 22 * 60 + 0, "BR Fernsehen Süd HD", "Das Boot", "Kriegsfilm, BRD 1981", "Herbst 1941: U 96 läuft aus La Rochelle aus.", 149 * 60 + 0, 9126805504LL, "film classic war"},
        {5, 19 * 60 + 30, "3sat HD", "Konzert: Wiener Philharmoniker", "Neujahrskonzert", "Walzer und Polkas aus dem Goldenen Saal.", 95 * 60 + 12, 5100273664LL, "music"},
        {6, 20 * 60 + 15, "ProSieben", "CSI: Miami", "Crime series", "A body on the beach and a witness who saw nothing.", 44 * 60 + 30, 2147483648LL, "series crime"},
        {7, 18 * 60 + 0, "Eurosport 1 HD", "Champions League Live", "Group stage, matchday 4", "Live coverage with analysis before and after the match.", -1, 3221225472LL, "sport football"},
        {8, 20 * 60 + 15, "Das Erste HD", "Sportschau", "Bundesliga, 12. Spieltag", "Alle Spiele, alle Tore, alle Interviews.", 58 * 60 + 59, 2576980377LL, "sport"},
        {10, 14 * 60 + 5, "ZDF HD", "Terra X", "Faszination Erde", "Vulkane, Gletscher und Wüsten.", 43 * 60 + 7, 2040109465LL, "documentary"},
        {12, 23 * 60 + 10, "SAT.1", "Wer wird Millionär?", "Quizshow mit Günther Jauch", "", 119 * 60 + 1, 5368709120LL, ""},
        {14, 9 * 60 + 30, "phoenix HD", "Rosamunde Pilcher", "Liebesfilm", "Cornwall, ein Erbe und eine alte Liebe.", 88 * 60 + 0, 4294967296LL, "film"},
        {21, 18 * 60 + 0, "SPORT1", "Sport+ Highlights #12 (100% Tore)", "Bundesliga & 2. Liga", "Alle Tore des Spieltags, 100% Fußball.", 52 * 60 + 10, 3006477107LL, "sport highlights"},
    };
    // Cuts `now` back to UTC midnight. With now = 1700000000 the remainder is 80000 and today is
    // 1699920000; the first row, one day back at minute 1215, then starts at 1699920000 - 86400 +
    // 72900 = 1699906500.
    const qint64 today = now - now % DaySeconds;
    QList<SimulatedReceiver::Movie> list;
    for (const Recording &r : recordings) {
        SimulatedReceiver::Movie movie;
        movie.time = today - qint64(r.daysAgo) * DaySeconds + r.minuteOfDay * 60;
        movie.channel = QString::fromUtf8(r.channel);
        movie.title = QString::fromUtf8(r.title);
        movie.description = QString::fromUtf8(r.description);
        movie.extendedDescription = QString::fromUtf8(r.extended);
        movie.lengthSeconds = r.lengthSeconds;
        movie.fileSize = r.size;
        // Splitting an empty string would yield a list holding one empty tag, so rows without tags
        // get an empty list explicitly.
        movie.tags = r.tags[0] ? QString::fromUtf8(r.tags).split(QLatin1Char(' ')) : QStringList();
        // Receivers name the file "YYYYMMDD HHMM - Channel - Title.ts" and keep the title's "&",
        // "+", "#", "?" and blanks; only ":" (the reference's field separator) and "/" go.
        auto fileSafe = [](QString text) {
            return text.replace(QLatin1Char(':'), QLatin1Char('_')).replace(QLatin1Char('/'), QLatin1Char('_'));
        };
        // Formatted in UTC to match how movie.time was computed; local time would put another
        // hour, and sometimes another day, into the file name.
        const QString stamp = QDateTime::fromSecsSinceEpoch(movie.time, Qt::UTC).toString(QStringLiteral("yyyyMMdd hhmm"));
        // Only the file name is altered: "CSI: Miami" becomes "CSI_ Miami" here while movie.title
        // keeps its colon. The three values go in with a single arg call, so a percent sign in a
        // title is never taken for a placeholder.
        movie.fileName = QStringLiteral("/media/hdd/movie/%1 - %2 - %3.ts").arg(stamp, fileSafe(movie.channel), fileSafe(movie.title));
        movie.reference = QStringLiteral("1:0:0:0:0:0:0:0:0:0:") + movie.fileName;
        list << movie;
    }
    return list;
}

// Walks whole broadcast days from their first slot, even when only a later part is wanted, because
// each slot's start and random value follow from the slot before. Entries are contiguous, within a
// day and from one day to the next.
std::vector<GuideEntry> DataSet::guide(const ChannelMeta &channel, qint64 now, int count) const
{
    std::vector<GuideEntry> entries;
    if (!channel.hasGuide)
        return entries;
    const qint64 from = now - DaySeconds;
    const qint64 to = now + 3 * DaySeconds;
    // Goes through the calendar instead of adding 86400 seconds, so a day on which the clocks
    // change gets its real 23 or 25 hours.
    auto localSeconds = [](QDate date, int hour) {
        return QDateTime(date, QTime(hour, 0), Qt::LocalTime).toSecsSinceEpoch();
    };
    // Each broadcast day depends only on the channel and the date, so the same event keeps its id
    // and times from one request to the next.
    QDate date = QDateTime::fromSecsSinceEpoch(from - 5 * 3600, Qt::LocalTime).date();
    // There is no end condition; the returns inside finish the loop. Each slot has a positive
    // length, so start grows until the count is filled or the window is passed.
    for (;; date = date.addDays(1)) {
        const qint64 dayEnd = localSeconds(date.addDays(1), 5);
        const qint64 midnight = localSeconds(date.addDays(1), 0);
        // The -1 for channels without a daily programme can never match, since start is not that
        // early.
        const qint64 daily = channel.dailyProgramme >= 0 ? localSeconds(date, channel.dailyHour) : -1;
        qint64 start = localSeconds(date, 5);
        // Mixing the channel's seed with the day number gives each channel its own sequence per
        // date, whatever window was asked for.
        quint64 r = mix(channel.seed ^ quint64(date.toJulianDay()));
        for (int i = 0; start < dayEnd; ++i) {
            r = mix(r);
            GuideEntry entry;
            // The first slot of day number 2460123 gets 123 * 64 + 0 + 1 = 7873. Even a 25-hour
            // day of 45-minute slots has only 34, so 64 ids per day suffice and they repeat only
            // after 1000 days. Channels share the same ids on the same date, so an id identifies
            // an event only together with its channel.
            entry.id = quint32((date.toJulianDay() % 1000) * 64 + i + 1);
            entry.start = start;
            // A 90-minute slot from 22:30 would end exactly at midnight; it gets 15 minutes more
            // and runs until 00:15.
            qint64 duration = Durations[r % std::size(Durations)] * 60;
            // Nothing starts at midnight: the late programme runs on into the next date.
            if (start + duration == midnight)
                duration += 15 * 60;
            // The last slot is cut at 05:00, so the next day can start there whatever was drawn:
            // 90 minutes from 04:15 become 45.
            entry.duration = int(std::min(duration, dayEnd - start));
            // The daily programme takes the slot that covers its hour, not one starting at it:
            // with hour 17, a slot from 16:30 to 18:00 is chosen. Since slots neither overlap nor
            // leave gaps, exactly one per day matches. The other slots draw from higher bits of r
            // than the duration did.
            entry.programme = start <= daily && daily < start + entry.duration
                ? channel.dailyProgramme
                : int((r >> 16) % quint64(m_commonProgrammes));
            // Has to come before the filters, because the `continue` below would otherwise repeat
            // the same slot forever.
            start += entry.duration;
            if (count > 0) {
                // Entries already over at `from` are skipped only until the first one is taken.
                // After that the count alone decides, and the result may reach beyond `to`.
                if (entry.start + entry.duration <= from && entries.empty())
                    continue;
                entries.push_back(entry);
                if (int(entries.size()) == count)
                    return entries;
            } else {
                // The window is half-open: an entry starting exactly at `to` ends the search and
                // one ending exactly at `from` is dropped, while one that merely overlaps `from`
                // is kept whole.
                if (entry.start >= to)
                    return entries;
                if (entry.start + entry.duration > from)
                    entries.push_back(entry);
            }
        }
    }
}

// Builds the full window of about four days and searches it, so a call costs as much as a whole
// guide request. A channel without a guide yields an empty list and therefore nullopt.
std::optional<GuideEntry> DataSet::nowNext(const ChannelMeta &channel, qint64 now, int offset) const
{
    const std::vector<GuideEntry> entries = guide(channel, now);
    for (size_t i = 0; i < entries.size(); ++i) {
        // The end is exclusive, so at the second when one programme ends and the next begins, only
        // the next one matches.
        if (entries[i].start <= now && now < entries[i].start + entries[i].duration) {
            if (i + offset < entries.size())
                return entries[i + offset];
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Joins the entry's times with the texts of its programme. The index must be one that guide()
// produced; at() throws for an index outside the table.
SimulatedReceiver::Event DataSet::event(const GuideEntry &entry) const
{
    const Programme &p = m_programmes.at(entry.programme);
    SimulatedReceiver::Event event;
    event.id = entry.id;
    event.start = entry.start;
    event.duration = entry.duration;
    event.title = p.title;
    event.description = p.description;
    event.extendedDescription = p.extended;
    event.genre = p.genre;
    return event;
}

} // namespace sim::data

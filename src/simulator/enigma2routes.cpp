/*
 * Answers the requests of the Enigma2 web interface: a table maps each path to a handler, which
 * collects rows or carries out a command and mostly has a pages function write the reply as XML.
 * Commands on timers, recordings and channels report failure inside the reply, as a false result
 * with a text, and keep HTTP status 200; a 404 stands for a feature or file this receiver does not
 * have. Changing state is used under r.mutex and the fixed data without it. Timer handlers find
 * their timer and change it under one lock, because they work with its index in the list.
 */
#include "routes.h"

#include "oversized.h"
#include "pages.h"
#include "picons.h"
#include "simulatedreceiver_p.h"

#include <algorithm>
#include <memory>

namespace sim {

namespace {

using Receiver = SimulatedReceiver::Private;
using Bouquet = SimulatedReceiver::Bouquet;
using Channel = SimulatedReceiver::Channel;
using Event = SimulatedReceiver::Event;
using Movie = SimulatedReceiver::Movie;
using Timer = SimulatedReceiver::Timer;

// The channel logos of the newer web interfaces: the picon folder and the JSON service list that
// names each service's picon. An interface without them answers 404.
Answer piconFile(Receiver &r, const Call &call)
{
    bool folder;
    {
        // The setting is copied under the lock; making the picture then needs no lock.
        std::lock_guard lock(r.mutex);
        folder = r.hasPiconFolder;
    }
    const QString &path = call.path;
    if (!folder || !path.endsWith(QLatin1String(".png")))
        return notHere();
    // Cuts the name out from between the folder, 7 characters, and the extension, 4 characters:
    // "/picon/abc.png" has 14, so 3 are taken from position 7, which gives "abc".
    const QByteArray png = picons::png(path.mid(7, path.size() - 7 - 4));
    // No picture for this name is answered like a missing file.
    if (png.isEmpty())
        return notHere();
    return Answer {200, "image/png", png};
}

// An unknown bouquet is no error: the JSON is then made from an empty channel list. Only a
// receiver without this interface answers 404.
Answer logoServices(Receiver &r, const Call &call)
{
    bool api;
    {
        std::lock_guard lock(r.mutex);
        api = r.hasLogoApi;
    }
    if (!api)
        return notHere();
    QList<Channel> channels;
    if (const Bouquet *b = r.data.bouquet(call.param("sRef")))
        channels = b->channels;
    return Answer {200, "application/json; charset=utf-8", picons::servicesJson(channels, call.param("picon") == QLatin1String("1"))};
}

// One path serves both levels: without sRef it lists the bouquets, with a bouquet's reference that
// bouquet's channels. An unknown reference gives an empty list.
Answer getServices(Receiver &r, const Call &call)
{
    const QString reference = call.param("sRef");
    QList<pages::ServiceRow> rows;
    if (call.oversized) {
        // Generated rows follow the same rule, bouquets without a reference and channels with one,
        // but the reference is not looked up.
        const bool bouquets = reference.isEmpty();
        return paged(call.oversized, [bouquets](int from, int to) {
            return pages::e2ServiceList(extraServices(bouquets, from, to));
        });
    }
    if (reference.isEmpty()) {
        for (const Bouquet &b : r.data.bouquets())
            rows << pages::ServiceRow {b.reference, b.name};
    } else if (const Bouquet *b = r.data.bouquet(reference)) {
        for (const Channel &c : b->channels)
            rows << pages::ServiceRow {c.reference, c.name};
    }
    return xml(pages::e2ServiceList(rows));
}

// The list has exactly one row, the current channel or an N/A row when none is tuned, so the
// oversized branch can take the first row without checking.
Answer subServices(Receiver &r, const Call &call)
{
    QList<pages::ServiceRow> rows;
    {
        std::lock_guard lock(r.mutex);
        if (r.currentReference.isEmpty())
            rows << pages::ServiceRow {QStringLiteral("N/A"), QStringLiteral("N/A")};
        else
            rows << pages::ServiceRow {r.currentReference, r.currentName};
    }
    if (call.oversized) {
        const pages::ServiceRow current = rows.constFirst();
        // The current channel stays row 0 and the generated rows follow, hence one row more in the
        // count and every generated index shifted down by one. page(0, 100) gives the current
        // channel and extra rows 0 to 98; page(100, 200) goes on with extra rows 99 to 198.
        return paged(call.oversized + 1, [current](int from, int to) {
            QList<pages::ServiceRow> page;
            if (from == 0 && to > 0)
                page << current;
            page << extraServices(false, std::max(from, 1) - 1, std::max(to, 1) - 1);
            return pages::e2ServiceList(page);
        });
    }
    return xml(pages::e2ServiceList(rows));
}

Answer epgService(Receiver &r, const Call &call)
{
    const QString reference = call.param("sRef");
    QList<pages::EventRow> rows;
    const data::ChannelMeta *meta = r.data.channel(reference);
    // The oversized guide is drawn from a channel, so an unknown reference falls back on the first
    // one, while the rows are still asked for under the given reference.
    if (call.oversized && !meta)
        meta = r.data.channel(r.data.allChannels().constFirst());
    if (call.oversized)
        return pagedEventList(r.data, meta, reference, call.now, call.oversized);
    // A channel that is not in the data gives an empty event list.
    if (meta) {
        for (const data::GuideEntry &e : r.data.guide(*meta, call.now))
            rows << pages::EventRow {r.data.event(e), reference, meta->name};
    }
    return xml(pages::e2EventList(rows, call.now));
}

Answer epgNowOrNext(Receiver &r, const Call &call)
{
    // Both paths lead here and the ending of the path decides: 0 picks the running entry, 1 the
    // one after it.
    const int offset = call.path.endsWith(QLatin1String("next")) ? 1 : 0;
    QList<pages::EventRow> rows;
    if (call.oversized) {
        const QString first = r.data.allChannels().constFirst();
        // An oversized answer is the long guide of a single channel; neither the bouquet nor the
        // offset plays a part.
        return pagedEventList(r.data, r.data.channel(first), first, call.now, call.oversized);
    } else if (const Bouquet *b = r.data.bouquet(call.param("bRef"))) {
        for (const Channel &c : b->channels) {
            // The pointer is used unchecked, so every channel in a bouquet must also be in the
            // data set's channel table.
            const data::ChannelMeta *meta = r.data.channel(c.reference);
            // A channel without a guide has no entry and is left out, so the reply can have fewer
            // rows than the bouquet has channels.
            if (const std::optional<data::GuideEntry> e = r.data.nowNext(*meta, call.now, offset))
                rows << pages::EventRow {r.data.event(*e), c.reference, c.name};
        }
    }
    return xml(pages::e2EventList(rows, call.now));
}

// Searches the titles, not the descriptions, in the guides of all channels, ignoring case. An
// empty text finds nothing; without that check it would match every entry.
Answer epgSearch(Receiver &r, const Call &call)
{
    const QString text = call.param("search");
    QList<pages::EventRow> rows;
    if (call.oversized) {
        const QString first = r.data.allChannels().constFirst();
        return pagedEventList(r.data, r.data.channel(first), first, call.now, call.oversized);
    } else if (!text.isEmpty()) {
        for (const QString &reference : r.data.allChannels()) {
            const data::ChannelMeta *meta = r.data.channel(reference);
            for (const data::GuideEntry &e : r.data.guide(*meta, call.now)) {
                // The title is looked up in the programme table first, so a full event is built
                // for matches alone.
                if (r.data.programmes().at(e.programme).title.contains(text, Qt::CaseInsensitive))
                    rows << pages::EventRow {r.data.event(e), reference, meta->name};
            }
        }
        // Matches were collected channel by channel and are now put in order of start time. The
        // sort is stable, so two programmes that both start at 20:15 keep the order of their
        // channels.
        std::stable_sort(rows.begin(), rows.end(),
                         [](const pages::EventRow &a, const pages::EventRow &b) { return a.event.start < b.event.start; });
    }
    return xml(pages::e2EventList(rows, call.now));
}

Answer movieList(Receiver &r, const Call &call)
{
    QList<Movie> list;
    // Generated recordings do not touch r.movies, so this returns before the lock is taken.
    if (call.oversized)
        return paged(call.oversized, [now = call.now](int from, int to) { return pages::e2MovieList(extraMovies(now, from, to)); });
    {
        std::lock_guard lock(r.mutex);
        list = r.movies;
    }
    return xml(pages::e2MovieList(list));
}

Answer timerList(Receiver &r, const Call &call)
{
    QList<Timer> list;
    QStringList names;
    {
        // Timers and names are taken together under the lock; the formatting below works on these
        // copies.
        std::lock_guard lock(r.mutex);
        list = r.listedTimersLocked(call.now, &names);
    }
    if (call.oversized) {
        const QString first = r.data.allChannels().constFirst();
        return pagedTimerList(list, names, first, r.data.channel(first)->name, call.now, call.oversized, true,
                              pages::e2TimerList, XmlType);
    }
    return xml(pages::e2TimerList(list, names, call.now));
}

// The timer is found by channel, begin and end. Unlike the Enigma1 page, this one asks no question
// first, whatever state the timer is in.
Answer timerDelete(Receiver &r, const Call &call)
{
    std::lock_guard lock(r.mutex);
    const qsizetype i = r.findTimerLocked(call.param("sRef"), call.param("begin"), call.param("end"));
    if (i < 0)
        return xml(pages::e2SimpleResult(false, QStringLiteral("No matching timer found")));
    // takeAt hands back the removed timer, whose name is still needed for the reply.
    const Timer removed = r.timers.takeAt(i);
    return xml(pages::e2SimpleResult(true, QStringLiteral("The timer '%1' has been deleted successfully").arg(removed.name)));
}

Answer timerToggleStatus(Receiver &r, const Call &call)
{
    std::lock_guard lock(r.mutex);
    // Not every simulated receiver offers this call; one that does not answers as for an unknown
    // page.
    if (!r.hasTimerToggleStatus)
        return Answer {404, std::string(), QByteArray()};
    const qsizetype i = r.findTimerLocked(call.param("sRef"), call.param("begin"), call.param("end"));
    if (i < 0)
        return xml(pages::e2SimpleResult(false, QStringLiteral("No matching timer found")));
    Timer &t = r.timers[i];
    // Enabling can bring a conflict, disabling cannot, so only a disabled timer is checked. The
    // check uses an enabled copy, so a refusal leaves the stored timer as it was, and passes index
    // i so that the timer is not held against itself.
    if (t.disabled) {
        Timer enabled = t;
        enabled.disabled = false;
        if (const Timer *other = r.conflictLocked(enabled, i))
            return xml(pages::e2SimpleResult(false, QStringLiteral("Conflicting Timer(s) detected! %1").arg(other->name)));
    }
    t.disabled = !t.disabled;
    return xml(pages::e2SimpleResult(true, t.disabled ? QStringLiteral("Timer '%1' disabled").arg(t.name)
                                                      : QStringLiteral("Timer '%1' enabled").arg(t.name)));
}

// The timer a timeradd or timerchange query describes: whatever it leaves out goes back to its
// default, as on the receivers (the two differ in the after-event action a query without one
// means). False when the service, the start or the end is missing or not a number.
bool timerOfQuery(const Call &call, int afterEventDefault, Timer *t)
{
    // The fields are filled in even when the result is false, so callers must drop the timer then.
    // That the end lies after the begin is not checked here.
    bool beginOk = false, endOk = false;
    t->reference = call.param("sRef");
    t->begin = call.param("begin").toLongLong(&beginOk);
    t->end = call.param("end").toLongLong(&endOk);
    t->name = call.param("name");
    t->description = call.param("description");
    t->eit = call.param("eit");
    t->disabled = call.param("disabled") == QLatin1String("1");
    t->justPlay = call.param("justplay") == QLatin1String("1");
    // Only a parameter that is left out takes the default, 0 for timeradd and 3 for timerchange.
    // One that is present but not a number becomes 0.
    t->afterEvent = call.hasParam("afterevent") ? call.param("afterevent").toInt() : afterEventDefault;
    t->repeated = call.param("repeated").toInt();
    t->location = call.param("dirname");
    t->tags = call.param("tags");
    return !t->reference.isEmpty() && beginOk && endOk;
}

// The query holds the new values under the usual names and identifies the existing timer by
// channelOld, beginOld and endOld. Each refusal returns before the list is touched.
Answer timerChange(Receiver &r, const Call &call)
{
    Timer t;
    if (!timerOfQuery(call, 3, &t) || t.end <= t.begin)
        return xml(pages::e2SimpleResult(false, QStringLiteral("Missing or invalid parameter (sRef, begin, end)")));
    std::lock_guard lock(r.mutex);
    const qsizetype old = r.findTimerLocked(call.param("channelOld"), call.param("beginOld"), call.param("endOld"));
    if (old < 0)
        return xml(pages::e2SimpleResult(false, QStringLiteral("No matching timer found")));
    // Without deleteOldOnSave this interface keeps the old timer and adds the changed one.
    const bool replace = call.param("deleteOldOnSave") == QLatin1String("1");
    // When replacing, the old timer is left out of the check, so a timer moved by a few minutes
    // does not clash with its own former slot. When adding, -1 leaves out none, since the old
    // timer stays. A disabled timer is not checked until timertogglestatus enables it.
    if (!t.disabled) {
        if (const Timer *other = r.conflictLocked(t, replace ? old : -1))
            return xml(pages::e2SimpleResult(false, QStringLiteral("Conflicting Timer(s) detected! %1").arg(other->name)));
    }
    if (replace)
        r.timers[old] = t;
    else
        r.timers << t;
    return xml(pages::e2SimpleResult(true, QStringLiteral("Timer '%1' changed").arg(t.name)));
}

Answer zap(Receiver &r, const Call &call)
{
    const QString reference = call.param("sRef");
    std::lock_guard lock(r.mutex);
    // Tested apart from an unknown channel so that a missing reference gets its own message.
    if (reference.isEmpty())
        return xml(pages::e2SimpleResult(false, QStringLiteral("No service given")));
    if (!r.zapLocked(reference))
        return xml(pages::e2SimpleResult(false, QStringLiteral("Zap failed: service '%1' not found").arg(reference)));
    // Read after the switch and under the same lock, so the name is that of the new channel.
    return xml(pages::e2SimpleResult(true, QStringLiteral("Active service is now '%1'").arg(r.currentName)));
}

Answer timerAdd(Receiver &r, const Call &call)
{
    Timer t;
    if (!timerOfQuery(call, 0, &t))
        return xml(pages::e2SimpleResult(false, QStringLiteral("Missing or invalid parameter (sRef, begin, end)")));
    std::lock_guard lock(r.mutex);
    // An empty string means the timer was added; otherwise it is the reason, passed on to the
    // client unchanged.
    const QString refused = r.addTimerLocked(t);
    if (!refused.isEmpty())
        return xml(pages::e2SimpleResult(false, refused));
    return xml(pages::e2SimpleResult(true, QStringLiteral("Timer '%1' added").arg(t.name)));
}

Answer remoteControl(Receiver &r, const Call &call)
{
    const QString code = call.param("command");
    bool numeric = false;
    // The conversion serves only to test that the command is a number; the key is passed on as the
    // text that was sent.
    code.toInt(&numeric);
    if (!numeric)
        return xml(pages::e2RemoteControl(false, QStringLiteral("No command given")));
    std::lock_guard lock(r.mutex);
    r.keyLocked(code);
    return xml(pages::e2RemoteControl(true, QStringLiteral("RC command '%1' has been issued").arg(code)));
}

Answer powerState(Receiver &r, const Call &call)
{
    std::lock_guard lock(r.mutex);
    bool numeric = false;
    const int newState = call.param("newstate").toInt(&numeric);
    // Without a numeric newstate the call is a plain query. The reply gives the standby state as
    // it is after any change.
    if (numeric)
        r.powerLocked(newState);
    return xml(pages::e2PowerState(r.standby));
}

Answer movieDelete(Receiver &r, const Call &call)
{
    std::lock_guard lock(r.mutex);
    // Filled in by the deletion, because the recording can no longer be looked up afterwards. On
    // failure the message names the reference instead.
    QString title;
    const QString reference = call.param("sRef");
    if (!r.deleteMovieLocked(reference, &title))
        return xml(pages::e2SimpleResult(false, QStringLiteral("Could not delete Movie '%1'").arg(reference)));
    return xml(pages::e2SimpleResult(true, QStringLiteral("The movie '%1' has been deleted").arg(title)));
}

// Returns the same picture as the Enigma1 screenshot file.
Answer grab(Receiver &r, const Call &)
{
    return r.screenshot();
}

// The flag is set for the picon folder alone, whose handler takes the file name from the rest of
// the path; the other rows name complete paths. epgnow and epgnext share one handler, which tells
// them apart by the path.
const Route Routes[] = {
    {QLatin1String("/picon/"), true, piconFile},
    {QLatin1String("/api/getservices"), false, logoServices},
    {QLatin1String("/web/getservices"), false, getServices},
    {QLatin1String("/web/subservices"), false, subServices},
    {QLatin1String("/web/epgservice"), false, epgService},
    {QLatin1String("/web/epgnow"), false, epgNowOrNext},
    {QLatin1String("/web/epgnext"), false, epgNowOrNext},
    {QLatin1String("/web/epgsearch"), false, epgSearch},
    {QLatin1String("/web/movielist"), false, movieList},
    {QLatin1String("/web/timerlist"), false, timerList},
    {QLatin1String("/web/timerdelete"), false, timerDelete},
    {QLatin1String("/web/timertogglestatus"), false, timerToggleStatus},
    {QLatin1String("/web/timerchange"), false, timerChange},
    {QLatin1String("/web/zap"), false, zap},
    {QLatin1String("/web/timeradd"), false, timerAdd},
    {QLatin1String("/web/remotecontrol"), false, remoteControl},
    {QLatin1String("/web/powerstate"), false, powerState},
    {QLatin1String("/web/moviedelete"), false, movieDelete},
    {QLatin1String("/grab"), false, grab},
};

} // namespace

// A view of the static table, valid for the whole run; nothing is copied.
std::span<const Route> enigma2Routes()
{
    return Routes;
}

} // namespace sim

/*
 * Answers the requests of the Enigma1 web interface: the table at the end pairs each path with a
 * handler, which reads the query from the Call and mostly has a pages function format the reply.
 * Timers, recordings, the current channel and standby are shared between server threads, so
 * handlers touch them under r.mutex; the fixed data in r.data needs no lock. Handlers that list
 * timers or recordings copy them under the lock and format afterwards, while those that change
 * state hold it until they return. A non-zero call.oversized turns a list into a paged answer.
 */
#include "routes.h"

#include "oversized.h"
#include "pages.h"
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

// Mode 3 asks for the recordings and mode 0 for the bouquets. Another mode is no error: it formats
// an empty bouquet list.
Answer services(Receiver &r, const Call &call)
{
    const QString mode = call.param("mode");
    if (mode == QLatin1String("3")) {
        QList<Movie> list;
        // The page function runs after this handler has returned, so it keeps its own copy of the
        // time. Its rows are generated, so r.movies and the lock are not needed.
        if (call.oversized)
            return paged(call.oversized, [now = call.now](int from, int to) { return pages::e1Recordings(extraMovies(now, from, to)); },
                         Enigma1XmlType);
        {
            // Held just for the copy, so formatting a long list does not keep other requests
            // waiting.
            std::lock_guard lock(r.mutex);
            list = r.movies;
        }
        return xml(pages::e1Recordings(list), Enigma1XmlType);
    }
    QList<Bouquet> bouquets;
    if (mode == QLatin1String("0"))
        bouquets = r.data.bouquets();
    if (call.oversized) {
        // Each call must give a whole answer, so the one extra bouquet is built anew every time
        // and holds just the channels of rows [from, to).
        return paged(call.oversized, [](int from, int to) {
            Bouquet extra {QStringLiteral("1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.extra.tv\" ORDER BY bouquet"),
                           QStringLiteral("Extra channels"), {}};
            for (const pages::ServiceRow &row : extraServices(false, from, to))
                extra.channels << Channel {row.reference, row.name, QStringLiteral("Extra")};
            return pages::e1Services({extra});
        }, Enigma1XmlType);
    }
    return xml(pages::e1Services(bouquets), Enigma1XmlType);
}

Answer serviceEpg(Receiver &r, const Call &call)
{
    const QString reference = call.param("ref");
    const data::ChannelMeta *meta = r.data.channel(reference);
    // An oversized guide needs some channel to draw on, so an unknown reference borrows the first
    // one. The reply still carries the reference that was asked for.
    if (call.oversized && !meta)
        meta = r.data.channel(r.data.allChannels().constFirst());
    if (call.oversized) {
        // A std::function must be copyable, so the guide sits behind a shared_ptr: copies of the
        // page function share it, and it lives as long as the last of them.
        auto guide = std::make_shared<LazyGuide>(r.data, meta, call.now, call.oversized);
        const QString name = meta->name;
        return paged(call.oversized, [guide, reference, name](int from, int to) {
            return pages::e1ServiceEpg(reference, name, guide->events(from, to));
        }, "text/html");
    }
    QList<Event> events;
    // An unknown channel still gets status 200, with no events and an empty name.
    if (meta) {
        for (const data::GuideEntry &e : r.data.guide(*meta, call.now))
            events << r.data.event(e);
    }
    return Answer {200, "text/html", pages::e1ServiceEpg(reference, meta ? meta->name : QString(), events)};
}

// The result of zapLocked is not looked at: an unknown channel gets the same 204 as a known one.
Answer zapTo(Receiver &r, const Call &call)
{
    std::lock_guard lock(r.mutex);
    r.zapLocked(call.param("path"));
    return noContent();
}

// The command is just recorded, after those that came before it; no other state changes here.
Answer videoControl(Receiver &r, const Call &call)
{
    std::lock_guard lock(r.mutex);
    r.videoCommands << call.param("command");
    return noContent();
}

// Standby and shutdown leave the same state behind and differ in their text alone. An unknown
// command changes nothing and is still answered with status 200.
Answer admin(Receiver &r, const Call &call)
{
    const QString command = call.param("command");
    std::lock_guard lock(r.mutex);
    QString text;
    if (command == QLatin1String("standby")) {
        r.standby = true;
        text = QStringLiteral("Standby initiated...");
    } else if (command == QLatin1String("wakeup")) {
        r.standby = false;
        text = QStringLiteral("Wakeup initiated...");
    } else if (command == QLatin1String("reboot")) {
        r.powerLocked(2);
        text = QStringLiteral("Reboot initiated...");
    } else if (command == QLatin1String("shutdown")) {
        r.standby = true;
        text = QStringLiteral("Shutdown initiated...");
    } else {
        text = QStringLiteral("Unknown admin command.");
    }
    return html(pages::htmlPage(QStringLiteral("Admin"), text));
}

// The query gives a start and a duration, from which the end is worked out: start=1000 and
// duration=600 make a timer from 1000 to 1600.
Answer addTimerEvent(Receiver &r, const Call &call)
{
    bool startOk = false, durationOk = false;
    Timer t;
    t.reference = call.param("ref");
    t.begin = call.param("start").toLongLong(&startOk);
    t.end = t.begin + call.param("duration").toLongLong(&durationOk);
    t.name = call.param("descr");
    t.justPlay = call.param("action") == QLatin1String("zap");
    t.afterEvent = call.param("after_event").toInt();
    QString text;
    // A duration of 0 or less gives an end that is not after the start, so it is refused here
    // along with missing or unreadable numbers, before the lock is taken.
    if (t.reference.isEmpty() || !startOk || !durationOk || t.end <= t.begin) {
        text = QStringLiteral("Timer event could not be created: invalid parameters.");
    } else {
        std::lock_guard lock(r.mutex);
        // addTimerLocked returns an empty string on success and otherwise a reason, which this
        // page replaces with its fixed overlap text.
        text = r.addTimerLocked(t).isEmpty()
            ? QStringLiteral("Timer event was created successfully.")
            : QStringLiteral("Timer event could not be created because it overlaps an existing timer event.");
    }
    return html(pages::htmlPage(QStringLiteral("Timer"), text));
}

Answer timers(Receiver &r, const Call &call)
{
    QList<Timer> list;
    QStringList names;
    {
        std::lock_guard lock(r.mutex);
        // One call under one lock fills both lists, so the names belong to the timers as they were
        // at that moment.
        list = r.listedTimersLocked(call.now, &names);
    }
    if (call.oversized) {
        const QString first = r.data.allChannels().constFirst();
        return pagedTimerList(list, names, first, r.data.channel(first)->name, call.now, call.oversized, false,
                              pages::e1TimerList, "");
    }
    // Sent without a content type, as the receivers do.
    return Answer {200, std::string(), pages::e1TimerList(list, names, call.now)};
}

// A timer is named by channel, start and type data together. The start is compared as text, so
// "0100" does not find a timer that begins at 100.
Answer deleteTimerEvent(Receiver &r, const Call &call)
{
    const QString reference = call.param("ref");
    const QString start = call.param("start");
    const QString type = call.param("type");
    // Held from the search to the removal: found is an index, and another thread changing the list
    // in between would make it point at a different timer.
    std::lock_guard lock(r.mutex);
    qsizetype found = -1;
    for (qsizetype i = 0; i < r.timers.size() && found < 0; ++i) {
        if (r.timers.at(i).reference == reference && QString::number(r.timers.at(i).begin) == start
            && pages::e1TypeData(r.timers.at(i)) == type)
            found = i;
    }
    if (found < 0)
        return html(pages::htmlPage(QStringLiteral("Delete timer event"), QStringLiteral("Timer event not found.")));
    // A timer in state 2 is not removed at the first request: the reply is a question page, and
    // the timer goes once the request comes with force=yes.
    if (pages::timerState(r.timers.at(found), call.now) == 2 && call.param("force") != QLatin1String("yes"))
        return html(pages::e1DeleteRunningQuestion(reference, r.timers.at(found).begin, type));
    r.timers.removeAt(found);
    return html(pages::htmlPage(QStringLiteral("Delete timer event"), QStringLiteral("Timer event deleted successfully.")));
}

// With no channel tuned the body is the text -1 instead of a name.
Answer currentChannel(Receiver &r, const Call &)
{
    std::lock_guard lock(r.mutex);
    return Answer {200, "text/plain", (r.currentReference.isEmpty() ? QStringLiteral("-1") : r.currentName).toUtf8()};
}

Answer deleteMovie(Receiver &r, const Call &call)
{
    std::lock_guard lock(r.mutex);
    // Filled in by deleteMovieLocked, but not shown on this page.
    QString title;
    const bool deleted = r.deleteMovieLocked(call.param("ref"), &title);
    return html(pages::htmlPage(QStringLiteral("Delete movie"),
                                deleted ? QStringLiteral("Movie deleted.") : QStringLiteral("Movie not found.")));
}

// The page that shows the screenshot; the picture itself is the file below.
Answer screenshotPage(Receiver &, const Call &call)
{
    if (call.param("mode") != QLatin1String("controlScreenShot"))
        return notHere();
    return html(pages::e1ScreenshotPage(call.now));
}

Answer screenshotPicture(Receiver &r, const Call &)
{
    return r.screenshot();
}

// The handlers are local to this namespace, so a new one is reached only through a row here.
const Route Routes[] = {
    {QLatin1String("/xml/services"), false, services},
    {QLatin1String("/xml/serviceepg"), false, serviceEpg},
    {QLatin1String("/cgi-bin/zapTo"), false, zapTo},
    {QLatin1String("/cgi-bin/videocontrol"), false, videoControl},
    {QLatin1String("/cgi-bin/admin"), false, admin},
    {QLatin1String("/addTimerEvent"), false, addTimerEvent},
    {QLatin1String("/xml/timers"), false, timers},
    {QLatin1String("/deleteTimerEvent"), false, deleteTimerEvent},
    {QLatin1String("/channels/getcurrent"), false, currentChannel},
    {QLatin1String("/cgi-bin/deleteMovie"), false, deleteMovie},
    {QLatin1String("/body"), false, screenshotPage},
    {QLatin1String("/root/tmp/screenshot.jpg"), false, screenshotPicture},
};

} // namespace

// The span views the static table, so it stays valid for the whole run.
std::span<const Route> enigma1Routes()
{
    return Routes;
}

} // namespace sim

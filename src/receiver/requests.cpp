/*
 * Turns each request to a receiver into URL text by joining or filling strings, and turns such a
 * URL back into a short phrase for a waiting screen. The builders keep no state and send nothing,
 * so they can be called in any order. Where the firmwares differ, isEnigma2 picks the path and
 * parameter names, while the escaping stays the same for both. whatIsAsked recognises a request by
 * its path, and sometimes its query, so a path changed in a builder has to be changed there too.
 */
#include "requests.h"

#include <QRegularExpression>
#include <QUrl>

#include "url.h"

#include <cmath>

namespace {

// A service reference as a query value: what the receiver decodes is exactly what it listed.
QString reference(const QString &text)
{
    return Url::escapeReferenceValue(text);
}

// Cuts toward zero, so 1700000000.9 becomes "1700000000". The integer step matters:
// QString::number on the double itself would by default give six digits with an exponent. The
// instant must be finite and fit a qint64, or the cast is undefined.
QString seconds(double instant)
{
    return QString::number(static_cast<qint64>(std::trunc(instant)));
}

QString flag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

namespace Requests {

// keyCode is appended as it stands, so it must already be fit for a query. The + binds tighter
// than the ?:, which is why both branches start with base.
QString remoteControl(const QString &base, bool isEnigma2, const QString &keyCode)
{
    return isEnigma2 ? base + QLatin1String("/web/remotecontrol?command=") + keyCode
                     : base + QLatin1String("/cgi-bin/rc?") + keyCode;
}

QString videoControl(const QString &base, const QString &command)
{
    return base + QLatin1String("/cgi-bin/videocontrol?command=") + command;
}

QString currentChannel(const QString &base, bool isEnigma2)
{
    return isEnigma2 ? base + QLatin1String("/web/subservices")
                     : base + QLatin1String("/channels/") + QLatin1String("getcurrent");
}

QString standby(const QString &base, bool isEnigma2)
{
    // 5 only puts an awake receiver into standby; 0 would toggle and wake a sleeping one.
    return isEnigma2 ? base + QLatin1String("/web/powerstate?newstate=") + QLatin1String("5")
                     : base + QLatin1String("/cgi-bin/admin?command=") + QLatin1String("standby");
}

// On Enigma2 the number alone separates this from standby (5) and wakeup (4). All three share one
// path, so whatIsAsked names them all the power command.
QString reboot(const QString &base, bool isEnigma2)
{
    return isEnigma2 ? base + QLatin1String("/web/powerstate?newstate=") + QLatin1String("2")
                     : base + QLatin1String("/cgi-bin/admin?command=") + QLatin1String("reboot");
}

QString wakeup(const QString &base, bool isEnigma2)
{
    // 4 only wakes a receiver in standby; the power key (116) would toggle an awake one off.
    return isEnigma2 ? base + QLatin1String("/web/powerstate?newstate=") + QLatin1String("4")
                     : base + QLatin1String("/cgi-bin/admin?command=") + QLatin1String("wakeup");
}

QString screenshotPage(const QString &base, bool isEnigma2)
{
    return isEnigma2 ? base + QLatin1String("/grab?") : base + QLatin1String("/body?mode=controlScreenShot");
}

QString satFinderPage(const QString &base)
{
    return base + QLatin1String("/satFinder");
}

// On Enigma2 the missing sRef is what sets this apart from channelList, which uses the same path.
// On Enigma1 mode=0 sets it apart from movieList.
QString bouquetList(const QString &base, bool isEnigma2)
{
    return isEnigma2 ? base + QLatin1String("/web/getservices")
                     : base + QLatin1String("/xml/services?mode=0&submode=4");
}

QString channelList(const QString &base, const QString &bouquetReference)
{
    return Url::fill(QStringLiteral("%@/web/getservices?sRef=%@"), {base, reference(bouquetReference)});
}

QString logoServices(const QString &base, const QString &bouquetReference)
{
    return Url::fill(QStringLiteral("%@/api/getservices?sRef=%@&picon=1"), {base, reference(bouquetReference)});
}

QString logoFile(const QString &base, const QString &path)
{
    if (!path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1String("//")))
        return QString();
    return base + Url::escapeUrl(path);
}

// Both formats take base and then the reference, so a single fill serves either firmware. A
// placeholder added to one format needs a value that the other can take too.
QString zap(const QString &base, bool isEnigma2, const QString &serviceReference)
{
    const QString format = isEnigma2 ? QStringLiteral("%@/web/zap?sRef=%@")
                                     : QStringLiteral("%@/cgi-bin/zapTo?mode=zap&path=%@");
    return Url::fill(format, {base, reference(serviceReference)});
}

// The formats are those of zap; only the escaping of the reference differs.
QString zapRecording(const QString &base, bool isEnigma2, const QString &movieReference)
{
    const QString format = isEnigma2 ? QStringLiteral("%@/web/zap?sRef=%@")
                                     : QStringLiteral("%@/cgi-bin/zapTo?mode=zap&path=%@");
    // A recording's reference ends in its file name, which may hold "&", "+" or "#" from the
    // title: escaped as a query value, the receiver decodes exactly the reference it listed.
    return Url::fill(format, {base, Url::escapeQueryValue(movieReference)});
}

QString serviceEPG(const QString &base, bool isEnigma2, const QString &serviceReference)
{
    const QString format = isEnigma2 ? QStringLiteral("%@/web/epgservice?sRef=%@")
                                     : QStringLiteral("%@/xml/serviceepg?ref=%@");
    return Url::fill(format, {base, reference(serviceReference)});
}

// The text in which completes the path, so "now" gives /web/epgnow. It is not escaped and must
// stay a plain word. The parameter is bRef, since the reference names a bouquet rather than a
// service.
std::optional<QString> nowNext(const QString &base, bool isEnigma2, const QString &which,
                               const QString &bouquetReference)
{
    if (!isEnigma2)
        return std::nullopt;
    return Url::fill(QStringLiteral("%@/web/epg%@?bRef=%@"), {base, which, reference(bouquetReference)});
}

// No value means there is no request to send, which a caller must check before using the text.
std::optional<QString> epgSearch(const QString &base, bool isEnigma2, const QString &searchText)
{
    if (!isEnigma2)
        return std::nullopt;
    return Url::fill(QStringLiteral("%@/web/epgsearch?search=%@"), {base, Url::escapeQueryValue(searchText)});
}

QString timer(const QString &base, bool isEnigma2, const TimerRequest &t)
{
    if (isEnigma2) {
        // Enigma2 takes both ends as absolute times. The values are passed as texts in the order
        // of the placeholders, for %d as well as %@. eventId goes in unescaped, so it must hold
        // nothing that has a meaning in a query.
        return Url::fill(QStringLiteral("%@/web/timeradd?sRef=%@&begin=%d&end=%d&name=%@&description=%@"
                                        "&eit=%@&disabled=%d&justplay=%d&afterevent=%d"),
                         {base, reference(t.serviceReference), seconds(t.begin), seconds(t.end),
                          Url::escapeQueryValue(t.name), Url::escapeQueryValue(t.description), t.eventId,
                          flag(t.disabled), flag(t.justplay), QString::number(t.afterEvent)});
    }
    // Enigma1 takes a start and a length: 1000 to 4600 gives start=1000 and duration=3600. The
    // length is cut after the subtraction, so 1000.6 to 1060.5 gives 59. The title travels as
    // descr; description, eventId and disabled are not sent in this form.
    return Url::fill(QStringLiteral("%@/addTimerEvent?timer=regular&ref=%@&start=%d&duration=%d&descr=%@"
                                    "&after_event=%d&action=%@"),
                     {base, reference(t.serviceReference), seconds(t.begin), seconds(t.end - t.begin),
                      Url::escapeQueryValue(t.name), QString::number(t.enigma1AfterEvent),
                      t.justplay ? QStringLiteral("zap") : QStringLiteral("record")});
}

QString movieList(const QString &base, bool isEnigma2)
{
    return Url::fill(isEnigma2 ? QStringLiteral("%@/web/movielist") : QStringLiteral("%@/xml/services?mode=3&submode=4"),
                     {base});
}

QString movieDelete(const QString &base, bool isEnigma2, const QString &movieReference)
{
    const QString format = isEnigma2 ? QStringLiteral("%@/web/moviedelete?sRef=%@")
                                     : QStringLiteral("%@/cgi-bin/deleteMovie?ref=%@");
    // As zapRecording: the file name inside the reference must not end or change the value.
    return Url::fill(format, {base, Url::escapeQueryValue(movieReference)});
}

QString keypad(const QString &endpoint, const QString &keyCode)
{
    return endpoint + QLatin1String("/cgi-bin/rc?") + keyCode;
}

QString timerList(const QString &base, bool isEnigma2)
{
    return base + (isEnigma2 ? QLatin1String("/web/timerlist") : QLatin1String("/xml/timers"));
}

// The times stay the texts of the key and never pass through seconds(), so no conversion can alter
// what identifies the timer.
QString timerDelete(const QString &base, const TimerKey &key)
{
    return Url::fill(QStringLiteral("%@/web/timerdelete?sRef=%@&begin=%@&end=%@"),
                     {base, Url::escapeQueryValue(key.serviceReference), Url::escapeQueryValue(key.begin),
                      Url::escapeQueryValue(key.end)});
}

// The parameter named reference hides the helper of that name in here, so the escaping is called
// directly. force is spelled yes or no, unlike the 1 and 0 of the Enigma2 flags.
QString enigma1TimerDelete(const QString &base, const QString &reference, const QString &start,
                           const QString &type, bool force)
{
    return Url::fill(QStringLiteral("%@/deleteTimerEvent?ref=%@&start=%@&type=%@&force=%@"),
                     {base, Url::escapeQueryValue(reference), Url::escapeQueryValue(start),
                      Url::escapeQueryValue(type), force ? QStringLiteral("yes") : QStringLiteral("no")});
}

// The request carries no wanted state, so the result depends on the state the timer has when it
// arrives.
QString timerToggleStatus(const QString &base, const TimerKey &key)
{
    return Url::fill(QStringLiteral("%@/web/timertogglestatus?sRef=%@&begin=%@&end=%@"),
                     {base, Url::escapeQueryValue(key.serviceReference), Url::escapeQueryValue(key.begin),
                      Url::escapeQueryValue(key.end)});
}

QString timerChange(const QString &base, const TimerChange &c)
{
    const auto q = [](const QString &text) { return Url::escapeQueryValue(text); };
    // Twelve placeholders and twelve texts: since all have the same type, the compiler cannot
    // catch two swapped values. Change the format and the list together.
    QString url = Url::fill(QStringLiteral("%@/web/timerchange?sRef=%@&begin=%@&end=%@&name=%@&description=%@&eit=%@"
                                           "&disabled=%d&justplay=%d&afterevent=%d&repeated=%d&tags=%@"),
                            {base, q(c.serviceReference), q(c.begin), q(c.end), q(c.name), q(c.description),
                             q(c.eventId), flag(c.disabled), flag(c.justplay), QString::number(c.afterEvent),
                             QString::number(c.repeated), q(c.tags)});
    // Absent leaves the parameter out, while a present but empty text still sends it. The optional
    // parts are joined on, because the URL so far holds percent escapes and must not serve as a
    // format for another fill.
    if (c.location)
        url += QLatin1String("&dirname=") + q(*c.location);
    if (c.alwaysZap)
        url += QLatin1String("&always_zap=") + q(*c.alwaysZap);
    if (c.pipZap)
        url += QLatin1String("&pipzap=") + q(*c.pipZap);
    // The old key must be the one listed before the edit, as the new reference, start and end may
    // all differ from it.
    return url + Url::fill(QStringLiteral("&channelOld=%@&beginOld=%@&endOld=%@&deleteOldOnSave=1"),
                           {q(c.old.serviceReference), q(c.old.begin), q(c.old.end)});
}

// The tests run from top to bottom and the first match wins. They compare from the start of the
// path, so they expect a base without a path of its own. Host and login play no part, and a text
// that QUrl rejects has an empty path and ends at the last line.
QString whatIsAsked(const QString &url)
{
    const QUrl parsed(url);
    const QString path = parsed.path();
    const QString query = parsed.query();
    auto is = [&path](const char *prefix) { return path.startsWith(QLatin1String(prefix)); };
    if (is("/web/getservices"))
        return query.contains(QLatin1String("sRef=")) ? QStringLiteral("the channel list") : QStringLiteral("the bouquet list");
    // The query of bouquetList, mode=0&submode=4, does not contain "mode=3". The search would also
    // find it inside "submode=3", so keep that in mind when changing the numbers.
    if (is("/xml/services"))
        return query.contains(QLatin1String("mode=3")) ? QStringLiteral("the recordings") : QStringLiteral("the bouquet list");
    if (is("/web/movielist"))
        return QStringLiteral("the recordings");
    if (is("/web/moviedelete") || is("/cgi-bin/deleteMovie"))
        return QStringLiteral("the recording to be deleted");
    // Must come before the next test, whose shorter prefix /web/epg would also match the search.
    if (is("/web/epgsearch"))
        return QStringLiteral("the programme search");
    if (is("/web/epg") || is("/xml/serviceepg"))
        return QStringLiteral("the programme guide");
    if (is("/web/zap") || is("/cgi-bin/zapTo"))
        return QStringLiteral("the channel switch");
    if (is("/web/powerstate") || is("/cgi-bin/admin"))
        return QStringLiteral("the power command");
    // The prefix /web/timer covers the list, add, delete, change and toggle requests at once.
    if (is("/web/timer") || is("/xml/timers") || is("/addTimerEvent") || is("/deleteTimerEvent"))
        return QStringLiteral("the timers");
    if (is("/web/subservices") || is("/channels/"))
        return QStringLiteral("the current channel");
    if (is("/web/remotecontrol") || is("/cgi-bin/rc") || is("/cgi-bin/videocontrol"))
        return QStringLiteral("the key press");
    if (is("/api/getservices") || is("/picon/"))
        return QStringLiteral("the channel logos");
    // The playlists, and the look at the stream itself: a service reference as the whole path on
    // the stream server, or a recording's file on the web interface.
    static const QRegularExpression streamPath(QStringLiteral("^/\\d+:"));
    // A path such as "/1:0:19" matches the pattern by its digits and colon. "/file" is compared
    // whole, so longer paths that begin with it do not count.
    if (path.endsWith(QLatin1String(".m3u")) || path == QLatin1String("/file") || streamPath.match(path).hasMatch())
        return QStringLiteral("the stream");
    return QStringLiteral("an answer");
}

} // namespace Requests

/*
 * Builds the complete answer bodies of a simulated receiver's web interfaces as UTF-8 bytes: XML
 * in the Enigma2 and Enigma1 dialects, and small HTML pages. An XML builder starts from the
 * declaration, appends elements to one QString through open, leaf and close, and converts it at
 * the end; an HTML builder hands a finished body to htmlPage. The clock is not read here: where
 * the current time matters it comes in as a parameter, so a caller can ask for the answer at a
 * chosen moment. Both timer lists take their state from timerState, which keeps them in agreement.
 */
#include "pages.h"

#include <QDateTime>
#include <QUrl>

namespace sim::pages {

namespace {

// The encoding named here holds because the builders that start with this line end in toUtf8().
// Changing one without the other would garble names with umlauts.
const char XmlDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// One element on its own line: depth tabs, the tag, the (already escaped) text, the end tag.
void leaf(QString &out, int depth, const char *name, const QString &escaped)
{
    // A depth of 0 gives an empty string here, so a root element starts at the left edge.
    out += QString(depth, QLatin1Char('\t'));
    out += QLatin1Char('<') + QLatin1String(name) + QLatin1Char('>') + escaped + QLatin1String("</")
        + QLatin1String(name) + QLatin1String(">\n");
}

// Nothing tracks the nesting: an open needs a later close with the same name and depth, or the
// document is not well-formed. The name is written as it stands, so elements that carry an
// attribute are put together by hand where they occur.
void open(QString &out, int depth, const char *name)
{
    out += QString(depth, QLatin1Char('\t')) + QLatin1Char('<') + QLatin1String(name) + QLatin1String(">\n");
}

void close(QString &out, int depth, const char *name)
{
    out += QString(depth, QLatin1Char('\t')) + QLatin1String("</") + QLatin1String(name) + QLatin1String(">\n");
}

// The 64-bit parameter lets epoch seconds and the sizes of large recordings through without
// truncation; smaller integers widen to it.
QString num(qint64 n)
{
    return QString::number(n);
}

QString minutesSeconds(int seconds)
{
    if (seconds < 0)
        return QStringLiteral("?:??");
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// The id follows from the position in the list: "Movie" at index 0 gives 16, "Sport" at index 3
// gives 64, "Series" at index 7 gives 128. New genres therefore belong at the end, as an insertion
// would renumber those behind it. The match is exact and case-sensitive; an unknown or empty genre
// gives 0.
int genreId(const QString &genre)
{
    static const QStringList genres = {QStringLiteral("Movie"), QStringLiteral("News"), QStringLiteral("Show"),
                                       QStringLiteral("Sport"), QStringLiteral("Children"), QStringLiteral("Music"),
                                       QStringLiteral("Documentary"), QStringLiteral("Series")};
    const int i = genres.indexOf(genre);
    return i < 0 ? 0 : (i + 1) * 16;
}

QString htmlEscape(const QString &text)
{
    return text.toHtmlEscaped();
}

} // namespace

QString escapeEnigma2(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // One pass over the input, writing to a second string, means the "&" of an inserted entity is
    // not looked at again. With successive replacements "&" would have to come first, or "<" would
    // end up as "&amp;lt;".
    for (QChar c : text) {
        if (c == QLatin1Char('&'))
            out += QLatin1String("&amp;");
        else if (c == QLatin1Char('<'))
            out += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            out += QLatin1String("&gt;");
        else
            out += c;
    }
    return out;
}

// Text that is already escaped gets escaped again: "&amp;" becomes "&amp;amp;". Pass raw text, and
// only once.
QString escapeEnigma1(const QString &text)
{
    QString out = text;
    return out.replace(QLatin1Char('&'), QLatin1String("&amp;"));
}

QByteArray e2ServiceList(const QList<ServiceRow> &services)
{
    QString out = QLatin1String(XmlDeclaration);
    open(out, 0, "e2servicelist");
    for (const ServiceRow &s : services) {
        open(out, 1, "e2service");
        leaf(out, 2, "e2servicereference", escapeEnigma2(s.reference));
        leaf(out, 2, "e2servicename", escapeEnigma2(s.name));
        close(out, 1, "e2service");
    }
    close(out, 0, "e2servicelist");
    return out.toUtf8();
}

// The caller's now goes unchanged into every event of the answer, so a client can compare it with
// start and duration without relying on its own clock. An empty list still yields the root
// element.
QByteArray e2EventList(const QList<EventRow> &events, qint64 now)
{
    QString out = QLatin1String(XmlDeclaration);
    open(out, 0, "e2eventlist");
    for (const EventRow &row : events) {
        const SimulatedReceiver::Event &e = row.event;
        open(out, 1, "e2event");
        leaf(out, 2, "e2eventid", num(e.id));
        leaf(out, 2, "e2eventstart", num(e.start));
        leaf(out, 2, "e2eventduration", num(e.duration));
        leaf(out, 2, "e2eventcurrenttime", num(now));
        leaf(out, 2, "e2eventtitle", escapeEnigma2(e.title));
        leaf(out, 2, "e2eventdescription", escapeEnigma2(e.description));
        leaf(out, 2, "e2eventdescriptionextended", escapeEnigma2(e.extendedDescription));
        leaf(out, 2, "e2eventservicereference", escapeEnigma2(row.reference));
        leaf(out, 2, "e2eventservicename", escapeEnigma2(row.name));
        // Written by hand because leaf cannot add an attribute. The genre text is inserted last,
        // so a percent sign in it is not taken for a place marker.
        out += QStringLiteral("\t\t<e2eventgenre id=\"%1\">%2</e2eventgenre>\n").arg(genreId(e.genre)).arg(escapeEnigma2(e.genre));
        close(out, 1, "e2event");
    }
    close(out, 0, "e2eventlist");
    return out.toUtf8();
}

QByteArray e2MovieList(const QList<SimulatedReceiver::Movie> &movies)
{
    QString out = QLatin1String(XmlDeclaration);
    open(out, 0, "e2movielist");
    for (const SimulatedReceiver::Movie &m : movies) {
        open(out, 1, "e2movie");
        leaf(out, 2, "e2servicereference", escapeEnigma2(m.reference));
        leaf(out, 2, "e2title", escapeEnigma2(m.title));
        leaf(out, 2, "e2description", escapeEnigma2(m.description));
        leaf(out, 2, "e2descriptionextended", escapeEnigma2(m.extendedDescription));
        leaf(out, 2, "e2servicename", escapeEnigma2(m.channel));
        leaf(out, 2, "e2time", num(m.time));
        leaf(out, 2, "e2length", minutesSeconds(m.lengthSeconds));
        // Tags travel as one string parted by spaces, so a tag that itself contains a space cannot
        // be told from two tags by the reader.
        leaf(out, 2, "e2tags", escapeEnigma2(m.tags.join(QLatin1Char(' '))));
        leaf(out, 2, "e2filename", escapeEnigma2(m.fileName));
        leaf(out, 2, "e2filesize", num(m.fileSize));
        close(out, 1, "e2movie");
    }
    // The locations block follows the movies once and is written for an empty list too, so a
    // client finds the recording directory even when nothing has been recorded.
    open(out, 1, "e2locations");
    leaf(out, 2, "e2location", QStringLiteral("/media/hdd/movie/"));
    close(out, 1, "e2locations");
    close(out, 0, "e2movielist");
    return out.toUtf8();
}

int timerState(const SimulatedReceiver::Timer &t, qint64 now)
{
    // The order of the tests decides. The end is checked first, so a disabled timer also reaches
    // 3; the disabled test comes before the start, so such a timer never reports 1 or 2. With
    // begin 1000 and end 4600, an enabled timer gives 0 at 979, 1 at 980, 2 at 1000 and 3 at 4600;
    // a disabled one stays at 0 until 4600.
    if (now >= t.end)
        return 3;
    if (t.disabled)
        return 0;
    if (now >= t.begin)
        return 2;
    return now >= t.begin - 20 ? 1 : 0;
}

// serviceNames runs parallel to timers: entry i names the service of timer i, so both lists must
// be in the same order. A list that is too short does no harm, since value(i) then returns an
// empty string.
QByteArray e2TimerList(const QList<SimulatedReceiver::Timer> &timers, const QStringList &serviceNames, qint64 now)
{
    QString out = QLatin1String(XmlDeclaration);
    open(out, 0, "e2timerlist");
    for (int i = 0; i < timers.size(); ++i) {
        const SimulatedReceiver::Timer &t = timers.at(i);
        const int state = timerState(t, now);
        // The log as Python prints a list of (time, code, text) tuples.
        QString log = QStringLiteral("[(%1, 15, 'record time changed, start prepare is now: %2')")
                          .arg(t.begin - 20)
                          .arg(QDateTime::fromSecsSinceEpoch(t.begin - 20).toString(QStringLiteral("ddd MMM d hh:mm:ss yyyy")));
        // The log grows with the state: one tuple while waiting or preparing, a second from the
        // start on, a third after the end. The closing bracket is added after these steps so that
        // the list is complete in each case.
        if (state >= 2)
            log += QStringLiteral(", (%1, 0, \"Filename calculated as: '%2'\")").arg(t.begin).arg(t.name);
        if (state == 3)
            log += QStringLiteral(", (%1, 12, 'stop recording')").arg(t.end);
        log += QLatin1Char(']');
        // A file name exists only once the timer has started and only if it records; a timer that
        // just switches channel leaves it empty. The three strings go into one arg call, which
        // fills the markers in a single pass, so a "%3" inside a service name stays as it is.
        const QString fileName = state >= 2 && !t.justPlay
            ? QStringLiteral("/media/hdd/movie/%1 - %2 - %3.ts")
                  .arg(QDateTime::fromSecsSinceEpoch(t.begin).toString(QStringLiteral("yyyyMMdd hhmm")),
                       serviceNames.value(i), t.name)
            : QString();
        open(out, 1, "e2timer");
        leaf(out, 2, "e2servicereference", escapeEnigma2(t.reference));
        leaf(out, 2, "e2servicename", escapeEnigma2(serviceNames.value(i)));
        leaf(out, 2, "e2eit", escapeEnigma2(t.eit));
        leaf(out, 2, "e2name", escapeEnigma2(t.name));
        leaf(out, 2, "e2description", escapeEnigma2(t.description));
        // An empty text still writes the start and end tag, so the set of elements is the same for
        // every timer.
        leaf(out, 2, "e2descriptionextended", QString());
        leaf(out, 2, "e2disabled", num(t.disabled ? 1 : 0));
        leaf(out, 2, "e2timebegin", num(t.begin));
        leaf(out, 2, "e2timeend", num(t.end));
        leaf(out, 2, "e2duration", num(t.end - t.begin));
        leaf(out, 2, "e2startprepare", num(t.begin - 20));
        leaf(out, 2, "e2justplay", num(t.justPlay ? 1 : 0));
        leaf(out, 2, "e2afterevent", num(t.afterEvent));
        leaf(out, 2, "e2location", t.location.isEmpty() ? QStringLiteral("None") : escapeEnigma2(t.location));
        leaf(out, 2, "e2tags", escapeEnigma2(t.tags));
        leaf(out, 2, "e2logentries", escapeEnigma2(log));
        leaf(out, 2, "e2filename", escapeEnigma2(fileName));
        leaf(out, 2, "e2backoff", QStringLiteral("0"));
        // While the timer waits, its next step is the preparation 20 seconds before the start; in
        // the other states it is the end. For begin 1000 and end 4600 this gives 980 in state 0
        // and 4600 afterwards.
        leaf(out, 2, "e2nextactivation", num(state == 0 ? t.begin - 20 : t.end));
        leaf(out, 2, "e2firsttryprepare", QStringLiteral("True"));
        leaf(out, 2, "e2state", num(state));
        leaf(out, 2, "e2repeated", num(t.repeated));
        leaf(out, 2, "e2dontsave", QStringLiteral("0"));
        leaf(out, 2, "e2cancled", QStringLiteral("False"));
        // The opposite of e2disabled: the value the flag would have after being toggled.
        leaf(out, 2, "e2toggledisabled", num(t.disabled ? 0 : 1));
        leaf(out, 2, "e2toggledisabledimg", t.disabled ? QStringLiteral("on") : QStringLiteral("off"));
        close(out, 1, "e2timer");
    }
    close(out, 0, "e2timerlist");
    return out.toUtf8();
}

QByteArray e2SimpleResult(bool state, const QString &text)
{
    QString out = QLatin1String(XmlDeclaration);
    open(out, 0, "e2simplexmlresult");
    // The words are capitalised here and in e2RemoteControl, while e2PowerState writes them in
    // lower case. A client that compares exactly depends on the difference, so keep them apart.
    leaf(out, 1, "e2state", state ? QStringLiteral("True") : QStringLiteral("False"));
    leaf(out, 1, "e2statetext", escapeEnigma2(text));
    close(out, 0, "e2simplexmlresult");
    return out.toUtf8();
}

QByteArray e2RemoteControl(bool result, const QString &text)
{
    QString out = QLatin1String(XmlDeclaration);
    open(out, 0, "e2remotecontrol");
    leaf(out, 1, "e2result", result ? QStringLiteral("True") : QStringLiteral("False"));
    leaf(out, 1, "e2resulttext", escapeEnigma2(text));
    close(out, 0, "e2remotecontrol");
    return out.toUtf8();
}

QByteArray e2PowerState(bool inStandby)
{
    // The flag stands on its own indented line, white space around it included.
    QString out = QLatin1String(XmlDeclaration);
    open(out, 0, "e2powerstate");
    out += QStringLiteral("\t<e2instandby>\n\t\t%1\t\n\t</e2instandby>\n").arg(inStandby ? "true" : "false");
    close(out, 0, "e2powerstate");
    return out.toUtf8();
}

// Services are nested in their bouquet, so a channel that is in two bouquets appears twice. A
// bouquet without channels still gets its reference and name.
QByteArray e1Services(const QList<SimulatedReceiver::Bouquet> &bouquets)
{
    QString out = QLatin1String(XmlDeclaration);
    open(out, 0, "bouquets");
    for (const SimulatedReceiver::Bouquet &b : bouquets) {
        open(out, 1, "bouquet");
        leaf(out, 2, "reference", escapeEnigma1(b.reference));
        leaf(out, 2, "name", escapeEnigma1(b.name));
        for (const SimulatedReceiver::Channel &c : b.channels) {
            open(out, 2, "service");
            leaf(out, 3, "reference", escapeEnigma1(c.reference));
            leaf(out, 3, "name", escapeEnigma1(c.name));
            leaf(out, 3, "provider", escapeEnigma1(c.provider));
            leaf(out, 3, "orbital_position", QStringLiteral("192"));
            close(out, 2, "service");
        }
        close(out, 1, "bouquet");
    }
    close(out, 0, "bouquets");
    return out.toUtf8();
}

// Uses the element layout of e1Services, with the recordings as services of a single fixed
// bouquet: the title takes the place of the service name and the channel that of the provider.
// Without recordings the bouquet remains, just empty.
QByteArray e1Recordings(const QList<SimulatedReceiver::Movie> &movies)
{
    QString out = QLatin1String(XmlDeclaration);
    open(out, 0, "bouquets");
    open(out, 1, "bouquet");
    leaf(out, 2, "reference", QStringLiteral("4097:7:0:1:0:0:0:0:0:0:/media/hdd/movie/"));
    leaf(out, 2, "name", QStringLiteral("recorded movies"));
    for (const SimulatedReceiver::Movie &m : movies) {
        open(out, 2, "service");
        leaf(out, 3, "reference", escapeEnigma1(m.reference));
        leaf(out, 3, "name", escapeEnigma1(m.title));
        leaf(out, 3, "provider", escapeEnigma1(m.channel));
        leaf(out, 3, "orbital_position", QStringLiteral("192"));
        close(out, 2, "service");
    }
    close(out, 1, "bouquet");
    close(out, 0, "bouquets");
    return out.toUtf8();
}

QString e1TypeData(const SimulatedReceiver::Timer &t)
{
    // The action's flag (2 record, 4 switch) with the after-event flags the add request gave.
    return QString::number((t.justPlay ? 4 : 2) | t.afterEvent);
}

QByteArray e1TimerList(const QList<SimulatedReceiver::Timer> &timers, const QStringList &serviceNames, qint64 now)
{
    QString out = QLatin1String(XmlDeclaration);
    open(out, 0, "timers");
    for (int i = 0; i < timers.size(); ++i) {
        const SimulatedReceiver::Timer &t = timers.at(i);
        const QDateTime start = QDateTime::fromSecsSinceEpoch(t.begin);
        const int state = timerState(t, now);
        // FINISHED comes first because a disabled timer ends too. DISABLED must precede the
        // fallback, since timerState reports 0 for such a timer before its end and it would be
        // listed as ACTIVE. States 0 and 1 share the word ACTIVE, so the preparation phase does
        // not show here.
        const QString status = state == 3 ? QStringLiteral("FINISHED")
            : t.disabled                  ? QStringLiteral("DISABLED")
            : state == 2                  ? QStringLiteral("RUNNING")
                                          : QStringLiteral("ACTIVE");
        open(out, 1, "timer");
        leaf(out, 2, "type", t.repeated ? QStringLiteral("REPEATING") : QStringLiteral("SINGLE"));
        // The days element stays in place for a single timer but is empty; only a repeating one
        // carries its number.
        leaf(out, 2, "days", t.repeated ? num(t.repeated) : QString());
        leaf(out, 2, "action", t.justPlay ? QStringLiteral("ZAP") : QStringLiteral("DVR"));
        // The after-event number as the add request gave it: 0 nothing, else standby or shutdown.
        leaf(out, 2, "postaction", t.afterEvent == 0 ? QStringLiteral("NONE") : QString::number(t.afterEvent));
        leaf(out, 2, "status", status);
        leaf(out, 2, "typedata", e1TypeData(t));
        open(out, 2, "service");
        leaf(out, 3, "reference", escapeEnigma1(t.reference));
        leaf(out, 3, "name", escapeEnigma1(serviceNames.value(i)));
        close(out, 2, "service");
        open(out, 2, "event");
        // Date and time are the start in the local time zone of this process, while the start
        // element holds the same moment as epoch seconds, independent of any zone.
        leaf(out, 3, "date", start.toString(QStringLiteral("dd.MM.yyyy")));
        leaf(out, 3, "time", start.toString(QStringLiteral("hh:mm")));
        leaf(out, 3, "start", num(t.begin));
        leaf(out, 3, "duration", num(t.end - t.begin));
        leaf(out, 3, "description", escapeEnigma1(t.name));
        close(out, 2, "event");
        close(out, 1, "timer");
    }
    close(out, 0, "timers");
    return out.toUtf8();
}

QByteArray e1DeleteRunningQuestion(const QString &reference, qint64 start, const QString &type)
{
    const QString link = QStringLiteral("/deleteTimerEvent?ref=%1&amp;start=%2&amp;type=%3&amp;force=yes")
                             .arg(QString::fromLatin1(QUrl::toPercentEncoding(reference)))
                             .arg(start)
                             .arg(type);
    return htmlPage(QStringLiteral("Delete timer event"),
                    QStringLiteral("This timer event is running. Do you really want to stop and delete it?"
                                   "<br><a href=\"%1\">Yes</a> <a href=\"javascript:history.back()\">No</a>")
                        .arg(link));
}

// The service is described once at the top and its events follow as siblings, which is why the
// events carry no reference of their own. The event title goes out as description and the extended
// text as details.
QByteArray e1ServiceEpg(const QString &reference, const QString &name, const QList<SimulatedReceiver::Event> &events)
{
    QString out = QLatin1String(XmlDeclaration);
    open(out, 0, "service_epg");
    open(out, 1, "service");
    leaf(out, 2, "reference", escapeEnigma1(reference));
    leaf(out, 2, "name", escapeEnigma1(name));
    close(out, 1, "service");
    for (const SimulatedReceiver::Event &e : events) {
        const QDateTime start = QDateTime::fromSecsSinceEpoch(e.start);
        // The id is a number and needs no escaping inside the attribute. The matching end tag
        // comes from close at depth 1, so the tab here has to stay in step with it.
        out += QStringLiteral("\t<event id=\"%1\">\n").arg(e.id);
        leaf(out, 2, "date", start.toString(QStringLiteral("dd.MM.yyyy")));
        leaf(out, 2, "time", start.toString(QStringLiteral("hh:mm")));
        leaf(out, 2, "duration", num(e.duration));
        leaf(out, 2, "description", escapeEnigma1(e.title));
        leaf(out, 2, "genre", escapeEnigma1(e.genre));
        leaf(out, 2, "start", num(e.start));
        leaf(out, 2, "details", escapeEnigma1(e.extendedDescription));
        close(out, 1, "event");
    }
    close(out, 0, "service_epg");
    return out.toUtf8();
}

// The title is plain text and is escaped here, whereas bodyHtml is inserted as markup; callers
// must escape foreign text before building it in. Both go into one arg call, so a "%1" or "%2"
// within the title or body is left alone.
QByteArray htmlPage(const QString &title, const QString &bodyHtml)
{
    return QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n"
                          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n</head>\n"
                          "<body>\n%2\n</body>\n</html>\n")
        .arg(htmlEscape(title), bodyHtml)
        .toUtf8();
}

// The requested path comes from the client and lands in the markup, hence the escaping. Only the
// page is returned; the status in its heading is mere text and has to be sent separately.
QByteArray notFound(const QString &path)
{
    return htmlPage(QStringLiteral("404 Not Found"),
                    QStringLiteral("<h1>Not Found</h1>\n<p>The requested URL %1 was not found on this server.</p>")
                        .arg(htmlEscape(path)));
}

QByteArray serverError()
{
    return htmlPage(QStringLiteral("500 Internal Server Error"),
                    QStringLiteral("<h1>Internal Server Error</h1>\n<p>The server encountered an unexpected condition.</p>"));
}

QByteArray unauthorized()
{
    return htmlPage(QStringLiteral("401 Unauthorized"),
                    QStringLiteral("<h1>Unauthorized</h1>\n<p>This server could not verify that you are authorized to access the document requested.</p>"));
}

// The readings are derived from different parts of the seed, so equal seeds give equal pages. SNR
// lies in 60 to 89, AGC in 70 to 94 and BER in 0 to 39. Seed 70000 gives 60 + 10 = 70, then 70000
// >> 8 = 273 and 70 + 23 = 93, then 70000 >> 16 = 1. The remainder is taken before the cast, so a
// large seed cannot overflow the int.
QByteArray satFinder(const QString &serviceName, quint64 seed)
{
    const int snr = 60 + int(seed % 30);
    const int agc = 70 + int((seed >> 8) % 25);
    const int ber = int((seed >> 16) % 40);
    const QString meter = QStringLiteral(
        "<tr><td>%1</td><td><div style=\"background:#ddd;width:200px\"><div style=\"background:%2;width:%3px\">&nbsp;</div></div></td><td>%4</td></tr>\n");
    QString body = QStringLiteral("<h1>Satfinder</h1>\n<p>Service: %1</p>\n<table>\n").arg(htmlEscape(serviceName));
    // The first arg call fills %1 and %2 together, the next ones %3 and %4 in turn, so the order
    // of the calls matters. A bar is 200 pixels wide for a value of 100, hence the doubling: 70
    // becomes 140 pixels.
    body += meter.arg(QStringLiteral("SNR"), QStringLiteral("#2a2")).arg(snr * 2).arg(QStringLiteral("%1 %").arg(snr));
    body += meter.arg(QStringLiteral("AGC"), QStringLiteral("#22a")).arg(agc * 2).arg(QStringLiteral("%1 %").arg(agc));
    body += meter.arg(QStringLiteral("BER"), QStringLiteral("#a22")).arg(ber * 2).arg(QString::number(ber));
    body += QStringLiteral("</table>\n<p><a href=\"/satFinder\">Refresh</a></p>");
    return htmlPage(QStringLiteral("Satfinder"), body);
}

// The time in the query changes the picture's address whenever now does, which keeps a browser
// from showing a cached screenshot after Refresh.
QByteArray e1ScreenshotPage(qint64 now)
{
    return htmlPage(QStringLiteral("Screenshot"),
                    QStringLiteral("<img src=\"/root/tmp/screenshot.jpg?%1\" width=\"100%\" alt=\"Screenshot\">\n"
                                   "<p><a href=\"/body?mode=controlScreenShot\">Refresh</a></p>")
                        .arg(now));
}

// Both variants share one body; only the names and the screenshot link differ. Enigma2 links to
// /grab directly, Enigma1 to the page that embeds the picture.
QByteArray index(bool isEnigma2)
{
    return htmlPage(isEnigma2 ? QStringLiteral("Enigma2 web interface") : QStringLiteral("Enigma web interface"),
                    QStringLiteral("<h1>%1</h1>\n<p>Simulated receiver (Kelvaro).</p>\n<p><a href=\"%2\">Screenshot</a> &middot; "
                                   "<a href=\"/satFinder\">Satfinder</a></p>")
                        .arg(isEnigma2 ? QStringLiteral("Dreambox (Enigma2)") : QStringLiteral("Dreambox (Enigma1)"),
                             isEnigma2 ? QStringLiteral("/grab?") : QStringLiteral("/body?mode=controlScreenShot")));
}

} // namespace sim::pages

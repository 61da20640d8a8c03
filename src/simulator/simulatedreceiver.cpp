/*
 * Serves a simulated receiver's web interface and its stream port over HTTP on loopback, and can
 * spoil the answers on request. A request is logged, matched to a fault by path prefix, held back
 * by the set delay, checked for login, session and method, then dispatched through the route
 * tables; the answer is spoiled and handed to the server library, which pulls the body after the
 * handler has returned. `mutex` guards the options, faults and receiver state, `logMutex` the
 * logs, `waitMutex` the flag that wakes waiting handlers, and `runMutex` keeps start() and stop()
 * apart. Helpers whose name ends in "Locked" expect the caller to hold `mutex`.
 */
#include "simulatedreceiver.h"

#include "simulatedreceiver_p.h"

#include "growingtaskqueue.h"
#include "pages.h"
#include "receiverserver.h"
#include "routes.h"
#include "screenshot.h"

#include <QDateTime>
#include <QFile>
#include <QMap>
#include <QScopeGuard>
#include <QUrl>
#include <QUuid>

#include <httplib.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace sim {

namespace {

const char Realm[] = "Basic realm=\"dreambox\"";

qint64 nowSeconds()
{
    return QDateTime::currentSecsSinceEpoch();
}

// Closes, without an answer, every connection accepted on `port`: the server library keeps idle
// keep-alive connections and hanging requests open on its worker threads, and it offers no way
// to end them, so their sockets are found by their local port.
void dropConnections(quint16 port)
{
    // The numbers are gathered before a socket is touched. The directory's own descriptor is among
    // them, but it is closed by the time the second loop runs, so getsockname() fails on it and it
    // is skipped.
    std::vector<int> fds;
    if (DIR *dir = opendir("/proc/self/fd")) {
        while (dirent *entry = readdir(dir))
            if (entry->d_name[0] >= '0' && entry->d_name[0] <= '9')
                fds.push_back(atoi(entry->d_name));
        closedir(dir);
    } else {
        // Without /proc the low descriptor numbers are simply tried one by one; those that are not
        // open fail in getsockname().
        for (int fd = 0; fd < 4096; ++fd)
            fds.push_back(fd);
    }
    for (int fd : fds) {
        sockaddr_in local {};
        socklen_t length = sizeof local;
        // Passes over files, pipes and closed numbers, for which getsockname() fails, and sockets
        // of another family or port. A client in this same process has the port only as its peer,
        // so its end is not touched.
        if (getsockname(fd, reinterpret_cast<sockaddr *>(&local), &length) != 0 || local.sin_family != AF_INET
            || ntohs(local.sin_port) != port)
            continue;
        sockaddr_in peer {};
        length = sizeof peer;
        // A listening socket has no peer and is left alone here. The connection is shut down
        // rather than closed: the descriptor still belongs to the worker thread using it, and
        // closing it here could let the number be reused under that thread.
        if (getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &length) == 0)
            ::shutdown(fd, SHUT_RDWR);
    }
}

// Where the rows sit in a page of rows: the head ends and the tail starts at a line start, as
// every page is built line by line. Found from the page without rows and the page with one.
struct PageFrame
{
    // The bytes before the first row, counted from the start of a page.
    qsizetype head = 0;
    // The bytes after the last row, counted from the end, so that it fits a page with any number
    // of rows.
    qsizetype tail = 0;
};

// Compares the two pages from both ends. With "<l>\n</l>\n" and "<l>\n<r/>\n</l>\n" the common
// start is 5 bytes, as both go on with "<", and is taken back to the line start at 4; the common
// end is the 5 bytes of "</l>\n". The result is head 4 and tail 5.
PageFrame frameOf(const QByteArray &empty, const QByteArray &one)
{
    qsizetype p = 0;
    while (p < empty.size() && p < one.size() && empty.at(p) == one.at(p))
        ++p;
    // The row's tag and the closing tag can share their first letters, so the raw common start may
    // reach into the row.
    while (p > 0 && empty.at(p - 1) != '\n')
        --p;
    // Counting stops at p, so head and tail cannot overlap in the page without rows.
    qsizetype same = 0;
    while (same < empty.size() - p && same < one.size() - p
           && empty.at(empty.size() - 1 - same) == one.at(one.size() - 1 - same))
        ++same;
    qsizetype q = empty.size() - same;
    // A common end that begins in mid-line is shortened to the next line start; when there is
    // none, the tail is empty.
    while (q < empty.size() && q > 0 && empty.at(q - 1) != '\n')
        ++q;
    return {p, empty.size() - q};
}

// The rows made per call of the page function, which bounds the memory one piece takes however
// long the list is.
constexpr int PageRows = 200;

// The rows of a paged answer, PageRows at a time, each piece cut out of its own page.
class PageWriter
{
public:
    // Keeps its own copy of the page function, because a writer handed to the server library
    // outlives the answer it was made from.
    explicit PageWriter(const Answer &a) : m_page(a.page), m_count(a.pageCount) {}

    // The next piece of the answer; false when none is left.
    bool next(QByteArray &piece)
    {
        // m_next is the first row of the next piece, and -1 once the last piece has been given
        // out.
        if (m_next < 0)
            return false;
        // A list without rows is one piece, the bare page; there is no row from which a frame
        // could be measured.
        if (m_count == 0) {
            piece = m_page(0, 0);
            m_next = -1;
            return true;
        }
        // Measured once, with the first piece. The count is at least 1 here, so asking for row 0
        // is within the list.
        if (m_next == 0)
            m_frame = frameOf(m_page(0, 0), m_page(0, 1));
        const int to = std::min(m_next + PageRows, m_count);
        const QByteArray page = m_page(m_next, to);
        // The first piece keeps the head and the last one the tail; the others lose both. 450 rows
        // give rows 0 to 199 with the head, 200 to 399 bare, and 400 to 449 with the tail, which
        // joined read as one page.
        const qsizetype from = m_next == 0 ? 0 : m_frame.head;
        const qsizetype end = to == m_count ? page.size() : page.size() - m_frame.tail;
        piece = page.mid(from, end - from);
        m_next = to == m_count ? -1 : to;
        return true;
    }

    // Gives what next() has not handed out yet, so it is the whole answer only on a fresh writer.
    QByteArray all()
    {
        QByteArray out;
        QByteArray piece;
        while (next(piece))
            out += piece;
        return out;
    }

private:
    std::function<QByteArray(int, int)> m_page;
    int m_count;
    int m_next = 0;
    PageFrame m_frame;
};

// Cuts the body a few letters into the name of the first element that starts after its middle.
QByteArray truncated(const QByteArray &body)
{
    if (body.isEmpty())
        return body;
    // Asking for a letter after "<" passes over end tags, comments and declarations. "<e2event>"
    // is cut to "<e2e"; the bound of size - 1 makes sure that at least one byte is lost even when
    // the tag stands at the very end.
    for (qsizetype i = body.indexOf('<', body.size() / 2); i >= 0; i = body.indexOf('<', i + 1)) {
        if (i + 1 < body.size() && std::isalpha(static_cast<unsigned char>(body.at(i + 1))))
            return body.left(std::min<qsizetype>(i + 4, body.size() - 1));
    }
    // Without such a tag, as in plain text, the second half is dropped.
    return body.left(body.size() / 2);
}

// Renames the first end tag after the middle, so it no longer matches its start tag.
QByteArray malformed(const QByteArray &body)
{
    // "</e2event>" becomes "</e2event-mismatch>".
    const qsizetype end = body.indexOf("</", body.size() / 2);
    QByteArray out = body;
    if (end >= 0) {
        const qsizetype close = out.indexOf('>', end);
        if (close > end) {
            out.insert(close, "-mismatch");
            return out;
        }
    }
    // No complete end tag follows the middle, so a mismatched pair of its own is put in; this
    // works for an empty body too, where the position is 0.
    return out.insert(out.size() / 2, "<open></mismatch>");
}

bool isXml(const QByteArray &body)
{
    // The faults that edit XML are applied only where this holds, so pictures, playlists and HTML
    // pages pass through them unchanged.
    return body.startsWith("<?xml");
}

// Where a text of the answer can take an insertion: just before the first end tag after the
// middle that closes a text element rather than a record.
qsizetype textPositionAfterMiddle(const QByteArray &body)
{
    // Relies on the pages' layout: a record's end tag stands on a line of its own, after a line
    // break or tabs, while a text's end tag follows its text. In "<e2title>News</e2title>" the
    // position is right behind "News"; "\t</e2event>" is passed over. The result is -1 when
    // nothing fits.
    for (qsizetype end = body.indexOf("</", body.size() / 2); end > 0; end = body.indexOf("</", end + 2)) {
        const char before = body.at(end - 1);
        if (before != '\n' && before != '\t')
            return end;
    }
    return -1;
}

// Ten entities of ten references each: a parser that expands &lol9; builds 10^9 "lol"s.
QByteArray entityBomb(const QByteArray &body)
{
    // Callers have checked that the body starts with an XML declaration; the DTD goes in directly
    // behind it.
    const qsizetype declarationEnd = body.indexOf("?>") + 2;
    qsizetype rootStart = body.indexOf('<', declarationEnd);
    if (rootStart < 0)
        return body;
    // The DOCTYPE has to name the root element, so the name is read up to the first character that
    // is not a letter, digit or underscore: "<e2eventlist>" gives "e2eventlist".
    qsizetype rootEnd = rootStart + 1;
    while (rootEnd < body.size()
           && (std::isalnum(static_cast<unsigned char>(body.at(rootEnd))) != 0 || body.at(rootEnd) == '_'))
        ++rootEnd;
    QByteArray dtd = "\n<!DOCTYPE " + body.mid(rootStart + 1, rootEnd - rootStart - 1) + " [\n\t<!ENTITY lol \"lol\">\n";
    for (int level = 1; level <= 9; ++level) {
        dtd += "\t<!ENTITY lol" + QByteArray::number(level) + " \"";
        // Level 1 refers to the plain "lol", which has no number; the higher levels refer to the
        // level below them.
        for (int i = 0; i < 10; ++i)
            dtd += "&lol" + (level > 1 ? QByteArray::number(level - 1) : QByteArray()) + ';';
        dtd += "\">\n";
    }
    dtd += "]>";
    QByteArray out = body;
    // The reference goes in before the DTD does. It lies behind the declaration, so declarationEnd
    // stays right for the second insertion, whereas the other order would shift this position.
    // Without a fitting text it goes before the last end tag.
    const qsizetype at = textPositionAfterMiddle(out);
    out.insert(at > 0 ? at : out.lastIndexOf("</"), "&lol9;");
    // Between the XML declaration and the root element, where a DTD belongs.
    out.insert(declarationEnd, dtd);
    return out;
}

// Puts a single byte 0xFF, which occurs nowhere in valid UTF-8, into the middle of a name or
// title, and leaves the markup around it well-formed.
QByteArray badUtf8(const QByteArray &body)
{
    static const char *const names[] = {"<e2servicename>", "<e2eventtitle>", "<e2title>", "<e2name>",
                                        "<name>", "<description>"};
    // Gives the position just behind whichever of the tags comes first from `from` on, that is,
    // where its text begins; -1 when none follows.
    auto firstName = [&](qsizetype from) {
        qsizetype best = -1;
        qsizetype bestLength = 0;
        for (const char *tag : names) {
            const qsizetype at = body.indexOf(tag, from);
            if (at >= 0 && (best < 0 || at < best)) {
                best = at;
                bestLength = qsizetype(std::strlen(tag));
            }
        }
        return best < 0 ? best : best + bestLength;
    };
    // A name in the second half is preferred, so that a reader has taken in good records before it
    // meets the bad byte; a short answer may have its names only in the first half.
    qsizetype textStart = firstName(body.size() / 2);
    if (textStart < 0)
        textStart = firstName(0);
    QByteArray out = body;
    if (textStart < 0) {
        const qsizetype at = textPositionAfterMiddle(out);
        return at > 0 ? out.insert(at, '\xFF') : out;
    }
    // When no "<" follows, indexOf() gives -1, and max() turns that into an empty text at
    // textStart.
    const qsizetype textEnd = std::max(textStart, body.indexOf('<', textStart));
    // Between two characters, not inside one: UTF-8 continuation bytes are 10xxxxxx.
    qsizetype at = textStart + (textEnd - textStart) / 2;
    // With "aäb" (61 C3 A4 62) the middle is offset 2, the second byte of "ä", so the position
    // moves back to offset 1.
    while (at > textStart && (static_cast<unsigned char>(body.at(at)) & 0xC0) == 0x80)
        --at;
    // Nor inside a character reference ("&amp;"), which would break the XML besides the encoding.
    const qsizetype reference = body.lastIndexOf('&', at - 1);
    // The position is inside a reference when the "&" lies within this text and its ";" is not yet
    // passed. In "A&amp;B" the middle is 3, the "&" is at 1 and the ";" at 5, so the byte goes in
    // at 1, before the reference.
    if (reference >= textStart && body.indexOf(';', reference) >= at)
        at = reference;
    return out.insert(at, '\xFF');
}

// Every other event, in turn: start empty, duration left out, duration empty, start left out.
QByteArray missingTimes(const QByteArray &body)
{
    // Works line by line, so it relies on each start or duration element standing complete on one
    // line.
    QList<QByteArray> lines = body.split('\n');
    QList<QByteArray> out;
    out.reserve(lines.size());
    // Counts the events from 0; at -1, before the first one, nothing is changed.
    int event = -1;
    for (const QByteArray &line : std::as_const(lines)) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed == "<e2event>" || trimmed.startsWith("<event>") || trimmed.startsWith("<event "))
            ++event;
        const bool isStart = trimmed.startsWith("<e2eventstart>") || trimmed.startsWith("<start>");
        const bool isDuration = trimmed.startsWith("<e2eventduration>") || trimmed.startsWith("<duration>");
        if (event >= 0 && event % 2 == 1 && (isStart || isDuration)) {
            // Events 1, 3, 5 and 7 get modes 0, 1, 2 and 3, and event 9 starts again at 0. Even
            // events keep both times, so good and bad records alternate.
            const int mode = (event / 2) % 4;
            if ((isStart && mode == 3) || (isDuration && mode == 1))
                continue;
            if ((isStart && mode == 0) || (isDuration && mode == 2)) {
                // Keeps the indentation and both tags and drops what is between them:
                // "<start>100</start>" becomes "<start></start>".
                const qsizetype open = line.indexOf('>') + 1;
                out << line.left(open) + line.mid(line.indexOf("</", open));
                continue;
            }
        }
        out << line;
    }
    return out.join('\n');
}

// The receivers send their answers as they are, never compressed; a body handed over through a
// provider of known length keeps the server library from compressing it for clients that would
// accept it.
void setBody(httplib::Response &res, const QByteArray &body, const char *contentType)
{
    // An empty body is set directly, as a provider would have nothing to give.
    if (body.isEmpty()) {
        res.set_content(std::string(), contentType);
        return;
    }
    // The library calls the provider after the handler has returned, so the bytes are held by a
    // shared copy that lives as long as the provider does.
    auto shared = std::make_shared<QByteArray>(body);
    res.set_content_provider(size_t(body.size()), contentType,
                             [shared](size_t offset, size_t length, httplib::DataSink &sink) {
                                 // Hands over at most 64 KiB per call; the library calls again
                                 // with a higher offset until the announced length is reached.
                                 const size_t piece = std::min<size_t>(length, 64 * 1024);
                                 return sink.write(shared->constData() + offset, piece);
                             });
}

} // namespace

QString faultKindName(FaultKind kind)
{
    // There is no default case, so a compiler that checks enum switches can point out a kind
    // without a name.
    switch (kind) {
    case FaultKind::NoAnswer: return QStringLiteral("no-answer");
    case FaultKind::Http500: return QStringLiteral("http500");
    case FaultKind::Truncated: return QStringLiteral("truncated");
    case FaultKind::Malformed: return QStringLiteral("malformed");
    case FaultKind::Oversized: return QStringLiteral("oversized");
    case FaultKind::EntityBomb: return QStringLiteral("entity-bomb");
    case FaultKind::BadUtf8: return QStringLiteral("bad-utf8");
    case FaultKind::MissingTimes: return QStringLiteral("missing-times");
    case FaultKind::Drip: return QStringLiteral("drip");
    case FaultKind::Endless: return QStringLiteral("endless");
    case FaultKind::Reset: return QStringLiteral("reset");
    case FaultKind::Padded: return QStringLiteral("padded");
    case FaultKind::Redirect: return QStringLiteral("redirect");
    case FaultKind::Http405: return QStringLiteral("http405");
    }
    return QString();
}

std::optional<FaultKind> faultKindFromName(const QString &name)
{
    // Finds the kind by comparing names, which keeps both directions in step. A new kind has to be
    // added to this list as well, or its name will not be recognised.
    for (FaultKind kind : {FaultKind::NoAnswer, FaultKind::Http500, FaultKind::Truncated, FaultKind::Malformed,
                           FaultKind::Oversized, FaultKind::EntityBomb, FaultKind::BadUtf8, FaultKind::MissingTimes,
                           FaultKind::Drip, FaultKind::Endless, FaultKind::Reset, FaultKind::Padded,
                           FaultKind::Redirect, FaultKind::Http405})
        if (faultKindName(kind) == name)
            return kind;
    return std::nullopt;
}


// Puts back what commands change: channel, standby, recordings, timers, keys. Options, faults,
// sessions and logs stay as they are.
void SimulatedReceiver::Private::resetState()
{
    std::lock_guard lock(mutex);
    currentReference.clear();
    currentName.clear();
    // Starts on the first channel of the first bouquet that is not a separator. The data set must
    // hold at least one bouquet, and each channel listed in it must be known to data.channel(),
    // whose result is used unchecked.
    for (const Channel &c : data.bouquets().constFirst().channels) {
        if (!data.channel(c.reference)->separator) {
            currentReference = c.reference;
            currentName = c.name;
            break;
        }
    }
    standby = false;
    reboots = 0;
    movies = data.movies(nowSeconds());
    timers.clear();
    keys.clear();
    videoCommands.clear();
}

// Records a request on arrival and counts it as being answered; answered() has to follow once for
// each call, or the count of simultaneous requests stays too high.
void SimulatedReceiver::Private::appendLog(const QString &target, const QString &authorization)
{
    // Taken before the lock, so that waiting for another thread's log entry does not count as
    // arrival time.
    const auto arrived = std::chrono::steady_clock::now();
    std::lock_guard lock(logMutex);
    // The three lists grow together under one lock, so the same index means the same request in
    // each.
    log << target;
    authorizations << authorization;
    arrivals.push_back(arrived);
    mostAtOnce = std::max(mostAtOnce, ++answering);
    if (logFile.isOpen()) {
        logFile.write(target.toUtf8() + '\n');
        // Flushed per line, so that another process reading the file sees the request while it is
        // still being answered.
        logFile.flush();
    }
    // Wakes waitForRequests().
    logChanged.notify_all();
}

// Runs when handle() returns, on whichever path. A body sent by a provider goes out after that and
// is no longer counted.
void SimulatedReceiver::Private::answered()
{
    std::lock_guard lock(logMutex);
    --answering;
}

// Waits up to `ms`, or without limit when it is negative, and returns true as soon as the receiver
// is being stopped. With 0 it only looks. The condition is tested before waiting too, so a stop
// that came earlier is not missed.
bool SimulatedReceiver::Private::waitDropped(int ms)
{
    std::unique_lock lock(waitMutex);
    if (ms < 0) {
        waitChanged.wait(lock, [this] { return dropped; });
        return true;
    }
    return waitChanged.wait_for(lock, std::chrono::milliseconds(ms), [this] { return dropped; });
}

namespace {

// The request as a client of a session-mode receiver: its address and User-Agent.
QString clientOf(const httplib::Request &req)
{
    return QString::fromStdString(req.remote_addr) + QLatin1Char(' ') + QString::fromStdString(req.get_header_value("User-Agent"));
}

// Commands that change state, which a session-mode receiver takes only as POST when they carry
// parameters.
bool changesState(const QString &path)
{
    // These paths match exactly, whereas the timer commands below match by their common beginning.
    for (const char *command : {"/web/zap", "/web/remotecontrol", "/web/powerstate", "/web/message", "/web/vol"})
        if (path == QLatin1String(command))
            return true;
    return path.startsWith(QLatin1String("/web/timer"));
}

bool hasQueryValues(const httplib::Request &req)
{
    // "/web/zap?sRef=1" has values; "/web/zap" and "/web/zap?" do not.
    return req.target.find('?') != std::string::npos && req.target.back() != '?';
}

// A command that the receiver takes only as a form-encoded POST.
Answer refusedAsGet()
{
    Answer a = html(pages::htmlPage(QStringLiteral("405 Method Not Allowed"),
                                    QStringLiteral("GET is not allowed here, please use POST")), 405);
    a.headers.emplace_back("Allow", "POST");
    return a;
}

} // namespace

// Answers one request of the web interface, on a worker thread of the server. The order of the
// checks decides which answer wins when several apply, for instance a missing login before a
// Redirect fault.
void SimulatedReceiver::Private::handle(const httplib::Request &req, httplib::Response &res)
{
    const std::string &received = ReceiverServer::receivedTarget();
    // The target as received is preferred, since it is what the log should show; the library's own
    // is used when that is empty.
    QString target = QString::fromStdString(received.empty() ? req.target : received);
    if (req.method == "POST")
        target = QStringLiteral("POST ") + target + QLatin1Char(' ') + QString::fromStdString(req.body);
    QString path = QString::fromStdString(req.path);
    // Logged ahead of the delay and the faults, so that a request which never gets an answer is in
    // the log as well.
    appendLog(target, QString::fromStdString(req.get_header_value("Authorization")));
    const auto done = qScopeGuard([this] { answered(); });

    Firmware firmware;
    int delay, dripMs, oversizedCount;
    QString user, password;
    bool commandsNeedPost;
    std::optional<FaultKind> fault;
    {
        // The options are copied in one go: the request then works with one consistent set even if
        // a setter runs meanwhile, and the lock is not held during the waits below.
        std::lock_guard lock(mutex);
        commandsNeedPost = options.commandsNeedPost;
        firmware = options.firmware;
        delay = options.delayMs;
        dripMs = options.dripMs;
        oversizedCount = options.oversizedCount;
        user = options.user;
        password = options.password;
        // The longest matching prefix wins: with faults on "/web/" and "/web/zap", a request for
        // "/web/zap" gets the second one.
        qsizetype longest = -1;
        for (auto it = faults.constBegin(); it != faults.constEnd(); ++it) {
            if (path.startsWith(it.key()) && it.key().size() > longest) {
                longest = it.key().size();
                fault = it.value();
            }
        }
    }
    // Where the Redirect fault without a target of its own sends requests: answered as the path
    // after it. Faults are matched before, so a fault on the path does not follow it there.
    if (path.startsWith(QLatin1String("/moved/")))
        path = path.mid(6);
    // A true result means that the receiver is stopping; stop() has shut the connection down by
    // then, so there is nobody left to answer.
    if (delay > 0 && waitDropped(delay))
        return;
    if (fault == FaultKind::NoAnswer) {
        // Holds the worker thread until the receiver is stopped.
        waitDropped(-1);
        return;
    }
    // Login is asked for only when both user and password are set. The whole header is compared,
    // so the scheme has to be spelled "Basic" as here.
    if (!user.isEmpty() && !password.isEmpty()) {
        const QByteArray expected = "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64();
        if (QByteArray::fromStdString(req.get_header_value("Authorization")) != expected) {
            res.status = 401;
            res.set_header("WWW-Authenticate", Realm);
            const QByteArray body = pages::unauthorized();
            setBody(res, body, HtmlType);
            return;
        }
    }
    if (fault == FaultKind::Redirect) {
        // Sent without a fault, so the redirect itself arrives whole and unspoiled.
        send(res, redirect(received.empty() ? req.target : received), std::nullopt, dripMs);
        return;
    }
    if (fault == FaultKind::Http405) {
        send(res, refusedAsGet(), std::nullopt, dripMs);
        return;
    }
    // Session mode answers before the command does; a fault on the path still shows.
    if (fault != FaultKind::Http500) {
        if (std::optional<Answer> gate = sessionGate(req, path)) {
            send(res, *gate, fault, dripMs);
            return;
        }
    }
    // The rule applies to a GET with values only: the same command without values, or as a POST,
    // goes through. An Http500 fault passes over it, so the server error shows.
    if (commandsNeedPost && fault != FaultKind::Http500 && req.method == "GET" && hasQueryValues(req)
        && changesState(path)) {
        send(res, refusedAsGet(), fault, dripMs);
        return;
    }

    // Oversized acts while the answer is made, by way of its record count. The faults on the next
    // lines alter the finished body, and the remaining ones take effect in send().
    Answer a = fault == FaultKind::Http500 ? html(pages::serverError(), 500)
                                           : answer(req, path, firmware, fault == FaultKind::Oversized ? oversizedCount : 0);
    if (fault == FaultKind::Truncated)
        a.body = truncated(a.body);
    else if (fault == FaultKind::Malformed)
        a.body = malformed(a.body);
    else if (fault == FaultKind::EntityBomb && isXml(a.body))
        a.body = entityBomb(a.body);
    else if (fault == FaultKind::BadUtf8 && isXml(a.body))
        a.body = badUtf8(a.body);
    else if (fault == FaultKind::MissingTimes && isXml(a.body))
        a.body = missingTimes(a.body);
    send(res, std::move(a), fault, dripMs);
}

// Moves an answer into the library's response and applies the faults that concern how the body
// travels. The providers set here run after this function has returned, so they hold what they
// need through shared pointers or copies.
void SimulatedReceiver::Private::send(httplib::Response &res, Answer a, std::optional<FaultKind> fault, int dripMs)
{
    res.status = a.status;
    // A 204 has no body, and its headers are not passed on either.
    if (a.status == 204)
        return;
    for (const auto &[name, value] : a.headers)
        res.set_header(name, value);
    const bool transferFault = fault == FaultKind::Drip || fault == FaultKind::Endless || fault == FaultKind::Reset;
    const bool padded = fault == FaultKind::Padded;
    // A list given as pages is sent in chunks while it is made, so neither its length nor its
    // whole text is needed up front. The transfer faults and the padding work on a complete body
    // and take the other way.
    if (a.page && !transferFault && !padded) {
        // Shared because the provider may be copied, while the position in the list has to carry
        // on from call to call.
        auto writer = std::make_shared<PageWriter>(a);
        res.set_chunked_content_provider(a.contentType, [writer](size_t, httplib::DataSink &sink) {
            QByteArray piece;
            if (!writer->next(piece)) {
                // Ends the chunked body; returning true without it would have the library ask
                // again.
                sink.done();
                return true;
            }
            return sink.write(piece.constData(), size_t(piece.size()));
        });
        return;
    }
    if (a.page)
        a.body = PageWriter(a).all();
    if (padded) {
        qsizetype bytes;
        {
            std::lock_guard lock(mutex);
            bytes = options.paddedBytes;
        }
        // Blanks behind the body only lengthen it; one that is long enough already is left as it
        // is.
        if (a.body.size() < bytes)
            a.body.append(bytes - a.body.size(), ' ');
    }
    const auto body = std::make_shared<QByteArray>(a.body);
    const char *type = a.contentType.c_str();
    if (fault == FaultKind::Drip && !body->isEmpty()) {
        res.set_content_provider(size_t(body->size()), type, [this, body, dripMs](size_t offset, size_t, httplib::DataSink &sink) {
            // One byte per dripMs under a full announced length: 500 bytes at 20 ms take 10
            // seconds. Stopping the receiver ends the wait at once.
            if (waitDropped(dripMs))
                return false;
            return sink.write(body->constData() + offset, 1);
        });
    } else if (fault == FaultKind::Reset && !body->isEmpty()) {
        // The library closes the connection when the provider gives up.
        const size_t half = size_t(body->size()) / 2;
        res.set_content_provider(size_t(body->size()), type, [body, half](size_t offset, size_t length, httplib::DataSink &sink) {
            if (offset >= half)
                return false;
            return sink.write(body->constData() + offset, std::min(length, half - offset));
        });
    } else if (fault == FaultKind::Endless) {
        // The body breaks off inside a text where there is one, so the filler that follows reads
        // as a single text without an end.
        const qsizetype at = textPositionAfterMiddle(*body);
        const auto start = std::make_shared<QByteArray>(body->left(at > 0 ? at : body->size() / 2));
        const auto filler = std::make_shared<QByteArray>(64 * 1024, 'x');
        auto sentStart = std::make_shared<bool>(false);
        res.set_chunked_content_provider(type, [this, start, filler, sentStart](size_t, httplib::DataSink &sink) {
            // Only looks whether the receiver is stopping. Otherwise the sending goes on until the
            // client closes the connection and a write fails.
            if (waitDropped(0))
                return false;
            // The first call sends the real beginning and the later ones the filler. With an empty
            // beginning the first call goes straight to the filler, since an empty write would not
            // move the body on.
            if (!std::exchange(*sentStart, true) && !start->isEmpty())
                return sink.write(start->constData(), size_t(start->size()));
            if (!sink.write(filler->constData(), size_t(filler->size())))
                return false;
            // Counts the filler only, and only after the write has succeeded.
            endlessSent += filler->size();
            return true;
        });
    } else {
        setBody(res, *body, type);
    }
    // Setting a body also sets a content type, so an answer that is meant to have none gets the
    // header removed again at the end.
    if (a.contentType.empty())
        res.headers.erase("Content-Type");
}

Answer SimulatedReceiver::Private::answer(const httplib::Request &req, const QString &path, Firmware firmware,
                                          int oversized)
{
    // Holds references to the request and the path, so it must not outlive this call.
    const Call call {req, path, firmware, oversized, nowSeconds()};
    // The first table that knows the path answers; a page of the firmware's own under a path of an
    // earlier table would not be reached.
    const Route *route = findRoute(commonRoutes(), path);
    if (!route)
        route = findRoute(streamRoutes(firmware), path);
    if (!route)
        route = findRoute(firmware == Firmware::Enigma2 ? enigma2Routes() : enigma1Routes(), path);
    Answer a = route ? route->handler(*this, call) : notHere();
    // A handler that finds nothing and a path no table knows end in the same page, which names the
    // path.
    if (a.status == 404)
        a = html(pages::notFound(path), 404);
    return a;
}

// Gives the answer that session mode puts in place of the page, or none when the request may go on
// to its handler. It covers the paths under "/web/" only.
std::optional<Answer> SimulatedReceiver::Private::sessionGate(const httplib::Request &req, const QString &path)
{
    bool on;
    {
        std::lock_guard lock(mutex);
        on = options.sessionMode;
    }
    if (!path.startsWith(QLatin1String("/web/")))
        return std::nullopt;
    if (path == QLatin1String("/web/session")) {
        if (!on)
            return std::nullopt; // the interfaces without session mode know no such page: 404
        // 32 hexadecimal digits without braces or hyphens.
        const QString id = QUuid::createUuid().toString(QUuid::Id128);
        std::lock_guard lock(mutex);
        // The session belongs to the client that asked for it: the same id sent from another
        // address or with another User-Agent is refused below.
        sessions.insert(id, clientOf(req));
        return xml(QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<e2sessionid>") + id.toLatin1()
                   + QByteArrayLiteral("</e2sessionid>\n"));
    }
    if (!on)
        return std::nullopt;
    bool valid;
    {
        std::lock_guard lock(mutex);
        // An unknown id gives an empty string, which never equals the client's text, as that holds
        // at least the blank between address and User-Agent.
        valid = sessions.value(param(req, "sessionid")) == clientOf(req) && hasParam(req, "sessionid");
    }
    if (!valid)
        return html(pages::htmlPage(QStringLiteral("412 Precondition Failed"), QStringLiteral("Precondition failed!")), 412);
    // Tested after the session, so a GET command without a valid session gets 412 and not 405.
    if (req.method == "GET" && hasQueryValues(req) && changesState(path))
        return refusedAsGet();
    return std::nullopt;
}

// The original target is appended to the base with its query, so "/web/zap?a=1" leads to
// "/moved/web/zap?a=1" when no base is set. That default points at the web interface's port, also
// for requests that came in on the stream port.
Answer SimulatedReceiver::Private::redirect(const std::string &target)
{
    QString base;
    {
        std::lock_guard lock(mutex);
        base = options.redirectTarget;
    }
    if (base.isEmpty())
        base = QStringLiteral("http://127.0.0.1:%1/moved").arg(boundPort.load());
    Answer a = html(pages::htmlPage(QStringLiteral("302 Found"), QStringLiteral("The page has moved.")), 302);
    a.headers.emplace_back("Location", (base + QString::fromStdString(target)).toStdString());
    return a;
}

Answer SimulatedReceiver::Private::screenshot()
{
    QString name;
    bool inStandby;
    {
        // Copied out, so that drawing the picture does not hold up other requests. The seed comes
        // from the name, so the same channel keeps the same seed.
        std::lock_guard lock(mutex);
        name = currentName;
        inStandby = standby;
    }
    return Answer {200, "image/jpeg", screenshotJpeg(name, inStandby, qHash(name))};
}

// Switches to a channel or, failing that, to a recording with this reference. A separator or an
// unknown reference gives false and leaves what is playing unchanged.
bool SimulatedReceiver::Private::zapLocked(const QString &reference)
{
    if (const data::ChannelMeta *meta = data.channel(reference)) {
        if (meta->separator)
            return false;
        currentReference = reference;
        currentName = meta->name;
        return true;
    }
    for (const Movie &m : std::as_const(movies)) {
        if (m.reference == reference) {
            currentReference = reference;
            currentName = m.title;
            return true;
        }
    }
    return false;
}

// Looks among the channels only; a recording's reference gives an empty name.
QString SimulatedReceiver::Private::serviceNameLocked(const QString &reference) const
{
    const data::ChannelMeta *meta = data.channel(reference);
    return meta ? meta->name : QString();
}

void SimulatedReceiver::Private::powerLocked(int newState)
{
    switch (newState) {
    case 0: standby = !standby; break; // toggle, as the remote's power key does
    case 1:
    case 5: standby = true; break;
    case 2:
        // A reboot is only counted, and the receiver comes out of standby; the server goes on
        // answering. Values outside the cases change nothing.
        ++reboots;
        standby = false;
        break;
    case 3:
    case 4: standby = false; break;
    default: break;
    }
}

// An empty text means that the timer was added; otherwise it is the message for the client, and
// the list is unchanged.
QString SimulatedReceiver::Private::addTimerLocked(Timer timer)
{
    // Equal times are refused as well.
    if (timer.end <= timer.begin)
        return QStringLiteral("Timer could not be added: the end lies before the start");
    if (!timer.disabled) {
        // -1 matches no index, so the new timer is compared with the whole list. A disabled timer
        // is added without this check.
        if (const Timer *t = conflictLocked(timer, -1))
            return QStringLiteral("Conflicting Timer(s) detected! %1").arg(t->name);
    }
    timers << timer;
    return QString();
}

// `except` leaves out one entry, so that a timer being changed does not conflict with itself. The
// result points into the list and is valid only until the list changes.
const SimulatedReceiver::Timer *SimulatedReceiver::Private::conflictLocked(const Timer &timer, qsizetype except) const
{
    // The end is not part of a timer's time: 10 to 20 and 20 to 30 fit together, 10 to 21 and 20
    // to 30 conflict.
    for (qsizetype i = 0; i < timers.size(); ++i) {
        const Timer &t = timers.at(i);
        // One tuner per service: a second timer on the same service in the same time conflicts.
        if (i != except && !t.disabled && t.reference == timer.reference && t.begin < timer.end && timer.begin < t.end)
            return &t;
    }
    return nullptr;
}

qsizetype SimulatedReceiver::Private::findTimerLocked(const QString &reference, const QString &begin,
                                                      const QString &end) const
{
    for (qsizetype i = 0; i < timers.size(); ++i) {
        const Timer &t = timers.at(i);
        // The times are compared as text in the form they are listed in, so a missing or garbled
        // number matches nothing rather than counting as 0.
        if (t.reference == reference && QString::number(t.begin) == begin && QString::number(t.end) == end)
            return i;
    }
    return -1;
}

// Sorts a copy, so indexes into `timers` stay valid. The channel names are appended to `names` in
// the order of the result, an empty one where the channel is unknown.
QList<SimulatedReceiver::Timer> SimulatedReceiver::Private::listedTimersLocked(qint64 now, QStringList *names) const
{
    QList<Timer> list = timers;
    // The receivers keep their timers by start time, the ended ones after the rest.
    std::stable_sort(list.begin(), list.end(), [now](const Timer &a, const Timer &b) {
        const bool aEnded = pages::timerState(a, now) == 3, bEnded = pages::timerState(b, now) == 3;
        // When just one of the two has ended, the other goes first; otherwise the earlier start
        // does. Timers with equal starts keep the order in which they were added, as the sort is
        // stable.
        return aEnded != bEnded ? bEnded : a.begin < b.begin;
    });
    for (const Timer &t : std::as_const(list))
        *names << serviceNameLocked(t.reference);
    return list;
}

bool SimulatedReceiver::Private::deleteMovieLocked(const QString &reference, QString *title)
{
    for (qsizetype i = 0; i < movies.size(); ++i) {
        if (movies.at(i).reference == reference) {
            *title = movies.at(i).title;
            // Done after the title is copied, as the entry is gone afterwards. `title` is left
            // untouched when no recording matches.
            movies.removeAt(i);
            return true;
        }
    }
    return false;
}

void SimulatedReceiver::Private::keyLocked(const QString &code)
{
    // Each code is recorded, whether or not it has an effect here.
    keys << code;
    if (code == QLatin1String("116")) // KEY_POWER
        standby = !standby;
}

// ---------------------------------------------------------------------------------------------

SimulatedReceiver::SimulatedReceiver(Options options) : d(std::make_unique<Private>(std::move(options)))
{
    d->resetState();
}

SimulatedReceiver::~SimulatedReceiver()
{
    // The server threads use the private part, so they have to be joined before it is destroyed.
    stop();
}

// Starts both servers, or neither: true means that both ports accept connections. Calling it on a
// running receiver changes nothing and gives true.
bool SimulatedReceiver::start()
{
    std::lock_guard run(d->runMutex);
    if (d->server)
        return true;
    if (!d->options.logFile.isEmpty() && !d->logFile.isOpen()) {
        std::lock_guard lock(d->logMutex);
        d->logFile.setFileName(d->options.logFile);
        // A new receiver starts a new log; a restarted one goes on with its own.
        const QIODevice::OpenMode mode = d->logOpened ? QIODevice::Append : QIODevice::Truncate;
        if (!d->logFile.open(QIODevice::WriteOnly | QIODevice::Text | mode))
            return false;
        d->logOpened = true;
    }

    auto server = std::make_unique<ReceiverServer>();
    // Each hanging request holds a worker, so workers are added as connections need them.
    server->new_task_queue = [] { return new GrowingTaskQueue; };
    // Headers and body go out in separate writes; without this, Nagle's algorithm and the
    // client's delayed acknowledgement add some 40 ms to every answer on loopback.
    server->set_tcp_nodelay(true);
    server->Get(".*", [this](const httplib::Request &req, httplib::Response &res) { d->handle(req, res); });
    // Every Enigma2 web interface also takes its commands as form-encoded POSTs.
    server->Post(".*", [this](const httplib::Request &req, httplib::Response &res) { d->handle(req, res); });

    int port = -1;
    if (d->options.listenFd >= 0) {
        sockaddr_in address {};
        socklen_t length = sizeof address;
        if (::getsockname(d->options.listenFd, reinterpret_cast<sockaddr *>(&address), &length) != 0
            || address.sin_family != AF_INET)
            return false;
        // The descriptor is taken out of the options because it serves one run only; a later
        // start() binds a port itself, by default the same one.
        server->adoptListeningSocket(std::exchange(d->options.listenFd, -1)); // the server closes it
        port = ntohs(address.sin_port);
    } else {
        // A fixed port comes first, then the port of the previous run, so that a restarted
        // receiver keeps its address. If that one is taken, any free port will do, but a fixed
        // port that is taken makes the start fail.
        const quint16 wanted = d->options.port ? d->options.port : d->boundPort.load();
        if (wanted && server->bind_to_port("127.0.0.1", wanted))
            port = wanted;
        else if (!d->options.port)
            port = server->bind_to_any_port("127.0.0.1");
        // Comes after binding, as it acts on the socket that has been bound.
        if (port > 0)
            server->letConnectionsWait(50);
    }
    if (port <= 0)
        return false;

    {
        // Cleared before the accepting thread starts; left over from an earlier stop(), it would
        // end delayed requests at once.
        std::lock_guard lock(d->waitMutex);
        d->dropped = false;
    }
    // The thread gets the plain pointer because `server` is moved into the private part below; the
    // object itself stays where it is.
    httplib::Server *raw = server.get();
    // The socket is bound and listening already: clients may connect before the thread accepts.
    d->thread = std::thread([raw] { raw->listen_after_bind(); });
    d->server = std::move(server);
    d->boundPort = quint16(port);
    if (!d->startStreamServer()) {
        d->server->stop();
        if (d->thread.joinable())
            d->thread.join();
        d->server.reset();
        return false;
    }
    d->running = true;
    return true;
}

// Ends both servers and waits for their threads. State, logs and port numbers are kept, so start()
// can carry on with them.
void SimulatedReceiver::stop()
{
    std::lock_guard run(d->runMutex);
    if (!d->server)
        return;
    // The server's stop() only ends a loop that has begun; one stopped before would listen on.
    for (int i = 0; i < 5000 && !d->server->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The connections are cut before `dropped` wakes the waiting handlers, so whatever those leave
    // in their response no longer reaches the client. The waking in turn has to come before the
    // join: a handler under NoAnswer returns only then.
    d->server->stop();
    dropConnections(d->boundPort);
    dropConnections(d->streamPort); // streams waiting under a fault end unanswered too
    {
        std::lock_guard lock(d->waitMutex);
        d->dropped = true;
    }
    d->waitChanged.notify_all();
    if (d->thread.joinable())
        d->thread.join();
    d->server.reset();
    d->stopStreamServer();
    d->running = false;
}

bool SimulatedReceiver::isRunning() const
{
    return d->running;
}

// Keeps its value after stop(), since the next start() tries the same port.
quint16 SimulatedReceiver::port() const
{
    return d->boundPort;
}

QString SimulatedReceiver::hostAndPort() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

QString SimulatedReceiver::baseUrl() const
{
    return QStringLiteral("http://") + hostAndPort();
}

Firmware SimulatedReceiver::firmware() const
{
    std::lock_guard lock(d->mutex);
    return d->options.firmware;
}

// Read afresh for each request, so it takes effect with the next one without a restart.
void SimulatedReceiver::setFirmware(Firmware firmware)
{
    std::lock_guard lock(d->mutex);
    d->options.firmware = firmware;
}

void SimulatedReceiver::setDelayMs(int delayMs)
{
    std::lock_guard lock(d->mutex);
    d->options.delayMs = delayMs;
}

// An answer that is already dripping keeps the pace it began with.
void SimulatedReceiver::setDripMs(int dripMs)
{
    std::lock_guard lock(d->mutex);
    d->options.dripMs = dripMs;
}

void SimulatedReceiver::setOversizedCount(int count)
{
    std::lock_guard lock(d->mutex);
    // At least 1, because a count of 0 tells the handlers to answer with the data set's own lists.
    d->options.oversizedCount = std::max(1, count);
}

void SimulatedReceiver::setSessionMode(bool on)
{
    std::lock_guard lock(d->mutex);
    d->options.sessionMode = on;
}

void SimulatedReceiver::setCommandsNeedPost(bool on)
{
    std::lock_guard lock(d->mutex);
    d->options.commandsNeedPost = on;
}

// An empty base goes back to the "/moved" paths of this receiver.
void SimulatedReceiver::setRedirectTarget(const QString &base)
{
    std::lock_guard lock(d->mutex);
    d->options.redirectTarget = base;
}

void SimulatedReceiver::setPaddedBytes(qsizetype bytes)
{
    std::lock_guard lock(d->mutex);
    d->options.paddedBytes = bytes;
}

// Makes the ids handed out so far invalid: in session mode their next use gets 412, until the
// client fetches a new one from "/web/session".
void SimulatedReceiver::expireSessions()
{
    std::lock_guard lock(d->mutex);
    d->sessions.clear();
}

// One kind per prefix; setting it again replaces the earlier one. The prefix is compared as plain
// text, so "/web/timer" also covers "/web/timerlist".
void SimulatedReceiver::setFault(const QString &pathPrefix, FaultKind kind)
{
    std::lock_guard lock(d->mutex);
    d->faults.insert(pathPrefix, kind);
}

void SimulatedReceiver::clearFaults()
{
    std::lock_guard lock(d->mutex);
    d->faults.clear();
}

// Leaving either of the two empty turns the login check off.
void SimulatedReceiver::setCredentials(const QString &user, const QString &password)
{
    std::lock_guard lock(d->mutex);
    d->options.user = user;
    d->options.password = password;
}

QStringList SimulatedReceiver::requestLog() const
{
    std::lock_guard lock(d->logMutex);
    return d->log;
}

QStringList SimulatedReceiver::authorizationLog() const
{
    std::lock_guard lock(d->logMutex);
    return d->authorizations;
}

QStringList SimulatedReceiver::commandLog() const
{
    QStringList out;
    // Works on the copy that requestLog() returns, so no lock is held while filtering.
    for (const QString &target : requestLog())
        if (!target.startsWith(QLatin1String("/web/session")))
            out << target;
    return out;
}

void SimulatedReceiver::clearRequestLog()
{
    std::lock_guard lock(d->logMutex);
    d->log.clear();
    d->authorizations.clear();
    d->arrivals.clear();
    // Requests still being answered are part of the new count, so it starts from them and not from
    // 0. The stream log and the log file are not cleared.
    d->mostAtOnce = d->answering;
}

int SimulatedReceiver::mostAnsweredAtOnce() const
{
    std::lock_guard lock(d->logMutex);
    return d->mostAtOnce;
}

// Adds up the filler of the Endless answers together, not just that of the latest one.
qint64 SimulatedReceiver::endlessTextSent() const
{
    return d->endlessSent;
}

// The index is that of requestLog() and counts from the last clearRequestLog(); it has to be below
// the number of logged requests.
std::chrono::steady_clock::time_point SimulatedReceiver::arrivalTime(qsizetype index) const
{
    std::lock_guard lock(d->logMutex);
    return d->arrivals.at(size_t(index));
}

// Counts the requests since the log was last cleared. They are logged on arrival, so true does not
// mean that they have been answered; false means that the time ran out first.
bool SimulatedReceiver::waitForRequests(int count, int timeoutMs) const
{
    std::unique_lock lock(d->logMutex);
    return d->logChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return d->log.size() >= count; });
}

QString SimulatedReceiver::currentServiceReference() const
{
    std::lock_guard lock(d->mutex);
    return d->currentReference;
}

QString SimulatedReceiver::currentServiceName() const
{
    std::lock_guard lock(d->mutex);
    return d->currentName;
}

// Follows the same rules as a zap from a client.
bool SimulatedReceiver::setCurrent(const QString &reference)
{
    std::lock_guard lock(d->mutex);
    return d->zapLocked(reference);
}

// An empty reference stands for nothing playing; the Enigma1 live stream then answers 404.
void SimulatedReceiver::setNothingPlaying()
{
    std::lock_guard lock(d->mutex);
    d->currentReference.clear();
    d->currentName.clear();
}

bool SimulatedReceiver::inStandby() const
{
    std::lock_guard lock(d->mutex);
    return d->standby;
}

void SimulatedReceiver::setStandby(bool standby)
{
    std::lock_guard lock(d->mutex);
    d->standby = standby;
}

int SimulatedReceiver::rebootCount() const
{
    std::lock_guard lock(d->mutex);
    return d->reboots;
}

int SimulatedReceiver::movieCount() const
{
    std::lock_guard lock(d->mutex);
    return int(d->movies.size());
}

QStringList SimulatedReceiver::timers() const
{
    std::lock_guard lock(d->mutex);
    QStringList lines;
    // One line per timer in the order they were added, such as "record 1:0:1 100-200 News".
    for (const Timer &t : std::as_const(d->timers))
        lines << QStringLiteral("%1 %2 %3-%4 %5")
                     .arg(t.justPlay ? QStringLiteral("zap") : QStringLiteral("record"), t.reference)
                     .arg(t.begin)
                     .arg(t.end)
                     .arg(t.name);
    return lines;
}

QList<SimulatedReceiver::Timer> SimulatedReceiver::timerRecords() const
{
    std::lock_guard lock(d->mutex);
    return d->timers;
}

// Applies the same checks as a client's request; the reason for a refusal is dropped.
bool SimulatedReceiver::addTimer(const Timer &timer)
{
    std::lock_guard lock(d->mutex);
    return d->addTimerLocked(timer).isEmpty();
}

void SimulatedReceiver::setHasLogoApi(bool has)
{
    std::lock_guard lock(d->mutex);
    d->hasLogoApi = has;
}

void SimulatedReceiver::setHasPiconFolder(bool has)
{
    std::lock_guard lock(d->mutex);
    d->hasPiconFolder = has;
}

void SimulatedReceiver::setHasTimerToggleStatus(bool has)
{
    std::lock_guard lock(d->mutex);
    d->hasTimerToggleStatus = has;
}

QStringList SimulatedReceiver::keysPressed() const
{
    std::lock_guard lock(d->mutex);
    return d->keys;
}

QStringList SimulatedReceiver::videoCommands() const
{
    std::lock_guard lock(d->mutex);
    return d->videoCommands;
}

void SimulatedReceiver::resetState()
{
    d->resetState();
}

QList<SimulatedReceiver::Bouquet> SimulatedReceiver::bouquets() const
{
    return d->data.bouquets();
}

QList<SimulatedReceiver::Movie> SimulatedReceiver::movies() const
{
    std::lock_guard lock(d->mutex);
    return d->movies;
}

// Computed from the data set for the present moment, so two calls at different times can differ.
// An unknown reference gives an empty list.
QList<SimulatedReceiver::Event> SimulatedReceiver::guide(const QString &reference) const
{
    QList<Event> events;
    if (const data::ChannelMeta *meta = d->data.channel(reference))
        for (const data::GuideEntry &e : d->data.guide(*meta, nowSeconds()))
            events << d->data.event(e);
    return events;
}

// --- streams ---------------------------------------------------------------------------------

void SimulatedReceiver::Private::stream(const httplib::Request &req, httplib::Response &res)
{
    {
        // Stream requests have their own log and do not count in waitForRequests().
        std::lock_guard lock(logMutex);
        streamLog << QString::fromStdString(req.target);
    }
    std::optional<FaultKind> fault;
    {
        // Held only for the copy: waiting under NoAnswer with the lock would block the setters and
        // the web interface too.
        std::lock_guard lock(mutex);
        fault = streamFault;
    }
    if (fault == FaultKind::NoAnswer) {
        waitDropped(-1);
        return;
    }
    if (fault == FaultKind::Redirect) {
        // redirect() takes `mutex` itself, so this has to come before the lock that covers the
        // rest of the function.
        send(res, redirect(req.target), std::nullopt, 0);
        return;
    }
    std::lock_guard lock(mutex);
    // The stream port has credentials of its own, independent of the web interface's, and likewise
    // checks them only when both parts are set.
    if (!streamUser.isEmpty() && !streamPassword.isEmpty()) {
        const QByteArray expected = "Basic " + (streamUser + QLatin1Char(':') + streamPassword).toUtf8().toBase64();
        if (QByteArray::fromStdString(req.get_header_value("Authorization")) != expected) {
            res.status = 401;
            res.set_header("WWW-Authenticate", "Basic realm=\"streamserver\"");
            return;
        }
    }
    const QString path = QUrl::fromPercentEncoding(QByteArray::fromStdString(req.path));
    bool known = false;
    bool live = true;
    // On Enigma1 "/video" is whatever channel is playing and "/movie" names a recording in its
    // query; on Enigma2 the path after the first "/" is the channel's reference.
    if (options.firmware == Firmware::Enigma1) {
        if (path == QLatin1String("/video")) {
            known = !currentReference.isEmpty();
        } else if (path == QLatin1String("/movie")) {
            live = false;
            const QString reference = param(req, "ref");
            for (const Movie &m : std::as_const(movies))
                known = known || m.reference == reference;
        }
    } else {
        const data::ChannelMeta *meta = data.channel(path.mid(1));
        // A separator has a reference but nothing to play, so it is answered like an unknown one.
        known = meta && !meta->separator;
    }
    if (!known) {
        res.status = 404;
        return;
    }
    // A recording needs no tuner and plays on regardless. An unknown channel has got its 404
    // before this point.
    if (live && noFreeTuner) {
        res.status = 400;
        return;
    }
    res.status = 200;
    // The body is finite: 1024 packets of 188 bytes, 192512 in all, after which the stream ends.
    setBody(res, transportStream(), "video/mp2t");
}

bool SimulatedReceiver::Private::startStreamServer()
{
    auto server = std::make_unique<httplib::Server>();
    server->set_tcp_nodelay(true);
    // One request per connection: a player or a look at the status line never keeps a worker.
    server->set_keep_alive_max_count(1);
    server->Get(".*", [this](const httplib::Request &req, httplib::Response &res) { stream(req, res); });
    // The port of an earlier run is tried first, so stream addresses handed out before a restart
    // stay good; if it is taken, a free one is used.
    const quint16 wanted = streamPort.load();
    int port = -1;
    if (wanted && server->bind_to_port("127.0.0.1", wanted))
        port = wanted;
    else
        port = server->bind_to_any_port("127.0.0.1");
    if (port <= 0)
        return false;
    httplib::Server *raw = server.get();
    streamThread = std::thread([raw] { raw->listen_after_bind(); });
    // stop() ends only a loop that has begun, so this waits for the beginning, at most about 5
    // seconds. stopStreamServer() can then stop it without waiting itself.
    for (int i = 0; i < 5000 && !raw->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    streamServer = std::move(server);
    streamPort = quint16(port);
    return true;
}

// Does nothing when no stream server runs. Handlers waiting under NoAnswer have to be released
// first, which SimulatedReceiver::stop() does by setting `dropped` before it calls this; otherwise
// the join would wait for them.
void SimulatedReceiver::Private::stopStreamServer()
{
    if (!streamServer)
        return;
    streamServer->stop();
    dropConnections(streamPort);
    if (streamThread.joinable())
        streamThread.join();
    streamServer.reset();
}

quint16 SimulatedReceiver::streamPort() const
{
    return d->streamPort;
}

// Without a value the fault is lifted. stream() acts on NoAnswer and Redirect; other kinds leave
// the stream as it is.
void SimulatedReceiver::setStreamFault(std::optional<FaultKind> kind)
{
    std::lock_guard lock(d->mutex);
    d->streamFault = kind;
}

void SimulatedReceiver::setNoFreeTuner(bool noFreeTuner)
{
    std::lock_guard lock(d->mutex);
    d->noFreeTuner = noFreeTuner;
}

// As with setCredentials(), an empty user or password means no login.
void SimulatedReceiver::setStreamCredentials(const QString &user, const QString &password)
{
    std::lock_guard lock(d->mutex);
    d->streamUser = user;
    d->streamPassword = password;
}

// When false, the Enigma2 stream playlist page answers 404.
void SimulatedReceiver::setHasStreamPlaylist(bool has)
{
    std::lock_guard lock(d->mutex);
    d->hasStreamPlaylist = has;
}

void SimulatedReceiver::setPlaylistForm(PlaylistForm form)
{
    std::lock_guard lock(d->mutex);
    d->playlistForm = form;
}

// The host, with its port, that replaces the one in an IPTV reference's URL. When it is empty,
// such a reference is written into the playlist like any other channel's.
void SimulatedReceiver::setIptvHost(const QString &hostAndPort)
{
    std::lock_guard lock(d->mutex);
    d->iptvHost = hostAndPort;
}

QStringList SimulatedReceiver::streamRequestLog() const
{
    std::lock_guard lock(d->logMutex);
    return d->streamLog;
}

} // namespace sim

#include "simulatedreceiver.h"

#include "dataset.h"
#include "growingtaskqueue.h"
#include "pages.h"
#include "receiverserver.h"
#include "picons.h"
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
const char XmlType[] = "text/xml";
const char Enigma1XmlType[] = "text/xml; charset=utf-8";
const char HtmlType[] = "text/html; charset=utf-8";

qint64 nowSeconds()
{
    return QDateTime::currentSecsSinceEpoch();
}

// Closes, without an answer, every connection accepted on `port`: the server library keeps idle
// keep-alive connections and hanging requests open on its worker threads, and it offers no way
// to end them, so their sockets are found by their local port.
void dropConnections(quint16 port)
{
    std::vector<int> fds;
    if (DIR *dir = opendir("/proc/self/fd")) {
        while (dirent *entry = readdir(dir))
            if (entry->d_name[0] >= '0' && entry->d_name[0] <= '9')
                fds.push_back(atoi(entry->d_name));
        closedir(dir);
    } else {
        for (int fd = 0; fd < 4096; ++fd)
            fds.push_back(fd);
    }
    for (int fd : fds) {
        sockaddr_in local {};
        socklen_t length = sizeof local;
        if (getsockname(fd, reinterpret_cast<sockaddr *>(&local), &length) != 0 || local.sin_family != AF_INET
            || ntohs(local.sin_port) != port)
            continue;
        sockaddr_in peer {};
        length = sizeof peer;
        if (getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &length) == 0)
            ::shutdown(fd, SHUT_RDWR);
    }
}

struct Answer
{
    Answer(int status = 200, std::string contentType = XmlType, QByteArray body = {})
        : status(status), contentType(std::move(contentType)), body(std::move(body))
    {
    }

    int status = 200;
    std::string contentType = XmlType;
    QByteArray body;
    // A long list is written while it is sent, so its first records leave at once: page(from, to)
    // is the whole answer holding rows [from, to) of pageCount; body is then unused.
    std::function<QByteArray(int from, int to)> page;
    int pageCount = 0;
    std::vector<std::pair<std::string, std::string>> headers;
};

Answer paged(int count, std::function<QByteArray(int, int)> page, const char *type = XmlType)
{
    Answer a;
    a.contentType = type;
    a.page = std::move(page);
    a.pageCount = count;
    return a;
}

// Where the rows sit in a page of rows: the head ends and the tail starts at a line start, as
// every page is built line by line. Found from the page without rows and the page with one.
struct PageFrame
{
    qsizetype head = 0;
    qsizetype tail = 0;
};

PageFrame frameOf(const QByteArray &empty, const QByteArray &one)
{
    qsizetype p = 0;
    while (p < empty.size() && p < one.size() && empty.at(p) == one.at(p))
        ++p;
    while (p > 0 && empty.at(p - 1) != '\n')
        --p;
    qsizetype same = 0;
    while (same < empty.size() - p && same < one.size() - p
           && empty.at(empty.size() - 1 - same) == one.at(one.size() - 1 - same))
        ++same;
    qsizetype q = empty.size() - same;
    while (q < empty.size() && q > 0 && empty.at(q - 1) != '\n')
        ++q;
    return {p, empty.size() - q};
}

constexpr int PageRows = 200;

// The rows of a paged answer, PageRows at a time, each piece cut out of its own page.
class PageWriter
{
public:
    explicit PageWriter(const Answer &a) : m_page(a.page), m_count(a.pageCount) {}

    // The next piece of the answer; false when none is left.
    bool next(QByteArray &piece)
    {
        if (m_next < 0)
            return false;
        if (m_count == 0) {
            piece = m_page(0, 0);
            m_next = -1;
            return true;
        }
        if (m_next == 0)
            m_frame = frameOf(m_page(0, 0), m_page(0, 1));
        const int to = std::min(m_next + PageRows, m_count);
        const QByteArray page = m_page(m_next, to);
        const qsizetype from = m_next == 0 ? 0 : m_frame.head;
        const qsizetype end = to == m_count ? page.size() : page.size() - m_frame.tail;
        piece = page.mid(from, end - from);
        m_next = to == m_count ? -1 : to;
        return true;
    }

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

Answer xml(const QByteArray &body, const char *type = XmlType)
{
    return Answer {200, type, body};
}

Answer html(const QByteArray &body, int status = 200)
{
    return Answer {status, HtmlType, body};
}

Answer noContent()
{
    return Answer {204, std::string(), QByteArray()};
}

// Cuts the body a few letters into the name of the first element that starts after its middle.
QByteArray truncated(const QByteArray &body)
{
    if (body.isEmpty())
        return body;
    for (qsizetype i = body.indexOf('<', body.size() / 2); i >= 0; i = body.indexOf('<', i + 1)) {
        if (i + 1 < body.size() && std::isalpha(static_cast<unsigned char>(body.at(i + 1))))
            return body.left(std::min<qsizetype>(i + 4, body.size() - 1));
    }
    return body.left(body.size() / 2);
}

// Renames the first end tag after the middle, so it no longer matches its start tag.
QByteArray malformed(const QByteArray &body)
{
    const qsizetype end = body.indexOf("</", body.size() / 2);
    QByteArray out = body;
    if (end >= 0) {
        const qsizetype close = out.indexOf('>', end);
        if (close > end) {
            out.insert(close, "-mismatch");
            return out;
        }
    }
    return out.insert(out.size() / 2, "<open></mismatch>");
}

bool isXml(const QByteArray &body)
{
    return body.startsWith("<?xml");
}

// Where a text of the answer can take an insertion: just before the first end tag after the
// middle that closes a text element rather than a record.
qsizetype textPositionAfterMiddle(const QByteArray &body)
{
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
    const qsizetype declarationEnd = body.indexOf("?>") + 2;
    qsizetype rootStart = body.indexOf('<', declarationEnd);
    if (rootStart < 0)
        return body;
    qsizetype rootEnd = rootStart + 1;
    while (rootEnd < body.size()
           && (std::isalnum(static_cast<unsigned char>(body.at(rootEnd))) != 0 || body.at(rootEnd) == '_'))
        ++rootEnd;
    QByteArray dtd = "\n<!DOCTYPE " + body.mid(rootStart + 1, rootEnd - rootStart - 1) + " [\n\t<!ENTITY lol \"lol\">\n";
    for (int level = 1; level <= 9; ++level) {
        dtd += "\t<!ENTITY lol" + QByteArray::number(level) + " \"";
        for (int i = 0; i < 10; ++i)
            dtd += "&lol" + (level > 1 ? QByteArray::number(level - 1) : QByteArray()) + ';';
        dtd += "\">\n";
    }
    dtd += "]>";
    QByteArray out = body;
    const qsizetype at = textPositionAfterMiddle(out);
    out.insert(at > 0 ? at : out.lastIndexOf("</"), "&lol9;");
    // Between the XML declaration and the root element, where a DTD belongs.
    out.insert(declarationEnd, dtd);
    return out;
}

QByteArray badUtf8(const QByteArray &body)
{
    static const char *const names[] = {"<e2servicename>", "<e2eventtitle>", "<e2title>", "<e2name>",
                                        "<name>", "<description>"};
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
    qsizetype textStart = firstName(body.size() / 2);
    if (textStart < 0)
        textStart = firstName(0);
    QByteArray out = body;
    if (textStart < 0) {
        const qsizetype at = textPositionAfterMiddle(out);
        return at > 0 ? out.insert(at, '\xFF') : out;
    }
    const qsizetype textEnd = std::max(textStart, body.indexOf('<', textStart));
    // Between two characters, not inside one: UTF-8 continuation bytes are 10xxxxxx.
    qsizetype at = textStart + (textEnd - textStart) / 2;
    while (at > textStart && (static_cast<unsigned char>(body.at(at)) & 0xC0) == 0x80)
        --at;
    // Nor inside a character reference ("&amp;"), which would break the XML besides the encoding.
    const qsizetype reference = body.lastIndexOf('&', at - 1);
    if (reference >= textStart && body.indexOf(';', reference) >= at)
        at = reference;
    return out.insert(at, '\xFF');
}

// Every other event, in turn: start empty, duration left out, duration empty, start left out.
QByteArray missingTimes(const QByteArray &body)
{
    QList<QByteArray> lines = body.split('\n');
    QList<QByteArray> out;
    out.reserve(lines.size());
    int event = -1;
    for (const QByteArray &line : std::as_const(lines)) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed == "<e2event>" || trimmed.startsWith("<event>") || trimmed.startsWith("<event "))
            ++event;
        const bool isStart = trimmed.startsWith("<e2eventstart>") || trimmed.startsWith("<start>");
        const bool isDuration = trimmed.startsWith("<e2eventduration>") || trimmed.startsWith("<duration>");
        if (event >= 0 && event % 2 == 1 && (isStart || isDuration)) {
            const int mode = (event / 2) % 4;
            if ((isStart && mode == 3) || (isDuration && mode == 1))
                continue;
            if ((isStart && mode == 0) || (isDuration && mode == 2)) {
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
    if (body.isEmpty()) {
        res.set_content(std::string(), contentType);
        return;
    }
    auto shared = std::make_shared<QByteArray>(body);
    res.set_content_provider(size_t(body.size()), contentType,
                             [shared](size_t offset, size_t length, httplib::DataSink &sink) {
                                 const size_t piece = std::min<size_t>(length, 64 * 1024);
                                 return sink.write(shared->constData() + offset, piece);
                             });
}

} // namespace

QString faultKindName(FaultKind kind)
{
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
    for (FaultKind kind : {FaultKind::NoAnswer, FaultKind::Http500, FaultKind::Truncated, FaultKind::Malformed,
                           FaultKind::Oversized, FaultKind::EntityBomb, FaultKind::BadUtf8, FaultKind::MissingTimes,
                           FaultKind::Drip, FaultKind::Endless, FaultKind::Reset, FaultKind::Padded,
                           FaultKind::Redirect, FaultKind::Http405})
        if (faultKindName(kind) == name)
            return kind;
    return std::nullopt;
}

struct SimulatedReceiver::Private
{
    explicit Private(Options o) : options(std::move(o)) {}

    Options options;
    const data::DataSet &data = data::DataSet::instance();

    // Settings and receiver state.
    mutable std::mutex mutex;
    QMap<QString, FaultKind> faults;
    QString currentReference, currentName;
    bool standby = false;
    int reboots = 0;
    QList<Movie> movies;
    QList<Timer> timers;
    bool hasTimerToggleStatus = true;
    bool noFreeTuner = false;
    bool hasStreamPlaylist = true;
    PlaylistForm playlistForm = PlaylistForm::OwnAddress;
    QString iptvHost;
    QString streamUser, streamPassword;
    QStringList streamLog;
    std::optional<FaultKind> streamFault;
    bool hasLogoApi = true;
    bool hasPiconFolder = true;
    QStringList keys, videoCommands;
    QHash<QString, QString> sessions; // session id -> the client it was handed to

    // The request log.
    mutable std::mutex logMutex;
    mutable std::condition_variable logChanged;
    QStringList log;
    QStringList authorizations; // one per log entry
    std::vector<std::chrono::steady_clock::time_point> arrivals; // one per log entry
    int answering = 0;  // requests logged whose handler has not returned
    int mostAtOnce = 0; // the most of them at one time since the log was cleared
    QFile logFile;
    bool logOpened = false;

    // The server. `dropped` wakes the handlers that wait (delay, no answer) once their
    // connections are gone, so nothing is answered while stopping.
    std::mutex runMutex;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    std::unique_ptr<httplib::Server> streamServer;
    std::thread streamThread;
    std::atomic<quint16> streamPort {0};
    std::atomic<bool> running {false};
    std::atomic<quint16> boundPort {0};
    std::atomic<qint64> endlessSent {0};
    std::mutex waitMutex;
    std::condition_variable waitChanged;
    bool dropped = false;

    void resetState();
    void appendLog(const QString &target, const QString &authorization); // counts the request as being answered
    void answered();
    // The Redirect fault's answer to a request for `target` (as received).
    Answer redirect(const std::string &target);
    bool waitDropped(int ms); // true when the connection is gone; ms < 0: until then
    void handle(const httplib::Request &req, httplib::Response &res);
    // Session mode's answer to a /web/ request that it refuses or answers itself.
    std::optional<Answer> sessionGate(const httplib::Request &req, const QString &path);
    void send(httplib::Response &res, Answer a, std::optional<FaultKind> fault, int dripMs);
    // `oversized`: the record count of an oversized list answer; 0 for the data set's own lists.
    Answer answer(const httplib::Request &req, const QString &path, Firmware firmware, int oversized);
    Answer enigma2(const httplib::Request &req, const QString &path, int oversized);
    Answer enigma1(const httplib::Request &req, const QString &path, int oversized);
    Answer screenshot(); // the "TV picture" of the current channel
    std::optional<Answer> logos(const httplib::Request &req, const QString &path);
    std::optional<Answer> common(const httplib::Request &req, const QString &path, Firmware firmware);
    // The playlists and files on the web interface port, and the stream server's answers.
    std::optional<Answer> streams(const httplib::Request &req, const QString &path, Firmware firmware);
    void stream(const httplib::Request &req, httplib::Response &res);
    bool startStreamServer();
    void stopStreamServer();

    // Under `mutex`.
    bool zapLocked(const QString &reference);
    QString serviceNameLocked(const QString &reference) const;
    void powerLocked(int newState);
    QString addTimerLocked(Timer timer); // empty: added; else the reason it was refused
    // The timer that overlaps `timer` on its service among the enabled ones, skipping index `except`.
    const Timer *conflictLocked(const Timer &timer, qsizetype except) const;
    qsizetype findTimerLocked(const QString &reference, const QString &begin, const QString &end) const;
    // The timers as the lists show them: pending first, then ended ones, each by start time.
    QList<Timer> listedTimersLocked(qint64 now, QStringList *names) const;
    bool deleteMovieLocked(const QString &reference, QString *title);
    void keyLocked(const QString &code);
};

void SimulatedReceiver::Private::resetState()
{
    std::lock_guard lock(mutex);
    currentReference.clear();
    currentName.clear();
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

void SimulatedReceiver::Private::appendLog(const QString &target, const QString &authorization)
{
    const auto arrived = std::chrono::steady_clock::now();
    std::lock_guard lock(logMutex);
    log << target;
    authorizations << authorization;
    arrivals.push_back(arrived);
    mostAtOnce = std::max(mostAtOnce, ++answering);
    if (logFile.isOpen()) {
        logFile.write(target.toUtf8() + '\n');
        logFile.flush();
    }
    logChanged.notify_all();
}

void SimulatedReceiver::Private::answered()
{
    std::lock_guard lock(logMutex);
    --answering;
}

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
bool changesState(const QString &path);
bool hasQueryValues(const httplib::Request &req);
Answer refusedAsGet();
} // namespace

void SimulatedReceiver::Private::handle(const httplib::Request &req, httplib::Response &res)
{
    const std::string &received = ReceiverServer::receivedTarget();
    QString target = QString::fromStdString(received.empty() ? req.target : received);
    if (req.method == "POST")
        target = QStringLiteral("POST ") + target + QLatin1Char(' ') + QString::fromStdString(req.body);
    QString path = QString::fromStdString(req.path);
    appendLog(target, QString::fromStdString(req.get_header_value("Authorization")));
    const auto done = qScopeGuard([this] { answered(); });

    Firmware firmware;
    int delay, dripMs, oversizedCount;
    QString user, password;
    bool commandsNeedPost;
    std::optional<FaultKind> fault;
    {
        std::lock_guard lock(mutex);
        commandsNeedPost = options.commandsNeedPost;
        firmware = options.firmware;
        delay = options.delayMs;
        dripMs = options.dripMs;
        oversizedCount = options.oversizedCount;
        user = options.user;
        password = options.password;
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
    if (delay > 0 && waitDropped(delay))
        return;
    if (fault == FaultKind::NoAnswer) {
        waitDropped(-1);
        return;
    }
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
    if (commandsNeedPost && fault != FaultKind::Http500 && req.method == "GET" && hasQueryValues(req)
        && changesState(path)) {
        send(res, refusedAsGet(), fault, dripMs);
        return;
    }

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

void SimulatedReceiver::Private::send(httplib::Response &res, Answer a, std::optional<FaultKind> fault, int dripMs)
{
    res.status = a.status;
    if (a.status == 204)
        return;
    for (const auto &[name, value] : a.headers)
        res.set_header(name, value);
    const bool transferFault = fault == FaultKind::Drip || fault == FaultKind::Endless || fault == FaultKind::Reset;
    const bool padded = fault == FaultKind::Padded;
    if (a.page && !transferFault && !padded) {
        auto writer = std::make_shared<PageWriter>(a);
        res.set_chunked_content_provider(a.contentType, [writer](size_t, httplib::DataSink &sink) {
            QByteArray piece;
            if (!writer->next(piece)) {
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
        if (a.body.size() < bytes)
            a.body.append(bytes - a.body.size(), ' ');
    }
    const auto body = std::make_shared<QByteArray>(a.body);
    const char *type = a.contentType.c_str();
    if (fault == FaultKind::Drip && !body->isEmpty()) {
        res.set_content_provider(size_t(body->size()), type, [this, body, dripMs](size_t offset, size_t, httplib::DataSink &sink) {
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
        const qsizetype at = textPositionAfterMiddle(*body);
        const auto start = std::make_shared<QByteArray>(body->left(at > 0 ? at : body->size() / 2));
        const auto filler = std::make_shared<QByteArray>(64 * 1024, 'x');
        auto sentStart = std::make_shared<bool>(false);
        res.set_chunked_content_provider(type, [this, start, filler, sentStart](size_t, httplib::DataSink &sink) {
            if (waitDropped(0))
                return false;
            if (!std::exchange(*sentStart, true) && !start->isEmpty())
                return sink.write(start->constData(), size_t(start->size()));
            if (!sink.write(filler->constData(), size_t(filler->size())))
                return false;
            endlessSent += filler->size();
            return true;
        });
    } else {
        setBody(res, *body, type);
    }
    if (a.contentType.empty())
        res.headers.erase("Content-Type");
}

Answer SimulatedReceiver::Private::answer(const httplib::Request &req, const QString &path, Firmware firmware,
                                          int oversized)
{
    if (std::optional<Answer> a = common(req, path, firmware))
        return *a;
    if (std::optional<Answer> a = streams(req, path, firmware))
        return *a;
    Answer a = firmware == Firmware::Enigma2 ? enigma2(req, path, oversized) : enigma1(req, path, oversized);
    if (a.status == 404)
        a = html(pages::notFound(path), 404);
    return a;
}

namespace {

// One query piece decoded as the receivers' web servers decode form fields: "+" is a blank, then
// each %XX is a byte, and the bytes are UTF-8. Done here rather than by the server library, so
// the rule does not change with its version.
QString decodeQueryPiece(QByteArray piece)
{
    piece.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(piece));
}

// The fields of a request: its query, and for a form-encoded POST its body after it.
QByteArray fields(const httplib::Request &req)
{
    const std::string::size_type mark = req.target.find('?');
    QByteArray query = mark == std::string::npos ? QByteArray() : QByteArray::fromStdString(req.target.substr(mark + 1));
    if (req.method == "POST" && !req.body.empty()) {
        if (!query.isEmpty())
            query += '&';
        query += QByteArray::fromStdString(req.body);
    }
    return query;
}

// The value of the first field of that name: the fields are cut at every "&" and each piece at
// its first "=". Empty when it is absent.
std::optional<QString> queryValue(const httplib::Request &req, const char *name)
{
    const QByteArray query = fields(req);
    if (query.isEmpty())
        return std::nullopt;
    for (const QByteArray &piece : query.split('&')) {
        const qsizetype equals = piece.indexOf('=');
        const QByteArray key = equals < 0 ? piece : piece.left(equals);
        if (decodeQueryPiece(key) == QLatin1String(name))
            return equals < 0 ? QString() : decodeQueryPiece(piece.mid(equals + 1));
    }
    return std::nullopt;
}

QString param(const httplib::Request &req, const char *name)
{
    return queryValue(req, name).value_or(QString());
}

bool hasParam(const httplib::Request &req, const char *name)
{
    return queryValue(req, name).has_value();
}

QString rawQuery(const httplib::Request &req)
{
    const std::string::size_type mark = req.target.find('?');
    return mark == std::string::npos ? QString()
                                     : QUrl::fromPercentEncoding(QByteArray::fromStdString(req.target.substr(mark + 1)));
}

// Rows [from, to) of the oversized lists.
QList<pages::ServiceRow> extraServices(bool bouquets, int from, int to)
{
    QList<pages::ServiceRow> rows;
    rows.reserve(to - from);
    for (int i = from + 1; i <= to; ++i) {
        if (bouquets)
            rows << pages::ServiceRow {QStringLiteral("1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.extra%1.tv\" ORDER BY bouquet")
                                           .arg(i, 5, 10, QLatin1Char('0')),
                                       QStringLiteral("Extra bouquet %1").arg(i)};
        else
            rows << pages::ServiceRow {QStringLiteral("1:0:1:%1:%2:1:C00000:0:0:0:").arg(0x8000 + i, 0, 16).arg(0x100 + i / 50, 0, 16).toUpper(),
                                       QStringLiteral("Extra channel %1").arg(i, 5, 10, QLatin1Char('0'))};
    }
    return rows;
}

QList<SimulatedReceiver::Movie> extraMovies(qint64 now, int from, int to)
{
    QList<SimulatedReceiver::Movie> list;
    list.reserve(to - from);
    for (int i = from + 1; i <= to; ++i) {
        SimulatedReceiver::Movie m;
        m.title = QStringLiteral("Recording %1").arg(i, 5, 10, QLatin1Char('0'));
        m.fileName = QStringLiteral("/media/hdd/movie/extra/%1.ts").arg(i, 5, 10, QLatin1Char('0'));
        m.reference = QStringLiteral("1:0:0:0:0:0:0:0:0:0:") + m.fileName;
        m.channel = QStringLiteral("Das Erste HD");
        m.description = QStringLiteral("Generated");
        m.time = now - qint64(i) * 3600;
        m.lengthSeconds = 1800 + i % 600;
        m.fileSize = 1000000000LL + i;
        list << m;
    }
    return list;
}

// The request as a client of a session-mode receiver: its address and User-Agent.
QString clientOf(const httplib::Request &req)
{
    return QString::fromStdString(req.remote_addr) + QLatin1Char(' ') + QString::fromStdString(req.get_header_value("User-Agent"));
}

// Commands that change state, which a session-mode receiver takes only as POST when they carry
// parameters.
bool changesState(const QString &path)
{
    for (const char *command : {"/web/zap", "/web/remotecontrol", "/web/powerstate", "/web/message", "/web/vol"})
        if (path == QLatin1String(command))
            return true;
    return path.startsWith(QLatin1String("/web/timer"));
}

bool hasQueryValues(const httplib::Request &req)
{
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

// A long guide computed as its pages are asked for, so a paged answer's first records leave before
// the rest exist: a reader that stops at its record limit never waits for 10,000 entries.
class LazyGuide
{
public:
    LazyGuide(const data::DataSet &data, const data::ChannelMeta *meta, qint64 now, int count)
        : m_data(data), m_meta(meta), m_now(now), m_count(count)
    {
    }
    QList<SimulatedReceiver::Event> events(int from, int to)
    {
        grow(to);
        QList<SimulatedReceiver::Event> out;
        for (int i = from; i < to && i < int(m_entries.size()); ++i)
            out << m_data.event(m_entries[size_t(i)]);
        return out;
    }

private:
    // At least the first `to` entries. The guide is computed from its start each time, so it grows
    // in doubling steps: all of it then costs at most about twice what it costs at once.
    void grow(int to)
    {
        if (m_complete || to <= int(m_entries.size()))
            return;
        const int want = std::min(m_count, std::max({to, 2 * int(m_entries.size()), 256}));
        m_entries = m_data.guide(*m_meta, m_now, want);
        m_complete = want == m_count || int(m_entries.size()) < want;
    }

    const data::DataSet &m_data;
    const data::ChannelMeta *m_meta;
    qint64 m_now;
    int m_count;
    std::vector<data::GuideEntry> m_entries;
    bool m_complete = false;
};

// One channel's oversized guide as Enigma2 event rows.
Answer pagedEventList(const data::DataSet &data, const data::ChannelMeta *meta, const QString &reference, qint64 now,
                      int count)
{
    auto guide = std::make_shared<LazyGuide>(data, meta, now, count);
    const QString name = meta->name;
    return paged(count, [guide, reference, name, now](int from, int to) {
        QList<pages::EventRow> rows;
        for (const SimulatedReceiver::Event &e : guide->events(from, to))
            rows << pages::EventRow {e, reference, name};
        return pages::e2EventList(rows, now);
    });
}

} // namespace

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
        const QString id = QUuid::createUuid().toString(QUuid::Id128);
        std::lock_guard lock(mutex);
        sessions.insert(id, clientOf(req));
        return xml(QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<e2sessionid>") + id.toLatin1()
                   + QByteArrayLiteral("</e2sessionid>\n"));
    }
    if (!on)
        return std::nullopt;
    bool valid;
    {
        std::lock_guard lock(mutex);
        valid = sessions.value(param(req, "sessionid")) == clientOf(req) && hasParam(req, "sessionid");
    }
    if (!valid)
        return html(pages::htmlPage(QStringLiteral("412 Precondition Failed"), QStringLiteral("Precondition failed!")), 412);
    if (req.method == "GET" && hasQueryValues(req) && changesState(path))
        return refusedAsGet();
    return std::nullopt;
}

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
        std::lock_guard lock(mutex);
        name = currentName;
        inStandby = standby;
    }
    return Answer {200, "image/jpeg", screenshotJpeg(name, inStandby, qHash(name))};
}

// The channel logos of the newer Enigma2 web interfaces: the picon folder and the JSON service list
// that names each service's picon. None when the interface has neither (a 404 then).
std::optional<Answer> SimulatedReceiver::Private::logos(const httplib::Request &req, const QString &path)
{
    bool api, folder;
    {
        std::lock_guard lock(mutex);
        api = hasLogoApi;
        folder = hasPiconFolder;
    }
    if (folder && path.startsWith(QLatin1String("/picon/")) && path.endsWith(QLatin1String(".png"))) {
        const QByteArray png = picons::png(path.mid(7, path.size() - 7 - 4));
        if (png.isEmpty())
            return std::nullopt;
        return Answer {200, "image/png", png};
    }
    if (api && path == QLatin1String("/api/getservices")) {
        const data::DataSet &data = data::DataSet::instance();
        QList<Channel> channels;
        if (const Bouquet *b = data.bouquet(param(req, "sRef")))
            channels = b->channels;
        return Answer {200, "application/json; charset=utf-8", picons::servicesJson(channels, param(req, "picon") == QLatin1String("1"))};
    }
    return std::nullopt;
}

Answer SimulatedReceiver::Private::enigma2(const httplib::Request &req, const QString &path, int oversized)
{
    const qint64 now = nowSeconds();
    if (std::optional<Answer> a = logos(req, path))
        return *a;
    if (path == QLatin1String("/web/getservices")) {
        const QString reference = param(req, "sRef");
        QList<pages::ServiceRow> rows;
        if (oversized) {
            const bool bouquets = reference.isEmpty();
            return paged(oversized, [bouquets](int from, int to) {
                return pages::e2ServiceList(extraServices(bouquets, from, to));
            });
        }
        if (reference.isEmpty()) {
            for (const Bouquet &b : data.bouquets())
                rows << pages::ServiceRow {b.reference, b.name};
        } else if (const Bouquet *b = data.bouquet(reference)) {
            for (const Channel &c : b->channels)
                rows << pages::ServiceRow {c.reference, c.name};
        }
        return xml(pages::e2ServiceList(rows));
    }
    if (path == QLatin1String("/web/subservices")) {
        QList<pages::ServiceRow> rows;
        {
            std::lock_guard lock(mutex);
            if (currentReference.isEmpty())
                rows << pages::ServiceRow {QStringLiteral("N/A"), QStringLiteral("N/A")};
            else
                rows << pages::ServiceRow {currentReference, currentName};
        }
        if (oversized) {
            const pages::ServiceRow current = rows.constFirst();
            return paged(oversized + 1, [current](int from, int to) {
                QList<pages::ServiceRow> page;
                if (from == 0 && to > 0)
                    page << current;
                page << extraServices(false, std::max(from, 1) - 1, std::max(to, 1) - 1);
                return pages::e2ServiceList(page);
            });
        }
        return xml(pages::e2ServiceList(rows));
    }
    if (path == QLatin1String("/web/epgservice")) {
        const QString reference = param(req, "sRef");
        QList<pages::EventRow> rows;
        const data::ChannelMeta *meta = data.channel(reference);
        if (oversized && !meta)
            meta = data.channel(data.allChannels().constFirst());
        if (oversized)
            return pagedEventList(data, meta, reference, now, oversized);
        if (meta) {
            for (const data::GuideEntry &e : data.guide(*meta, now))
                rows << pages::EventRow {data.event(e), reference, meta->name};
        }
        return xml(pages::e2EventList(rows, now));
    }
    if (path == QLatin1String("/web/epgnow") || path == QLatin1String("/web/epgnext")) {
        const int offset = path.endsWith(QLatin1String("next")) ? 1 : 0;
        QList<pages::EventRow> rows;
        if (oversized) {
            const QString first = data.allChannels().constFirst();
            return pagedEventList(data, data.channel(first), first, now, oversized);
        } else if (const Bouquet *b = data.bouquet(param(req, "bRef"))) {
            for (const Channel &c : b->channels) {
                const data::ChannelMeta *meta = data.channel(c.reference);
                if (const std::optional<data::GuideEntry> e = data.nowNext(*meta, now, offset))
                    rows << pages::EventRow {data.event(*e), c.reference, c.name};
            }
        }
        return xml(pages::e2EventList(rows, now));
    }
    if (path == QLatin1String("/web/epgsearch")) {
        const QString text = param(req, "search");
        QList<pages::EventRow> rows;
        if (oversized) {
            const QString first = data.allChannels().constFirst();
            return pagedEventList(data, data.channel(first), first, now, oversized);
        } else if (!text.isEmpty()) {
            for (const QString &reference : data.allChannels()) {
                const data::ChannelMeta *meta = data.channel(reference);
                for (const data::GuideEntry &e : data.guide(*meta, now)) {
                    if (data.programmes().at(e.programme).title.contains(text, Qt::CaseInsensitive))
                        rows << pages::EventRow {data.event(e), reference, meta->name};
                }
            }
            std::stable_sort(rows.begin(), rows.end(),
                             [](const pages::EventRow &a, const pages::EventRow &b) { return a.event.start < b.event.start; });
        }
        return xml(pages::e2EventList(rows, now));
    }
    if (path == QLatin1String("/web/movielist")) {
        QList<Movie> list;
        if (oversized)
            return paged(oversized, [now](int from, int to) { return pages::e2MovieList(extraMovies(now, from, to)); });
        {
            std::lock_guard lock(mutex);
            list = movies;
        }
        return xml(pages::e2MovieList(list));
    }
    if (path == QLatin1String("/web/timerlist")) {
        QList<Timer> list;
        QStringList names;
        {
            std::lock_guard lock(mutex);
            list = listedTimersLocked(now, &names);
        }
        if (oversized) {
            const QString first = data.allChannels().constFirst();
            const QString firstName = data.channel(first)->name;
            return paged(int(list.size()) + oversized, [list, names, first, firstName, now](int from, int to) {
                QList<Timer> page;
                QStringList pageNames;
                for (int i = from; i < to; ++i) {
                    if (i < list.size()) {
                        page << list.at(i);
                        pageNames << names.at(i);
                        continue;
                    }
                    const int n = i - int(list.size());
                    page << Timer {first, QStringLiteral("Timer %1").arg(n), QString(), QString::number(n), now + n * 3600,
                                   now + n * 3600 + 1800};
                    pageNames << firstName;
                }
                return pages::e2TimerList(page, pageNames, now);
            });
        }
        return xml(pages::e2TimerList(list, names, now));
    }
    if (path == QLatin1String("/web/timerdelete")) {
        std::lock_guard lock(mutex);
        const qsizetype i = findTimerLocked(param(req, "sRef"), param(req, "begin"), param(req, "end"));
        if (i < 0)
            return xml(pages::e2SimpleResult(false, QStringLiteral("No matching timer found")));
        const Timer removed = timers.takeAt(i);
        return xml(pages::e2SimpleResult(true, QStringLiteral("The timer '%1' has been deleted successfully").arg(removed.name)));
    }
    if (path == QLatin1String("/web/timertogglestatus")) {
        std::lock_guard lock(mutex);
        if (!hasTimerToggleStatus)
            return Answer {404, std::string(), QByteArray()};
        const qsizetype i = findTimerLocked(param(req, "sRef"), param(req, "begin"), param(req, "end"));
        if (i < 0)
            return xml(pages::e2SimpleResult(false, QStringLiteral("No matching timer found")));
        Timer &t = timers[i];
        if (t.disabled) {
            Timer enabled = t;
            enabled.disabled = false;
            if (const Timer *other = conflictLocked(enabled, i))
                return xml(pages::e2SimpleResult(false, QStringLiteral("Conflicting Timer(s) detected! %1").arg(other->name)));
        }
        t.disabled = !t.disabled;
        return xml(pages::e2SimpleResult(true, t.disabled ? QStringLiteral("Timer '%1' disabled").arg(t.name)
                                                          : QStringLiteral("Timer '%1' enabled").arg(t.name)));
    }
    if (path == QLatin1String("/web/timerchange")) {
        bool beginOk = false, endOk = false;
        Timer t;
        t.reference = param(req, "sRef");
        t.begin = param(req, "begin").toLongLong(&beginOk);
        t.end = param(req, "end").toLongLong(&endOk);
        t.name = param(req, "name");
        // Whatever is left out goes back to its default, as on the receivers.
        t.description = param(req, "description");
        t.eit = param(req, "eit");
        t.disabled = param(req, "disabled") == QLatin1String("1");
        t.justPlay = param(req, "justplay") == QLatin1String("1");
        t.afterEvent = hasParam(req, "afterevent") ? param(req, "afterevent").toInt() : 3;
        t.repeated = param(req, "repeated").toInt();
        t.location = param(req, "dirname");
        t.tags = param(req, "tags");
        if (t.reference.isEmpty() || !beginOk || !endOk || t.end <= t.begin)
            return xml(pages::e2SimpleResult(false, QStringLiteral("Missing or invalid parameter (sRef, begin, end)")));
        std::lock_guard lock(mutex);
        const qsizetype old = findTimerLocked(param(req, "channelOld"), param(req, "beginOld"), param(req, "endOld"));
        if (old < 0)
            return xml(pages::e2SimpleResult(false, QStringLiteral("No matching timer found")));
        // Without deleteOldOnSave this interface keeps the old timer and adds the changed one.
        const bool replace = param(req, "deleteOldOnSave") == QLatin1String("1");
        if (!t.disabled) {
            if (const Timer *other = conflictLocked(t, replace ? old : -1))
                return xml(pages::e2SimpleResult(false, QStringLiteral("Conflicting Timer(s) detected! %1").arg(other->name)));
        }
        if (replace)
            timers[old] = t;
        else
            timers << t;
        return xml(pages::e2SimpleResult(true, QStringLiteral("Timer '%1' changed").arg(t.name)));
    }
    if (path == QLatin1String("/web/zap")) {
        const QString reference = param(req, "sRef");
        std::lock_guard lock(mutex);
        if (reference.isEmpty())
            return xml(pages::e2SimpleResult(false, QStringLiteral("No service given")));
        if (!zapLocked(reference))
            return xml(pages::e2SimpleResult(false, QStringLiteral("Zap failed: service '%1' not found").arg(reference)));
        return xml(pages::e2SimpleResult(true, QStringLiteral("Active service is now '%1'").arg(currentName)));
    }
    if (path == QLatin1String("/web/timeradd")) {
        bool beginOk = false, endOk = false;
        Timer t;
        t.reference = param(req, "sRef");
        t.begin = param(req, "begin").toLongLong(&beginOk);
        t.end = param(req, "end").toLongLong(&endOk);
        t.name = param(req, "name");
        t.description = param(req, "description");
        t.eit = param(req, "eit");
        t.disabled = param(req, "disabled") == QLatin1String("1");
        t.justPlay = param(req, "justplay") == QLatin1String("1");
        t.afterEvent = param(req, "afterevent").toInt();
        t.repeated = param(req, "repeated").toInt();
        t.location = param(req, "dirname");
        t.tags = param(req, "tags");
        if (t.reference.isEmpty() || !beginOk || !endOk)
            return xml(pages::e2SimpleResult(false, QStringLiteral("Missing or invalid parameter (sRef, begin, end)")));
        std::lock_guard lock(mutex);
        const QString refused = addTimerLocked(t);
        if (!refused.isEmpty())
            return xml(pages::e2SimpleResult(false, refused));
        return xml(pages::e2SimpleResult(true, QStringLiteral("Timer '%1' added").arg(t.name)));
    }
    if (path == QLatin1String("/web/remotecontrol")) {
        const QString code = param(req, "command");
        bool numeric = false;
        code.toInt(&numeric);
        if (!numeric)
            return xml(pages::e2RemoteControl(false, QStringLiteral("No command given")));
        std::lock_guard lock(mutex);
        keyLocked(code);
        return xml(pages::e2RemoteControl(true, QStringLiteral("RC command '%1' has been issued").arg(code)));
    }
    if (path == QLatin1String("/web/powerstate")) {
        std::lock_guard lock(mutex);
        bool numeric = false;
        const int newState = param(req, "newstate").toInt(&numeric);
        if (numeric)
            powerLocked(newState);
        return xml(pages::e2PowerState(standby));
    }
    if (path == QLatin1String("/web/moviedelete")) {
        std::lock_guard lock(mutex);
        QString title;
        const QString reference = param(req, "sRef");
        if (!deleteMovieLocked(reference, &title))
            return xml(pages::e2SimpleResult(false, QStringLiteral("Could not delete Movie '%1'").arg(reference)));
        return xml(pages::e2SimpleResult(true, QStringLiteral("The movie '%1' has been deleted").arg(title)));
    }
    if (path == QLatin1String("/grab")) {
        return screenshot();
    }
    return Answer {404, std::string(), QByteArray()};
}

Answer SimulatedReceiver::Private::enigma1(const httplib::Request &req, const QString &path, int oversized)
{
    const qint64 now = nowSeconds();
    if (path == QLatin1String("/xml/services")) {
        const QString mode = param(req, "mode");
        if (mode == QLatin1String("3")) {
            QList<Movie> list;
            if (oversized)
                return paged(oversized, [now](int from, int to) { return pages::e1Recordings(extraMovies(now, from, to)); },
                             Enigma1XmlType);
            {
                std::lock_guard lock(mutex);
                list = movies;
            }
            return xml(pages::e1Recordings(list), Enigma1XmlType);
        }
        QList<Bouquet> bouquets;
        if (mode == QLatin1String("0"))
            bouquets = data.bouquets();
        if (oversized) {
            return paged(oversized, [](int from, int to) {
                Bouquet extra {QStringLiteral("1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.extra.tv\" ORDER BY bouquet"),
                               QStringLiteral("Extra channels"), {}};
                for (const pages::ServiceRow &row : extraServices(false, from, to))
                    extra.channels << Channel {row.reference, row.name, QStringLiteral("Extra")};
                return pages::e1Services({extra});
            }, Enigma1XmlType);
        }
        return xml(pages::e1Services(bouquets), Enigma1XmlType);
    }
    if (path == QLatin1String("/xml/serviceepg")) {
        const QString reference = param(req, "ref");
        const data::ChannelMeta *meta = data.channel(reference);
        if (oversized && !meta)
            meta = data.channel(data.allChannels().constFirst());
        if (oversized) {
            auto guide = std::make_shared<LazyGuide>(data, meta, now, oversized);
            const QString name = meta->name;
            return paged(oversized, [guide, reference, name](int from, int to) {
                return pages::e1ServiceEpg(reference, name, guide->events(from, to));
            }, "text/html");
        }
        QList<Event> events;
        if (meta) {
            for (const data::GuideEntry &e : data.guide(*meta, now))
                events << data.event(e);
        }
        return Answer {200, "text/html", pages::e1ServiceEpg(reference, meta ? meta->name : QString(), events)};
    }
    if (path == QLatin1String("/cgi-bin/zapTo")) {
        std::lock_guard lock(mutex);
        zapLocked(param(req, "path"));
        return noContent();
    }
    if (path == QLatin1String("/cgi-bin/videocontrol")) {
        std::lock_guard lock(mutex);
        videoCommands << param(req, "command");
        return noContent();
    }
    if (path == QLatin1String("/cgi-bin/admin")) {
        const QString command = param(req, "command");
        std::lock_guard lock(mutex);
        QString text;
        if (command == QLatin1String("standby")) {
            standby = true;
            text = QStringLiteral("Standby initiated...");
        } else if (command == QLatin1String("wakeup")) {
            standby = false;
            text = QStringLiteral("Wakeup initiated...");
        } else if (command == QLatin1String("reboot")) {
            powerLocked(2);
            text = QStringLiteral("Reboot initiated...");
        } else if (command == QLatin1String("shutdown")) {
            standby = true;
            text = QStringLiteral("Shutdown initiated...");
        } else {
            text = QStringLiteral("Unknown admin command.");
        }
        return html(pages::htmlPage(QStringLiteral("Admin"), text));
    }
    if (path == QLatin1String("/addTimerEvent")) {
        bool startOk = false, durationOk = false;
        Timer t;
        t.reference = param(req, "ref");
        t.begin = param(req, "start").toLongLong(&startOk);
        t.end = t.begin + param(req, "duration").toLongLong(&durationOk);
        t.name = param(req, "descr");
        t.justPlay = param(req, "action") == QLatin1String("zap");
        t.afterEvent = param(req, "after_event").toInt();
        QString text;
        if (t.reference.isEmpty() || !startOk || !durationOk || t.end <= t.begin) {
            text = QStringLiteral("Timer event could not be created: invalid parameters.");
        } else {
            std::lock_guard lock(mutex);
            text = addTimerLocked(t).isEmpty()
                ? QStringLiteral("Timer event was created successfully.")
                : QStringLiteral("Timer event could not be created because it overlaps an existing timer event.");
        }
        return html(pages::htmlPage(QStringLiteral("Timer"), text));
    }
    if (path == QLatin1String("/xml/timers")) {
        QList<Timer> list;
        QStringList names;
        {
            std::lock_guard lock(mutex);
            list = listedTimersLocked(now, &names);
        }
        if (oversized) {
            const QString first = data.allChannels().constFirst();
            const QString firstName = data.channel(first)->name;
            return paged(int(list.size()) + oversized, [list, names, first, firstName, now](int from, int to) {
                QList<Timer> page;
                QStringList pageNames;
                for (int i = from; i < to; ++i) {
                    if (i < list.size()) {
                        page << list.at(i);
                        pageNames << names.at(i);
                        continue;
                    }
                    const int n = i - int(list.size());
                    page << Timer {first, QStringLiteral("Timer %1").arg(n), QString(), QString(), now + n * 3600, now + n * 3600 + 1800};
                    pageNames << firstName;
                }
                return pages::e1TimerList(page, pageNames, now);
            }, "");
        }
        // Sent without a content type, as the receivers do.
        return Answer {200, std::string(), pages::e1TimerList(list, names, now)};
    }
    if (path == QLatin1String("/deleteTimerEvent")) {
        const QString reference = param(req, "ref");
        const QString start = param(req, "start");
        const QString type = param(req, "type");
        std::lock_guard lock(mutex);
        qsizetype found = -1;
        for (qsizetype i = 0; i < timers.size() && found < 0; ++i) {
            if (timers.at(i).reference == reference && QString::number(timers.at(i).begin) == start
                && pages::e1TypeData(timers.at(i)) == type)
                found = i;
        }
        if (found < 0)
            return html(pages::htmlPage(QStringLiteral("Delete timer event"), QStringLiteral("Timer event not found.")));
        if (pages::timerState(timers.at(found), now) == 2 && param(req, "force") != QLatin1String("yes"))
            return html(pages::e1DeleteRunningQuestion(reference, timers.at(found).begin, type));
        timers.removeAt(found);
        return html(pages::htmlPage(QStringLiteral("Delete timer event"), QStringLiteral("Timer event deleted successfully.")));
    }
    if (path == QLatin1String("/channels/getcurrent")) {
        std::lock_guard lock(mutex);
        return Answer {200, "text/plain", (currentReference.isEmpty() ? QStringLiteral("-1") : currentName).toUtf8()};
    }
    if (path == QLatin1String("/cgi-bin/deleteMovie")) {
        std::lock_guard lock(mutex);
        QString title;
        const bool deleted = deleteMovieLocked(param(req, "ref"), &title);
        return html(pages::htmlPage(QStringLiteral("Delete movie"),
                                    deleted ? QStringLiteral("Movie deleted.") : QStringLiteral("Movie not found.")));
    }
    if (path == QLatin1String("/body") && param(req, "mode") == QLatin1String("controlScreenShot"))
        return html(pages::e1ScreenshotPage(now));
    if (path == QLatin1String("/root/tmp/screenshot.jpg")) {
        return screenshot();
    }
    return Answer {404, std::string(), QByteArray()};
}

// Answered in both forms: the satfinder page, the start page, and the remote-control form that the
// full keypad sends to its endpoint whatever that receiver runs.
std::optional<Answer> SimulatedReceiver::Private::common(const httplib::Request &req, const QString &path,
                                                         Firmware firmware)
{
    if (path == QLatin1String("/satFinder")) {
        std::lock_guard lock(mutex);
        return html(pages::satFinder(currentReference.isEmpty() ? QStringLiteral("N/A") : currentName, qHash(currentReference)));
    }
    if (path == QLatin1String("/"))
        return html(pages::index(firmware == Firmware::Enigma2));
    if (path == QLatin1String("/cgi-bin/rc")) {
        // "/cgi-bin/rc?103"; the named forms "?key=103" and "?command=103" are taken too.
        QString code = hasParam(req, "key") ? param(req, "key") : hasParam(req, "command") ? param(req, "command") : rawQuery(req);
        std::lock_guard lock(mutex);
        keyLocked(code);
        return noContent();
    }
    return std::nullopt;
}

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
        ++reboots;
        standby = false;
        break;
    case 3:
    case 4: standby = false; break;
    default: break;
    }
}

QString SimulatedReceiver::Private::addTimerLocked(Timer timer)
{
    if (timer.end <= timer.begin)
        return QStringLiteral("Timer could not be added: the end lies before the start");
    if (!timer.disabled) {
        if (const Timer *t = conflictLocked(timer, -1))
            return QStringLiteral("Conflicting Timer(s) detected! %1").arg(t->name);
    }
    timers << timer;
    return QString();
}

const SimulatedReceiver::Timer *SimulatedReceiver::Private::conflictLocked(const Timer &timer, qsizetype except) const
{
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
        if (t.reference == reference && QString::number(t.begin) == begin && QString::number(t.end) == end)
            return i;
    }
    return -1;
}

QList<SimulatedReceiver::Timer> SimulatedReceiver::Private::listedTimersLocked(qint64 now, QStringList *names) const
{
    QList<Timer> list = timers;
    // The receivers keep their timers by start time, the ended ones after the rest.
    std::stable_sort(list.begin(), list.end(), [now](const Timer &a, const Timer &b) {
        const bool aEnded = pages::timerState(a, now) == 3, bEnded = pages::timerState(b, now) == 3;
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
            movies.removeAt(i);
            return true;
        }
    }
    return false;
}

void SimulatedReceiver::Private::keyLocked(const QString &code)
{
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
    stop();
}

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
        server->adoptListeningSocket(std::exchange(d->options.listenFd, -1)); // the server closes it
        port = ntohs(address.sin_port);
    } else {
        const quint16 wanted = d->options.port ? d->options.port : d->boundPort.load();
        if (wanted && server->bind_to_port("127.0.0.1", wanted))
            port = wanted;
        else if (!d->options.port)
            port = server->bind_to_any_port("127.0.0.1");
        if (port > 0)
            server->letConnectionsWait(50);
    }
    if (port <= 0)
        return false;

    {
        std::lock_guard lock(d->waitMutex);
        d->dropped = false;
    }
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

void SimulatedReceiver::stop()
{
    std::lock_guard run(d->runMutex);
    if (!d->server)
        return;
    // The server's stop() only ends a loop that has begun; one stopped before would listen on.
    for (int i = 0; i < 5000 && !d->server->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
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

void SimulatedReceiver::setDripMs(int dripMs)
{
    std::lock_guard lock(d->mutex);
    d->options.dripMs = dripMs;
}

void SimulatedReceiver::setOversizedCount(int count)
{
    std::lock_guard lock(d->mutex);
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

void SimulatedReceiver::expireSessions()
{
    std::lock_guard lock(d->mutex);
    d->sessions.clear();
}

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
    d->mostAtOnce = d->answering;
}

int SimulatedReceiver::mostAnsweredAtOnce() const
{
    std::lock_guard lock(d->logMutex);
    return d->mostAtOnce;
}

qint64 SimulatedReceiver::endlessTextSent() const
{
    return d->endlessSent;
}

std::chrono::steady_clock::time_point SimulatedReceiver::arrivalTime(qsizetype index) const
{
    std::lock_guard lock(d->logMutex);
    return d->arrivals.at(size_t(index));
}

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

bool SimulatedReceiver::setCurrent(const QString &reference)
{
    std::lock_guard lock(d->mutex);
    return d->zapLocked(reference);
}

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

QList<SimulatedReceiver::Event> SimulatedReceiver::guide(const QString &reference) const
{
    QList<Event> events;
    if (const data::ChannelMeta *meta = d->data.channel(reference))
        for (const data::GuideEntry &e : d->data.guide(*meta, nowSeconds()))
            events << d->data.event(e);
    return events;
}

// --- streams ---------------------------------------------------------------------------------

namespace {

// MPEG transport stream null packets (PID 0x1FFF): what a player reads as a stream without
// programmes, enough for the hand-over and a look at the status line.
QByteArray transportStream()
{
    static const QByteArray body = [] {
        QByteArray packet(188, '\xFF');
        packet[0] = 0x47;
        packet[1] = 0x1F;
        packet[2] = char(0xFF);
        packet[3] = 0x10;
        return packet.repeated(1024);
    }();
    return body;
}

// As the receivers write a reference into a stream address: ":" and "/" as they are.
QString streamPath(const QString &reference)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(reference, ":/"));
}

// The host of a request's Host header without its port ("[::1]:80" gives "[::1]").
QString hostOfHostHeader(const httplib::Request &req)
{
    const QString host = QString::fromStdString(req.get_header_value("Host"));
    const qsizetype bracketEnd = host.startsWith(QLatin1Char('[')) ? host.indexOf(QLatin1Char(']')) : -1;
    const qsizetype colon = host.lastIndexOf(QLatin1Char(':'));
    if (colon > bracketEnd && (bracketEnd >= 0 || host.indexOf(QLatin1Char(':')) == colon))
        return host.left(colon);
    return host.isEmpty() ? QStringLiteral("127.0.0.1") : host;
}

// The "user:password" of a request's Basic login, as sent; empty without one.
QString basicLogin(const httplib::Request &req)
{
    const QByteArray header = QByteArray::fromStdString(req.get_header_value("Authorization"));
    if (!header.startsWith("Basic "))
        return QString();
    return QString::fromUtf8(QByteArray::fromBase64(header.mid(6).trimmed()));
}

// The URL an IPTV reference holds (its eleventh field, ":" written as "%3a"), moved to `host`;
// none for a reference that holds none.
std::optional<QString> iptvAddress(const QString &reference, const QString &host)
{
    const QStringList fields = reference.split(QLatin1Char(':'));
    if (fields.size() < 11)
        return std::nullopt;
    QString url = fields.at(10);
    url.replace(QLatin1String("%3a"), QLatin1String(":"), Qt::CaseInsensitive);
    const qsizetype schemeEnd = url.indexOf(QLatin1String("://"));
    if (schemeEnd <= 0)
        return std::nullopt;
    const qsizetype pathStart = url.indexOf(QLatin1Char('/'), schemeEnd + 3);
    return url.left(schemeEnd + 3) + host + (pathStart < 0 ? QStringLiteral("/") : url.mid(pathStart));
}

} // namespace

std::optional<Answer> SimulatedReceiver::Private::streams(const httplib::Request &req, const QString &path,
                                                          Firmware firmware)
{
    const QString server = QStringLiteral("http://127.0.0.1:%1").arg(streamPort.load());
    std::lock_guard lock(mutex);
    if (firmware == Firmware::Enigma2) {
        if (path == QLatin1String("/web/stream.m3u") && hasStreamPlaylist) {
            const QString reference = param(req, "ref");
            const QString name = param(req, "name");
            QString text;
            const std::optional<QString> iptv = iptvHost.isEmpty() ? std::nullopt : iptvAddress(reference, iptvHost);
            if (iptv || playlistForm == PlaylistForm::OwnAddress) {
                text = QStringLiteral("#EXTM3U\n#EXTVLCOPT:http-reconnect=true\n#EXTINF:-1,%1\n%2\n")
                           .arg(name, iptv ? *iptv : server + QLatin1Char('/') + streamPath(reference));
            } else {
                QString login;
                if (playlistForm == PlaylistForm::HostHeaderLogin)
                    login = basicLogin(req);
                if (login.isEmpty() && playlistForm != PlaylistForm::HostHeader)
                    login = QStringLiteral("-sid:") + QUuid::createUuid().toString(QUuid::Id128);
                // This interface ends its header lines with a blank.
                text = QStringLiteral("#EXTM3U \n#EXTVLCOPT:http-reconnect=true \n#EXTINF:-1,%1\nhttp://%2%3:%4/%5\n")
                           .arg(name, login.isEmpty() ? QString() : login + QLatin1Char('@'), hostOfHostHeader(req),
                                QString::number(streamPort.load()), streamPath(reference));
            }
            return Answer {200, "application/x-mpegurl", text.toUtf8()};
        }
        if (path == QLatin1String("/file")) {
            const QString file = param(req, "file");
            for (const Movie &m : std::as_const(movies))
                if (!file.isEmpty() && m.fileName == file)
                    return Answer {200, "video/mp2t", transportStream()};
            return html(pages::notFound(path), 404);
        }
        return std::nullopt;
    }
    if (path == QLatin1String("/video.m3u"))
        return Answer {200, "audio/x-mpegurl", (server + QStringLiteral("/video\n")).toUtf8()};
    if (path == QLatin1String("/movie.m3u")) {
        const QString reference = param(req, "ref");
        for (const Movie &m : std::as_const(movies))
            if (m.reference == reference)
                return Answer {200, "audio/x-mpegurl",
                               (server + QStringLiteral("/movie?ref=")
                                + QString::fromLatin1(QUrl::toPercentEncoding(reference)) + QLatin1Char('\n')).toUtf8()};
        return html(pages::notFound(path), 404);
    }
    return std::nullopt;
}

void SimulatedReceiver::Private::stream(const httplib::Request &req, httplib::Response &res)
{
    {
        std::lock_guard lock(logMutex);
        streamLog << QString::fromStdString(req.target);
    }
    std::optional<FaultKind> fault;
    {
        std::lock_guard lock(mutex);
        fault = streamFault;
    }
    if (fault == FaultKind::NoAnswer) {
        waitDropped(-1);
        return;
    }
    if (fault == FaultKind::Redirect) {
        send(res, redirect(req.target), std::nullopt, 0);
        return;
    }
    std::lock_guard lock(mutex);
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
        known = meta && !meta->separator;
    }
    if (!known) {
        res.status = 404;
        return;
    }
    if (live && noFreeTuner) {
        res.status = 400;
        return;
    }
    res.status = 200;
    setBody(res, transportStream(), "video/mp2t");
}

bool SimulatedReceiver::Private::startStreamServer()
{
    auto server = std::make_unique<httplib::Server>();
    server->set_tcp_nodelay(true);
    // One request per connection: a player or a look at the status line never keeps a worker.
    server->set_keep_alive_max_count(1);
    server->Get(".*", [this](const httplib::Request &req, httplib::Response &res) { stream(req, res); });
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
    for (int i = 0; i < 5000 && !raw->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    streamServer = std::move(server);
    streamPort = quint16(port);
    return true;
}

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

void SimulatedReceiver::setStreamCredentials(const QString &user, const QString &password)
{
    std::lock_guard lock(d->mutex);
    d->streamUser = user;
    d->streamPassword = password;
}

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

#include "transfer.h"

#include "http.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QThreadStorage>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <list>
#include <mutex>
#include <utility>

namespace {

// One value for every request: a session-mode receiver binds its id to the client's address and
// User-Agent.
const QByteArray UserAgent = "Kelvaro/1";

// One manager per thread, kept for the thread's life so its connections to the receiver are
// reused: the GUI thread's is a child of the application; any other thread's (the background
// pool's reused workers, mostly) is Qt's to delete in that thread when the thread ends.
QNetworkAccessManager *threadManager()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) {
        static QPointer<QNetworkAccessManager> manager;
        if (!manager)
            manager = new QNetworkAccessManager(app);
        return manager;
    }
    // Never destroyed: a worker may still run a request while the process exits.
    static auto *const managers = new QThreadStorage<QNetworkAccessManager *>;
    if (!managers->hasLocalData())
        managers->setLocalData(new QNetworkAccessManager);
    return managers->localData();
}

// Requests in flight, so that quitting can abort them in the threads they wait in.
struct InFlight
{
    QEventLoop *loop; // lives in the waiting thread; a call queued to it runs in that thread
    QPointer<QNetworkReply> reply;
};

struct Registry
{
    QMutex mutex;
    std::list<InFlight *> requests;
    std::atomic<bool> quitting {false};
};

Registry &registry()
{
    static Registry *const r = new Registry; // never destroyed: workers may still end during exit
    return *r;
}

void watchForQuit()
{
    static std::once_flag once;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    std::call_once(once, [app] {
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, &Http::abortAll, Qt::DirectConnection);
    });
}

// Where a redirect may lead: the login goes out as a header set by hand, which Qt would carry to
// any host, so only to the receiver the request was sent to.
bool sameOrigin(const QUrl &from, const QUrl &to)
{
    using Transfers::defaultPort;
    return from.scheme() == to.scheme() && from.host() == to.host()
        && from.port(defaultPort(from)) == to.port(defaultPort(to));
}

// An Enigma2 web-interface command, the requests that session mode covers.
bool isWebCommand(const QUrl &url)
{
    const QString path = url.path();
    return path.startsWith(QLatin1String("/web/")) && path != QLatin1String("/web/session");
}

// Qt reports HTTP error statuses as errors of their own (content and server errors); these are
// the ones that mean the exchange itself broke: connection, time-out, cancel, protocol.
bool brokeInTransfer(QNetworkReply::NetworkError error)
{
    return (error > QNetworkReply::NoError && error < QNetworkReply::ProxyConnectionRefusedError)
        || error == QNetworkReply::ProtocolUnknownError || error == QNetworkReply::ProtocolFailure;
}

// The hooks of a window that shows a blocking wait, and the GUI thread's wait now running
// (innermost first; only the GUI thread touches them).
Http::GuiWaitHooks &guiWaitHooks()
{
    static Http::GuiWaitHooks hooks;
    return hooks;
}

struct GuiWait
{
    bool *timedOut;
    QPointer<QNetworkReply> reply;
    GuiWait *outer;
};
GuiWait *currentGuiWait = nullptr;

bool onGuiThread()
{
    QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// How much of an answer Qt may hold before it has been read. Without a bound its network thread
// reads as fast as the receiver sends, and at loopback speed an endless answer piled up in Qt's
// buffers several times faster than its limit could stop it. A thirty-second of the limit, from
// 16 KiB (a short answer) to 64 KiB (a list, which arrives as fast as with no bound at all).
qint64 readBufferBytes(qsizetype maxBytes)
{
    return std::clamp<qint64>(maxBytes / 32, 16 * 1024, 64 * 1024);
}

constexpr qsizetype ReserveAtOnceBytes = 1024 * 1024;

// Appends a piece of the answer to the body kept so far; its capacity grows no further than the
// limit, where doubling would have reserved up to twice the limit.
void appendWithin(QByteArray &body, QByteArray &&piece, qsizetype maxBytes)
{
    if (body.isEmpty()) {
        body = std::move(piece);
        return;
    }
    const qsizetype needed = body.size() + piece.size();
    if (needed > body.capacity()) {
        // A short limit is reserved at once: pages never written cost nothing, and no copy of
        // the body lives beside the body while it grows.
        const qsizetype grown = maxBytes <= ReserveAtOnceBytes ? maxBytes : std::max(needed, 2 * body.capacity());
        body.reserve(std::min(std::max(maxBytes, needed), grown));
    }
    body.append(piece);
}

// The headers and the cache rule of every request, set once and copied: setting them on each
// request parsed each header again.
const QNetworkRequest &requestTemplate(bool alwaysNetwork)
{
    const auto make = [](QNetworkRequest::CacheLoadControl control) {
        auto *request = new QNetworkRequest; // never destroyed: workers may still send during exit
        // Receivers sit on the local network, where compression saves nothing; and Qt 6.4
        // inflates a gzip answer so slowly that a 2 MB service list took 6.5 s instead of 80 ms.
        request->setRawHeader("Accept-Encoding", "identity");
        request->setRawHeader("User-Agent", UserAgent);
        request->setAttribute(QNetworkRequest::CacheLoadControlAttribute, control);
        // Each redirect is looked at (Transfer::redirected), never followed blindly.
        request->setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
        return request;
    };
    static const QNetworkRequest *const fromNetwork = make(QNetworkRequest::AlwaysNetwork);
    static const QNetworkRequest *const cacheAllowed = make(QNetworkRequest::PreferNetwork);
    return alwaysNetwork ? *fromNetwork : *cacheAllowed;
}

using Transfers::Outcome;
using Transfers::Target;
using Transfers::Terms;

// One exchange, from sending to the outcome: start sends and registers it, limit keeps each piece
// of the answer within the size limit, the deadline and the wait hold it to its time, finish
// reads what is left and tells how it went. Lives on the waiting thread's stack for the whole
// exchange: the reply's handlers refer to it.
class Transfer
{
public:
    Transfer(const Target &target, const Terms &terms) : m_target(target), m_terms(terms) {}
    ~Transfer() { delete m_reply; }
    Transfer(const Transfer &) = delete;
    Transfer &operator=(const Transfer &) = delete;

    Outcome run(const std::optional<QByteArray> &post)
    {
        if (!start(post))
            return std::move(m_outcome);
        wait();
        return finish();
    }

private:
    // Sends the request and registers it; false, with nothing sent, when the application quits.
    bool start(const std::optional<QByteArray> &post);
    QNetworkReply *send(const std::optional<QByteArray> &post); // a GET, or a form-encoded POST
    // Cuts a piece of the answer at the size limit; past it the answer is too long.
    void limit(QByteArray &piece);
    // Hands a piece to the reader, if the answer is a document (an error page is none), or keeps
    // it in the body.
    void take(QByteArray &&piece, bool document);
    void arrived(); // readyRead
    void redirected(const QUrl &to);
    void lookAtStatus(); // status only: ends the transfer at the final status
    void startDeadline();
    void wait();
    void waitWithPatience(const Http::GuiWaitHooks &hooks);
    Outcome finish();
    int status() const { return m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }

    const Target &m_target;
    const Terms &m_terms;
    Outcome m_outcome;
    QEventLoop m_loop;
    QNetworkReply *m_reply = nullptr;
    InFlight m_entry {&m_loop, {}};
    QTimer m_deadline;
    bool m_timedOut = false;
    bool m_tooLong = false;
    qsizetype m_received = 0;
    int m_knownStatus = 0; // statusOnly, or a refused redirect: the status that ended the transfer
};

bool Transfer::start(const std::optional<QByteArray> &post)
{
    Registry &reg = registry();
    if (reg.quitting.load()) {
        m_outcome.errorText = QStringLiteral("The application is quitting.");
        return false;
    }
    watchForQuit();
    m_outcome.sent = true;
    m_reply = send(post);
    m_reply->setReadBufferSize(readBufferBytes(m_terms.maxBytes));

    m_entry.reply = m_reply;
    {
        QMutexLocker lock(&reg.mutex);
        reg.requests.push_back(&m_entry);
    }
    // abortAll may have run between the check above and the registration.
    if (reg.quitting.load())
        m_reply->abort();

    QObject::connect(m_reply, &QNetworkReply::redirected, &m_loop, [this](const QUrl &to) { redirected(to); });
    if (m_terms.statusOnly)
        QObject::connect(m_reply, &QNetworkReply::metaDataChanged, &m_loop, [this] { lookAtStatus(); });
    QObject::connect(m_reply, &QNetworkReply::readyRead, &m_loop, [this] { arrived(); });
    QObject::connect(m_reply, &QNetworkReply::finished, &m_loop, &QEventLoop::quit);
    return true;
}

QNetworkReply *Transfer::send(const std::optional<QByteArray> &post)
{
    const QUrl &url = m_target.url;
    QNetworkRequest request = requestTemplate(m_terms.alwaysNetwork);
    request.setUrl(url);
    if (!m_target.authorization.isEmpty())
        request.setRawHeader("Authorization", m_target.authorization);
    QNetworkAccessManager *manager = m_terms.manager ? m_terms.manager : threadManager();
    if (!post)
        return manager->get(request);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    QUrl withoutQuery = url;
    withoutQuery.setQuery(QString());
    request.setUrl(withoutQuery);
    return manager->post(request, *post);
}

void Transfer::limit(QByteArray &piece)
{
    const qsizetype room = m_terms.maxBytes - m_received;
    if (piece.size() > room) {
        m_tooLong = true;
        piece.truncate(room);
    }
    m_received += piece.size();
}

void Transfer::take(QByteArray &&piece, bool document)
{
    if (!m_terms.onData)
        appendWithin(m_outcome.body, std::move(piece), m_terms.maxBytes);
    else if (document && !piece.isEmpty() && !(*m_terms.onData)(piece))
        m_outcome.stopped = true;
}

void Transfer::arrived()
{
    if (m_terms.statusOnly) {
        lookAtStatus();
        return;
    }
    if (m_outcome.stopped || m_tooLong)
        return;
    QByteArray piece = m_reply->readAll();
    limit(piece);
    // An error page is no document.
    take(std::move(piece), m_terms.onData && status() < 400);
    if (m_outcome.stopped || m_tooLong)
        m_reply->abort();
}

void Transfer::redirected(const QUrl &to)
{
    if (sameOrigin(m_target.url, to)) {
        emit m_reply->redirectAllowed();
        return;
    }
    m_outcome.redirectRefused = true;
    m_outcome.errorText = QStringLiteral("The receiver redirected the request to %1; not followed.")
                              .arg(to.adjusted(QUrl::RemoveUserInfo).toString());
    m_knownStatus = status();
    m_reply->abort();
}

// A redirect that is to be looked at is not the final status yet.
void Transfer::lookAtStatus()
{
    const QVariant code = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (m_outcome.stopped || m_outcome.redirectRefused || !code.isValid())
        return;
    if (code.toInt() / 100 == 3 && m_reply->hasRawHeader("Location"))
        return;
    m_knownStatus = code.toInt();
    m_outcome.stopped = true;
    m_reply->abort();
}

void Transfer::startDeadline()
{
    m_deadline.setSingleShot(true);
    m_deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_deadline, &QTimer::timeout, &m_loop, [this] {
        m_timedOut = true;
        m_reply->abort();
    });
    m_deadline.start(std::chrono::milliseconds(std::max<qint64>(0, m_terms.deadline.remainingTime())));
}

void Transfer::wait()
{
    if (!m_reply->isFinished()) {
        startDeadline();
        const Http::GuiWaitHooks hooks = onGuiThread() ? guiWaitHooks() : Http::GuiWaitHooks{};
        if (!hooks.longWaitBegan)
            m_loop.exec(QEventLoop::ExcludeUserInputEvents);
        else
            waitWithPatience(hooks);
    }
    // The loop also ends, unfinished, when the application quits during the wait.
    if (!m_reply->isFinished())
        m_reply->abort();
}

// Input is held back; after the patience the window shows what is waited for and a Cancel that
// ends the wait as the deadline would. From then on input is delivered: the window's overlay
// takes it, and lets only its Cancel through.
void Transfer::waitWithPatience(const Http::GuiWaitHooks &hooks)
{
    GuiWait wait {&m_timedOut, m_reply, currentGuiWait};
    currentGuiWait = &wait;
    QTimer patience;
    patience.setSingleShot(true);
    patience.setTimerType(Qt::PreciseTimer);
    QObject::connect(&patience, &QTimer::timeout, &m_loop, [this] { m_loop.exit(1); });
    patience.start(Http::GuiWaitPatienceMs);
    // 1: the patience ran out; 0: the answer came, or the application quits.
    if (m_loop.exec(QEventLoop::ExcludeUserInputEvents) == 1 && !m_reply->isFinished() && !registry().quitting.load()) {
        hooks.longWaitBegan(m_target.url.adjusted(QUrl::RemoveUserInfo).toString());
        if (!m_reply->isFinished())
            m_loop.exec(QEventLoop::AllEvents);
        if (hooks.waitEnded)
            hooks.waitEnded();
    }
    currentGuiWait = wait.outer;
}

Outcome Transfer::finish()
{
    Registry &reg = registry();
    {
        QMutexLocker lock(&reg.mutex);
        reg.requests.remove(&m_entry);
    }

    m_outcome.error = m_reply->error();
    m_outcome.status = m_knownStatus ? m_knownStatus : status();
    m_outcome.contentType = m_reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    m_outcome.allow = m_reply->rawHeader("Allow");
    if (!m_terms.statusOnly && !m_outcome.stopped && !m_timedOut && !m_tooLong && !m_outcome.redirectRefused
        && m_reply->isOpen()) {
        QByteArray rest = m_reply->readAll();
        limit(rest);
        take(std::move(rest), m_outcome.status < 400 && m_outcome.status != 0);
    }
    if (m_timedOut)
        m_outcome.errorText = QStringLiteral("No whole answer before the deadline.");
    else if (m_tooLong)
        m_outcome.errorText = QStringLiteral("The answer is longer than %1 bytes.").arg(m_terms.maxBytes);
    else if (!m_outcome.redirectRefused)
        m_outcome.errorText = m_reply->errorString();
    m_outcome.whole = !m_timedOut && !m_tooLong && !m_outcome.stopped && !m_outcome.redirectRefused
        && m_outcome.status != 0 && !brokeInTransfer(m_outcome.error);
    delete std::exchange(m_reply, nullptr);
    return std::move(m_outcome);
}

} // namespace

namespace Transfers {

int defaultPort(const QUrl &url)
{
    return url.scheme() == QLatin1String("https") ? 443 : 80;
}

Target targetFor(const QUrl &url)
{
    Target target {url, {}, isWebCommand(url)};
    // Sent with the first request rather than after a 401, and in UTF-8: Qt's own answer to a 401
    // sends the URL's credentials in Latin-1, which no receiver takes for "pä".
    const QString user = url.userName(QUrl::FullyDecoded);
    if (!user.isEmpty()) {
        const QByteArray pair = user.toUtf8() + ':' + url.password(QUrl::FullyDecoded).toUtf8();
        target.authorization = "Basic " + pair.toBase64();
    }
    return target;
}

Outcome exchange(const Target &target, const Terms &terms, const std::optional<QByteArray> &post)
{
    return Transfer(target, terms).run(post);
}

} // namespace Transfers

namespace Http {

void setGuiWaitHooks(const GuiWaitHooks &hooks)
{
    guiWaitHooks() = hooks;
}

bool cancelGuiWait()
{
    GuiWait *wait = onGuiThread() ? currentGuiWait : nullptr;
    if (!wait || !wait->reply || wait->reply->isFinished())
        return false;
    *wait->timedOut = true; // counted exactly as a request that ran out of time
    wait->reply->abort();
    return true;
}

void abortAll()
{
    Registry &reg = registry();
    reg.quitting.store(true);
    QMutexLocker lock(&reg.mutex);
    for (InFlight *entry : reg.requests) {
        QMetaObject::invokeMethod(entry->loop, [reply = entry->reply] {
            if (reply)
                reply->abort();
        }, Qt::QueuedConnection);
    }
}

} // namespace Http

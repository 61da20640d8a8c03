#include "http.h"

#include "networkactivity.h"
#include "url.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHash>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QThread>
#include <QThreadStorage>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <list>
#include <mutex>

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

// Session ids by receiver (scheme, host and port).
struct Sessions
{
    QMutex mutex;
    QHash<QString, QString> ids;
};

Sessions &sessions()
{
    static Sessions *const s = new Sessions;
    return *s;
}

int defaultPort(const QUrl &url)
{
    return url.scheme() == QLatin1String("https") ? 443 : 80;
}

QString originOf(const QUrl &url)
{
    return url.scheme() + QLatin1String("://") + url.host() + QLatin1Char(':') + QString::number(url.port(defaultPort(url)));
}

// Where a redirect may lead: the login goes out as a header set by hand, which Qt would carry to
// any host, so only to the receiver the request was sent to.
bool sameOrigin(const QUrl &from, const QUrl &to)
{
    return from.scheme() == to.scheme() && from.host() == to.host()
        && from.port(defaultPort(from)) == to.port(defaultPort(to));
}

std::optional<QString> sessionIdFor(const QUrl &url)
{
    Sessions &s = sessions();
    QMutexLocker lock(&s.mutex);
    if (s.ids.isEmpty()) // no receiver in session mode: no origin to build for every key
        return std::nullopt;
    const auto it = s.ids.constFind(originOf(url));
    if (it == s.ids.constEnd())
        return std::nullopt;
    return *it;
}

// An Enigma2 web-interface command, the requests that session mode covers.
bool isWebCommand(const QUrl &url)
{
    const QString path = url.path();
    return path.startsWith(QLatin1String("/web/")) && path != QLatin1String("/web/session");
}

// What a request needs of its URL, worked out once.
struct Target
{
    QUrl url;
    QByteArray authorization; // the value of a preemptive Authorization header; empty without a user
    bool webCommand = false;
};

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

// The target a URL text forms, or none. A key sends the same text each time it is pressed, so
// texts already seen are kept with their targets: parsing and checking the text again was a
// good part of a key's own time before it went out.
std::optional<Target> targetOf(const QString &text)
{
    struct Seen
    {
        QMutex mutex;
        QHash<QString, Target> targets;
    };
    static Seen *const seen = new Seen; // never destroyed: workers may still send during exit
    {
        QMutexLocker lock(&seen->mutex);
        if (const auto it = seen->targets.constFind(text); it != seen->targets.constEnd())
            return *it;
    }
    const std::optional<QUrl> url = Url::toUrl(text);
    if (!url)
        return std::nullopt;
    const Target target = targetFor(*url);
    QMutexLocker lock(&seen->mutex);
    // A bound for texts sent once (timers, searches, guides); a key is parsed again when next
    // pressed.
    if (seen->targets.size() >= 64)
        seen->targets.clear();
    seen->targets.insert(text, target);
    return target;
}

struct Outcome
{
    bool sent = false;  // false: the text formed no URL, or the application is quitting
    bool stopped = false;
    bool whole = false; // the response arrived complete, within the deadline and the limit
    bool redirectRefused = false; // it led elsewhere than the receiver: not followed, a failure
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    QByteArray allow; // the Allow header, which a 405 carries
    QString errorText;
};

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

struct Exchange
{
    QDeadlineTimer deadline;
    qsizetype maxBytes = 0;
    bool alwaysNetwork = false;
    const std::function<bool(const QByteArray &)> *onData = nullptr;
    bool statusOnly = false; // ends the transfer once the final status is known; reads no body
    QNetworkAccessManager *manager = nullptr; // none: the thread's own
};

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
        // Each redirect is looked at (the `redirected` handler in exchange), never followed blindly.
        request->setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
        return request;
    };
    static const QNetworkRequest *const fromNetwork = make(QNetworkRequest::AlwaysNetwork);
    static const QNetworkRequest *const cacheAllowed = make(QNetworkRequest::PreferNetwork);
    return alwaysNetwork ? *fromNetwork : *cacheAllowed;
}

// One request and its answer. `post` holds the form fields when it is sent as a POST.
Outcome exchange(const Target &target, const Exchange &x, const std::optional<QByteArray> &post)
{
    const QUrl &url = target.url;
    Outcome outcome;
    Registry &reg = registry();
    if (reg.quitting.load()) {
        outcome.errorText = QStringLiteral("The application is quitting.");
        return outcome;
    }
    watchForQuit();
    outcome.sent = true;

    QNetworkRequest request = requestTemplate(x.alwaysNetwork);
    request.setUrl(url);
    if (!target.authorization.isEmpty())
        request.setRawHeader("Authorization", target.authorization);

    QEventLoop loop;
    QNetworkAccessManager *manager = x.manager ? x.manager : threadManager();
    QNetworkReply *reply;
    if (post) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
        QUrl withoutQuery = url;
        withoutQuery.setQuery(QString());
        request.setUrl(withoutQuery);
        reply = manager->post(request, *post);
    } else {
        reply = manager->get(request);
    }
    reply->setReadBufferSize(readBufferBytes(x.maxBytes));

    InFlight entry {&loop, reply};
    {
        QMutexLocker lock(&reg.mutex);
        reg.requests.push_back(&entry);
    }
    // abortAll may have run between the check above and the registration.
    if (reg.quitting.load())
        reply->abort();

    bool timedOut = false;
    bool tooLong = false;
    qsizetype received = 0;
    int knownStatus = 0; // statusOnly: the status that ended the transfer
    auto status = [reply] { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); };
    QObject::connect(reply, &QNetworkReply::redirected, &loop, [&, reply](const QUrl &to) {
        if (sameOrigin(url, to)) {
            emit reply->redirectAllowed();
            return;
        }
        outcome.redirectRefused = true;
        outcome.errorText = QStringLiteral("The receiver redirected the request to %1; not followed.")
                                .arg(to.adjusted(QUrl::RemoveUserInfo).toString());
        knownStatus = status();
        reply->abort();
    });
    // A redirect that is to be looked at is not the final status yet.
    const auto lookAtStatus = [&, reply] {
        const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (outcome.stopped || outcome.redirectRefused || !code.isValid())
            return;
        if (code.toInt() / 100 == 3 && reply->hasRawHeader("Location"))
            return;
        knownStatus = code.toInt();
        outcome.stopped = true;
        reply->abort();
    };
    if (x.statusOnly)
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, lookAtStatus);
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        if (x.statusOnly) {
            lookAtStatus();
            return;
        }
        if (outcome.stopped || tooLong)
            return;
        QByteArray piece = reply->readAll();
        const qsizetype room = x.maxBytes - received;
        if (piece.size() > room) {
            tooLong = true;
            piece.truncate(room);
        }
        received += piece.size();
        if (x.onData) {
            // An error page is no document.
            if (status() < 400 && !piece.isEmpty() && !(*x.onData)(piece))
                outcome.stopped = true;
        } else {
            appendWithin(outcome.body, std::move(piece), x.maxBytes);
        }
        if (outcome.stopped || tooLong)
            reply->abort();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) {
        deadline.start(std::chrono::milliseconds(std::max<qint64>(0, x.deadline.remainingTime())));
        const Http::GuiWaitHooks hooks = onGuiThread() ? guiWaitHooks() : Http::GuiWaitHooks{};
        if (!hooks.longWaitBegan) {
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        } else {
            // Input is held back; after the patience the window shows what is waited for and a
            // Cancel that ends the wait as the deadline would. From then on input is delivered:
            // the window's overlay takes it, and lets only its Cancel through.
            GuiWait wait {&timedOut, reply, currentGuiWait};
            currentGuiWait = &wait;
            QTimer patience;
            patience.setSingleShot(true);
            patience.setTimerType(Qt::PreciseTimer);
            QObject::connect(&patience, &QTimer::timeout, &loop, [&loop] { loop.exit(1); });
            patience.start(Http::GuiWaitPatienceMs);
            // 1: the patience ran out; 0: the answer came, or the application quits.
            if (loop.exec(QEventLoop::ExcludeUserInputEvents) == 1 && !reply->isFinished() && !reg.quitting.load()) {
                hooks.longWaitBegan(url.adjusted(QUrl::RemoveUserInfo).toString());
                if (!reply->isFinished())
                    loop.exec(QEventLoop::AllEvents);
                if (hooks.waitEnded)
                    hooks.waitEnded();
            }
            currentGuiWait = wait.outer;
        }
    }
    // The loop also ends, unfinished, when the application quits during the wait.
    if (!reply->isFinished())
        reply->abort();

    {
        QMutexLocker lock(&reg.mutex);
        reg.requests.remove(&entry);
    }

    outcome.error = reply->error();
    outcome.status = knownStatus ? knownStatus : status();
    outcome.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    outcome.allow = reply->rawHeader("Allow");
    if (!x.statusOnly && !outcome.stopped && !timedOut && !tooLong && !outcome.redirectRefused && reply->isOpen()) {
        QByteArray rest = reply->readAll();
        if (received + rest.size() > x.maxBytes) {
            tooLong = true;
            rest.truncate(x.maxBytes - received);
        }
        if (x.onData) {
            if (outcome.status < 400 && outcome.status != 0 && !rest.isEmpty() && !(*x.onData)(rest))
                outcome.stopped = true;
        } else {
            appendWithin(outcome.body, std::move(rest), x.maxBytes);
        }
    }
    if (timedOut)
        outcome.errorText = QStringLiteral("No whole answer before the deadline.");
    else if (tooLong)
        outcome.errorText = QStringLiteral("The answer is longer than %1 bytes.").arg(x.maxBytes);
    else if (!outcome.redirectRefused)
        outcome.errorText = reply->errorString();
    outcome.whole = !timedOut && !tooLong && !outcome.stopped && !outcome.redirectRefused && outcome.status != 0
        && !brokeInTransfer(outcome.error);
    delete reply;
    return outcome;
}

std::optional<QString> parseSessionId(const QByteArray &body)
{
    static const QRegularExpression element(QStringLiteral("<e2sessionid>\\s*([^<]*?)\\s*</e2sessionid>"));
    const QRegularExpressionMatch match = element.match(QString::fromUtf8(body));
    if (!match.hasMatch() || match.captured(1).isEmpty() || match.captured(1) == QLatin1String("0"))
        return std::nullopt;
    return match.captured(1);
}

// Asks the receiver at `url`'s origin for a session id and keeps what it says.
std::optional<QString> probe(const QUrl &url, const QDeadlineTimer &deadline)
{
    QUrl session = url;
    session.setPath(QStringLiteral("/web/session"));
    session.setQuery(QString());
    session.setFragment(QString());
    const Exchange x {deadline, Http::MaxBytesCommand, true, nullptr};
    const Outcome outcome = exchange(targetFor(session), x, std::nullopt);
    std::optional<QString> id;
    if (outcome.whole && outcome.status == 200)
        id = parseSessionId(outcome.body);
    Sessions &s = sessions();
    QMutexLocker lock(&s.mutex);
    if (id)
        s.ids.insert(originOf(url), *id);
    else if (outcome.whole) // no answer at all tells nothing about the mode
        s.ids.remove(originOf(url));
    return id;
}

// The URL's query as the fields of a form-encoded POST, with the session id when there is one.
QByteArray formFields(const QUrl &url, const std::optional<QString> &sessionId)
{
    QByteArray fields = url.query(QUrl::FullyEncoded).toLatin1();
    if (!sessionId)
        return fields;
    if (!fields.isEmpty())
        fields += '&';
    return fields + "sessionid=" + QUrl::toPercentEncoding(*sessionId);
}

// A 405 whose Allow header lists POST: the receiver takes this command only as a form.
bool wantsPost(const Outcome &outcome)
{
    if (!outcome.whole || outcome.status != 405)
        return false;
    for (const QByteArray &method : outcome.allow.split(','))
        if (method.trimmed().compare("POST", Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

Outcome perform(const QString &text, int timeoutMs, qsizetype maxBytes, bool alwaysNetwork,
                const std::function<bool(const QByteArray &)> &onData = {})
{
    const QDeadlineTimer deadline(timeoutMs, Qt::PreciseTimer);
    const std::optional<Target> target = targetOf(text);
    if (!target) {
        Outcome outcome;
        outcome.errorText = QStringLiteral("not a URL");
        return outcome;
    }
    const Exchange x {deadline, maxBytes, alwaysNetwork, onData ? &onData : nullptr};
    const QUrl &url = target->url;
    const std::optional<QString> id = target->webCommand ? sessionIdFor(url) : std::nullopt;
    Outcome outcome = exchange(*target, x, id ? std::optional(formFields(url, id)) : std::nullopt);
    // Refused as GET: the same fields once more as a form, within the same deadline.
    if (!id && wantsPost(outcome) && !deadline.hasExpired())
        outcome = exchange(*target, x, formFields(url, std::nullopt));
    if (!target->webCommand)
        return outcome;
    // 412: the id expired, or the receiver went into session mode since the probe. One new id,
    // one more try, within the same deadline.
    if (outcome.whole && outcome.status == 412 && !deadline.hasExpired()) {
        if (const std::optional<QString> renewed = probe(url, deadline); renewed && !deadline.hasExpired())
            outcome = exchange(*target, x, formFields(url, *renewed));
    }
    return outcome;
}

Http::StatusAndBody statusAndBody(const Outcome &outcome)
{
    if (!outcome.sent || !outcome.whole)
        return {};
    return {outcome.status, outcome.body};
}

QString decode(const QByteArray &body, const QByteArray &contentType)
{
    QByteArray charset = "UTF-8";
    for (const QByteArray &part : contentType.split(';')) {
        const QByteArray trimmed = part.trimmed();
        if (trimmed.toLower().startsWith("charset="))
            charset = trimmed.mid(8).trimmed().replace('"', QByteArray());
    }
    QStringDecoder decoder(charset.constData());
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    return decoder.decode(body);
}

} // namespace

namespace Http {

std::optional<QByteArray> sendA(const QString &url, int timeoutMs, qsizetype maxBytes)
{
    const StatusAndBody answer = sendAWithStatus(url, timeoutMs, maxBytes);
    if (answer.status == 0)
        return std::nullopt;
    return answer.body;
}

StatusAndBody sendAWithStatus(const QString &url, int timeoutMs, qsizetype maxBytes)
{
    return statusAndBody(perform(url, timeoutMs, maxBytes, false));
}

StatusAndBody sendB(const QString &url, int timeoutMs, qsizetype maxBytes)
{
    NetworkActivity::Scope activity;
    return statusAndBody(perform(url, timeoutMs, maxBytes, true));
}

std::optional<QString> readC(const QString &url, int timeoutMs, qsizetype maxBytes)
{
    const Outcome outcome = perform(url, timeoutMs, maxBytes, false);
    if (!outcome.sent || !outcome.whole || outcome.status >= 400)
        return std::nullopt;
    return decode(outcome.body, outcome.contentType);
}

StreamResult fetchD(const QString &url, const std::function<bool(const QByteArray &)> &onData,
                    int timeoutMs, QString *errorText)
{
    NetworkActivity::Scope activity;
    const Outcome outcome = perform(url, timeoutMs, MaxBytesD, false, onData);
    if (errorText)
        *errorText = outcome.errorText;
    if (outcome.stopped)
        return StreamResult::Stopped;
    if (!outcome.sent || !outcome.whole || outcome.status >= 400)
        return StreamResult::Failed;
    return StreamResult::Finished;
}

int statusOnly(const QString &text, const QByteArray &authorization, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs, Qt::PreciseTimer);
    const std::optional<QUrl> url = Url::toUrl(text);
    if (!url)
        return 0;
    // A manager of its own: what Qt learnt of logins on the forms' connections plays no part.
    QNetworkAccessManager manager;
    Exchange x {deadline, 0, true, nullptr};
    x.statusOnly = true;
    x.manager = &manager;
    return exchange(Target {*url, authorization, false}, x, std::nullopt).status;
}

std::optional<QString> probeSession(const QString &base, int timeoutMs)
{
    const std::optional<QUrl> url = Url::toUrl(base);
    if (!url)
        return std::nullopt;
    return probe(*url, QDeadlineTimer(timeoutMs, Qt::PreciseTimer));
}

std::optional<QString> sessionFor(const QString &base)
{
    const std::optional<QUrl> url = Url::toUrl(base);
    if (!url)
        return std::nullopt;
    return sessionIdFor(*url);
}

void forgetSessions()
{
    Sessions &s = sessions();
    QMutexLocker lock(&s.mutex);
    s.ids.clear();
}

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

/*
 * Learns which receivers hand out a session id and remembers it per origin, in one store shared by
 * all threads. Probing sends a request and updates the store; looking up only reads it, so an id
 * is found only after a successful probe. The Http functions do the same for a base URL given as
 * text.
 */
#include "sessions.h"

#include "http.h"
#include "transfer.h"
#include "url.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>

namespace {

struct Store
{
    QMutex mutex;
    QHash<QString, QString> ids;
};

// Allocated once and never destroyed, so a thread still running at exit finds a valid mutex.
Store &store()
{
    static Store *const s = new Store;
    return *s;
}

QString originOf(const QUrl &url)
{
    return url.scheme() + QLatin1String("://") + url.host() + QLatin1Char(':')
        + QString::number(url.port(Transfers::defaultPort(url)));
}

// White space around the id is dropped; an empty id or "0" counts as none.
std::optional<QString> parseSessionId(const QByteArray &body)
{
    static const QRegularExpression element(QStringLiteral("<e2sessionid>\\s*([^<]*?)\\s*</e2sessionid>"));
    const QRegularExpressionMatch match = element.match(QString::fromUtf8(body));
    if (!match.hasMatch() || match.captured(1).isEmpty() || match.captured(1) == QLatin1String("0"))
        return std::nullopt;
    return match.captured(1);
}

} // namespace

namespace Sessions {

std::optional<QString> idFor(const QUrl &url)
{
    Store &s = store();
    QMutexLocker lock(&s.mutex);
    if (s.ids.isEmpty()) // no receiver in session mode: no origin to build for every key
        return std::nullopt;
    const auto it = s.ids.constFind(originOf(url));
    if (it == s.ids.constEnd())
        return std::nullopt;
    return *it;
}

// Blocks until the answer or the deadline. The mutex is taken only afterwards, so lookups never
// wait for the network.
std::optional<QString> probe(const QUrl &url, const QDeadlineTimer &deadline)
{
    QUrl session = url;
    session.setPath(QStringLiteral("/web/session"));
    session.setQuery(QString());
    session.setFragment(QString());
    const Transfers::Terms terms {deadline, Http::MaxBytesCommand, true, nullptr};
    const Transfers::Outcome outcome = Transfers::exchange(Transfers::targetFor(session), terms, std::nullopt);
    std::optional<QString> id;
    if (outcome.whole && outcome.status == 200)
        id = parseSessionId(outcome.body);
    Store &s = store();
    QMutexLocker lock(&s.mutex);
    // A whole answer with another status, such as 404, also removes the id.
    if (id)
        s.ids.insert(originOf(url), *id);
    else if (outcome.whole) // no answer at all tells nothing about the mode
        s.ids.remove(originOf(url));
    return id;
}

} // namespace Sessions

namespace Http {

std::optional<QString> probeSession(const QString &base, int timeoutMs)
{
    const std::optional<QUrl> url = Url::toUrl(base);
    if (!url)
        return std::nullopt;
    return Sessions::probe(*url, QDeadlineTimer(timeoutMs, Qt::PreciseTimer));
}

std::optional<QString> sessionFor(const QString &base)
{
    const std::optional<QUrl> url = Url::toUrl(base);
    if (!url)
        return std::nullopt;
    return Sessions::idFor(*url);
}

// A probe still under way can store its id after this.
void forgetSessions()
{
    Store &s = store();
    QMutexLocker lock(&s.mutex);
    s.ids.clear();
}

} // namespace Http

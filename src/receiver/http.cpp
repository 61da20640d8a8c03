#include "http.h"

#include "networkactivity.h"
#include "sessions.h"
#include "transfer.h"
#include "url.h"

#include <QHash>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QStringDecoder>

// The sending forms over one transfer each: the URL text's target, session mode's POSTs, the
// retries a 405 or a 412 asks for, and what each form makes of the outcome. The transfer itself is
// in transfer.cpp, the session ids in sessions.cpp.
namespace {

using Transfers::Outcome;
using Transfers::Target;
using Transfers::Terms;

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
    const Target target = Transfers::targetFor(*url);
    QMutexLocker lock(&seen->mutex);
    // A bound for texts sent once (timers, searches, guides); a key is parsed again when next
    // pressed.
    if (seen->targets.size() >= 64)
        seen->targets.clear();
    seen->targets.insert(text, target);
    return target;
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
    const Terms terms {deadline, maxBytes, alwaysNetwork, onData ? &onData : nullptr};
    const QUrl &url = target->url;
    const std::optional<QString> id = target->webCommand ? Sessions::idFor(url) : std::nullopt;
    Outcome outcome = Transfers::exchange(*target, terms, id ? std::optional(formFields(url, id)) : std::nullopt);
    // Refused as GET: the same fields once more as a form, within the same deadline.
    if (!id && wantsPost(outcome) && !deadline.hasExpired())
        outcome = Transfers::exchange(*target, terms, formFields(url, std::nullopt));
    if (!target->webCommand)
        return outcome;
    // 412: the id expired, or the receiver went into session mode since the probe. One new id,
    // one more try, within the same deadline.
    if (outcome.whole && outcome.status == 412 && !deadline.hasExpired()) {
        if (const std::optional<QString> renewed = Sessions::probe(url, deadline); renewed && !deadline.hasExpired())
            outcome = Transfers::exchange(*target, terms, formFields(url, *renewed));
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
    Terms terms {deadline, 0, true, nullptr};
    terms.statusOnly = true;
    terms.manager = &manager;
    return Transfers::exchange(Target {*url, authorization, false}, terms, std::nullopt).status;
}

} // namespace Http

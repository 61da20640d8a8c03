#include "http.h"

#include "networkactivity.h"
#include "url.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>
#include <QThread>
#include <QThreadStorage>

namespace {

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

struct Outcome
{
    bool sent = false;  // false: the text formed no URL
    bool stopped = false;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    QString errorText;
};

Outcome perform(const QString &text, int timeoutMs, bool alwaysNetwork,
                const std::function<bool(const QByteArray &)> &onData = {})
{
    Outcome outcome;
    const std::optional<QUrl> url = Url::toUrl(text);
    if (!url) {
        outcome.errorText = QStringLiteral("not a URL");
        return outcome;
    }
    outcome.sent = true;

    QNetworkAccessManager *manager = threadManager();

    QNetworkRequest request(*url);
    request.setTransferTimeout(timeoutMs);
    // Receivers sit on the local network, where compression saves nothing; and Qt 6.4 inflates a
    // gzip answer so slowly that a 2 MB service list took 6.5 s instead of 80 ms.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         alwaysNetwork ? QNetworkRequest::AlwaysNetwork : QNetworkRequest::PreferNetwork);

    QEventLoop loop;
    QNetworkReply *reply = manager->get(request);
    if (onData) {
        QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
            if (outcome.stopped)
                return;
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (status >= 400)
                return; // an error page is no document
            if (!onData(reply->readAll())) {
                outcome.stopped = true;
                reply->abort();
            }
        });
    }
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    outcome.error = reply->error();
    outcome.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    outcome.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    outcome.errorText = reply->errorString();
    if (!outcome.stopped && reply->isOpen()) { // a timed-out reply is closed
        const QByteArray rest = reply->readAll();
        if (onData && outcome.status < 400 && outcome.status != 0 && !rest.isEmpty()) {
            if (!onData(rest))
                outcome.stopped = true;
        } else {
            outcome.body = rest;
        }
    }
    delete reply;
    return outcome;
}

// Qt reports HTTP error statuses as errors too; only a missing response means "no answer".
bool gotResponse(const Outcome &outcome)
{
    return outcome.sent && outcome.status != 0;
}

Http::StatusAndBody statusAndBody(const Outcome &outcome)
{
    if (!gotResponse(outcome))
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

std::optional<QByteArray> sendA(const QString &url, int timeoutMs)
{
    const StatusAndBody answer = sendAWithStatus(url, timeoutMs);
    if (answer.status == 0)
        return std::nullopt;
    return answer.body;
}

StatusAndBody sendAWithStatus(const QString &url, int timeoutMs)
{
    return statusAndBody(perform(url, timeoutMs, false));
}

StatusAndBody sendB(const QString &url, int timeoutMs)
{
    NetworkActivity::Scope activity;
    return statusAndBody(perform(url, timeoutMs, true));
}

std::optional<QString> readC(const QString &url, int timeoutMs)
{
    const Outcome outcome = perform(url, timeoutMs, false);
    if (!gotResponse(outcome) || outcome.status >= 400)
        return std::nullopt;
    if (outcome.error != QNetworkReply::NoError)
        return std::nullopt; // cut off mid-answer
    return decode(outcome.body, outcome.contentType);
}

StreamResult fetchD(const QString &url, const std::function<bool(const QByteArray &)> &onData,
                    int timeoutMs, QString *errorText)
{
    NetworkActivity::Scope activity;
    const Outcome outcome = perform(url, timeoutMs, false, onData);
    if (errorText)
        *errorText = outcome.errorText;
    if (outcome.stopped)
        return StreamResult::Stopped;
    if (!gotResponse(outcome) || outcome.status >= 400 || outcome.error != QNetworkReply::NoError)
        return StreamResult::Failed;
    return StreamResult::Finished;
}

} // namespace Http

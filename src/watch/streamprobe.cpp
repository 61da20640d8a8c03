/*
 * Sends one GET and waits in a local event loop until the status is known. The `look` lambda
 * aborts the transfer, aborting makes the reply emit finished, and finished ends the loop, so
 * success, failure and timeout leave by the same path.
 */
#include "streamprobe.h"

#include "networkactivity.h"
#include "url.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace StreamProbe {

int status(const QString &address, const std::optional<Login> &login, int timeoutMs)
{
    const std::optional<QUrl> url = Url::toUrl(address);
    if (!url)
        return 0;
    NetworkActivity::Scope activity;
    QNetworkAccessManager manager;
    QNetworkRequest request(*url);
    request.setTransferTimeout(timeoutMs);
    request.setRawHeader("Accept-Encoding", "identity");
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    if (login) {
        const QByteArray pair = (login->user + QLatin1Char(':') + login->password).toUtf8();
        request.setRawHeader("Authorization", "Basic " + pair.toBase64());
    }
    QNetworkReply *reply = manager.get(request);
    int code = 0;
    QEventLoop loop;
    const auto look = [&] {
        const QVariant attribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Both signals below lead here; the `code == 0` test lets only the first one with a status
        // act.
        if (code == 0 && attribute.isValid()) {
            code = attribute.toInt();
            reply->abort(); // finished follows
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, look);
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, look);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // A reply can finish before either look has seen a status. Without an answer the attribute is
    // invalid and toInt() gives 0.
    if (code == 0)
        code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    delete reply;
    return code;
}

} // namespace StreamProbe

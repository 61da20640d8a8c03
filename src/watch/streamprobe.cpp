#include "streamprobe.h"

#include "http.h"
#include "networkactivity.h"

namespace StreamProbe {

int status(const QString &address, const std::optional<Login> &login, int timeoutMs)
{
    QByteArray authorization;
    if (login) {
        const QByteArray pair = (login->user + QLatin1Char(':') + login->password).toUtf8();
        authorization = "Basic " + pair.toBase64();
    }
    NetworkActivity::Scope activity;
    // Through the request machinery, so that quitting aborts it and a redirect never takes the
    // login to another host.
    return Http::statusOnly(address, authorization, timeoutMs);
}

} // namespace StreamProbe

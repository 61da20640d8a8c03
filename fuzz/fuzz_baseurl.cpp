// The base URL from arbitrary profile values (user, password, host split at NUL bytes): the
// credentials never move the request to another host, and they come back as they were entered.
#include "requests.h"
#include "url.h"

#include <QRegularExpression>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> parts = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\0');
    if (parts.size() < 3)
        return 0;
    const QString user = QString::fromUtf8(parts.at(0));
    const QString password = QString::fromUtf8(parts.at(1));
    const QString host = QString::fromUtf8(parts.at(2));
    const QString reference = QStringLiteral("1:0:1:0:0:0:0:0:0:0:");
    const QString base = Url::baseUrl(user, password, host);
    const std::optional<QUrl> withLogin = Url::toUrl(Requests::zap(base, true, reference));
    const std::optional<QUrl> without = Url::toUrl(Requests::zap(Url::baseUrl(QString(), QString(), host), true, reference));
    if (withLogin && without
        && (withLogin->host() != without->host() || withLogin->port() != without->port()
            || withLogin->path() != without->path() || withLogin->query() != without->query()))
        std::abort();
    if (withLogin && !user.isEmpty() && withLogin->userName(QUrl::FullyDecoded) != user)
        std::abort();
    if (withLogin && !user.isEmpty() && withLogin->password(QUrl::FullyDecoded) != password)
        std::abort();
    // The text for log lines is the URL without its login.
    static const QRegularExpression plainHost(QStringLiteral("^[A-Za-z0-9.:-]*$"));
    if (plainHost.match(host).hasMatch() && Url::withoutUserInfo(base) != QStringLiteral("http://") + host)
        std::abort();
    return 0;
}

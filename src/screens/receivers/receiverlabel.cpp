/*
 * Derives the text that names a receiver from its host, looking it up in the stored profiles, and
 * reduces a base URL to such a host.
 */
#include "receiverlabel.h"

#include "connectionstatus.h"
#include "profilestore.h"

#include <QUrl>
#include <QVariantMap>

namespace ReceiverLabel {

QString nameForHost(const QString &host)
{
    for (const QVariant &entry : ConnectionStatus::connectionStatus()->myDreamBoxList().value_or(QVariantList())) {
        const QVariantMap profile = entry.toMap();
        const QString name = profile.value(ProfileKey::Name).toString().trimmed();
        // The match is exact, port included. A blank name does not end the search, so a later
        // profile with the same host can still supply one.
        if (profile.value(ProfileKey::Hostname).toString() == host && !name.isEmpty())
            return name;
    }
    return host;
}

QString unreachableMessage(const QString &host)
{
    const QString name = nameForHost(host);
    // nameForHost returns the host itself when it finds no name, so equality means there is
    // nothing to add in parentheses.
    const QString who = host.isEmpty() ? QStringLiteral("the receiver (no host is set)")
                        : name == host ? host
                                       : QStringLiteral("%1 (%2)").arg(name, host);
    return QStringLiteral("Kelvaro could not reach %1. Please make sure this device is on the same "
                          "network as the receiver and that the receiver is switched on.").arg(who);
}

QString hostOfBaseUrl(const QString &baseUrl)
{
    const QUrl url(baseUrl);
    if (url.host().isEmpty())
        return QString();
    // port() is -1 when the URL names none; host box with port 8080 gives "box:8080".
    return url.port() > 0 ? QStringLiteral("%1:%2").arg(url.host()).arg(url.port()) : url.host();
}

} // namespace ReceiverLabel

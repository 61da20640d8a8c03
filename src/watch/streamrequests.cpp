/*
 * Builds the URLs for asking a receiver for streams and recordings, and takes apart the hosts,
 * references and playlists that come with them. It is text work only: nothing here sends a request
 * or keeps state, so each result depends on the arguments alone. A caller typically fetches a
 * built playlist URL, passes the body to firstAddress, moves the result to the typed host with
 * onHost, and adds a login last with withLogin, since onHost strips user information.
 */
#include "streamrequests.h"

#include "url.h"

#include <QStringList>

namespace StreamRequests {

QString streamPlaylist(const QString &base, const QString &serviceReference, const QString &name)
{
    return Url::fill(QStringLiteral("%@/web/stream.m3u?ref=%@&name=%@"),
                     {base, Url::escapeReferenceValue(serviceReference), Url::escapeQueryValue(name)});
}

QString recordingFile(const QString &base, const QString &fileName)
{
    return Url::fill(QStringLiteral("%@/file?file=%@"), {base, Url::escapeQueryValue(fileName)});
}

QString enigma1LiveStream(const QString &base)
{
    return base + QLatin1String("/video.m3u");
}

QString enigma1RecordingStream(const QString &base, const QString &movieReference)
{
    return Url::fill(QStringLiteral("%@/movie.m3u?ref=%@"), {base, Url::escapeQueryValue(movieReference)});
}

bool canStream(const std::optional<QString> &serviceReference)
{
    if (!serviceReference || serviceReference->trimmed().isEmpty())
        return false;
    const QStringList fields = serviceReference->split(QLatin1Char(':'));
    bool ok = false;
    const int flags = fields.value(1).toInt(&ok);
    // A missing or non-numeric second field counts as no flags, so such a reference passes;
    // "1:64:0" has bit 64 set and is refused.
    return !(ok && (flags & 64));
}

QString hostWithoutPort(const QString &host)
{
    const qsizetype bracketEnd = host.startsWith(QLatin1Char('[')) ? host.indexOf(QLatin1Char(']')) : -1;
    const qsizetype colon = host.lastIndexOf(QLatin1Char(':'));
    // A colon starts a port only after the closing bracket or, without brackets, when it is the
    // sole colon: "[::1]:80" gives "[::1]", while a bare "::1" stays whole.
    if (colon >= 0 && colon > bracketEnd && (bracketEnd >= 0 || host.indexOf(QLatin1Char(':')) == colon))
        return host.left(colon);
    return host;
}

QString streamPortAddress(const QString &host, const QString &serviceReference, int port)
{
    // The reference must be filled in last: its percent escapes, such as "%20", would be taken for
    // place markers by a later arg().
    return QStringLiteral("http://%1:%2/%3")
        .arg(hostWithoutPort(host))
        .arg(port)
        .arg(Url::escapeReferenceValue(serviceReference));
}

QList<int> receiverStreamPorts(const QString &host, bool isEnigma2, int streamPort)
{
    QList<int> ports {QUrl(QStringLiteral("http://") + host).port(80), streamPort};
    if (!isEnigma2)
        ports << Enigma1LivePort << Enigma1RecordingPort;
    return ports;
}

QString onHost(const QString &address, const QString &host)
{
    const qsizetype schemeEnd = address.indexOf(QLatin1String("://"));
    if (schemeEnd <= 0)
        return address;
    // Cut as Url::withoutUserInfo cuts: the authority ends at the first "/", "?" or "#".
    const QString bare = Url::withoutUserInfo(address);
    const qsizetype hostStart = schemeEnd + 3;
    // Without a path, query or fragment the authority runs to the end of the text; otherwise the
    // earliest stop wins, whichever character it is.
    qsizetype hostEnd = bare.size();
    for (const QChar stop : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#')}) {
        const qsizetype at = bare.indexOf(stop, hostStart);
        if (at >= 0 && at < hostEnd)
            hostEnd = at;
    }
    const QString hostAndPort = bare.mid(hostStart, hostEnd - hostStart);
    const QString ownHost = hostWithoutPort(hostAndPort);
    const QString port = hostAndPort.mid(ownHost.size()); // ":PORT" or nothing
    return bare.left(hostStart) + hostWithoutPort(host) + port + bare.mid(hostEnd);
}

std::optional<QString> firstAddress(const QString &playlist)
{
    for (const QString &line : playlist.split(QLatin1Char('\n'))) {
        // Trimming also removes the "\r" of CRLF playlists.
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty() && !trimmed.startsWith(QLatin1Char('#')))
            return trimmed;
    }
    return std::nullopt;
}

std::optional<QString> recordingFileName(const std::optional<QString> &fileName,
                                         const std::optional<QString> &movieReference)
{
    if (fileName && !fileName->isEmpty())
        return fileName;
    if (!movieReference)
        return std::nullopt;
    qsizetype at = -1;
    for (int field = 0; field < 10; ++field) {
        at = movieReference->indexOf(QLatin1Char(':'), at + 1);
        if (at < 0)
            return std::nullopt;
    }
    // Only the first ten colons separate fields, so later ones stay part of the path.
    const QString path = movieReference->mid(at + 1);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

QString withLogin(const QString &address, const QString &user, const QString &password)
{
    const qsizetype schemeEnd = address.indexOf(QLatin1String("://"));
    // Refusing an address that has user information means a second call cannot insert a second
    // login.
    if (schemeEnd <= 0 || Url::withoutUserInfo(address) != address)
        return address;
    // Url::baseUrl with no host is exactly "http://" and the escaped "user:password@".
    const QString userInfo = Url::baseUrl(user, password, QString()).mid(7);
    return address.left(schemeEnd + 3) + userInfo + address.mid(schemeEnd + 3);
}

} // namespace StreamRequests

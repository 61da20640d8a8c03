#include "routes.h"

#include "pages.h"
#include "simulatedreceiver_p.h"

#include <QUrl>
#include <QUuid>

#include <httplib.h>

#include <iterator>
#include <optional>

namespace sim {

namespace {

// One query piece decoded as the receivers' web servers decode form fields: "+" is a blank, then
// each %XX is a byte, and the bytes are UTF-8. Done here rather than by the server library, so
// the rule does not change with its version.
QString decodeQueryPiece(QByteArray piece)
{
    piece.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(piece));
}

// The fields of a request: its query, and for a form-encoded POST its body after it.
QByteArray fields(const httplib::Request &req)
{
    const std::string::size_type mark = req.target.find('?');
    QByteArray query = mark == std::string::npos ? QByteArray() : QByteArray::fromStdString(req.target.substr(mark + 1));
    if (req.method == "POST" && !req.body.empty()) {
        if (!query.isEmpty())
            query += '&';
        query += QByteArray::fromStdString(req.body);
    }
    return query;
}

// The value of the first field of that name: the fields are cut at every "&" and each piece at
// its first "=". None when it is absent.
std::optional<QString> queryValue(const httplib::Request &req, const char *name)
{
    const QByteArray query = fields(req);
    if (query.isEmpty())
        return std::nullopt;
    for (const QByteArray &piece : query.split('&')) {
        const qsizetype equals = piece.indexOf('=');
        const QByteArray key = equals < 0 ? piece : piece.left(equals);
        if (decodeQueryPiece(key) == QLatin1String(name))
            return equals < 0 ? QString() : decodeQueryPiece(piece.mid(equals + 1));
    }
    return std::nullopt;
}

using Receiver = SimulatedReceiver::Private;

// --- answered in both forms ------------------------------------------------------------------
// The satfinder page, the start page, and the remote-control form that the full keypad sends to
// its endpoint whatever that receiver runs.

Answer satFinder(Receiver &r, const Call &)
{
    std::lock_guard lock(r.mutex);
    return html(pages::satFinder(r.currentReference.isEmpty() ? QStringLiteral("N/A") : r.currentName,
                                 qHash(r.currentReference)));
}

Answer index(Receiver &, const Call &call)
{
    return html(pages::index(call.firmware == Firmware::Enigma2));
}

Answer rc(Receiver &r, const Call &call)
{
    // "/cgi-bin/rc?103"; the named forms "?key=103" and "?command=103" are taken too.
    QString code = call.hasParam("key") ? call.param("key") : call.hasParam("command") ? call.param("command") : call.rawQuery();
    std::lock_guard lock(r.mutex);
    r.keyLocked(code);
    return noContent();
}

const Route Common[] = {
    {QLatin1String("/satFinder"), false, satFinder},
    {QLatin1String("/"), false, index},
    {QLatin1String("/cgi-bin/rc"), false, rc},
};

// --- the streams' playlists and files on the web interface port ------------------------------

// As the receivers write a reference into a stream address: ":" and "/" as they are.
QString streamPath(const QString &reference)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(reference, ":/"));
}

// The host of a request's Host header without its port ("[::1]:80" gives "[::1]").
QString hostOfHostHeader(const httplib::Request &req)
{
    const QString host = QString::fromStdString(req.get_header_value("Host"));
    const qsizetype bracketEnd = host.startsWith(QLatin1Char('[')) ? host.indexOf(QLatin1Char(']')) : -1;
    const qsizetype colon = host.lastIndexOf(QLatin1Char(':'));
    if (colon > bracketEnd && (bracketEnd >= 0 || host.indexOf(QLatin1Char(':')) == colon))
        return host.left(colon);
    return host.isEmpty() ? QStringLiteral("127.0.0.1") : host;
}

// The "user:password" of a request's Basic login, as sent; empty without one.
QString basicLogin(const httplib::Request &req)
{
    const QByteArray header = QByteArray::fromStdString(req.get_header_value("Authorization"));
    if (!header.startsWith("Basic "))
        return QString();
    return QString::fromUtf8(QByteArray::fromBase64(header.mid(6).trimmed()));
}

// The URL an IPTV reference holds (its eleventh field, ":" written as "%3a"), moved to `host`;
// none for a reference that holds none.
std::optional<QString> iptvAddress(const QString &reference, const QString &host)
{
    const QStringList fields = reference.split(QLatin1Char(':'));
    if (fields.size() < 11)
        return std::nullopt;
    QString url = fields.at(10);
    url.replace(QLatin1String("%3a"), QLatin1String(":"), Qt::CaseInsensitive);
    const qsizetype schemeEnd = url.indexOf(QLatin1String("://"));
    if (schemeEnd <= 0)
        return std::nullopt;
    const qsizetype pathStart = url.indexOf(QLatin1Char('/'), schemeEnd + 3);
    return url.left(schemeEnd + 3) + host + (pathStart < 0 ? QStringLiteral("/") : url.mid(pathStart));
}

QString streamServer(const Receiver &r)
{
    return QStringLiteral("http://127.0.0.1:%1").arg(r.streamPort.load());
}

Answer streamPlaylist(Receiver &r, const Call &call)
{
    const QString server = streamServer(r);
    std::lock_guard lock(r.mutex);
    if (!r.hasStreamPlaylist)
        return notHere();
    const QString reference = call.param("ref");
    const QString name = call.param("name");
    QString text;
    const std::optional<QString> iptv = r.iptvHost.isEmpty() ? std::nullopt : iptvAddress(reference, r.iptvHost);
    if (iptv || r.playlistForm == SimulatedReceiver::PlaylistForm::OwnAddress) {
        text = QStringLiteral("#EXTM3U\n#EXTVLCOPT:http-reconnect=true\n#EXTINF:-1,%1\n%2\n")
                   .arg(name, iptv ? *iptv : server + QLatin1Char('/') + streamPath(reference));
    } else {
        QString login;
        if (r.playlistForm == SimulatedReceiver::PlaylistForm::HostHeaderLogin)
            login = basicLogin(call.req);
        if (login.isEmpty() && r.playlistForm != SimulatedReceiver::PlaylistForm::HostHeader)
            login = QStringLiteral("-sid:") + QUuid::createUuid().toString(QUuid::Id128);
        // This interface ends its header lines with a blank.
        text = QStringLiteral("#EXTM3U \n#EXTVLCOPT:http-reconnect=true \n#EXTINF:-1,%1\nhttp://%2%3:%4/%5\n")
                   .arg(name, login.isEmpty() ? QString() : login + QLatin1Char('@'), hostOfHostHeader(call.req),
                        QString::number(r.streamPort.load()), streamPath(reference));
    }
    return Answer {200, "application/x-mpegurl", text.toUtf8()};
}

Answer recordingFile(Receiver &r, const Call &call)
{
    std::lock_guard lock(r.mutex);
    const QString file = call.param("file");
    for (const SimulatedReceiver::Movie &m : std::as_const(r.movies))
        if (!file.isEmpty() && m.fileName == file)
            return Answer {200, "video/mp2t", transportStream()};
    return notHere();
}

Answer livePlaylist(Receiver &r, const Call &)
{
    return Answer {200, "audio/x-mpegurl", (streamServer(r) + QStringLiteral("/video\n")).toUtf8()};
}

Answer recordingPlaylist(Receiver &r, const Call &call)
{
    const QString server = streamServer(r);
    std::lock_guard lock(r.mutex);
    const QString reference = call.param("ref");
    for (const SimulatedReceiver::Movie &m : std::as_const(r.movies))
        if (m.reference == reference)
            return Answer {200, "audio/x-mpegurl",
                           (server + QStringLiteral("/movie?ref=") + QString::fromLatin1(QUrl::toPercentEncoding(reference))
                            + QLatin1Char('\n')).toUtf8()};
    return notHere();
}

const Route Enigma2Streams[] = {
    {QLatin1String("/web/stream.m3u"), false, streamPlaylist},
    {QLatin1String("/file"), false, recordingFile},
};

const Route Enigma1Streams[] = {
    {QLatin1String("/video.m3u"), false, livePlaylist},
    {QLatin1String("/movie.m3u"), false, recordingPlaylist},
};

} // namespace

QString param(const httplib::Request &req, const char *name)
{
    return queryValue(req, name).value_or(QString());
}

bool hasParam(const httplib::Request &req, const char *name)
{
    return queryValue(req, name).has_value();
}

QString Call::rawQuery() const
{
    const std::string::size_type mark = req.target.find('?');
    return mark == std::string::npos ? QString()
                                     : QUrl::fromPercentEncoding(QByteArray::fromStdString(req.target.substr(mark + 1)));
}

const Route *findRoute(std::span<const Route> table, const QString &path)
{
    for (const Route &route : table)
        if (route.prefix ? path.startsWith(route.path) : path == route.path)
            return &route;
    return nullptr;
}

std::span<const Route> commonRoutes()
{
    return Common;
}

std::span<const Route> streamRoutes(Firmware firmware)
{
    if (firmware == Firmware::Enigma2)
        return Enigma2Streams;
    return Enigma1Streams;
}

// MPEG transport stream null packets (PID 0x1FFF): what a player reads as a stream without
// programmes, enough for the hand-over and a look at the status line.
QByteArray transportStream()
{
    static const QByteArray body = [] {
        QByteArray packet(188, '\xFF');
        packet[0] = 0x47;
        packet[1] = 0x1F;
        packet[2] = char(0xFF);
        packet[3] = 0x10;
        return packet.repeated(1024);
    }();
    return body;
}

} // namespace sim

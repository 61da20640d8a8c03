#include "streamaddress.h"

#include "activereceiver.h"
#include "http.h"
#include "log.h"
#include "movie.h"
#include "requests.h"
#include "streamprobe.h"
#include "url.h"
#include "zap.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QHostInfo>
#include <QSettings>
#include <QTimer>
#include <QXmlStreamReader>

#include <algorithm>

namespace StreamAddress {

namespace {

// Gives the functions here a tr() with the translation context "StreamAddress", as none of these
// types is a QObject.
struct Tr
{
    Q_DECLARE_TR_FUNCTIONS(StreamAddress)
};

Stream failed(Stream::Status status, int httpStatus = 0)
{
    Stream s;
    s.status = status;
    s.httpStatus = httpStatus;
    return s;
}

// Shared by the web interface's answers and the probe's. 0 stands for no HTTP answer at all; codes
// without a case of their own, such as 403 or 500, become Failed, and the caller keeps the number
// for message().
Stream::Status statusOfAnswer(int httpStatus)
{
    if (httpStatus == 0)
        return Stream::NoAnswer;
    if (httpStatus == 404)
        return Stream::NotOffered;
    if (httpStatus == 401)
        return Stream::LoginRefused;
    return Stream::Failed;
}

// A playlist the web interface sends: its first address, then the stream server's look at it.
Stream fromPlaylist(const Receiver &receiver, const QString &url, const QString &title)
{
    const Http::StatusAndBody answer = Http::sendB(url);
    if (answer.status != 200)
        return failed(statusOfAnswer(answer.status), answer.status);
    // A 200 without an address in its body counts as not offered, not as a failed request.
    const std::optional<QString> address = StreamRequests::firstAddress(QString::fromUtf8(answer.body));
    if (!address)
        return failed(Stream::NotOffered, answer.status);
    Stream stream;
    stream.address = *address;
    stream.title = title;
    check(receiver, stream);
    return stream;
}

// The first service the current-service request lists: {reference, name}; none without an
// answer, an empty reference for "N/A".
std::optional<std::pair<QString, QString>> currentService(const Receiver &receiver, int *httpStatus)
{
    const Http::StatusAndBody answer = Http::sendB(Requests::currentChannel(receiver.base(), true));
    *httpStatus = answer.status;
    if (answer.status != 200)
        return std::nullopt;
    QXmlStreamReader xml(answer.body);
    QString reference, name;
    while (!xml.atEnd()) {
        xml.readNext();
        // Stop at the end of the first service, or a later one in the list would overwrite its
        // reference and name. Broken XML also ends the loop, with whatever was read so far.
        if (xml.isEndElement() && xml.name() == u"e2service")
            break;
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"e2servicereference")
            reference = xml.readElementText().trimmed();
        else if (xml.name() == u"e2servicename")
            name = xml.readElementText().trimmed();
    }
    // An empty reference is what current() reports as NothingPlaying; a list without any service
    // ends the same way.
    if (reference == QLatin1String("N/A"))
        reference.clear();
    return std::make_pair(reference, name);
}

// How long the typed host's lookup may hold the caller (Qt caches its answers for a while).
constexpr int LookupTimeoutMs = 3000;

// Whether the name resolves to `address`; waits like a request, in a loop that holds user input.
bool resolvesTo(const QString &name, const QHostAddress &address)
{
    QEventLoop loop;
    QList<QHostAddress> found;
    bool done = false;
    const int id = QHostInfo::lookupHost(name, &loop, [&](const QHostInfo &info) {
        found = info.addresses();
        done = true;
        loop.quit();
    });
    if (!done) {
        QTimer::singleShot(LookupTimeoutMs, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!done)
        QHostInfo::abortHostLookup(id);
    return std::any_of(found.cbegin(), found.cend(), [&](const QHostAddress &a) {
        return a.isEqual(address, QHostAddress::TolerantConversion);
    });
}

// Whether the address's user information is the receiver's login or a session token of its web
// interface ("-sid:ID").
bool carriesReceiverSecret(const Receiver &receiver, const QString &address)
{
    const std::optional<QUrl> url = Url::toUrl(address);
    if (!url || url->userInfo().isEmpty())
        return false;
    const QString user = url->userName(QUrl::FullyDecoded);
    if (user.startsWith(QLatin1String("-sid")))
        return true;
    return !receiver.user.isEmpty() && user == receiver.user && url->password(QUrl::FullyDecoded) == receiver.password;
}

} // namespace

bool isReceiverAddress(const Receiver &receiver, const QString &address)
{
    const std::optional<QUrl> url = Url::toUrl(address);
    if (!url || url->scheme() != QLatin1String("http") || url->host().isEmpty() || !url->userInfo().isEmpty())
        return false;
    if (!StreamRequests::receiverStreamPorts(receiver.host, receiver.isEnigma2, receiver.streamPort).contains(url->port(80)))
        return false;
    // Through QUrl, so that case and an IPv6 address's brackets do not matter.
    const QString typed = QUrl(QStringLiteral("http://") + receiver.host).host();
    if (typed.isEmpty())
        return false;
    if (url->host() == typed)
        return true;
    const QHostAddress named(url->host());
    if (named.isNull())
        return false;
    const QHostAddress typedAddress(typed);
    if (!typedAddress.isNull())
        return typedAddress.isEqual(named, QHostAddress::TolerantConversion);
    return resolvesTo(typed, named);
}

QString Receiver::base() const
{
    return Url::baseUrl(user, password, host);
}

Receiver Receiver::active()
{
    ActiveReceiver *r = ActiveReceiver::instance();
    Receiver receiver;
    receiver.host = r->ipAddress().value_or(QString());
    receiver.user = r->userName().value_or(QString());
    receiver.password = r->password().value_or(QString());
    receiver.isEnigma2 = r->isEnigma2();
    bool ok = false;
    const int port = QSettings().value(streamPortKey()).toInt(&ok);
    if (ok && port > 0 && port < 65536)
        receiver.streamPort = port;
    return receiver;
}

QString streamPortKey()
{
    return QStringLiteral("streamPort");
}

QString Stream::playerAddress(const Receiver &receiver) const
{
    return needsLogin && onReceiver ? StreamRequests::withLogin(address, receiver.user, receiver.password) : address;
}

QString Stream::message() const
{
    switch (status) {
    case Ready: return QString();
    case NoAnswer: return Tr::tr("The receiver did not answer.");
    case NothingPlaying: return Tr::tr("The receiver shows no channel to watch.");
    case NotOffered: return Tr::tr("This receiver does not offer this stream.");
    case NoFreeTuner:
        return Tr::tr("The receiver could not start the stream: no tuner is free for this channel.");
    case LoginRefused: return Tr::tr("The receiver refused the login for the stream.");
    case OtherServerLogin:
        return Tr::tr("The stream comes from a server other than the receiver, and it asks for a login: "
                      "the receiver's login is not sent there.");
    case Failed: break;
    }
    return httpStatus ? Tr::tr("The stream could not be started (HTTP %1).").arg(httpStatus)
                      : Tr::tr("The stream could not be started.");
}

void check(const Receiver &receiver, Stream &stream)
{
    // A login or session token the playlist puts into the receiver's own address stays out of the
    // probe and the player's playlist: the player gets the user's own login where the server asks.
    // Another host's address keeps a login the channel itself names for that host, but never the
    // receiver's login nor a session token.
    const QString bare = Url::withoutUserInfo(stream.address);
    stream.onReceiver = isReceiverAddress(receiver, bare);
    if (stream.onReceiver || carriesReceiverSecret(receiver, stream.address))
        stream.address = stream.onReceiver ? StreamRequests::onHost(bare, receiver.host) : bare;
    stream.needsLogin = false;
    int code = StreamProbe::status(stream.address);
    if (code == 401 && stream.onReceiver && !receiver.user.isEmpty()) {
        code = StreamProbe::status(stream.address, StreamProbe::Login {receiver.user, receiver.password});
        stream.needsLogin = true;
    }
    Log::line(QStringLiteral("Stream %1: %2").arg(Url::withoutUserInfo(stream.address), QString::number(code)));
    stream.httpStatus = code;
    if (code >= 200 && code < 300)
        stream.status = Stream::Ready;
    else if (code == 400)
        stream.status = Stream::NoFreeTuner;
    else if (code == 401 && !stream.onReceiver)
        stream.status = Stream::OtherServerLogin;
    else
        stream.status = statusOfAnswer(code);
}

Stream channel(const Receiver &receiver, const QString &serviceReference, const QString &name)
{
    const QString base = receiver.base();
    if (!receiver.isEnigma2) {
        // The Enigma1 playlist streams whatever the receiver shows.
        if (!Zap::zapTo(base, false, serviceReference))
            return failed(Stream::NoAnswer);
        // Asked for only after the zap has succeeded, or the playlist would lead to the channel
        // shown before. Watching this way therefore changes the channel on the receiver itself.
        return fromPlaylist(receiver, StreamRequests::enigma1LiveStream(base), name);
    }
    const QString url = StreamRequests::streamPlaylist(base, serviceReference, name);
    const Http::StatusAndBody answer = Http::sendB(url);
    Stream stream;
    if (answer.status == 404) {
        // No playlist request on this web interface: the stream server serves the reference itself.
        stream.address = StreamRequests::streamPortAddress(receiver.host, serviceReference, receiver.streamPort);
    } else if (answer.status != 200) {
        // Only a 404 leads to the stream port; a refused login or a missing answer would not be
        // cured by another address, so it is reported as it is.
        return failed(statusOfAnswer(answer.status), answer.status);
    } else if (const std::optional<QString> address = StreamRequests::firstAddress(QString::fromUtf8(answer.body))) {
        stream.address = *address;
    } else {
        return failed(Stream::NotOffered, answer.status);
    }
    stream.title = name;
    check(receiver, stream);
    // The stream server refusing the connection means there is none to watch from.
    if (stream.status == Stream::NoAnswer)
        stream.status = Stream::NotOffered;
    return stream;
}

Stream current(const Receiver &receiver)
{
    // No service lookup is needed here, and so no channel name is known: the title stays empty.
    if (!receiver.isEnigma2)
        return fromPlaylist(receiver, StreamRequests::enigma1LiveStream(receiver.base()), QString());
    int httpStatus = 0;
    const std::optional<std::pair<QString, QString>> service = currentService(receiver, &httpStatus);
    if (!service)
        return failed(statusOfAnswer(httpStatus), httpStatus);
    if (service->first.isEmpty())
        return failed(Stream::NothingPlaying);
    // The reference goes through channel() so that the current channel gets the same fallback and
    // check as a chosen one.
    return channel(receiver, service->first, service->second);
}

Stream recording(const Receiver &receiver, const Movie &movie)
{
    const QString title = movie.title().value_or(QString());
    if (!receiver.isEnigma2) {
        // The Enigma1 request names the recording by its reference, so without one there is
        // nothing to ask for.
        if (!movie.sref())
            return failed(Stream::NotOffered);
        return fromPlaylist(receiver, StreamRequests::enigma1RecordingStream(receiver.base(), *movie.sref()), title);
    }
    const std::optional<QString> file = StreamRequests::recordingFileName(movie.filename(), movie.sref());
    if (!file)
        return failed(Stream::NotOffered);
    Stream stream;
    // The base address may hold the user and password. They are taken out so that check can find
    // out whether the file needs them, and playerAddress puts them back if so.
    stream.address = StreamRequests::recordingFile(Url::withoutUserInfo(receiver.base()), *file);
    stream.title = title;
    // Unlike in channel(), a missing answer stays NoAnswer, since this address is on the web
    // interface itself.
    check(receiver, stream);
    return stream;
}

} // namespace StreamAddress

/*
 * Turns a request to watch something into either a running player or an alert. The three watch
 * functions take the active receiver, ask StreamAddress for a matching stream and pass both to
 * handOver, which stops at the first step that fails. The returned Outcome keeps the stream and
 * the player's answer, so a caller can tell which step that was.
 */
#include "watching.h"

#include "alerts.h"
#include "movie.h"
#include "url.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>

namespace Watching {

namespace {

struct Tr
{
    // Gives the free functions here a tr() with the translation context "Watching".
    Q_DECLARE_TR_FUNCTIONS(Watching)
};

// Puts the address on the clipboard when "Copy" is chosen; goes with its alert.
class CopyAddress : public QObject, public AlertViewDelegate
{
public:
    CopyAddress(const QString &address, QObject *parent) : QObject(parent), m_address(address) {}
    void clickedButtonAtIndex(AlertView *, int buttonIndex) override
    {
        // Index 1 is "Copy", the single button listed after "OK"; a session without a clipboard
        // copies nothing.
        if (buttonIndex == 1 && QGuiApplication::clipboard())
            QGuiApplication::clipboard()->setText(m_address);
    }

private:
    QString m_address;
};

void tellNoPlayer(const QString &address)
{
    // The alert needs its delegate when it is made, so the delegate starts without a parent and is
    // given one afterwards.
    auto *copy = new CopyAddress(address, nullptr);
    auto *alert = new AlertView(noPlayerTitle(),
                                Tr::tr("Install mpv, VLC or Celluloid, or open this address in a player:\n\n%1")
                                    .arg(address),
                                copy, Tr::tr("OK"), {Tr::tr("Copy")});
    copy->setParent(alert); // the alert deletes itself after its answer, and its delegate with it
    alert->show();
}

} // namespace

QString noPlayerTitle()
{
    return Tr::tr("No player found");
}

QString cannotWatchTitle()
{
    return Tr::tr("Cannot watch");
}

Outcome handOver(const StreamAddress::Stream &stream, const StreamAddress::Receiver &receiver)
{
    Outcome outcome;
    outcome.stream = stream;
    if (!stream.isReady()) {
        (new AlertView(cannotWatchTitle(), stream.message(), nullptr, Tr::tr("OK"), {}))->show();
        return outcome;
    }
    // The player gets the address made for this receiver, while the alert below is built from
    // stream.address.
    outcome.handOver = Player::play(stream.title, stream.playerAddress(receiver));
    if (!outcome.handOver.handedOver()) {
        // Whatever login the address may carry stays out of what is shown.
        const QString shown = Url::withoutUserInfo(stream.address);
        tellNoPlayer(shown);
    }
    return outcome;
}

Outcome watchChannel(const QString &serviceReference, const QString &name)
{
    // Read once and used for both steps, so the stream and its player address belong to the same
    // receiver.
    const StreamAddress::Receiver receiver = StreamAddress::Receiver::active();
    return handOver(StreamAddress::channel(receiver, serviceReference, name), receiver);
}

Outcome watchCurrent()
{
    const StreamAddress::Receiver receiver = StreamAddress::Receiver::active();
    return handOver(StreamAddress::current(receiver), receiver);
}

Outcome watchRecording(const Movie &movie)
{
    const StreamAddress::Receiver receiver = StreamAddress::Receiver::active();
    return handOver(StreamAddress::recording(receiver, movie), receiver);
}

void useDesktopHandler()
{
    Player::setDesktopOpener([](const QUrl &url) { return QDesktopServices::openUrl(url); });
}

} // namespace Watching

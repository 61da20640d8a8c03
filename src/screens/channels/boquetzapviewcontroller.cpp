/*
 * Supplies what the shared bouquet list needs for zapping: a hint text and a
 * ChannelZapViewController for the bouquet chosen.
 */
#include "boquetzapviewcontroller.h"

#include "connectionstatus.h"

BoquetZapViewController::BoquetZapViewController(QObject *parent)
    : BouquetListController(QStringLiteral("BoquetZapViewController"),
                            QUrl(QStringLiteral("qrc:/Kelvaro/Channels/BouquetListView.qml")), parent)
{
}

QString BoquetZapViewController::footerText() const
{
    return tr("Choose a bouquet, then tap a channel to switch the receiver to it.");
}

ChannelListController *BoquetZapViewController::makeChannelScreen(const std::optional<ServiceLists::ChannelList> &cached)
{
    auto *channels = new ChannelZapViewController;
    // On a cache miss cached is empty, so the current channel is handed over here only with a
    // cached Enigma2 list.
    if (cached && cached->isEnigma2())
        channels->setCurrentChannel(ConnectionStatus::connectionStatus()->currentChannel());
    return channels;
}

#pragma once

#include "bouquetlistcontroller.h"
#include "channelzapviewcontroller.h"

// The first screen of the Zap tab: the bouquets of the active receiver. Choosing a bouquet opens
// a new ChannelZapViewController on its channels. A note under the rows says what a tap does.
class BoquetZapViewController : public BouquetListController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
public:
    explicit BoquetZapViewController(QObject *parent = nullptr);

    // The channel screen opened last (nullptr once the stack has let go of it).
    ChannelZapViewController *channelZapViewController() const { return static_cast<ChannelZapViewController *>(channelScreen()); }

    QString footerText() const override;

protected:
    // A cached Enigma2 list comes with the name of the channel shown, as the screen's first title.
    ChannelListController *makeChannelScreen(const std::optional<ServiceLists::ChannelList> &cached) override;
};

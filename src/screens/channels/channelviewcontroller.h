#pragma once

#include "channellistcontroller.h"
#include "eventviewcontroller.h"

#include <QPointer>
#include <optional>

// The channels of one bouquet in the bouquet browser. A tap opens the channel's programme guide;
// on Enigma2 the "EPG Now" button opens the now/next guide of the whole bouquet. This browser
// never switches the receiver.
class ChannelViewController : public ChannelListController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
public:
    explicit ChannelViewController(QObject *parent = nullptr);

    void viewWillAppear(bool animated) override;

    // set_currentBoquet: — the bouquet's reference (Enigma2), handed on to the now/next guide.
    void set_currentBoquet(const std::optional<QString> &reference) { setBouquetReference(reference); }
    std::optional<QString> _currentBoquet() const { return bouquetReference(); }

    // Opens the channel's programme guide in a new EventViewController; a heading opens nothing.
    void didSelectRowAtIndexPath(const IndexPath &indexPath) override;
    // The programme guide opened last (nullptr once the stack has let it go).
    EventViewController *eventViewController() const { return m_eventViewController; }

    // The now/next guide of the bouquet in a new EpgNowAndNextViewController (the "EPG Now"
    // button, Enigma2 only).
    Q_INVOKABLE void showEpgNowAndNext();

protected:
    // A channel row leads to its guide: a disclosure indicator while zapMode is clear, which it
    // is each time the screen is about to appear.
    TableViewCell::AccessoryType accessoryForEntry(qsizetype entry) override;

private:
    QPointer<EventViewController> m_eventViewController;
};

#pragma once

#include "channelzapviewcontroller.h"
#include "servicelists.h"
#include "tableviewcontroller.h"

#include <QPointer>


// The first screen of the Zap tab: the bouquets of the active receiver, fetched (or taken from
// the shared cache) each time the screen has appeared. Choosing a bouquet opens a new
// ChannelZapViewController on its channels; the channel list is loaded on a worker thread.
class BoquetZapViewController : public TableViewController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
public:
    explicit BoquetZapViewController(QObject *parent = nullptr);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // showResult: — replaces the list shown and reloads the table. An empty list says so; one that
    // could not be read says so too, with "Try again" (the list is fetched anew: failures are
    // not cached).
    void showResult(const ServiceLists::BouquetList &list);
    const ServiceLists::BouquetList &resultArray() const { return m_resultArray; }
    // The channel screen opened last (nullptr once the stack has let go of it).
    ChannelZapViewController *channelZapViewController() const { return m_channelZapViewController; }

    int numberOfSectionsInTableView() override;
    int numberOfRowsInSection(int section) override;
    TableViewCell *cellForRowAtIndexPath(const IndexPath &indexPath) override;
    bool canEditRowAtIndexPath(const IndexPath &indexPath) override;
    bool canMoveRowAtIndexPath(const IndexPath &indexPath);
    // Starts showChannels on a new worker thread with the row's bouquet and returns at once.
    void didSelectRowAtIndexPath(const IndexPath &indexPath) override;

    // showChannels: — the work of one bouquet choice, on the calling (worker) thread: the channel
    // screen is made and pushed on the GUI thread (before the list on a cache miss, with it on a
    // hit), the worker waiting for each step. `screen` may be gone by the time a step runs.
    static void showChannels(const QPointer<BoquetZapViewController> &screen,
                             const ServiceLists::Bouquet &bouquet);

private:
    ServiceLists::BouquetList m_resultArray;
    QPointer<ChannelZapViewController> m_channelZapViewController;
};

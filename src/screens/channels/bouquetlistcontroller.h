#pragma once

#include "servicelists.h"
#include "tableviewcontroller.h"

#include <QPointer>
#include <optional>

class ChannelListController;

// The bouquets of the active receiver, as both browsers list them: fetched (or taken from the
// shared cache) each time the screen has appeared. Choosing a bouquet opens a new channel screen
// on its channels, loaded on a worker thread; which channel screen that is, is the subclass's.
class BouquetListController : public TableViewController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    // A note under the rows, empty for none.
    Q_PROPERTY(QString footerText READ footerText CONSTANT)
public:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // showResult: — replaces the list shown and reloads the table. An empty list says so; one that
    // could not be read says so too, with "Try again" (the list is fetched anew: failures are
    // not cached).
    void showResult(const ServiceLists::BouquetList &list);
    const ServiceLists::BouquetList &resultArray() const { return m_resultArray; }

    virtual QString footerText() const { return QString(); }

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
    static void showChannels(const QPointer<BouquetListController> &screen,
                             const ServiceLists::Bouquet &bouquet);

protected:
    // As every screen: its name and its page (both browsers' bouquet screens show
    // BouquetListView.qml).
    BouquetListController(const QString &nibName, const QUrl &interfaceUrl, QObject *parent = nullptr);

    // A new, parentless channel screen for a bouquet choice, on the GUI thread, before it is
    // given its bouquet and list and pushed; `cached` is the list when the cache held it.
    virtual ChannelListController *makeChannelScreen(const std::optional<ServiceLists::ChannelList> &cached) = 0;
    // The channel screen opened last (nullptr once the stack has let go of it).
    ChannelListController *channelScreen() const { return m_channelScreen; }

private:
    ServiceLists::BouquetList m_resultArray;
    QPointer<ChannelListController> m_channelScreen;
};

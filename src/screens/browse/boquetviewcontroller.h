#pragma once

#include "channelviewcontroller.h"
#include "searchbar.h"
#include "servicelists.h"
#include "progresshud.h"
#include "tableviewcontroller.h"

#include <QPointer>


// The bouquets of the active receiver, opened from the main screen: fetched (or taken from the
// shared cache) each time the screen has appeared. Choosing a bouquet opens a new
// ChannelViewController on its channels, loaded on a worker thread. On Enigma2 the "Search EPG"
// button puts a search field into the top bar; its search key opens the receiver's EPG search.
class BoquetViewController : public TableViewController, public SearchBarDelegate
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
public:
    explicit BoquetViewController(QObject *parent = nullptr);
    ~BoquetViewController() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // showResult: — replaces the list shown and reloads the table. An empty list says so; one that
    // could not be read says so too, with "Try again" (the list is fetched anew: failures are
    // not cached).
    void showResult(const ServiceLists::BouquetList &list);
    const ServiceLists::BouquetList &resultArray() const { return m_resultArray; }
    // The channel screen opened last (nullptr once the stack has let go of it).
    ChannelViewController *channelViewController() const { return m_channelViewController; }
    // The search field (the screen's own; in the top bar from showSearch until Cancel).
    SearchBar *searchBar() const { return m_searchBar; }
    // The busy overlay while one is shown, else nullptr.
    ProgressHUD *HUD() const { return m_HUD; }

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
    static void showChannels(const QPointer<BoquetViewController> &screen,
                             const ServiceLists::Bouquet &bouquet);

    // The search field into the top bar in place of the title, autocorrection off, focused.
    Q_INVOKABLE void showSearch();
    void searchBarCancelButtonClicked(SearchBar *searchBar) override;
    // The search key: a new SearchEPGViewController for the typed text, pushed under the busy
    // overlay while it fetches; the field stays in the top bar.
    void searchBarSearchButtonClicked(SearchBar *searchBar) override;

    // presentSheet — the busy overlay with its searching text; killHUD: hides and discards it.
    void presentSheet();
    void killHUD(ProgressHUD *hud);

private:
    ServiceLists::BouquetList m_resultArray;
    QPointer<ChannelViewController> m_channelViewController;
    SearchBar *m_searchBar; // child of this screen
    QPointer<ProgressHUD> m_HUD;
};

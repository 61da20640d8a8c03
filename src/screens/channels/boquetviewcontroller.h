#pragma once

#include "bouquetlistcontroller.h"
#include "channelviewcontroller.h"
#include "progresshud.h"
#include "searchbar.h"

#include <QPointer>

// The bouquets of the active receiver, opened from the main screen. Choosing a bouquet opens a
// new ChannelViewController on its channels. On Enigma2 the "Search EPG" button puts a search
// field into the top bar; its search key opens the receiver's EPG search.
class BoquetViewController : public BouquetListController, public SearchBarDelegate
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
public:
    explicit BoquetViewController(QObject *parent = nullptr);
    ~BoquetViewController() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // The channel screen opened last (nullptr once the stack has let go of it).
    ChannelViewController *channelViewController() const { return static_cast<ChannelViewController *>(channelScreen()); }
    // The search field (the screen's own; in the top bar from showSearch until Cancel).
    SearchBar *searchBar() const { return m_searchBar; }
    // The busy overlay while one is shown, else nullptr.
    ProgressHUD *HUD() const { return m_HUD; }

    // The search field into the top bar in place of the title, autocorrection off, focused.
    Q_INVOKABLE void showSearch();
    void searchBarCancelButtonClicked(SearchBar *searchBar) override;
    // The search key: a new SearchEPGViewController for the typed text, pushed under the busy
    // overlay while it fetches; the field stays in the top bar.
    void searchBarSearchButtonClicked(SearchBar *searchBar) override;

    // presentSheet — the busy overlay with its searching text; killHUD: hides and discards it.
    void presentSheet();
    void killHUD(ProgressHUD *hud);

protected:
    ChannelListController *makeChannelScreen(const std::optional<ServiceLists::ChannelList> &cached) override;

private:
    SearchBar *m_searchBar; // child of this screen
    QPointer<ProgressHUD> m_HUD;
};

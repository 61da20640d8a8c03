#include "boquetviewcontroller.h"

#include "barbuttonitem.h"
#include "connectionstatus.h"
#include "navigationcontroller.h"
#include "navigationitem.h"
#include "searchepgviewcontroller.h"

BoquetViewController::BoquetViewController(QObject *parent)
    : BouquetListController(QStringLiteral("BoquetViewController"),
                            QUrl(QStringLiteral("qrc:/Kelvaro/Channels/BouquetListView.qml")), parent)
    , m_searchBar(new SearchBar(this))
{
}

BoquetViewController::~BoquetViewController()
{
    delete m_HUD;
}

void BoquetViewController::viewDidLoad()
{
    BouquetListController::viewDidLoad();
    m_searchBar->setDelegate(this);
}

void BoquetViewController::viewDidAppear(bool animated)
{
    // The title and the top bar's button first; the list (fetched on a cache miss) after them.
    setTitle(QStringLiteral("Bouquets"));
    if (ConnectionStatus::connectionStatus()->isEnigma2()) {
        auto *search = new BarButtonItem(BarButtonItem::Search, this, &BoquetViewController::showSearch);
        search->setTitle(QStringLiteral("Search EPG"));
        search->setObjectName(QStringLiteral("showSearch"));
        navigationItem()->setRightBarButtonItem(search);
    } else {
        // A receiver changed from Enigma2 to Enigma1 leaves no search behind.
        navigationItem()->setTitleView(nullptr);
        navigationItem()->setRightBarButtonItem(nullptr);
    }
    BouquetListController::viewDidAppear(animated);
}

ChannelListController *BoquetViewController::makeChannelScreen(const std::optional<ServiceLists::ChannelList> &cached)
{
    Q_UNUSED(cached);
    return new ChannelViewController;
}

void BoquetViewController::showSearch()
{
    navigationItem()->setTitleView(m_searchBar);
    m_searchBar->setAutocorrection(false);
    m_searchBar->becomeFirstResponder();
}

void BoquetViewController::searchBarCancelButtonClicked(SearchBar *searchBar)
{
    Q_UNUSED(searchBar);
    m_searchBar->resignFirstResponder();
    navigationItem()->setTitleView(nullptr);
}

void BoquetViewController::searchBarSearchButtonClicked(SearchBar *searchBar)
{
    Q_UNUSED(searchBar);
    m_searchBar->resignFirstResponder();
    NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    auto *results = new SearchEPGViewController; // parentless: the stack owns it once pushed
    results->set_currentSearchString(m_searchBar->text());
    // The push loads the results screen, whose search holds the GUI thread until the receiver
    // has answered: the overlay says so meanwhile (the window keeps painting).
    presentSheet();
    const QPointer<BoquetViewController> self(this);
    navigation->pushViewController(results, true);
    if (self)
        killHUD(m_HUD);
}

void BoquetViewController::presentSheet()
{
    if (!m_HUD)
        m_HUD = new ProgressHUD(this);
    m_HUD->setText(QStringLiteral("Søker... \nVennligst vent."));
    m_HUD->showInView(this);
}

void BoquetViewController::killHUD(ProgressHUD *hud)
{
    if (!hud)
        return;
    hud->hide();
    if (hud == m_HUD)
        m_HUD = nullptr;
    hud->deleteLater();
}

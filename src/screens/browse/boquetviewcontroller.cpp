/*
 * Shows the receiver's bouquets as a table and opens a channel screen for the row tapped. Each
 * appearance fetches the list on the GUI thread and hands it to showResult, which stores it in
 * m_resultArray for the table callbacks to read. A tap moves to a worker thread, where
 * showChannels sets up two hooks that run back on the GUI thread: one pushes the channel screen,
 * the other fills it. The EPG search goes its own way, from the search field in the top bar to a
 * results screen pushed under the busy overlay in m_HUD.
 */
#include "boquetviewcontroller.h"

#include "barbuttonitem.h"
#include "channelviewcontroller.h"
#include "connectionstatus.h"
#include "navigationcontroller.h"
#include "navigationitem.h"
#include "progresshud.h"
#include "searchepgviewcontroller.h"
#include "threads.h"

namespace {

const QString CellIdentifier = QStringLiteral("Cell");

} // namespace

BoquetViewController::BoquetViewController(QObject *parent)
    : TableViewController(QStringLiteral("BoquetViewController"), parent)
    , m_searchBar(new SearchBar(this))
{
    setInterfaceUrl(QUrl(QStringLiteral("qrc:/Kelvaro/Browse/BoquetView.qml")));
}

BoquetViewController::~BoquetViewController()
{
    // The QPointer is null when no overlay is up, and deleting null does nothing.
    delete m_HUD;
}

void BoquetViewController::viewDidLoad()
{
    TableViewController::viewDidLoad();
    setTitle(QStringLiteral("Bouquets"));
    m_searchBar->setDelegate(this);
}

void BoquetViewController::viewDidAppear(bool animated)
{
    TableViewController::viewDidAppear(animated);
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
    // On the GUI thread: the screen waits for the receiver on a cache miss (the activity flag is
    // on meanwhile); a cached list costs no request.
    showResult(ServiceLists::fetchBouquetList());
}

void BoquetViewController::showResult(const ServiceLists::BouquetList &list)
{
    // Stored before the reload, because the row count and the cells are read from m_resultArray.
    // showEmptyList is called after a successful read even when the list has rows.
    m_resultArray = list;
    if (list.readFailed())
        showFailedList(tr("The bouquet list could not be read."), [this] { showResult(ServiceLists::fetchBouquetList()); });
    else
        showEmptyList(tr("The receiver lists no bouquets."));
    tableView()->reloadData();
}

int BoquetViewController::numberOfSectionsInTableView()
{
    return 1;
}

int BoquetViewController::numberOfRowsInSection(int section)
{
    Q_UNUSED(section);
    return int(m_resultArray.count());
}

TableViewCell *BoquetViewController::cellForRowAtIndexPath(const IndexPath &indexPath)
{
    TableViewCell *cell = tableView()->dequeueReusableCellWithIdentifier(CellIdentifier);
    if (!cell)
        cell = new TableViewCell(CellIdentifier);
    cell->textLabel().text = m_resultArray.title(indexPath.row);
    cell->setAccessoryType(TableViewCell::DisclosureIndicator);
    return cell;
}

bool BoquetViewController::canEditRowAtIndexPath(const IndexPath &indexPath)
{
    Q_UNUSED(indexPath);
    return false;
}

bool BoquetViewController::canMoveRowAtIndexPath(const IndexPath &indexPath)
{
    Q_UNUSED(indexPath);
    return false;
}

void BoquetViewController::didSelectRowAtIndexPath(const IndexPath &indexPath)
{
    // With three bouquets, rows 0 to 2 pass; row 3 or a negative one would index outside the list.
    if (indexPath.row < 0 || indexPath.row >= m_resultArray.count())
        return;
    // The worker gets its own copy of the entry: the list may be replaced on this thread meanwhile.
    const ServiceLists::Bouquet bouquet = m_resultArray.at(indexPath.row);
    // The worker only passes the QPointer on; it is tested in the push hook, on the GUI thread,
    // where the screen lives.
    Background::start(Background::Work::ChannelList, [screen = QPointer<BoquetViewController>(this), bouquet] {
        showChannels(screen, bouquet);
    });
}

void BoquetViewController::showChannels(const QPointer<BoquetViewController> &screen,
                                        const ServiceLists::Bouquet &bouquet)
{
    // Only an Enigma2 bouquet has a reference for the now/next guide; Enigma1 hands none over.
    std::optional<QString> reference;
    // get_if gives null when the variant holds another kind of bouquet, and the second test covers
    // an empty shared_ptr; either way reference stays unset and set_currentBoquet is not called.
    if (const auto *record = std::get_if<std::shared_ptr<e2service>>(&bouquet); record && *record)
        reference = (*record)->e2servicereference();

    ServiceLists::ChannelScreenHooks hooks;
    hooks.push = [screen, reference, bouquet](const std::optional<ServiceLists::ChannelList> &cached) -> QObject * {
        // The screen may have closed or left its navigation stack by now. Both are checked before
        // the channel screen is made, so returning nullptr leaves nothing to free.
        if (!screen)
            return nullptr;
        NavigationController *navigation = screen->navigationController();
        if (!navigation)
            return nullptr;
        auto *channels = new ChannelViewController; // parentless: the stack owns it once pushed
        channels->setBouquet(bouquet);
        // Filled before the push, so the screen already has its list or its waiting text when it
        // appears.
        if (cached)
            channels->showResult(*cached);
        else
            channels->showEmptyList(ChannelViewController::tr("Reading the channel list…"));
        if (reference)
            channels->set_currentBoquet(reference);
        navigation->pushViewController(channels, true);
        screen->m_channelViewController = channels;
        return channels;
    };
    // The cast relies on pushed being the object the push hook returned, which is a
    // ChannelViewController.
    hooks.show = [](QObject *pushed, const ServiceLists::ChannelList &list) {
        static_cast<ChannelViewController *>(pushed)->showResult(list);
    };
    ServiceLists::showChannels(bouquet, ServiceLists::stepsOnMainThread(hooks));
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
    // This screen may be destroyed before the push returns; m_HUD is a member, so it is touched
    // afterwards only if self is still set.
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
    // deleteLater frees the overlay only once the event loop runs, so m_HUD is cleared now;
    // otherwise presentSheet could reuse an overlay about to vanish. hud is a separate pointer and
    // stays usable after the clearing.
    if (hud == m_HUD)
        m_HUD = nullptr;
    hud->deleteLater();
}

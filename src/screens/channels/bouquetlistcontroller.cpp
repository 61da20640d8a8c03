#include "bouquetlistcontroller.h"

#include "channellistcontroller.h"
#include "channelscreensteps.h"
#include "navigationcontroller.h"
#include "threads.h"

namespace {

const QString CellIdentifier = QStringLiteral("Cell");

} // namespace

BouquetListController::BouquetListController(const QString &nibName, const QUrl &interfaceUrl, QObject *parent)
    : TableViewController(nibName, interfaceUrl, parent)
{
}

void BouquetListController::viewDidLoad()
{
    TableViewController::viewDidLoad();
    setTitle(QStringLiteral("Bouquets"));
}

void BouquetListController::viewDidAppear(bool animated)
{
    TableViewController::viewDidAppear(animated);
    // On the GUI thread: the screen waits for the receiver on a cache miss (the activity flag is
    // on meanwhile); a cached list costs no request.
    showResult(ServiceLists::fetchBouquetList());
}

void BouquetListController::showResult(const ServiceLists::BouquetList &list)
{
    m_resultArray = list;
    if (list.readFailed())
        showFailedList(tr("The bouquet list could not be read."), [this] { showResult(ServiceLists::fetchBouquetList()); });
    else
        showEmptyList(tr("The receiver lists no bouquets."));
    tableView()->reloadData();
}

int BouquetListController::numberOfSectionsInTableView()
{
    return 1;
}

int BouquetListController::numberOfRowsInSection(int section)
{
    Q_UNUSED(section);
    return int(m_resultArray.count());
}

TableViewCell *BouquetListController::cellForRowAtIndexPath(const IndexPath &indexPath)
{
    TableViewCell *cell = tableView()->dequeueReusableCellWithIdentifier(CellIdentifier);
    if (!cell)
        cell = new TableViewCell(CellIdentifier);
    cell->textLabel().text = m_resultArray.title(indexPath.row);
    cell->setAccessoryType(TableViewCell::DisclosureIndicator);
    return cell;
}

bool BouquetListController::canEditRowAtIndexPath(const IndexPath &indexPath)
{
    Q_UNUSED(indexPath);
    return false;
}

bool BouquetListController::canMoveRowAtIndexPath(const IndexPath &indexPath)
{
    Q_UNUSED(indexPath);
    return false;
}

void BouquetListController::didSelectRowAtIndexPath(const IndexPath &indexPath)
{
    if (indexPath.row < 0 || indexPath.row >= m_resultArray.count())
        return;
    // The worker gets its own copy of the entry: the list may be replaced on this thread meanwhile.
    const ServiceLists::Bouquet bouquet = m_resultArray.at(indexPath.row);
    Background::start(Background::Work::ChannelList, [screen = QPointer<BouquetListController>(this), bouquet] {
        showChannels(screen, bouquet);
    });
}

void BouquetListController::showChannels(const QPointer<BouquetListController> &screen,
                                         const ServiceLists::Bouquet &bouquet)
{
    // Only an Enigma2 bouquet has a reference (for the now/next guide and the receiver's list of
    // logos); Enigma1 hands none over.
    std::optional<QString> reference;
    if (const auto *record = std::get_if<std::shared_ptr<e2service>>(&bouquet); record && *record)
        reference = (*record)->e2servicereference();

    ChannelScreens::showChannels(bouquet, ChannelScreens::stepsOnMainThread(
        [screen, bouquet, reference](const std::optional<ServiceLists::ChannelList> &cached) -> ChannelListController * {
            if (!screen)
                return nullptr;
            NavigationController *navigation = screen->navigationController();
            if (!navigation)
                return nullptr;
            ChannelListController *channels = screen->makeChannelScreen(cached); // the stack owns it once pushed
            channels->setBouquet(bouquet);
            channels->setBouquetReference(reference);
            if (cached)
                channels->showResult(*cached);
            else
                channels->showEmptyList(ChannelListController::tr("Reading the channel list…"));
            navigation->pushViewController(channels, true);
            if (screen)
                screen->m_channelScreen = channels;
            return channels;
        }));
}

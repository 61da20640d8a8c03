#include "boquetzapviewcontroller.h"

#include "channelzapviewcontroller.h"
#include "connectionstatus.h"
#include "navigationcontroller.h"
#include "threads.h"

namespace {

const QString CellIdentifier = QStringLiteral("Cell");

// Makes a channel screen, lets `fill` hand it what it gets before the push, and pushes it on the
// bouquet screen's stack. GUI thread only.
ChannelZapViewController *pushChannelScreen(BoquetZapViewController *screen,
                                            const std::function<void(ChannelZapViewController *)> &fill)
{
    NavigationController *navigation = screen->navigationController();
    if (!navigation)
        return nullptr;
    auto *channels = new ChannelZapViewController; // parentless: the stack owns it once pushed
    if (fill)
        fill(channels);
    navigation->pushViewController(channels, true);
    return channels;
}

} // namespace

BoquetZapViewController::BoquetZapViewController(QObject *parent)
    : TableViewController(QStringLiteral("BoquetZapViewController"), parent)
{
    setInterfaceUrl(QUrl(QStringLiteral("qrc:/Kelvaro/Zap/BoquetZapView.qml")));
}

void BoquetZapViewController::viewDidLoad()
{
    TableViewController::viewDidLoad();
    setTitle(QStringLiteral("Bouquets"));
}

void BoquetZapViewController::viewDidAppear(bool animated)
{
    TableViewController::viewDidAppear(animated);
    // On the GUI thread: the screen waits for the receiver on a cache miss (the activity flag is
    // on meanwhile); a cached list costs no request.
    showResult(ServiceLists::fetchBouquetList());
}

void BoquetZapViewController::showResult(const ServiceLists::BouquetList &list)
{
    m_resultArray = list;
    if (list.readFailed())
        showFailedList(tr("The bouquet list could not be read."), [this] { showResult(ServiceLists::fetchBouquetList()); });
    else
        showEmptyList(tr("The receiver lists no bouquets."));
    tableView()->reloadData();
}

int BoquetZapViewController::numberOfSectionsInTableView()
{
    return 1;
}

int BoquetZapViewController::numberOfRowsInSection(int section)
{
    Q_UNUSED(section);
    return int(m_resultArray.count());
}

TableViewCell *BoquetZapViewController::cellForRowAtIndexPath(const IndexPath &indexPath)
{
    TableViewCell *cell = tableView()->dequeueReusableCellWithIdentifier(CellIdentifier);
    if (!cell)
        cell = new TableViewCell(CellIdentifier);
    cell->textLabel().text = m_resultArray.title(indexPath.row);
    cell->setAccessoryType(TableViewCell::DisclosureIndicator);
    return cell;
}

bool BoquetZapViewController::canEditRowAtIndexPath(const IndexPath &indexPath)
{
    Q_UNUSED(indexPath);
    return false;
}

bool BoquetZapViewController::canMoveRowAtIndexPath(const IndexPath &indexPath)
{
    Q_UNUSED(indexPath);
    return false;
}

void BoquetZapViewController::didSelectRowAtIndexPath(const IndexPath &indexPath)
{
    if (indexPath.row < 0 || indexPath.row >= m_resultArray.count())
        return;
    // The worker gets its own copy of the entry: the list may be replaced on this thread meanwhile.
    const ServiceLists::Bouquet bouquet = m_resultArray.at(indexPath.row);
    Background::start(Background::Work::ChannelList, [screen = QPointer<BoquetZapViewController>(this), bouquet] {
        showChannels(screen, bouquet);
    });
}

void BoquetZapViewController::showChannels(const QPointer<BoquetZapViewController> &screen,
                                           const ServiceLists::Bouquet &bouquet)
{
    std::optional<QString> reference;
    if (const auto *record = std::get_if<std::shared_ptr<e2service>>(&bouquet); record && *record)
        reference = (*record)->e2servicereference();

    ServiceLists::ChannelScreenHooks hooks;
    hooks.push = [screen, bouquet, reference](const std::optional<ServiceLists::ChannelList> &cached) -> QObject * {
        if (!screen)
            return nullptr;
        ChannelZapViewController *channels = pushChannelScreen(screen, [&cached, &bouquet, &reference](ChannelZapViewController *c) {
            c->setBouquet(bouquet);
            c->setBouquetReference(reference);
            if (!cached) {
                c->showEmptyList(ChannelZapViewController::tr("Reading the channel list…"));
                return;
            }
            c->showResult(*cached);
            // Only a cached Enigma2 list comes with the name of the channel shown as its title.
            if (cached->isEnigma2())
                c->setCurrentChannel(ConnectionStatus::connectionStatus()->currentChannel());
        });
        if (channels)
            screen->m_channelZapViewController = channels;
        return channels;
    };
    hooks.show = [](QObject *pushed, const ServiceLists::ChannelList &list) {
        static_cast<ChannelZapViewController *>(pushed)->showResult(list);
    };
    ServiceLists::showChannels(bouquet, ServiceLists::stepsOnMainThread(hooks));
}

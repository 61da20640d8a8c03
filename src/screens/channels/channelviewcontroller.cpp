/*
 * Leads from a bouquet's channels to programme guides. Each appearance clears zap mode and sets or
 * removes the now/next button according to the receiver type. A tap translates its row into a list
 * entry and pushes a guide with that entry's reference and name, while the button pushes one for
 * the whole bouquet.
 */
#include "channelviewcontroller.h"

#include "barbuttonitem.h"
#include "connectionstatus.h"
#include "epgnowandnextviewcontroller.h"
#include "navigationcontroller.h"
#include "navigationitem.h"

ChannelViewController::ChannelViewController(QObject *parent)
    : ChannelListController(QStringLiteral("ChannelViewController"),
                            QUrl(QStringLiteral("qrc:/Kelvaro/Channels/ChannelListView.qml")), parent)
{
}

void ChannelViewController::viewWillAppear(bool animated)
{
    ChannelListController::viewWillAppear(animated);
    setTitle(QStringLiteral("Channels"));
    setZapMode(false);
    // Decided at each appearance rather than once at loading, so the button follows a change of
    // receiver; the else branch takes away one set earlier.
    if (ConnectionStatus::connectionStatus()->isEnigma2()) {
        auto *now = new BarButtonItem(QStringLiteral("EPG Now"), BarButtonItem::Plain, this,
                                      &ChannelViewController::showEpgNowAndNext);
        now->setObjectName(QStringLiteral("showEpgNowAndNext"));
        navigationItem()->setRightBarButtonItem(now);
    } else {
        navigationItem()->setRightBarButtonItem(nullptr);
    }
}

TableViewCell::AccessoryType ChannelViewController::accessoryForEntry(qsizetype entry)
{
    Q_UNUSED(entry);
    return zapMode() ? TableViewCell::None : TableViewCell::DisclosureIndicator;
}

void ChannelViewController::didSelectRowAtIndexPath(const IndexPath &indexPath)
{
    const qsizetype entry = entryAt(indexPath);
    // A heading names the channels below it; it has no guide.
    if (entry < 0 || resultArray().isSeparator(entry))
        return;
    NavigationController *navigation = navigationController();
    // Checked before the guide is made, since a parentless screen that is never pushed would have
    // no owner.
    if (!navigation)
        return;
    auto *guide = new EventViewController; // parentless: the stack owns it once pushed
    // Held through a QPointer, which does not own the guide and turns null when it is destroyed.
    m_eventViewController = guide;
    guide->setServiceReference(resultArray().reference(entry));
    guide->setServiceName(resultArray().name(entry));
    navigation->pushViewController(guide, true);
}

void ChannelViewController::showEpgNowAndNext()
{
    NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    auto *nowNext = new EpgNowAndNextViewController; // parentless: the stack owns it once pushed
    nowNext->set_currentBoquet(_currentBoquet());
    navigation->pushViewController(nowNext, true);
}

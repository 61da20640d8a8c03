/*
 * Runs a bouquet choice on its worker thread: a cache hit ends after one step with the list at
 * hand, while a miss pushes a screen first, loads the list and then fills that screen. The worker
 * waits for each step on the GUI thread, which keeps them in order.
 */
#include "channelscreensteps.h"

#include "activereceiver.h"
#include "channellistcontroller.h"
#include "networkactivity.h"
#include "threads.h"

#include <QPointer>
#include <memory>

namespace ChannelScreens {

ChannelScreenSteps stepsOnMainThread(const PushChannelScreen &push)
{
    // Shared by the copies of two lambdas: pushBeforeLoading stores the screen, showLoaded reads
    // it. It is null when nothing was pushed or the screen has been destroyed.
    auto pushed = std::make_shared<QPointer<ChannelListController>>();
    ChannelScreenSteps steps;
    steps.showCached = [push](const ServiceLists::ChannelList &list) {
        // Capturing by reference works only because the worker waits here until the block has run.
        MainQueue::runAndWait([&push, &list] {
            if (push)
                push(list);
        });
    };
    steps.pushBeforeLoading = [push, pushed] {
        MainQueue::runAndWait([&push, &pushed] {
            if (push)
                *pushed = push(std::nullopt);
        });
    };
    steps.showLoaded = [pushed](const ServiceLists::ChannelList &list) {
        MainQueue::runAndWait([&pushed, &list] {
            if (ChannelListController *screen = *pushed)
                screen->showResult(list);
        });
    };
    return steps;
}

void showChannels(const QString &base, const ServiceLists::Bouquet &bouquet, const ChannelScreenSteps &steps)
{
    NetworkActivity::Scope activity;
    if (std::optional<ServiceLists::ChannelList> cached = ServiceLists::cachedChannels(bouquet)) {
        if (steps.showCached)
            steps.showCached(*cached);
        return;
    }
    if (steps.pushBeforeLoading)
        steps.pushBeforeLoading();
    const ServiceLists::ChannelList channels = ServiceLists::loadChannels(base, bouquet);
    if (steps.showLoaded)
        steps.showLoaded(channels);
}

void showChannels(const ServiceLists::Bouquet &bouquet, const ChannelScreenSteps &steps)
{
    showChannels(ActiveReceiver::instance()->hostNameDNS().value_or(QString()), bouquet, steps);
}

} // namespace ChannelScreens

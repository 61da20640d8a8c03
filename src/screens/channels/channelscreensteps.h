#pragma once

#include "servicelists.h"

#include <QString>
#include <functional>
#include <optional>

class ChannelListController;

// The screen flow of a bouquet choice: which channel screen steps run, and in which order, around
// the loading of the bouquet's channels (ServiceLists does the loading and the caching). The flow
// runs on the choice's worker thread; the steps it takes on a screen run on the GUI thread.
namespace ChannelScreens {

// The screen steps of a bouquet choice, called on the calling (worker) thread in the order below;
// a screen carries each out on the GUI thread and waits for it.
struct ChannelScreenSteps
{
    // Cache hit: make the channel screen, hand it the list, push it.
    std::function<void(const ServiceLists::ChannelList &)> showCached;
    // Cache miss: make the channel screen and push it; the list is loaded after this returns.
    std::function<void()> pushBeforeLoading;
    // Cache miss: hand the loaded list to the screen pushed by pushBeforeLoading.
    std::function<void(const ServiceLists::ChannelList &)> showLoaded;
};

// On the GUI thread: make the channel screen, hand it the list (a cache hit) or nothing yet (a
// miss), push it; the screen pushed, or nullptr when there was nothing to push it onto.
using PushChannelScreen = std::function<ChannelListController *(const std::optional<ServiceLists::ChannelList> &)>;

// The steps of a bouquet choice for a worker thread: `push` runs on the GUI thread through
// MainQueue::runAndWait, the worker waiting for it, and so does the hand-over of a list loaded
// after the push (the pushed screen's showResult). The screen pushed on a miss is the stack's and
// may be gone before its list is loaded; the list is then dropped.
ChannelScreenSteps stepsOnMainThread(const PushChannelScreen &push);

// A bouquet was chosen (run on the choice's worker thread): on a hit showCached; on a miss
// pushBeforeLoading, then the request (or the cut) and the caching, then showLoaded. The activity
// flag is on for the whole run.
void showChannels(const QString &base, const ServiceLists::Bouquet &bouquet, const ChannelScreenSteps &steps);
// The same with the active receiver's base URL (ActiveReceiver).
void showChannels(const ServiceLists::Bouquet &bouquet, const ChannelScreenSteps &steps);

} // namespace ChannelScreens

#pragma once

#include <functional>

// Work off the GUI thread, on worker threads of its own whose idle ones are reused. Each start
// runs fn at once on a worker of its own: when every worker is busy the set grows instead of
// queueing, so a request hung on an unreachable receiver never holds up the next key. The work is
// counted so that the app, before the objects it uses go away, and tests, before they look at
// results, can wait for all of it.
class Background
{
public:
    static void start(std::function<void()> fn);
    // Work started and not yet finished.
    static int running();
    // Waits until no background work runs and the main queue is empty, running the main queue
    // (and other posted events) meanwhile, so a worker waiting in MainQueue::runAndWait goes on.
    // Call it on the GUI thread. Nothing sleeps: the wait wakes on each post and each work's end.
    static void waitForAll();
};

// Work for the GUI thread, queued as posted events of the application object. Calls run in the
// order posted, interleaved with Qt's other posted events in the order they were posted.
class MainQueue
{
public:
    // Queue fn and return at once. From the GUI thread it still runs later.
    static void post(std::function<void()> fn);
    // Run fn on the GUI thread and wait for it; inline on the GUI thread.
    static void runAndWait(std::function<void()> fn);
    static bool isMainThread();
    // Queued calls not yet run.
    static int pending();
};

#pragma once

#include <functional>

// Work off the GUI thread (performSelectorInBackground:withObject:). Each start runs fn on a new
// thread of its own. The threads are tracked so that the app, before the objects they use go away,
// and tests, before they look at results, can wait for all of them.
class Background
{
public:
    static void start(std::function<void()> fn);
    // Threads started and not yet finished.
    static int running();
    // Waits until no background thread runs and the main queue is empty, running the main queue
    // (and other posted events) meanwhile, so a worker waiting in MainQueue::runAndWait goes on.
    // Call it on the GUI thread. Nothing sleeps: the wait wakes on each post and each thread's end.
    static void waitForAll();
};

// Work for the GUI thread (performSelectorOnMainThread:withObject:waitUntilDone:). Calls run in
// the order posted, interleaved with Qt's other posted events in the order they were posted.
class MainQueue
{
public:
    // Queue fn and return at once (waitUntilDone:NO). From the GUI thread it still runs later.
    static void post(std::function<void()> fn);
    // Run fn on the GUI thread and wait for it (waitUntilDone:YES); inline on the GUI thread.
    static void runAndWait(std::function<void()> fn);
    static bool isMainThread();
    // Queued calls not yet run.
    static int pending();
};

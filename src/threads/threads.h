#pragma once

#include <QString>

#include <chrono>
#include <functional>

// Work off the GUI thread, on a bounded set of worker threads of its own. Each start says what
// the work is: key presses to one receiver go out one at a time, in the order pressed, so a burst
// of presses into a receiver that hangs waits in line instead of taking a thread per press; every
// other kind runs beside the rest and never waits behind a key press. An idle worker is reused,
// the one that finished last first (its thread, network manager and connection are the warmest),
// and ends after a while unused, all but the last one. The work is counted so that the app,
// before the objects it uses go away, and tests, before they look at results, can wait for all
// of it, queued work included.
class Background
{
public:
    enum class Work {
        KeyPress,       // in order, one at a time, per receiver
        CurrentChannel, // the rest side by side
        ChannelList,
        TimerList,
        ChannelLogos,
        SessionProbe,
        Other,
    };

    // Worker threads never number more than this (each also brings its network manager's thread).
    static constexpr int MaxWorkers = 16;
    // Work of the kinds that run side by side holds at most this many workers at once, so hung
    // requests of theirs always leave workers for key presses.
    static constexpr int MaxSideBySide = MaxWorkers - 4;
    // Idle workers beyond this many end once idle for idleTime(); these stay, so the first key
    // after a pause finds a thread with its manager and its connection.
    static constexpr int KeptIdle = 1;
    static constexpr std::chrono::milliseconds DefaultIdleTime {15000};

    // `receiver` names where key presses go (their base URL); the other kinds do not use it.
    static void start(Work kind, const QString &receiver, std::function<void()> fn);
    static void start(Work kind, std::function<void()> fn) { start(kind, QString(), std::move(fn)); }
    static void start(std::function<void()> fn) { start(Work::Other, QString(), std::move(fn)); }

    // Work started and not yet finished, queued work included.
    static int running();
    // Worker threads alive now, busy and idle.
    static int workers();
    // How long a worker beyond KeptIdle waits unused before it ends. Idle workers look at a new
    // value at once.
    static void setIdleTime(std::chrono::milliseconds idle);
    static std::chrono::milliseconds idleTime();

    // Waits until no background work runs or waits and the main queue is empty, running the main
    // queue (and other posted events) meanwhile, so a worker waiting in MainQueue::runAndWait goes
    // on. Call it on the GUI thread. Nothing sleeps: the wait wakes on each post and each work's end.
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

#include "threads.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

namespace {

struct Workers
{
    std::mutex mutex;
    std::list<std::thread> threads;        // started, not yet joined
    std::list<std::thread::id> finished;   // ended, to be joined
    std::atomic<int> running{0};
};

Workers &workers()
{
    static Workers *const w = new Workers; // never destroyed: threads may end during exit
    return *w;
}

std::atomic<int> g_pending{0};

// Joins threads that have ended, so their handles do not pile up.
void reap()
{
    Workers &w = workers();
    std::list<std::thread> done;
    {
        std::lock_guard lock(w.mutex);
        for (auto id : w.finished) {
            for (auto it = w.threads.begin(); it != w.threads.end(); ++it) {
                if (it->get_id() == id) {
                    done.splice(done.end(), w.threads, it);
                    break;
                }
            }
        }
        w.finished.clear();
    }
    for (std::thread &t : done)
        t.join();
}

// Wakes a GUI thread that waits in Background::waitForAll.
void wakeMain()
{
    if (QCoreApplication *app = QCoreApplication::instance()) {
        if (QAbstractEventDispatcher *d = QAbstractEventDispatcher::instance(app->thread()))
            d->wakeUp();
    }
}

} // namespace

void Background::start(std::function<void()> fn)
{
    reap();
    Workers &w = workers();
    std::lock_guard lock(w.mutex);
    w.running.fetch_add(1);
    w.threads.emplace_back([fn = std::move(fn)] {
        fn();
        Workers &w = workers();
        {
            std::lock_guard lock(w.mutex);
            w.finished.push_back(std::this_thread::get_id());
        }
        w.running.fetch_sub(1);
        wakeMain();
    });
}

int Background::running()
{
    return workers().running.load();
}

void Background::waitForAll()
{
    Q_ASSERT(MainQueue::isMainThread());
    while (workers().running.load() > 0 || g_pending.load() > 0) {
        // Blocks until an event arrives: a post, or a worker's end (wakeMain).
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    // One more round for what the finished work queued through other means (queued signals).
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    reap();
}

bool MainQueue::isMainThread()
{
    QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

int MainQueue::pending()
{
    return g_pending.load();
}

void MainQueue::post(std::function<void()> fn)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    g_pending.fetch_add(1);
    QMetaObject::invokeMethod(app, [fn = std::move(fn)] {
        fn();
        g_pending.fetch_sub(1);
    }, Qt::QueuedConnection);
}

void MainQueue::runAndWait(std::function<void()> fn)
{
    if (isMainThread()) {
        fn();
        return;
    }
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    g_pending.fetch_add(1);
    // Not BlockingQueuedConnection: we also count it as pending so waitForAll keeps running.
    QMetaObject::invokeMethod(app, [&] {
        fn();
        g_pending.fetch_sub(1);
        std::lock_guard lock(m);
        done = true;
        cv.notify_one();
    }, Qt::QueuedConnection);
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return done; });
}

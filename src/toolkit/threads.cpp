#include "threads.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QMetaObject>
#include <QMutex>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

struct Workers
{
    QThreadPool pool;
    QMutex startMutex; // one start at a time, so a thread added for a start goes to that start
    std::atomic<int> running{0};
};

Workers &workers()
{
    static Workers *const w = [] {
        auto *made = new Workers; // never destroyed: work may still end during exit
        // An idle worker keeps its thread, and with it its network manager and the open
        // connection to the receiver: the pool's 30 s expiry made the first key after a pause pay
        // for a new thread, manager and TCP connection.
        made->pool.setExpiryTimeout(-1);
        return made;
    }();
    return *w;
}

std::atomic<int> g_pending{0};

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
    Workers &w = workers();
    w.running.fetch_add(1);
    QRunnable *task = QRunnable::create([fn = std::move(fn)] {
        fn();
        workers().running.fetch_sub(1);
        wakeMain();
    });
    QMutexLocker lock(&w.startMutex);
    // A worker stays busy until its request answers or times out; rather than queue behind it,
    // the pool takes one more thread, which then idles for reuse like the others.
    if (!w.pool.tryStart(task)) {
        w.pool.setMaxThreadCount(w.pool.maxThreadCount() + 1);
        w.pool.start(task);
    }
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

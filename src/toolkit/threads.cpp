#include "threads.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// One thread of the background set, woken through a condition of its own: a start picks the
// worker under the lock and wakes it after letting go, so the woken thread finds the lock free
// and runs the work at once.
class Worker : public QThread
{
public:
    std::function<void()> task; // handed over under the set's lock; empty while idle
    std::condition_variable handedOver;

protected:
    void run() override;
};

struct Workers
{
    std::mutex mutex;
    // The last one to finish is the first one reused: its connection to the receiver is the one
    // most recently used, the least likely to have been closed meanwhile.
    std::vector<Worker *> idle;
    std::atomic<int> running{0};
};

Workers &workers()
{
    static Workers *const w = new Workers; // never destroyed: work may still end during exit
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

void Worker::run()
{
    Workers &w = workers();
    std::unique_lock lock(w.mutex);
    for (;;) {
        handedOver.wait(lock, [this] { return bool(task); });
        std::function<void()> fn = std::exchange(task, nullptr);
        lock.unlock();
        fn();
        fn = nullptr; // what the work holds is let go before it counts as finished
        // Idle again before the work counts as finished, so whoever waited for it reuses this
        // thread, its network manager and its connection, instead of starting another.
        lock.lock();
        w.idle.push_back(this);
        lock.unlock();
        w.running.fetch_sub(1);
        wakeMain();
        lock.lock();
    }
}

} // namespace

void Background::start(std::function<void()> fn)
{
    Workers &w = workers();
    w.running.fetch_add(1);
    std::unique_lock lock(w.mutex);
    if (!w.idle.empty()) {
        Worker *worker = w.idle.back();
        w.idle.pop_back();
        worker->task = std::move(fn);
        lock.unlock();
        worker->handedOver.notify_one();
        return;
    }
    lock.unlock();
    // Every worker is busy until its request answers or times out; rather than queue behind one,
    // the set takes one more thread, which then idles for reuse like the others. An idle worker
    // keeps its thread for good, and with it its network manager and its open connection.
    auto *worker = new Worker; // never destroyed: work may still end during exit
    worker->setObjectName(QStringLiteral("Background worker"));
    worker->task = std::move(fn);
    worker->start();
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

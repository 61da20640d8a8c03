#include "threads.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QList>
#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// One receiver's key presses: one runs on a worker (or waits for one), the rest wait behind it.
struct Lane
{
    QString receiver;
    QList<std::function<void()>> waiting;
};

// One thread of the background set, woken through a condition of its own: a start picks the
// worker under the lock and wakes it after letting go, so the woken thread finds the lock free
// and runs the work at once.
class Worker : public QThread
{
public:
    // Handed over under the set's lock; empty while idle.
    std::function<void()> task;
    Lane *lane = nullptr; // the key presses the task is one of; none for work that runs side by side
    std::condition_variable handedOver;
    Clock::time_point idleSince;

protected:
    void run() override;

private:
    void takeNext();
    bool waitIdle(std::unique_lock<std::mutex> &lock);
};

struct Workers
{
    std::mutex mutex;
    // The last one to finish is the first one reused: its connection to the receiver is the one
    // most recently used, the least likely to have been closed meanwhile. The bottom of the stack
    // has been idle longest and is the first to end.
    std::vector<Worker *> idle;
    int alive = 0;      // threads busy or idle
    int sideBySide = 0; // threads running work of the kinds that run side by side
    // Receivers with a key press running or waiting; a node stays put while others come and go.
    std::unordered_map<QString, Lane> lanes;
    QList<Lane *> lanesWaiting;                     // a press to run, every worker busy
    QList<std::function<void()>> sideBySideWaiting; // past MaxSideBySide or every worker busy
    // Workers that have ended their run; deleted once their thread is over.
    std::vector<Worker *> retired;
    std::chrono::milliseconds idleTime = Background::DefaultIdleTime;
    // Once the application quits, no worker ends any more: a worker's network manager must not be
    // torn down while the application and Qt's globals go away around it.
    bool retiring = true;
    std::atomic<int> running {0};
};

Workers &workerSet()
{
    static Workers *const w = new Workers; // never destroyed: work may still end during exit
    return *w;
}

std::atomic<int> g_pending {0};

// Wakes a GUI thread that waits in Background::waitForAll.
void wakeMain()
{
    if (QCoreApplication *app = QCoreApplication::instance()) {
        if (QAbstractEventDispatcher *d = QAbstractEventDispatcher::instance(app->thread()))
            d->wakeUp();
    }
}

// The retired workers whose threads are over, out of the list (the lock is held). Not
// isFinished(): it is true already while the thread still tears down its network manager, and
// deleting the thread then would wait for that.
std::vector<Worker *> takeFinished(Workers &w)
{
    std::vector<Worker *> done;
    std::erase_if(w.retired, [&done](Worker *r) {
        if (!r->wait(QDeadlineTimer(0)))
            return false;
        done.push_back(r);
        return true;
    });
    return done;
}

// Ends retirement for good and waits for the workers on their way out, so that none tears down
// its network manager while the application goes away.
void stopRetiring()
{
    Workers &w = workerSet();
    std::vector<Worker *> leaving;
    {
        std::lock_guard lock(w.mutex);
        w.retiring = false;
        for (Worker *worker : w.idle)
            worker->handedOver.notify_one();
        leaving.swap(w.retired);
    }
    for (Worker *worker : leaving) {
        worker->wait();
        delete worker;
    }
}

// Once per application: the quit stops retirement, and so does the application's end (tests end
// without a quit).
void watchForQuit()
{
    static std::once_flag once;
    std::call_once(once, [] {
        qAddPostRoutine(stopRetiring);
        if (QCoreApplication *app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, stopRetiring, Qt::DirectConnection);
    });
}

void Worker::run()
{
    Workers &w = workerSet();
    std::unique_lock lock(w.mutex);
    for (;;) {
        while (!task) {
            if (waitIdle(lock))
                return; // its network manager goes with the thread (QThreadStorage)
        }
        std::function<void()> fn = std::exchange(task, nullptr);
        lock.unlock();
        fn();
        fn = nullptr; // what the work holds is let go before it counts as finished
        // The next work, or idle again, before this work counts as finished: whoever waited for
        // it reuses this thread, its network manager and its connection, instead of starting one.
        lock.lock();
        takeNext();
        lock.unlock();
        w.running.fetch_sub(1);
        wakeMain();
        lock.lock();
    }
}

// After a task, with the lock held: the next task for this worker, or this worker idle.
void Worker::takeNext()
{
    Workers &w = workerSet();
    if (lane) {
        if (!lane->waiting.isEmpty()) {
            // The receiver's next press on the same thread and connection, unless other receivers'
            // presses wait for a worker: then it waits its turn behind them.
            if (w.lanesWaiting.isEmpty()) {
                task = lane->waiting.takeFirst();
                return;
            }
            w.lanesWaiting.append(lane);
        } else {
            const QString receiver = lane->receiver; // the key outlives the node it names
            w.lanes.erase(receiver);
        }
        lane = nullptr;
    } else {
        --w.sideBySide;
    }
    if (!w.lanesWaiting.isEmpty()) {
        lane = w.lanesWaiting.takeFirst();
        task = lane->waiting.takeFirst();
        return;
    }
    if (!w.sideBySideWaiting.isEmpty() && w.sideBySide < Background::MaxSideBySide) {
        ++w.sideBySide;
        task = w.sideBySideWaiting.takeFirst();
        return;
    }
    idleSince = Clock::now();
    w.idle.push_back(this);
}

// Idle, with the lock held: waits for work, or, once idle for the idle time and not among the
// KeptIdle most recently used, leaves the set (true).
bool Worker::waitIdle(std::unique_lock<std::mutex> &lock)
{
    Workers &w = workerSet();
    const Clock::time_point due = idleSince + w.idleTime;
    if (!w.retiring) {
        handedOver.wait(lock);
        return false;
    }
    if (Clock::now() < due) {
        handedOver.wait_until(lock, due);
        return false;
    }
    const auto it = std::find(w.idle.begin(), w.idle.end(), this);
    if (w.idle.end() - it <= Background::KeptIdle) {
        // Kept for the next key; looked at again in case a worker used later takes its place.
        handedOver.wait_for(lock, w.idleTime);
        return false;
    }
    w.idle.erase(it);
    --w.alive;
    std::vector<Worker *> done = takeFinished(w);
    w.retired.push_back(this);
    lock.unlock();
    for (Worker *worker : done)
        delete worker;
    return true;
}

} // namespace

void Background::start(Work kind, const QString &receiver, std::function<void()> fn)
{
    Workers &w = workerSet();
    w.running.fetch_add(1);
    std::unique_lock lock(w.mutex);
    Lane *lane = nullptr;
    if (kind == Work::KeyPress) {
        const auto [it, first] = w.lanes.try_emplace(receiver);
        if (!first) {
            // A press to this receiver runs or waits: this one goes out after it.
            it->second.waiting.append(std::move(fn));
            return;
        }
        lane = &it->second;
        lane->receiver = receiver;
    } else if (w.sideBySide >= MaxSideBySide) {
        w.sideBySideWaiting.append(std::move(fn));
        return;
    }
    if (!w.idle.empty()) {
        Worker *worker = w.idle.back();
        w.idle.pop_back();
        worker->task = std::move(fn);
        worker->lane = lane;
        if (!lane)
            ++w.sideBySide;
        lock.unlock();
        worker->handedOver.notify_one();
        return;
    }
    if (w.alive >= MaxWorkers) {
        // Every worker is busy; the first to finish takes this.
        if (lane) {
            lane->waiting.append(std::move(fn));
            w.lanesWaiting.append(lane);
        } else {
            w.sideBySideWaiting.append(std::move(fn));
        }
        return;
    }
    // Every worker is busy until its request answers or times out: below the ceiling the set
    // takes one more thread rather than queue behind one.
    ++w.alive;
    if (!lane)
        ++w.sideBySide;
    std::vector<Worker *> done = takeFinished(w);
    lock.unlock();
    for (Worker *worker : done)
        delete worker;
    watchForQuit();
    auto *worker = new Worker; // deleted after it has retired
    worker->setObjectName(QStringLiteral("Background worker"));
    worker->task = std::move(fn);
    worker->lane = lane;
    worker->start();
}

int Background::running()
{
    return workerSet().running.load();
}

int Background::workers()
{
    Workers &w = workerSet();
    std::lock_guard lock(w.mutex);
    return w.alive;
}

void Background::setIdleTime(std::chrono::milliseconds idle)
{
    Workers &w = workerSet();
    std::lock_guard lock(w.mutex);
    w.idleTime = idle;
    for (Worker *worker : w.idle)
        worker->handedOver.notify_one();
}

std::chrono::milliseconds Background::idleTime()
{
    Workers &w = workerSet();
    std::lock_guard lock(w.mutex);
    return w.idleTime;
}

void Background::waitForAll()
{
    Q_ASSERT(MainQueue::isMainThread());
    while (workerSet().running.load() > 0 || g_pending.load() > 0) {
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

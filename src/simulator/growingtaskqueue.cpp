/*
 * Runs queued jobs on threads started on demand; one mutex guards the queue, the idle count and
 * the shutdown flag that enqueue, work and shutdown share.
 */
#include "growingtaskqueue.h"

namespace sim {

GrowingTaskQueue::~GrowingTaskQueue()
{
    shutdown();
}

void GrowingTaskQueue::enqueue(std::function<void()> fn)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_shutdown)
            return;
        m_jobs.push_back(std::move(fn));
        // Every queued job has an idle worker to take it, or gets a new one.
        if (m_jobs.size() > m_idle)
            m_threads.emplace_back([this] { work(); });
    }
    m_wake.notify_one();
}

void GrowingTaskQueue::shutdown()
{
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(m_mutex);
        m_shutdown = true;
        // Joining happens on the local list without the lock, because workers need the mutex to
        // finish; a second call finds nothing to join.
        threads.swap(m_threads);
    }
    m_wake.notify_all();
    for (std::thread &t : threads)
        t.join();
}

std::size_t GrowingTaskQueue::threadCount() const
{
    std::lock_guard lock(m_mutex);
    return m_threads.size();
}

void GrowingTaskQueue::work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        ++m_idle;
        m_wake.wait(lock, [this] { return !m_jobs.empty() || m_shutdown; });
        --m_idle;
        if (m_jobs.empty())
            return; // shut down, nothing left to run
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        // The job runs unlocked so that enqueue and the other workers can proceed.
        lock.unlock();
        job();
        lock.lock();
    }
}

} // namespace sim

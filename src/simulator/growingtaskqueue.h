#pragma once

#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace sim {

// The server's connection workers: none at start, one more whenever a connection arrives while
// every worker is busy, and idle ones kept for the next connection. A request held open (the
// NoAnswer fault, a drip) never keeps another one waiting, and a server that answers two clients
// starts two threads, not a fixed pool of them.
class GrowingTaskQueue : public httplib::TaskQueue
{
public:
    GrowingTaskQueue() = default;
    GrowingTaskQueue(const GrowingTaskQueue &) = delete;
    GrowingTaskQueue &operator=(const GrowingTaskQueue &) = delete;
    ~GrowingTaskQueue() override;

    void enqueue(std::function<void()> fn) override;
    // Runs the jobs already queued, then joins every worker.
    void shutdown() override;

    // Workers started so far (for tests).
    std::size_t threadCount() const;

private:
    void work();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    std::vector<std::thread> m_threads;
    std::size_t m_idle = 0;
    bool m_shutdown = false;
};

} // namespace sim

#pragma once

// The HTTP server's worker threads: a resident pool that grows a thread for
// every connection that finds all workers busy.

#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace wsim {

// The server's workers. A connection keeps its worker for as long as it is
// open: kept alive between requests, slowed by latency or held by a `hang`
// fault. So the admin API keeps answering however many requests are held, a
// connection arriving when every worker is busy gets a thread of its own;
// those extra threads end once they have been idle for a few seconds. Beyond
// kMaxThreads connections wait for a worker.
class ElasticPool final : public httplib::TaskQueue
{
public:
    static constexpr std::size_t kResident = 48;
    static constexpr std::size_t kMaxThreads = 2048;

    ElasticPool()
        : m_state(std::make_shared<State>())
    {
        const std::lock_guard lock(m_state->mutex);
        for (std::size_t i = 0; i < kResident; ++i)
            startThread();
    }

    void enqueue(std::function<void()> job) override;

    // Waits for every thread to finish its connection and end.
    void shutdown() override;

private:
    struct State
    {
        std::mutex mutex;
        std::condition_variable wake;
        std::condition_variable ended;
        std::deque<std::function<void()>> jobs;
        std::size_t threads = 0;
        std::size_t idle = 0;
        bool stopping = false;
    };

    // With m_state->mutex held.
    void startThread();

    // Threads hold the state, so one still unwinding outlives the pool safely.
    static void run(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
};

} // namespace wsim

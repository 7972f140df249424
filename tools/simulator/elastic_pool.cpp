// The HTTP server's worker threads (see elastic_pool.h).

#include "elastic_pool.h"

#include <chrono>
#include <thread>

namespace wsim {

// Runs queued jobs on detached threads that share one State. enqueue starts a thread when queued
// jobs outnumber idle workers, and otherwise wakes one. run takes jobs in order and executes them
// with the lock released, while shutdown sets stopping and waits until the thread count reaches
// zero. Jobs already queued are still run before the workers end.
void ElasticPool::enqueue(std::function<void()> job)
{
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->jobs.push_back(std::move(job));
        if (m_state->idle < m_state->jobs.size() && m_state->threads < kMaxThreads) {
            startThread();
            return;
        }
    }
    m_state->wake.notify_one();
}

void ElasticPool::shutdown()
{
    std::unique_lock lock(m_state->mutex);
    m_state->stopping = true;
    m_state->wake.notify_all();
    m_state->ended.wait(lock, [&] { return m_state->threads == 0; });
}

void ElasticPool::startThread()
{
    ++m_state->threads;
    std::thread(run, m_state).detach();
}

void ElasticPool::run(std::shared_ptr<State> state)
{
    std::unique_lock lock(state->mutex);
    for (;;) {
        ++state->idle;
        const auto ready = [&] { return state->stopping || !state->jobs.empty(); };
        bool woken = true;
        if (state->threads > kResident)
            woken = state->wake.wait_for(lock, std::chrono::seconds(5), ready);
        else
            state->wake.wait(lock, ready);
        // A worker counts as idle until it gets the lock back, so enqueue compares idle with the
        // whole queue, not just with zero.
        --state->idle;
        if (state->jobs.empty()) {
            if (state->stopping || !woken)
                break;
            continue;
        }
        std::function<void()> job = std::move(state->jobs.front());
        state->jobs.pop_front();
        lock.unlock();
        job();
        job = nullptr; // release what it captured before waiting again
        lock.lock();
    }
    --state->threads;
    state->ended.notify_all();
}

} // namespace wsim
